#pragma once
// A mech's life, energy, skill charge and kills, and every rule that changes
// them on the server: set-up, per-frame energy and regeneration, hits, damage
// over time, direct damage, healing, boosters and death.
//
// Headless: time comes in as the frame's delta, and everything outside the
// stats goes through the StatsHost. Attackers arrive resolved for one call
// and may be absent (they left the match): each rule then does what it can
// without them, and a kill is still recorded.

#include <cstdint>
#include <memory>

#include "mech/catalogue_entries.h"
#include "mech/part_compatibility.h"
#include "mech/part_enums.h"
#include "mech/stats_damage.h"
#include "mech/stats_host.h"
#include "mech/stats_settings.h"
#include "mech/stats_sync_state.h"

namespace mech {

class StatsRules {
public:
    static constexpr int16_t HEALTH_FACTOR = 15;
    static constexpr float ENERGY_FACTOR = 0.3f;
    static constexpr float SPEED_FACTOR = 0.01f;
    static constexpr float MIN_MOVE_SPEED = 3.0f;
    static constexpr float DAMAGE_FACTOR = 1.0f;
    static constexpr float CRITICAL_FACTOR = 1.0f;
    static constexpr float START_ENERGY = 90.0f;
    // Seconds a mech counts as in combat for grass stealth.
    static constexpr float COMBAT_STATE_SECONDS = 3.0f;
    // Seconds between two hits of the map zone.
    static constexpr float MAP_DAMAGE_INTERVAL = 1.5f;
    // Share of the current life that a bleeding hit adds.
    static constexpr float BLEED_SHARE = 0.05f;

    // One value for the whole process: every match's boxes weigh the same.
    inline static int16_t BOOSTER_BOX_FACTOR = 2;

    explicit StatsRules(StatsHost& host) : _host(host) {}
    StatsRules(const StatsRules&) = delete;
    StatsRules& operator=(const StatsRules&) = delete;

    // Start of the mech: the configured values (null keeps the template's,
    // as on the phone client), then the regeneration delay.
    void Start(const StatsSettings* settings);

    void SetupStats(int16_t hp, int16_t speed, int16_t skill, int16_t morale, int16_t damageToRechargeLeftArm,
                    std::shared_ptr<const mech::Shoulder> shoulder);

    static int16_t GetDamageGroup(PartRaceFilter race);
    void SetGroup(PartRaceFilter race);
    static float RpsMultiplierByGroup(int16_t attackerGroup, int16_t defenderGroup);
    // Same pattern with a stronger advantage; throws std::out_of_range naming
    // "attackerRace" for an attacker that is not a race. No damage rule uses it.
    static float RpsMultiplierByType(PartRaceFilter attackerRace, PartRaceFilter defenderRace);
    static float BoostByCompatibility(PartRaceFilter part, PartRaceFilter body) {
        return mech::BoostByCompatibility(part, body);
    }
    static float BoostByCompatibility(const PartGenericInfo* part, const PartGenericInfo* body) {
        return mech::BoostByCompatibility(part, body);
    }

    // Every server frame while alive.
    void ServerUpdate(float deltaTime);
    void TimeToOutOfCombat();

    void Damage(const DamageRecord& damage, const Attacker& attacker);
    void DOT(const DamageOverTimeTick& dot, const Attacker& attacker);
    void DirectDamage(int16_t amount);
    // A stay in the map's damaging zone of this mech's match.
    void MapZoneDamage(float damagePercent);

    void Heal(int16_t amount);
    void AddSkillEnergy(int16_t amount);
    void UpdateBoosterPlusStats(int16_t boosterCount);

    // The match ended with this mech alive.
    void SetLivingState(bool penalized);

    float GetCriticalDamageBoost(bool critical) const { return critical ? CriticalDamageBoost : 0.0f; }
    // Share of a hit of that type the shoulder takes away.
    float GetDamageReductionValue(mech::DamageType type) const;
    // No damage of any kind lands: the match's end window or a tail skill.
    bool Immune() const { return IsDamageImmune || IsSkillImmune; }

    int16_t Life() const { return Sync.Life; }
    int16_t MaxLife() const { return Sync.MaxLife; }
    bool IsDead() const { return Sync.IsDead; }
    float Energy() const { return Sync.Energy; }
    int16_t CurrentMMR() const { return Sync.CurrentMMR; }
    uint16_t CurrentKillerCount() const { return Sync.CurrentKillerCount; }

    StatsSyncState Sync;

    // The end of the match sets the first, a tail skill the second: a skill
    // ending inside the end window must not end the match's immunity.
    bool IsDamageImmune = false;
    bool IsSkillImmune = false;
    int16_t Hp = 0;  // already multiplied by HEALTH_FACTOR
    int16_t Speed = 0;
    int16_t Skill = 0;
    int16_t Morale = 0;
    float EnergyRecoverySpeed = 0.0f;
    float DamageIncrement = 0.0f;
    float CriticalDamageBoost = 0.0f;
    float TimeToRecover = 1.5f;         // seconds until the next regeneration tick
    float timeToRecover = 1.5f;         // the configured delay after a hit
    float LifePercentToRecover = 0.05f;  // share of MaxLife per regeneration tick
    int16_t BoosterLifeToRecover = 20;
    int32_t MMR = 0;   // the player's MMR when the mech was spawned
    int16_t Type = 0;  // damage group of the body's race
    PartRaceFilter MechRace = PartRaceFilter::Aquatic;
    std::shared_ptr<const mech::Shoulder> Shoulder;
    bool OnSpectatorClient = false;

    int16_t toLifeDamage = 0;
    uint32_t lastPlayerHitId = 0;
    float damagePerSecondMapTime = 0.0f;
    int16_t originalLife = 0;
    int16_t originalDamageToRechargeLeftArm = 0;

private:
    void TakeLife(int32_t amount, const Attacker* killer);
    void Dead(const Attacker& killer);
    void DeadByExternalDamage();
    void SetDeadState(bool penalized);
    std::string RecordId() const;

    StatsHost& _host;
};

}  // namespace mech
