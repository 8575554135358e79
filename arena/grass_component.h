#pragma once
// Hiding in tall grass. The server decides who is hidden: a mech in grass of
// its match's map, or under a stealth skill, hides once its hide delay is
// over, unless an enemy standing in grass is within its hide-and-seek sphere
// (a stealth skill hides it even then). Fighting or being hit reveals it for
// the hide delay and ends the stealth. Clients only draw the result.
//
// Contacts are counted, not toggled: a mech in two overlapping patches stays
// in grass until it has left both, and one enemy leaving the sphere does not
// clear another that is still in it. Both lists hold handles that read as
// gone once their object is destroyed, so a patch or an enemy destroyed
// inside counts no more even where no exit arrives.

#include <cstdint>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "mech/mech_stealth.h"
#include "net/networked_component.h"
#include "net/synced.h"

namespace engine {
class Collider;
class SphereCollider;
}  // namespace engine

namespace mech {
class PlayerMechController;
}

namespace arena {

class HideAndSeekController;

class GrassComponent : public net::NetworkedComponent, public mech::MechStealth {
public:
    // The delay a fight or a hit puts before hiding again.
    static constexpr float kCombatSeconds = 3.0f;

    net::Synced<bool> Hidden{this, "Hidden"};
    net::Synced<bool> TouchingGrass{this, "TouchingGrass"};
    bool Stealth = false;
    // Largest radius of the see-through circle on the owner's client.
    float Radius = 4.0f;
    // Radius of the hide-and-seek sphere on the server.
    float SphereRadius = 4.0f;
    // Physics layer of the sphere.
    int SphereLayer = 2;
    bool OnPlayerRange = false;
    float TimeToHide = 0.0f;
    // The match's map; grass of another map never counts. -1: the map of
    // the match the mech is under, or without one the map of the world,
    // whichever it is (a match world builds only its own).
    int MapIndex = -1;
    mech::PlayerMechController* PlayerMechController = nullptr;

    // mech::MechStealth (server).
    void SetCombatState(float seconds) override;
    void SetStealthMode(float seconds) override;
    bool IsHidden() const override { return Hidden.Get(); }
    float GetRadius() const { return _radius; }

    // The hide-and-seek sphere's contacts: a mech of another team of the
    // same match came in or went out.
    void EnemyEntered(GrassComponent& enemy);
    void EnemyLeft(GrassComponent& enemy);

    // Patches and enemies counted now (present ones only).
    int GrassContacts() const;
    int EnemiesInRange() const;
    HideAndSeekController* Sphere() const { return _sphere.Get(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDestroy() override;

    // This process decides: the server, or a mech outside any network.
    bool Decides() const;
    int16_t Team() const;
    bool IsDead() const;
    bool SameMatch(const GrassComponent& other) const;

private:
    bool CountsAsGrass(const engine::Collider& patch) const;

    std::vector<engine::Ref<engine::Collider>> _grass;
    std::vector<engine::Ref<GrassComponent>> _enemies;
    engine::Ref<HideAndSeekController> _sphere;
    double _stealthUntil = 0.0;
    float _radius = 0.0f;
};

// The trigger sphere of one mech: detached from the mech at start so its
// contacts are its own, moved to the mech every physics step, and removed
// with it.
class HideAndSeekController : public engine::Component {
public:
    engine::SphereCollider* Collider = nullptr;
    // The grass state of the mech whose sphere this is.
    engine::Ref<GrassComponent> Owner;
    engine::Ref<engine::Transform> FollowTransform;

    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    // The grass state of the mech behind a collider, unless it is the owner's own.
    GrassComponent* MechBehind(engine::Collider& other) const;
};

// Makes "GrassComponent" available to templates ("Radius", "SphereRadius",
// "SphereLayer"). Safe to call more than once.
void RegisterGrassComponents();

}  // namespace arena
