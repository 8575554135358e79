/*
 * Turns hexadecimal colour text into a Color32, two digits per channel. The alpha preset to 255
 * survives when six digits fill only three channels; one bad digit discards the whole colour.
 */
#include "creature/core/test.h"

#include "creature/core/hex_digit.h"

namespace creature {

Color32 Test::HexToColor(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8) {
        return kFallbackColor;
    }
    uint8_t channels[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        int high = HexDigitValue(hex[2 * i]);
        int low = HexDigitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            return kFallbackColor;
        }
        channels[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return Color32{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace creature
