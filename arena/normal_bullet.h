#pragma once
// A straight bullet, pushed once along its forward axis and carried by the
// physics, ended by a hit, its range or its lifetime; and the shell, which
// flies an arc to where it was aimed and bursts into an area attack there.

#include <cstdint>

#include "arena/damage.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace engine {
class SphereCollider;
}

namespace arena {

class NormalBullet : public Damage, public mech::HeldProjectile {
public:
    bool DestroyByDistance = false;
    float BulletRadius = 0.0f;
    engine::SphereCollider* BulletCollider = nullptr;
    engine::Vector3 GlobalInitialPosition{0.0f};
    net::Synced<float> XDisplacement{this, "XDisplacement"};
    net::Synced<int16_t> SyncBulletsCount{this, "SyncBulletsCount"};

    void SetupBullet(const mech::BulletSetup& setup) override;
    void DestroyByTime() override;
    void Shoot() override;
    int16_t HeldVolleySize() const override { return SyncBulletsCount.Get(); }

    void Awake() override;
    void Start() override;
    void Update() override;

protected:
    void GrowCollider();
    // The power raise of a straight bullet or shell: template power plus the
    // shoulder bonus and the weapon's damage, rounded up.
    void RaisePower(float bulletDamage);
    // Start on a client: the owner's own shot leaves from its own muzzle and a
    // held volley waits for the rest; true when the bullet is held.
    bool StartOnClient();
};

class ParabolBullet : public NormalBullet {
public:
    static constexpr double kArcPause = 0.1;

    float FlySpeed = 0.0f;  // initial climbing speed

    void DestroyByTime() override;

    void Start() override;
    void Update() override;

protected:
    void HandleContact(engine::GameObject& other) override;
    void ShowImpactOnClient() override;

private:
    engine::Routine Arc();
    void Burst();
    bool _burst = false;
};

}  // namespace arena
