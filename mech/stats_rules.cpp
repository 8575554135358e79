/*
 * Computes a mech's life, energy, skill charge and death on the server, writing results into Sync
 * and reaching the rest of the mech through the host. Start and SetupStats prepare the values,
 * then ServerUpdate runs the regeneration and map-zone countdowns each frame. Hits, ticks and
 * direct damage each work out an amount and pass it to TakeLife, the one place that decides a
 * death. From there Dead or DeadByExternalDamage settles kills and MMR before SetDeadState records
 * the result.
 */
#include "mech/stats_rules.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "mech/player_in_game_stats.h"

namespace mech {
namespace {

// Every stat is 16-bit on the wire. A value past the range only comes from
// corrupt content; it saturates rather than wrapping into the opposite sign.
int16_t SaturateToInt16(double value) {
    // The negated comparison also catches NaN, which becomes 0; casting NaN or an out-of-range
    // value to an integer would be undefined.
    if (!(value < static_cast<double>(std::numeric_limits<int16_t>::max())))
        return std::isnan(value) ? int16_t{0} : std::numeric_limits<int16_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int16_t>::min()))
        return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(value);
}

int16_t CeilToInt16(float value) { return SaturateToInt16(std::ceil(static_cast<double>(value))); }
int16_t TruncToInt16(float value) { return SaturateToInt16(std::trunc(static_cast<double>(value))); }

bool Reduces(const Shoulder* shoulder) {
    return shoulder != nullptr && shoulder->PassiveType == PassiveType::DAMAGE_REDUCTION;
}

}  // namespace

// Must run before ServerUpdate starts counting down: the reset delay is copied from TimeToRecover,
// so a later call with null settings would capture a partly elapsed countdown. The booster factor
// is static, so writing it here changes it for every mech in the process.
void StatsRules::Start(const StatsSettings* settings) {
    if (settings != nullptr) {
        BoosterLifeToRecover = settings->BoosterLifeToRecover;
        TimeToRecover = settings->TimeToRecover;
        BOOSTER_BOX_FACTOR = settings->BoosterBoxFactor;
    }
    timeToRecover = TimeToRecover;
}

void StatsRules::SetupStats(int16_t hp, int16_t speed, int16_t skill, int16_t morale,
                            int16_t damageToRechargeLeftArm, std::shared_ptr<const mech::Shoulder> shoulder) {
    Speed = speed;
    Skill = skill;
    Morale = morale;
    // 40 hp gives 600 life; from 2185 hp upwards the product saturates at 32767.
    Hp = SaturateToInt16(static_cast<double>(hp) * HEALTH_FACTOR);

    Sync.SetNetworkDamageToRechargeLeftArm(damageToRechargeLeftArm);
    originalDamageToRechargeLeftArm = damageToRechargeLeftArm;

    // The maximum goes first because the original and current life are both read back from it.
    Sync.SetNetworkMaxLife(Hp);
    originalLife = Sync.MaxLife;
    Sync.SetNetworkLife(Sync.MaxLife);

    Sync.SetNetworkEnergy(START_ENERGY);
    Sync.SetNetworkMaxEnergy(START_ENERGY);
    Shoulder = std::move(shoulder);

    DamageIncrement = static_cast<float>(Skill);
    // Speed adds 1% of the minimum per point: 50 gives 3 + 1.5 = 4.5.
    _host.SetMovementSpeed(static_cast<float>(Speed) * SPEED_FACTOR * MIN_MOVE_SPEED + MIN_MOVE_SPEED);
    EnergyRecoverySpeed = static_cast<float>(Morale) * ENERGY_FACTOR;
}

int16_t StatsRules::GetDamageGroup(PartRaceFilter race) {
    switch (race) {
        case PartRaceFilter::Aquatic:
        case PartRaceFilter::Bird:
        case PartRaceFilter::Dawn:
            return 2;
        case PartRaceFilter::Plant:
        case PartRaceFilter::Reptile:
        case PartRaceFilter::Dusk:
            return 1;
        default:
            return 0;
    }
}

