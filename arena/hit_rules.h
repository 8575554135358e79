#pragma once
// Who a projectile may touch: mechs of its own match and of another team
// than its shooter's, and walls of its own match's map. Every projectile,
// area and tornado judges its contacts here.

#include <cstdint>
#include <optional>

#include "net/guid.h"

namespace engine {
class GameObject;
}

namespace mech {
class PlayerMechController;
class Stats;
}  // namespace mech

namespace arena {

// The projectile's side of a contact.
struct HitSide {
    std::optional<net::Guid> MatchKey;
    // The shooter's team; none when no shooter is known (gone, or never set).
    std::optional<int16_t> ShooterTeam;
    // The match's map among the maps of its world; -1: any map of this world
    // (each match world holds its own map).
    int16_t MapIndex = -1;
};

// The mech behind a contact when it is an enemy of the projectile's match,
// else nullptr. `anyTeamWithoutShooter`: with no shooter known every mech of
// the match counts (areas that outlive their shooter keep their own team).
mech::PlayerMechController* EnemyMech(const HitSide& side, engine::GameObject& other,
                                      bool anyTeamWithoutShooter = false);

// A "Wall" of the projectile's own map.
bool OwnMapWall(const HitSide& side, const engine::GameObject& other);

// The contact rules of straight bullets, volleys and the others: what a
// contact with `other` does.
enum class ContactVerdict : uint8_t {
    Ignore,           // another match, a team-mate, another map's wall, any other tag
    Damage,           // an enemy, and the projectile flies on
    DamageAndImpact,  // an enemy, and the projectile ends
    Impact,           // a wall of its map
};

struct ContactRules {
    bool DontCollideWithPlayers = false;
    bool DontCollideWithWalls = false;
};

ContactVerdict JudgeContact(const HitSide& side, const ContactRules& rules, engine::GameObject& other,
                            mech::PlayerMechController** enemy = nullptr);

}  // namespace arena
