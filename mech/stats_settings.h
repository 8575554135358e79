#pragma once
// Tuning of the mech's stats read from the application configuration at the
// start of every mech (the phone client keeps the template values). The
// template and the configuration go through the same ranges: a configured
// value outside its range keeps the template's.

#include <cstdint>
#include <string>
#include <vector>

#include "mech/setting_range.h"

namespace mech {

struct StatsSettings {
    static constexpr const char* BoosterLifeToRecoverKey = "boosterLifeToRecover";
    static constexpr const char* TimeToRecoverKey = "timeToRecover";
    static constexpr const char* BoosterBoxFactorKey = "boosterBoxFactor";

    static constexpr SettingRange<int16_t> BoosterLifeToRecoverRange{0, kLargestInt16Setting};
    static constexpr SettingRange<float> TimeToRecoverRange{0.0f, kLongestSetting};
    static constexpr SettingRange<int16_t> BoosterBoxFactorRange{0, kLargestInt16Setting};

    // Template values, kept for any key that is absent, not a number or out of range.
    int16_t BoosterLifeToRecover = 20;
    float TimeToRecover = 1.5f;
    int16_t BoosterBoxFactor = 2;

    // Reads the three keys; a key that cannot be taken keeps its value and
    // adds a message naming the key to the result.
    template <typename Configuration>
    std::vector<std::string> ReadFrom(const Configuration& config) {
        std::vector<std::string> errors;
        ReadConfiguredSetting(config, BoosterLifeToRecoverKey, BoosterLifeToRecoverRange, BoosterLifeToRecover, errors);
        ReadConfiguredSetting(config, TimeToRecoverKey, TimeToRecoverRange, TimeToRecover, errors);
        ReadConfiguredSetting(config, BoosterBoxFactorKey, BoosterBoxFactorRange, BoosterBoxFactor, errors);
        return errors;
    }
};

}  // namespace mech