void StatsRules::SetGroup(PartRaceFilter race) {
    // Anything that is not a single race leaves the previous group in place.
    if (!IsRace(race)) return;
    Type = GetDamageGroup(race);
}

namespace {

// Rock-paper-scissors between the three groups: each beats the next one.
float GroupPattern(int32_t attacker, int32_t defender, float advantage) {
    if (attacker < 0 || attacker > 2 || defender < 0 || defender > 2) return 1.0f;
    if (attacker == defender) return 1.0f;
    // Group 0 beats 1, 1 beats 2, and the modulo lets 2 beat 0. Attacker 2 against defender 0 gets
    // the advantage; the reverse pairing gets 0.85.
    return (attacker + 1) % 3 == defender ? advantage : 0.85f;
}

}  // namespace

float StatsRules::RpsMultiplierByGroup(int16_t attackerGroup, int16_t defenderGroup) {
    return GroupPattern(attackerGroup, defenderGroup, 1.15f);
}

float StatsRules::RpsMultiplierByType(PartRaceFilter attackerRace, PartRaceFilter defenderRace) {
    if (!IsRace(attackerRace)) throw std::out_of_range("attackerRace");
    if (!IsRace(defenderRace)) return 1.0f;
    return GroupPattern(GetDamageGroup(attackerRace), GetDamageGroup(defenderRace), 1.5f);
}

void StatsRules::ServerUpdate(float deltaTime) {
    // A dead mech neither regenerates nor advances its map-zone countdown.
    if (Sync.IsDead) return;
    // Unclamped: the last frame's gain may end a little above the maximum.
    if (Sync.Energy <= Sync.MaxEnergy) Sync.SetNetworkEnergy(Sync.Energy + deltaTime * EnergyRecoverySpeed);

    // The countdown stands still at full life. With the default 1.5 s delay, the first heal comes
    // 1.5 s after a hit and later ones every 0.75 s, until TimeToOutOfCombat restores the full
    // delay.
    if (Sync.Life != Sync.MaxLife) {
        TimeToRecover -= deltaTime;
        if (TimeToRecover <= 0.0f) {
            // After the first tick the mech heals twice as often.
            TimeToRecover = timeToRecover * 0.5f;
            // Truncated, so 5% of 610 heals 30, and a maximum below 20 heals nothing at that
            // share.
            Heal(TruncToInt16(LifePercentToRecover * static_cast<float>(Sync.MaxLife)));
        }
    }
    damagePerSecondMapTime -= deltaTime;
}

void StatsRules::TimeToOutOfCombat() {
    TimeToRecover = timeToRecover;
    _host.SetCombatState(COMBAT_STATE_SECONDS);
}

void StatsRules::Damage(const DamageRecord& damage, const Attacker& attacker) {
    // Runs before the immunity check, so a hit on an immune mech still puts it in combat and
    // restarts its regeneration delay.
    TimeToOutOfCombat();
    if (Immune()) return;

    // A shooter that has left keeps no body to be incompatible with.
    float boost = attacker.Present()
                      ? BoostByCompatibility(damage.RaceOfPartMakingDamage, attacker.Rules->MechRace)
                      : 1.0f;
    float rps = RpsMultiplierByGroup(damage.GroupType, Type);
    float reduction = GetDamageReductionValue(damage.DamageType);
    float bonus = 0.0f;
    if (!damage.IsSpecial && attacker.Buffs != nullptr)
        bonus = static_cast<float>(attacker.Buffs->GetFeatheredDamageIncrease());

    // The feather bonus is added after the multipliers, so neither group nor shoulder scales it.
    // Power 50, group 1.15, boost 1, reduction 0.25 and bonus 4 give 43.125 + 4, rounded up to 48.
    toLifeDamage =
        CeilToInt16(rps * (boost * static_cast<float>(damage.DamagePower)) * (1.0f - reduction) + bonus);

    MechBuffs* ownBuffs = _host.OwnBuffs();
    switch (damage.HitEffect) {
        case HitEffect::SLOW:
            if (ownBuffs) ownBuffs->SetSlowDeBuff();
            break;
        case HitEffect::POISON:
            if (ownBuffs) ownBuffs->SetPoisonDeBuff(attacker);
            break;
        case HitEffect::HP_STEAL:
            // Steals the full computed damage, even when the victim has less life left.
            if (attacker.Present()) attacker.Rules->Heal(toLifeDamage);
            break;
        case HitEffect::FEATHER:
            if (attacker.Buffs) attacker.Buffs->SetFeatheredBuff();
            break;
        case HitEffect::WOUND:
            if (ownBuffs) toLifeDamage = SaturateToInt16(toLifeDamage + ownBuffs->SetWoundedDeBuff());
            break;
        case HitEffect::BLEED:
            // Uses the life before this hit is taken off: at 610 life, 30.5 rounds up to 31 extra
            // damage.
            toLifeDamage = SaturateToInt16(toLifeDamage + CeilToInt16(static_cast<float>(Sync.Life) * BLEED_SHARE));
            break;
        case HitEffect::NONE:
        case HitEffect::ENERGY_BURN:
            break;
    }

    // Side effects above have already been applied by now; a hit without damage only skips the
    // charge, the text and the life loss.
    if (toLifeDamage <= 0) return;
    // Set before TakeLife, because Dead reports this id to the clients.
    lastPlayerHitId = attacker.NetId;
    if (!damage.IsSpecial && attacker.Present()) attacker.Rules->AddSkillEnergy(toLifeDamage);
    _host.RPCShowHitText(toLifeDamage, damage.Critical, attacker.ShooterNetId);
    TakeLife(toLifeDamage, &attacker);
}

