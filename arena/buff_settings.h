#pragma once
// Tuning of buffs and debuffs. The carrier's template sets it; the
// configuration replaces most of it at the start of every carrier (not on the
// phone client); wounds keep the template values. Both go through the same
// ranges: a configured value outside its range keeps the template's.

#include <cstdint>
#include <string>
#include <vector>

#include "mech/setting_range.h"

namespace arena {

struct BuffSettings {
    float SlowPercent = 0.5f;  // factor on the speed while slowed
    float SlowDuration = 2.0f;
    int32_t PoisonDamage = 5;
    int16_t PoisonTicks = 5;
    float PoisonInterval = 1.0f;
    int16_t MaxPoisonStacks = 10;
    int16_t MaxWoundStacks = 10;
    int16_t WoundDamage = 5;
    float WoundDuration = 5.0f;
    int16_t FeatherDamage = 10;
    int16_t MaxFeatherStacks = 10;
    float FeatherDuration = 5.0f;

    // Each value once: its configuration key (none for the wounds), its
    // template field, its member and its range.
    template <typename Settings, typename Visit>
    static void EachSetting(Settings& s, Visit&& visit) {
        using mech::kLargestInt16Setting;
        using mech::kLongestSetting;
        using F = mech::SettingRange<float>;
        using I16 = mech::SettingRange<int16_t>;
        visit("slowPercent", "SlowPercent", s.SlowPercent, F{0.0f, 1.0f});
        visit("slowDuration", "SlowDuration", s.SlowDuration, F{0.0f, kLongestSetting});
        visit("poisonDamage", "PoisonDamage", s.PoisonDamage,
              mech::SettingRange<int32_t>{0, kLargestInt16Setting});
        visit("poisonTicks", "PoisonTicks", s.PoisonTicks, I16{1, kLargestInt16Setting});
        visit("poisonInterval", "PoisonInterval", s.PoisonInterval, F{0.0f, kLongestSetting});
        visit("maxPoisonStacks", "MaxPoisonStacks", s.MaxPoisonStacks, I16{1, kLargestInt16Setting});
        visit(nullptr, "MaxWoundStacks", s.MaxWoundStacks, I16{1, kLargestInt16Setting});
        visit(nullptr, "WoundDamage", s.WoundDamage, I16{0, kLargestInt16Setting});
        visit(nullptr, "WoundDuration", s.WoundDuration, F{0.0f, kLongestSetting});
        visit("featherDamage", "FeatherDamage", s.FeatherDamage, I16{0, kLargestInt16Setting});
        visit("maxFeatherStacks", "MaxFeatherStacks", s.MaxFeatherStacks, I16{1, kLargestInt16Setting});
        visit("featherDuration", "FeatherDuration", s.FeatherDuration, F{0.0f, kLongestSetting});
    }

    // A key that is absent, not a number or out of range keeps its value and
    // adds a message naming the key to the result.
    template <typename Configuration>
    std::vector<std::string> ReadFrom(const Configuration& config) {
        std::vector<std::string> errors;
        EachSetting(*this, [&](const char* key, const char*, auto& field, auto range) {
            if (key)
                mech::ReadConfiguredSetting(config, key, range, field, errors);
        });
        return errors;
    }
};

}  // namespace arena
