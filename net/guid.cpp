/*
 * Writes a key as text, two digits per byte with the high half first: 0x1f becomes "1f".
 */
#include "net/guid.h"

namespace net {

std::string Guid::ToHex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (uint8_t b : Bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 15]);
    }
    return text;
}

}  // namespace net
