#pragma once
// Reads fixed-width fields from the most significant end of the genes number.

#include <cstdint>

#include "creature/core/genes512.h"

namespace creature::VorpelCore::VorpelMixer::Extensions {

class BitExtractor {
public:
    BitExtractor(const Genes512& value, int totalBits);

    // The next numBits bits (at most 32 are returned: wider fields keep their low 32 bits), without
    // consuming them.
    int32_t peek(int numBits) const;
    // The next numBits bits, consumed; -1 once every bit has been taken.
    int32_t extract(int numBits);

    Genes512 value;
    int bitsLeft = 0;
};

}  // namespace creature::VorpelCore::VorpelMixer::Extensions
