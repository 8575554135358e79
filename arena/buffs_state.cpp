/*
 * Keeps the feather, slow, wound and poison effects of one carrier. Feathers, slow and wounds each
 * hold an expiry time that a new application moves forward and Update clears. Poison has no timer
 * here: its links name running objects, which report their end through CheckEndOfDamageOverTime.
 * Changes go through the setters of Sync, which mark dirty bits for the owner to publish.
 */
#include "arena/buffs_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mech/catalogue_entries.h"
#include "mech/stats_rules.h"

namespace arena {
namespace {

int16_t SaturateToInt16(int64_t value) {
    return static_cast<int16_t>(std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

int32_t SaturateToInt32(double value) {
    // std::clamp passes NaN through, and casting NaN to an integer is undefined.
    if (std::isnan(value)) return 0;
    return static_cast<int32_t>(std::clamp<double>(value, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

}  // namespace

int16_t BuffsState::GetFeatheredDamageIncrease() const {
    // Multiplied in 64 bits and then clamped: 3 feathers at 10 damage give 30, and large settings
    // stop at 32767 instead of wrapping.
    return SaturateToInt16(static_cast<int64_t>(Sync._featherCount) * Settings.FeatherDamage);
}

void BuffsState::SetFeatheredBuff(double now) {
    if (!_host.CarrierActive()) return;
    Feathered = true;
    Sync.SetNetwork_featherCount(std::min<int16_t>(SaturateToInt16(Sync._featherCount + 1), Settings.MaxFeatherStacks));
    _featherExpiry = now + Settings.FeatherDuration;
}

void BuffsState::SetSlowDeBuff(double now) {
    if (!_host.CarrierActive()) return;
    // A slow on a slowed carrier only lasts longer; it never slows further.
    if (!Sync.Slowed) {
        // Read only while unslowed. At speed 6 and SlowPercent 0.5 the carrier drops to 3; reading
        // again on a second slow would save 3 as the normal speed and restore that at the end.
        _normalSpeed = _host.GetSpeed();
        _host.SetSpeed(Settings.SlowPercent * _normalSpeed);
    }
    Sync.SetNetworkSlowed(true);
    _slowExpiry = now + Settings.SlowDuration;
}

int16_t BuffsState::SetWoundedDeBuff(double now) {
    if (!_host.CarrierActive()) return 0;
    Sync.SetNetworkWounded(true);
    _woundCount = std::min<int16_t>(SaturateToInt16(_woundCount + 1), Settings.MaxWoundStacks);
    _woundExpiry = now + Settings.WoundDuration;
    // The count already includes this hit, so with WoundDamage 5 the first wound adds 5, the
    // second 10 and the third 15, until MaxWoundStacks holds it.
    return SaturateToInt16(static_cast<int64_t>(_woundCount) * Settings.WoundDamage);
}

void BuffsState::SetPoisonDeBuff(const mech::Attacker& attacker) {
    // Must come before the search, or a new hit could refresh a poison whose object is gone
    // instead of starting one.
    DropEnded();

    auto same = std::find_if(_activeDamagesOverTime.begin(), _activeDamagesOverTime.end(), [&](const auto& active) {
        return active.Type == mech::DamageType::POISON && active.AttackerNetId == attacker.NetId;
    });
    if (same != _activeDamagesOverTime.end()) {
        // One poison per attacker: refreshed, and stronger up to the cap.
        same->Link->SetNumberOfTicks(Settings.PoisonTicks);
        float share = 1.0f;
        const mech::Shoulder* shoulder = attacker.Present() ? attacker.Rules->Shoulder.get() : nullptr;
        if (shoulder != nullptr && shoulder->PassiveType == mech::PassiveType::DAMAGE_INCREASE &&
            shoulder->DamageType == mech::DamageType::POISON)
            share = shoulder->Percent;
        int32_t stack = SaturateToInt32(std::ceil(static_cast<double>(share * static_cast<float>(Settings.PoisonDamage))));
        // With a stack of 5 and MaxPoisonStacks 10 the cap is 50: power 5 grows to 10, 15 and so
        // on up to 50. A poison already at 60 stays at 60. The sums are 64-bit so that they can't
        // overflow before the final clamp.
        int64_t cap = static_cast<int64_t>(stack) * Settings.MaxPoisonStacks;
        int64_t before = same->Link->GetDamagePower();
        // The cap bounds the growth; it never takes away power the poison has.
        int64_t power = std::max(before, std::min<int64_t>(before + stack, cap));
        same->Link->SetDamagePower(SaturateToInt32(static_cast<double>(power)));
        Sync.SetNetworkPoison(true);
        return;
    }

    std::unique_ptr<DamageOverTimeLink> link =
        _host.CreateDamageOverTime(static_cast<float>(Settings.PoisonDamage), mech::DamageType::POISON,
                                   Settings.PoisonInterval, Settings.PoisonTicks, attacker);
    // The flag shows a poison that runs: none runs when none could be made.
    if (!link) return;
    _activeDamagesOverTime.push_back({attacker.NetId, mech::DamageType::POISON, std::move(link)});
    Sync.SetNetworkPoison(true);
}

void BuffsState::CheckEndOfDamageOverTime(const void* ended, mech::DamageType type) {
    // Removed by identity, because the reporting object may still count as alive. Only then does
    // the check below tell whether another attacker's poison keeps the flag on.
    std::erase_if(_activeDamagesOverTime, [&](const auto& active) { return active.Link->Object() == ended; });
    DropEnded();
    bool anyLeft = std::any_of(_activeDamagesOverTime.begin(), _activeDamagesOverTime.end(),
                               [&](const auto& active) { return active.Type == type; });
    if (!anyLeft && type == mech::DamageType::POISON) Sync.SetNetworkPoison(false);
}

// Objects that ended without reporting (their target died or the match
// closed) must not be refreshed or counted.
void BuffsState::DropEnded() {
    std::erase_if(_activeDamagesOverTime, [](const auto& active) { return !active.Link->Alive(); });
}

void BuffsState::Update(double now) {
    // Stacks end together: feathers gained at 10 s and 13 s with a duration of 5 are all gone at
    // 18 s.
    if (_featherExpiry && now >= *_featherExpiry) {
        _featherExpiry.reset();
        Feathered = false;
        Sync.SetNetwork_featherCount(0);
    }
    if (_slowExpiry && now >= *_slowExpiry) {
        // Clearing the expiry makes the restore happen once; otherwise each Update would overwrite
        // later speed changes with _normalSpeed.
        _slowExpiry.reset();
        Sync.SetNetworkSlowed(false);
        _host.SetSpeed(_normalSpeed);
    }
    if (_woundExpiry && now >= *_woundExpiry) {
        _woundExpiry.reset();
        Sync.SetNetworkWounded(false);
        _woundCount = 0;
    }
}

}  // namespace arena
