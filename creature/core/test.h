#pragma once
// Colour helper of the creature check tools, also used by the creature builder to paint 3D parts.

#include <cstdint>
#include <string_view>

namespace creature {

struct Color32 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
    friend bool operator==(const Color32&, const Color32&) = default;
};

class Test {
public:
    // Opaque white: a colour text that cannot be read leaves a part untinted.
    static constexpr Color32 kFallbackColor{255, 255, 255, 255};

    // "RRGGBB" (alpha 255) or "RRGGBBAA", hexadecimal digits of either case. Any other text gives
    // kFallbackColor.
    static Color32 HexToColor(std::string_view hex);
};

}  // namespace creature