float StatsRules::GetDamageReductionValue(mech::DamageType type) const {
    if (Reduces(Shoulder.get()) && (Shoulder->DamageType == DamageType::ALL || Shoulder->DamageType == type))
        return Shoulder->Percent;
    return 0.0f;
}

// Unlike a hit, a tick does not call TimeToOutOfCombat, so regeneration keeps counting down
// through it.
void StatsRules::DOT(const DamageOverTimeTick& dot, const Attacker& attacker) {
    if (Immune()) return;
    lastPlayerHitId = attacker.NetId;

    // Only an exact damage type counts for ticks, and the tick keeps the
    // shoulder's share of its power (a hit keeps the rest).
    float factor = 1.0f;
    if (Reduces(Shoulder.get()) && Shoulder->DamageType == dot.DamageType) factor = Shoulder->Percent;
    toLifeDamage = TruncToInt16(factor * static_cast<float>(dot.DamagePower));

    if (!_host.HiddenInGrass()) _host.RPCShowHitText(toLifeDamage, true, attacker.ShooterNetId);
    TakeLife(toLifeDamage, &attacker);
}

void StatsRules::DirectDamage(int16_t amount) {
    TimeToOutOfCombat();
    if (Immune()) return;
    TakeLife(amount, nullptr);
}

void StatsRules::MapZoneDamage(float damagePercent) {
    // The countdown starts at zero, so the first contact hurts at once; later calls are ignored
    // until ServerUpdate has run off the interval. At 600 maximum life, 0.25 takes 150. The
    // interval restarts even when immunity blocked the damage.
    if (damagePerSecondMapTime > 0.0f) return;
    DirectDamage(TruncToInt16(damagePercent * static_cast<float>(Sync.MaxLife)));
    damagePerSecondMapTime = MAP_DAMAGE_INTERVAL;
    TimeToOutOfCombat();
}

// A null killer means the damage had no attacker and leads to the penalized death. The IsDead
// check keeps further damage from running the death steps twice. Overkill is cut off: 40 life
// minus 100 gives -60, then 0.
void StatsRules::TakeLife(int32_t amount, const Attacker* killer) {
    Sync.SetNetworkLife(SaturateToInt16(static_cast<double>(Sync.Life) - amount));
    if (Sync.Life > 0 || Sync.IsDead) return;
    Sync.SetNetworkLife(0);
    if (killer != nullptr)
        Dead(*killer);
    else
        DeadByExternalDamage();
}

