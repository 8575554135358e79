/*
 * Hex writes two lower-case digits per byte with single spaces between, and Bytes reads such text
 * back into the same bytes, so tables can be compared as text.
 */
#pragma once
// Small helpers shared by the wire tests: bytes as hex text and back.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace net::test {

inline std::string Hex(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) text.push_back(' ');
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 15]);
    }
    return text;
}

inline std::vector<uint8_t> Bytes(const std::string& hex) {
    std::vector<uint8_t> out;
    // A step takes two digits, so the loop stops when fewer than two characters are left.
    for (size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

}  // namespace net::test
