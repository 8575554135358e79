#include "arena/booster_box.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/world.h"
#include "mech/stats.h"
#include "mech/stats_rules.h"
#include "net/network_identity.h"

namespace arena {

namespace {

int32_t ClampToInt32(double value) {
    if (!std::isfinite(value))
        return 0;
    return static_cast<int32_t>(std::clamp(value, 0.0, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

}  // namespace

int32_t BoxHitDamage(const mech::DamageRecord& hit, float compatibility, int16_t featherBonus, int16_t life) {
    const int16_t feather = hit.IsSpecial ? int16_t{0} : featherBonus;
    // In float, as every other damage formula: 0.8 x 10 is 8, not a hair above.
    const float raw = compatibility * static_cast<float>(hit.DamagePower) + static_cast<float>(feather);
    double damage = std::ceil(static_cast<double>(raw));
    if (hit.HitEffect == mech::HitEffect::BLEED)
        damage += std::ceil(std::max<int16_t>(life, 0) * 0.05);
    return ClampToInt32(damage);
}

void BoosterBox::Start() { MaxLife = Life.Get(); }

void BoosterBox::ActiveEnergyBox(const net::Guid& matchKey) {
    if (auto* identity = GetComponent<net::NetworkIdentity>())
        identity->SetMatchKey(matchKey);
    Invoke([this] { Active = !_broken; }, kActivationDelay);
}

int32_t BoosterBox::Damage(const mech::DamageRecord& hit, const mech::Attacker& attacker) {
    if (!Active || _broken)
        return 0;
    float compatibility = 1.0f;
    int16_t feather = 0;
    uint32_t source = 0;
    if (attacker.Present()) {
        compatibility = mech::StatsRules::BoostByCompatibility(hit.RaceOfPartMakingDamage, attacker.Rules->MechRace);
        if (attacker.Buffs)
            feather = attacker.Buffs->GetFeatheredDamageIncrease();
        source = attacker.ShooterNetId;
    }
    const int32_t damage = BoxHitDamage(hit, compatibility, feather, Life.Get());
    if (attacker.Present()) {
        switch (hit.HitEffect) {
        case mech::HitEffect::HP_STEAL:
            attacker.Rules->Heal(static_cast<int16_t>(std::min<int32_t>(damage, std::numeric_limits<int16_t>::max())));
            break;
        case mech::HitEffect::FEATHER:
            if (attacker.Buffs)
                attacker.Buffs->SetFeatheredBuff();
            break;
        default:
            // Poison on a box comes with its damage-over-time object; slow,
            // wounds and energy burn do nothing to a box.
            break;
        }
    }
    if (damage > 0) {
        DamageBox(damage, hit.Critical, source);
        if (!hit.IsSpecial && attacker.Present())
            attacker.Rules->AddSkillEnergy(static_cast<int16_t>(std::min<int32_t>(damage / 2, 32767)));
    }
    return damage;
}

void BoosterBox::DOT(int32_t damagePower, bool critical, uint32_t sourceNetId) {
    if (_broken || damagePower <= 0)
        return;
    DamageBox(damagePower, critical, sourceNetId);
}

void BoosterBox::DamageBox(int32_t damage, bool critical, uint32_t sourceNetId) {
    if (_broken)
        return;
    // Life cannot wrap: it stops at the lowest value a 16-bit life holds.
    const int32_t left = std::max<int32_t>(static_cast<int32_t>(Life.Get()) - std::max(damage, 0),
                                           std::numeric_limits<int16_t>::min());
    Life.Set(static_cast<int16_t>(left));
    if (HasPopUp)
        RPCShowHitText(static_cast<int16_t>(std::min<int32_t>(damage, 32767)), critical, sourceNetId);
    if (Life.Get() > 0)
        return;
    _broken = true;
    Active = false;
    if (SpawnBooster)
        SpawnBooster(*this);
    World().Destroy(&GetGameObject(), kRemoveDelay);
}

void BoosterBox::HandleRPCShowHitText(int16_t, bool, uint32_t) {
    // Hit numbers and the shake belong to the client's view.
}

}  // namespace arena