void StatsRules::Heal(int16_t amount) {
    if (Sync.Life == Sync.MaxLife) return;
    int32_t life = Sync.Life;
    // Summed in 32 bits so that a large heal cannot wrap before the cap; 590 + 30 with a maximum
    // of 600 ends at 600.
    if (life < Sync.MaxLife) life += amount;
    if (life > Sync.MaxLife) life = Sync.MaxLife;
    Sync.SetNetworkLife(SaturateToInt16(life));
}

void StatsRules::AddSkillEnergy(int16_t amount) {
    int32_t level = static_cast<int32_t>(Sync.SkillEnergyLevel) + amount;
    if (level > Sync.DamageToRechargeLeftArm) level = Sync.DamageToRechargeLeftArm;
    Sync.SetNetworkSkillEnergyLevel(SaturateToInt16(level));
}

void StatsRules::UpdateBoosterPlusStats(int16_t boosterCount) {
    const int32_t factor = BOOSTER_BOX_FACTOR;
    // The maximum is raised before the heal at the end, which is capped by it. With factor 2, one
    // booster adds 30 maximum life, 0.6 energy per second and 2 to each damage value; the heal
    // does not scale with the count.
    Sync.SetNetworkMaxLife(
        SaturateToInt16(static_cast<double>(Sync.MaxLife) + factor * HEALTH_FACTOR * boosterCount));
    EnergyRecoverySpeed += static_cast<float>(factor) * ENERGY_FACTOR * static_cast<float>(boosterCount);
    DamageIncrement += static_cast<float>(boosterCount * factor);
    CriticalDamageBoost += static_cast<float>(boosterCount * factor);
    Heal(BoosterLifeToRecover);
}

// MMR is settled before SetDeadState, which copies the current MMR and kill count into the match
// record and the client call.
void StatsRules::Dead(const Attacker& killer) {
    Sync.SetNetworkIsDead(true);
    // A killer that has left gets neither the kill nor the MMR; the death
    // itself is recorded all the same.
    if (killer.Present()) {
        StatsSyncState& killerSync = killer.Rules->Sync;
        killerSync.SetNetworkCurrentKillerCount(static_cast<uint16_t>(killerSync.CurrentKillerCount + 1));
        if (_host.IsPublicMatch()) _host.StealMMR(killer, *this);
    }
    _host.DropBooster();
    if (_host.IsHuman()) _host.TargetPlayerDead(lastPlayerHitId);
    _host.RpcKillerPanel(lastPlayerHitId);
    SetDeadState(false);
}

void StatsRules::DeadByExternalDamage() {
    Sync.SetNetworkIsDead(true);
    // The penalty applies only in public matches and must precede SetDeadState, so that the record
    // carries the reduced MMR.
    if (_host.IsPublicMatch())
        Sync.SetNetworkCurrentMMR(static_cast<int16_t>(static_cast<int32_t>(Sync.CurrentMMR) - _host.PenalizedMMR()));
    _host.DropBooster();
    SetDeadState(true);
    // With no attacker to name, the owner is given the mech's own id.
    if (_host.IsHuman()) _host.TargetPlayerDead(_host.OwnNetId());
}

// All bots share one constant id, so it cannot tell two of them apart.
std::string StatsRules::RecordId() const {
    return _host.IsHuman() ? _host.PlayerDatabaseId() : std::string(PlayerInGameStats::BotId);
}

void StatsRules::SetDeadState(bool penalized) {
    _host.HideOnServer();
    std::string id = RecordId();
    _host.AddDeadPlayer(id, Sync.Name, Sync.CurrentKillerCount, Sync.CurrentMMR, penalized);
    _host.RpcSetDeadState(id, Sync.Name, Sync.CurrentKillerCount, Sync.CurrentMMR, penalized);
}

void StatsRules::SetLivingState(bool penalized) {
    // Only a human's mech is detached from its parent; bots go straight to the record.
    if (_host.IsHuman()) _host.DetachFromParent();
    std::string id = RecordId();
    _host.AddLivingPlayer(id, Sync.Name, Sync.CurrentKillerCount, Sync.CurrentMMR, penalized);
    _host.RpcSetLivingState(id, Sync.Name, Sync.CurrentKillerCount, Sync.CurrentMMR, penalized);
}

}  // namespace mech
