#pragma once
// What a hit or a damage-over-time tick hands to a mech's stats. Projectiles,
// melee boxes and areas fill these from their own fields at the moment of the
// hit; the attacker is resolved at that moment too (it may have left).

#include <cstdint>

#include "mech/part_enums.h"

namespace mech {

class Stats;
class StatsRules;
class MechBuffs;

// Side effect a weapon leaves with its hit.
enum class HitEffect : int32_t {
    NONE = 0, SLOW = 1, POISON = 2, HP_STEAL = 3, ENERGY_BURN = 4, FEATHER = 5, WOUND = 6, BLEED = 7,
};

struct DamageRecord {
    int32_t DamagePower = 0;
    int16_t GroupType = 0;  // damage group of the weapon's race
    bool IsSpecial = false;  // no feather bonus and no skill charge for the shooter
    bool Critical = false;
    PartRaceFilter RaceOfPartMakingDamage = PartRaceFilter::Aquatic;
    mech::DamageType DamageType = mech::DamageType::ALL;
    mech::HitEffect HitEffect = mech::HitEffect::NONE;
};

struct DamageOverTimeTick {
    int32_t DamagePower = 0;
    mech::DamageType DamageType = mech::DamageType::ALL;
};

// The attacking mech as seen for one call. The pointers are valid for that
// call only and are null once the attacker has left the match; the identity
// numbers stay meaningful either way.
struct Attacker {
    mech::Stats* Component = nullptr;  // the attacker's stats component, when it runs in a world
    StatsRules* Rules = nullptr;
    MechBuffs* Buffs = nullptr;
    uint32_t NetId = 0;         // network identity of the attacker's mech, 0 when unknown
    uint32_t ShooterNetId = 0;  // its lobby player's identity, or the mech's own for a bot

    bool Present() const { return Rules != nullptr; }
};

// The buffs of a mech as the damage intake uses them (implemented by the
// arena's buffs controller).
class MechBuffs {
public:
    virtual ~MechBuffs() = default;
    virtual int16_t GetFeatheredDamageIncrease() const = 0;
    virtual void SetSlowDeBuff() = 0;
    virtual void SetPoisonDeBuff(const Attacker& attacker) = 0;
    virtual void SetFeatheredBuff() = 0;
    // Extra damage of the wounding hit.
    virtual int16_t SetWoundedDeBuff() = 0;
};

}  // namespace mech
