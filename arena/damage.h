#pragma once
// Base of every projectile and attack a weapon creates: straight bullets,
// shells, volleys, melee boxes, areas, damage over time and tornadoes. It
// carries the damage record the target's stats read at hit time.
//
// Only a projectile set up on the server (SetupBullet) deals damage; the
// clients' copies show the flight and the impacts.

#include <cstdint>
#include <optional>
#include <string>

#include "arena/hit_rules.h"
#include "engine/scene/ref.h"
#include "mech/stats_damage.h"
#include "mech/weapon_projectile.h"
#include "net/networked_component.h"
#include "net/synced.h"

namespace engine {
class Rigidbody;
}

namespace net {
class NetworkServer;
}

namespace mech {
class PlayerMechController;
class Stats;
}  // namespace mech

namespace arena {

class RacemeBullet;

class Damage : public net::NetworkedComponent, public mech::WeaponProjectile {
public:
    int32_t DamagePower = 0;
    int16_t GroupType = 0;
    float ProjectileSpeed = 0.0f;
    std::string BulletImpact;  // template id of the object made where the projectile ends
    bool BulletImpactOnServer = false;
    float Distance = 0.0f;
    bool DontCollideWithPlayers = false;
    bool DontCollideWithWalls = false;
    engine::Rigidbody* RigidBodyComponent = nullptr;
    int16_t MapIndex = -1;
    engine::Ref<mech::PlayerMechController> PlayerMechController;
    engine::Ref<arena::RacemeBullet> RacemeBullet;
    bool IsSpecial = false;
    bool Critical = false;
    bool Impact = false;
    mech::PartRaceFilter RaceOfPartMakingDamage = mech::PartRaceFilter::Aquatic;
    net::Synced<uint32_t> PlayerNetId{this, "PlayerNetId"};
    mech::DamageType DamageType = mech::DamageType::ALL;
    mech::HitEffect HitEffect = mech::HitEffect::NONE;

    // Ends the projectile; also called after its lifetime.
    virtual void DestroyByTime() = 0;

    // The shooter's shoulder bonus on the current power.
    float GetDamageIncreaseValue() const;
    mech::DamageRecord Record() const;

    // Set up on the server: the only side that deals damage.
    bool SetUp() const { return _setUp; }
    // The match the projectile belongs to (its network match key).
    std::optional<net::Guid> MatchTag() const;
    void SetMatchTag(const std::optional<net::Guid>& key);

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(engine::Collision& collision) override;
    void OnStopClient() override;

protected:
    // PlayerNetId, shooter, race, critical, group and the match's map.
    void SetupCommon(const mech::BulletSetup& setup);
    HitSide Side() const;
    // The contact rules of straight bullets and volleys; overridden where a
    // kind differs.
    virtual void HandleContact(engine::GameObject& other);
    // Hands this projectile's damage to an enemy mech's stats.
    void HitMech(mech::PlayerMechController& target);
    // The server that spawns what this projectile makes: its own, or its
    // shooter's while it is still being set up; null off the server.
    net::NetworkServer* Server() const;
    // The client's effect where the projectile ended.
    virtual void ShowImpactOnClient();
    // Removes the projectile on the server and on every client.
    void DestroyOverNetwork();
    // Creates `BulletImpact` beside this projectile, in its match; set up
    // with (damage, lifetime, distance) when it carries damage. Spawned to
    // the match's clients when asked.
    engine::GameObject* MakeImpact(const engine::Vector3& position, const engine::Quaternion& rotation,
                                   float damage, int16_t group, float timeToDestroy, float distance, bool spawn);

    std::optional<int16_t> _shooterTeam;  // captured at set-up

private:
    bool _setUp = false;
};

}  // namespace arena
