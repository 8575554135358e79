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
        config.GetDecimal("slowPercent").TakeInto(SlowPercent, errors);
        config.GetDecimal("slowDuration").TakeInto(SlowDuration, errors);
        config.GetInt32("poisonDamage").TakeInto(PoisonDamage, errors);
        config.GetInt16("poisonTicks").TakeInto(PoisonTicks, errors);
        config.GetDecimal("poisonInterval").TakeInto(PoisonInterval, errors);
        config.GetInt16("maxPoisonStacks").TakeInto(MaxPoisonStacks, errors);
        config.GetInt16("featherDamage").TakeInto(FeatherDamage, errors);
        config.GetInt16("maxFeatherStacks").TakeInto(MaxFeatherStacks, errors);
        config.GetDecimal("featherDuration").TakeInto(FeatherDuration, errors);
        return errors;
    }
};

}  // namespace arena
