#pragma once
// What the weapons need from the projectiles they create and from the match
// they create them in. The arena's projectile components implement the first
// two; the match manager among a mech's parents implements the third.

#include <cstdint>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "mech/part_enums.h"

namespace mech {

class PlayerMechController;

// Everything a freshly created projectile is set up with on the server.
struct BulletSetup {
    uint32_t PlayerNetId = 0;  // the shooter's identity (its lobby player's, or the mech's own for a bot)
    PartRaceFilter RaceOfPartMakingDamage = PartRaceFilter::Aquatic;
    float BulletDamage = 0.0f;
    int16_t DamageGroup = 0;
    mech::PlayerMechController* Shooter = nullptr;
    float TimeToDestroy = 0.0f;
    float Distance = 0.0f;  // 0: no range of its own
    bool Critical = false;
};

class WeaponProjectile {
public:
    virtual ~WeaponProjectile() = default;
    virtual void SetupBullet(const BulletSetup& setup) = 0;
};

// A projectile of a volley that the owner's client holds back until the whole
// volley has arrived, then releases together.
class HeldProjectile {
public:
    virtual ~HeldProjectile() = default;
    // Projectiles of the volley that leave together; 0 when it is not held.
    virtual int16_t HeldVolleySize() const = 0;
    virtual void Shoot() = 0;
};

// The match of a mech: projectiles are created under its object, and walls
// count only on the map with this index.
class MatchScope {
public:
    virtual ~MatchScope() = default;
    virtual int16_t MapIndex() const = 0;
};

// The object of the match `object` is under, where what the match makes
// goes so that it leaves with the match; nullptr outside any match.
inline engine::Transform* MatchObjectOf(const engine::GameObject& object) {
    auto* scope = dynamic_cast<engine::Component*>(object.GetComponentInParent<MatchScope>(true));
    return scope ? &scope->GetTransform() : nullptr;
}

// Template field a projectile component sets to fly through walls; a weapon
// firing such a projectile may also aim through walls.
inline constexpr const char* kDontCollideWithWallsField = "DontCollideWithWalls";

}  // namespace mech
