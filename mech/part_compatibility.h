#pragma once
// Race compatibility between a part and the body it is mounted on, and the
// process-wide stat factor. The stat formulas and the mech's own stats share
// these, so they live apart from both.

#include <cstdint>

#include "mech/loadout_records.h"
#include "mech/part_enums.h"

namespace mech {

// Multiplies every computed stat; one value for the whole process.
inline constexpr int16_t STATS_FACTOR = 1;

// A part of another race than the body works at 80 %.
inline constexpr float COMPATIBILITY_FACTOR = 0.8f;

constexpr float BoostByCompatibility(PartRaceFilter part, PartRaceFilter body) {
    return part == body ? 1.0f : COMPATIBILITY_FACTOR;
}

// Full strength when either side is missing: nothing to be incompatible with.
constexpr float BoostByCompatibility(const PartGenericInfo* part, const PartGenericInfo* body) {
    if (part == nullptr || body == nullptr)
        return 1.0f;
    return BoostByCompatibility(part->PartRaceFilter, body->PartRaceFilter);
}

}  // namespace mech
