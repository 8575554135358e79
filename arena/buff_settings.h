#pragma once
// Tuning of buffs and debuffs. The configuration replaces most of it at the
// start of every carrier (not on the phone client); wounds keep the template
// values.
//
// The reader is any object with the typed getters of the application
// configuration (GetInt16, GetInt32, GetDecimal); it reads every number with a
// decimal point whatever the process locale.

#include <cstdint>
#include <string>
#include <vector>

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

    // A key that is absent or not a number keeps its value and adds the
    // configuration's message (which names the key) to the result.
    template <typename Configuration>
    std::vector<std::string> ReadFrom(const Configuration& config) {
        std::vector<std::string> errors;
        Take(config.GetDecimal("slowPercent"), SlowPercent, errors);
        Take(config.GetDecimal("slowDuration"), SlowDuration, errors);
        Take(config.GetInt32("poisonDamage"), PoisonDamage, errors);
        Take(config.GetInt16("poisonTicks"), PoisonTicks, errors);
        Take(config.GetDecimal("poisonInterval"), PoisonInterval, errors);
        Take(config.GetInt16("maxPoisonStacks"), MaxPoisonStacks, errors);
        Take(config.GetInt16("featherDamage"), FeatherDamage, errors);
        Take(config.GetInt16("maxFeatherStacks"), MaxFeatherStacks, errors);
        Take(config.GetDecimal("featherDuration"), FeatherDuration, errors);
        return errors;
    }

private:
    template <typename Result, typename T>
    static void Take(const Result& result, T& field, std::vector<std::string>& errors) {
        if (result.HasValue())
            field = result.Value();
        else
            errors.push_back(result.Error());
    }
};

}  // namespace arena
