#pragma once
// A tornado: pushed along its forward axis, it catches the first enemy mech
// it touches and carries it until the tornado ends, which gives the mech its
// control back. A stopper below it halts it at walls and boxes.

#include <string>

#include "arena/damage.h"
#include "engine/core/math.h"

namespace engine {
class Transform;
}

namespace arena {

class TornadoAttack : public Damage {
public:
    net::Synced<bool> InUse{this, "InUse"};
    engine::Transform* AirPositions = nullptr;
    engine::Transform* GroundPosition = nullptr;
    engine::Ref<mech::PlayerMechController> CurrentPLayerIn;
    bool DestroyByDistance = false;
    float BulletRadius = 0.0f;
    engine::Vector3 GlobalInitialPosition{0.0f};

    void SetupBullet(const mech::BulletSetup& setup) override;
    void DestroyByTime() override;
    void StopTornado();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void Release();
};

// On a child trigger of a tornado: halts it at a wall of its map or a box of
// its match (any wall or box for a client's copy).
class TornadoStopper : public engine::Component {
public:
    arena::TornadoAttack* TornadoAttack = nullptr;

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace arena
