/*
 * Walks a number from its top bits down: bitsLeft counts the unread low bits, and extract lowers
 * it after each peek while value stays unchanged.
 */
#include "creature/core/bit_extractor.h"

#include <algorithm>

namespace creature::VorpelCore::VorpelMixer::Extensions {

BitExtractor::BitExtractor(const Genes512& value, int totalBits) : value(value), bitsLeft(totalBits) {}

int32_t BitExtractor::peek(int numBits) const {
    if (numBits <= 0) {
        return 0;
    }
    numBits = std::min(numBits, 64);
    // Shifting a 64-bit one by 64 is undefined, so the full width gets its own mask.
    uint64_t mask = numBits == 64 ? ~uint64_t{0} : (uint64_t{1} << numBits) - 1;
    // With 512 bits left, a 4-bit peek shifts by 508, which brings the top four bits under the
    // mask.
    Genes512 shifted = numBits < bitsLeft ? value.ShiftedRight(bitsLeft - numBits) : value;
    // Fields are at most 9 bits wide except the discarded 45-bit block; truncating keeps this total.
    return static_cast<int32_t>(static_cast<uint32_t>(shifted.Low64() & mask));
}

int32_t BitExtractor::extract(int numBits) {
    if (bitsLeft <= 0) {
        return -1;
    }
    int32_t result = peek(numBits);
    bitsLeft = std::max(0, bitsLeft - std::max(numBits, 0));
    return result;
}

}  // namespace creature::VorpelCore::VorpelMixer::Extensions
