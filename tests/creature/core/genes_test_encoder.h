#pragma once
// Builds genes numbers field by field from the documented bit positions, so the decoder's tests do
// not have to spell 128 hexadecimal digits by hand.

#include <cstdint>

#include "creature/core/genes512.h"

namespace creature::VorpelCore::VorpelMixer::testing {

class GenesEncoder {
public:
    // Writes value into the field whose most significant bit is msb (bit 511 = top of the number);
    // fields up to 64 bits wide.
    GenesEncoder& Put(int msb, int width, uint64_t value) {
        for (int i = 0; i < width; ++i) {
            _genes.SetBit(msb - i, ((value >> (width - 1 - i)) & 1U) != 0);
        }
        return *this;
    }
    GenesEncoder& Class(uint32_t v) { return Put(511, 5, v); }
    GenesEncoder& BodySkin(uint32_t v) { return Put(455, 9, v); }
    GenesEncoder& Body(int i, uint32_t v) { return Put(446 - 9 * i, 9, v); }
    GenesEncoder& Primary(int i, uint32_t v) { return Put(419 - 6 * i, 6, v); }
    GenesEncoder& Secondary(int i, uint32_t v) { return Put(401 - 6 * i, 6, v); }

    // Part blocks in gene order: eyes 0, mouth 1, ears 2, horn 3, back 4, tail 5.
    static int BlockTop(int block) { return 383 - 64 * block; }
    GenesEncoder& Stage(int block, uint32_t v) { return Put(BlockTop(block), 2, v); }
    GenesEncoder& Reservation(int block, uint32_t v) { return Put(BlockTop(block) - 2, 13, v); }
    GenesEncoder& Inherit(int block, uint32_t v) { return Put(BlockTop(block) - 15, 1, v); }
    GenesEncoder& Skin(int block, uint32_t v) { return Put(BlockTop(block) - 16, 9, v); }
    GenesEncoder& GroupClass(int block, int group, uint32_t v) {
        return Put(BlockTop(block) - 25 - 13 * group, 5, v);
    }
    GenesEncoder& GroupValue(int block, int group, uint32_t v) {
        return Put(BlockTop(block) - 30 - 13 * group, 8, v);
    }
    // The first group picks the part sample.
    GenesEncoder& Part(int block, uint32_t cls, uint32_t value, uint32_t skin = 0) {
        return GroupClass(block, 0, cls).GroupValue(block, 0, value).Skin(block, skin);
    }

    const Genes512& Genes() const { return _genes; }

private:
    Genes512 _genes;
};

}  // namespace creature::VorpelCore::VorpelMixer::testing
