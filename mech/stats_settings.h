#pragma once
// Tuning of the mech's stats read from the application configuration at the
// start of every mech (the phone client keeps the template values).
//
// The reader is any object with the typed getters of the application
// configuration (GetInt16, GetDecimal returning a result with TakeInto());
// the configuration parses numbers with a decimal point
// whatever the process locale.

#include <cstdint>
#include <string>
#include <vector>

namespace mech {

struct StatsSettings {
    static constexpr const char* BoosterLifeToRecoverKey = "boosterLifeToRecover";
    static constexpr const char* TimeToRecoverKey = "timeToRecover";
    static constexpr const char* BoosterBoxFactorKey = "boosterBoxFactor";

    // Template values, kept for any key that is absent or not a number.
    int16_t BoosterLifeToRecover = 20;
    float TimeToRecover = 1.5f;
    int16_t BoosterBoxFactor = 2;

    // Reads the three keys; a key that cannot be read keeps its value and
    // adds the configuration's message (which names the key) to the result.
    template <typename Configuration>
    std::vector<std::string> ReadFrom(const Configuration& config) {
        std::vector<std::string> errors;
        config.GetInt16(BoosterLifeToRecoverKey).TakeInto(BoosterLifeToRecover, errors);
        config.GetDecimal(TimeToRecoverKey).TakeInto(TimeToRecover, errors);
        config.GetInt16(BoosterBoxFactorKey).TakeInto(BoosterBoxFactor, errors);
        return errors;
    }
};

}  // namespace mech
