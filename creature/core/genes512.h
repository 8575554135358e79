#pragma once
// The 512-bit genes number of a creature. Genes reach us as hexadecimal text from other players and
// from the web service, so every way in here accepts any text and gives a defined number.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace creature::VorpelCore::VorpelMixer {

class Genes512 {
public:
    static constexpr int kBits = 512;
    static constexpr size_t kHexDigits = 128;

    Genes512() = default;

    // Strict hexadecimal digits, any length (no sign, no prefix, no white space). Only the lowest
    // 512 bits are kept, as the decoder would see them. Empty or non-hexadecimal text gives nothing.
    static std::optional<Genes512> FromHex(std::string_view hex);

    // The genes text as the builders receive it: a leading "0x" is removed, text of 127 characters or
    // fewer is padded on the left with "0" to 128, white space may surround the digits; text that is
    // not hexadecimal after that gives zero.
    static Genes512 FromGenesText(std::string_view text);

    // 128 lower-case hexadecimal digits.
    std::string ToHex() const;

    bool Bit(int index) const;
    void SetBit(int index, bool on = true);
    // The number shifted right by count bits (count >= 512 gives zero).
    Genes512 ShiftedRight(int count) const;
    uint64_t Low64() const { return _words[0]; }
    bool IsZero() const;

    friend bool operator==(const Genes512&, const Genes512&) = default;

private:
    // Least significant word first.
    std::array<uint64_t, 8> _words{};
};

}  // namespace creature::VorpelCore::VorpelMixer
