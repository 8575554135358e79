/*
 * Judges what a projectile's contact does from the tag, match key, team and map index.
 * JudgeContact splits on the tag: a player is passed to EnemyMech, a wall to OwnMapWall, and any
 * other tag is ignored. Nothing is kept between calls; the caller brings the projectile's side and
 * its rules each time.
 */
#include "arena/hit_rules.h"

#include "arena/map.h"
#include "engine/scene/game_object.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"

namespace arena {

mech::PlayerMechController* EnemyMech(const HitSide& side, engine::GameObject& other, bool anyTeamWithoutShooter) {
    if (!other.CompareTag("Player")) return nullptr;
    if (!side.ShooterTeam && !anyTeamWithoutShooter) return nullptr;
    auto* mech = other.GetComponentInParent<mech::PlayerMechController>(true);
    // A side without a match key fails here, so such a projectile hits no mech at all.
    if (!mech || !mech->Stats || !side.MatchKey || mech->MatchKey() != side.MatchKey) return nullptr;
    if (side.ShooterTeam && mech->Stats->PlayerTeam.Get() == *side.ShooterTeam) return nullptr;
    return mech;
}

bool OwnMapWall(const HitSide& side, const engine::GameObject& other) {
    if (!other.CompareTag("Wall")) return false;
    if (side.MapIndex < 0) return true;
    const Map* map = other.GetComponentInParent<Map>(true);
    // A wall outside every map is this world's own.
    return !map || map->MapIndex() == side.MapIndex;
}

ContactVerdict JudgeContact(const HitSide& side, const ContactRules& rules, engine::GameObject& other,
                            mech::PlayerMechController** enemy) {
    if (other.CompareTag("Player")) {
        mech::PlayerMechController* target = EnemyMech(side, other);
        // Written for player contacts alone, null included; for a wall or another tag the caller's
        // pointer stays as it was.
        if (enemy) *enemy = target;
        if (!target) return ContactVerdict::Ignore;
        return rules.DontCollideWithPlayers ? ContactVerdict::Damage : ContactVerdict::DamageAndImpact;
    }
    if (other.CompareTag("Wall"))
        return !rules.DontCollideWithWalls && OwnMapWall(side, other) ? ContactVerdict::Impact : ContactVerdict::Ignore;
    return ContactVerdict::Ignore;
}

}  // namespace arena
