#include "creature/core/genes512.h"

#include "creature/core/hex_digit.h"

namespace creature::VorpelCore::VorpelMixer {
namespace {

// The white space that the number reader of the web tooling accepts around digits.
bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

std::optional<Genes512> Genes512::FromHex(std::string_view hex) {
    if (hex.empty()) {
        return std::nullopt;
    }
    Genes512 result;
    // Digits from the least significant end; digits past the 128th only fill bits that are dropped.
    size_t digit = 0;
    for (size_t i = hex.size(); i-- > 0; ++digit) {
        int v = HexDigitValue(hex[i]);
        if (v < 0) {
            return std::nullopt;
        }
        if (digit < kHexDigits) {
            result._words[digit / 16] |= static_cast<uint64_t>(v) << ((digit % 16) * 4);
        }
    }
    return result;
}

Genes512 Genes512::FromGenesText(std::string_view text) {
    if (text.substr(0, 2) == "0x") {
        text.remove_prefix(2);
    }
    // Padding comes before the white space is trimmed, as the builders always did: a text with
    // leading white space that needed padding does not read as a number and gives zero.
    std::string padded;
    if (text.size() < kHexDigits) {
        padded.assign(kHexDigits - text.size(), '0');
    }
    padded.append(text);
    std::string_view digits = padded;
    while (!digits.empty() && IsWhite(digits.front())) {
        digits.remove_prefix(1);
    }
    while (!digits.empty() && IsWhite(digits.back())) {
        digits.remove_suffix(1);
    }
    return FromHex(digits).value_or(Genes512{});
}

std::string Genes512::ToHex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(kHexDigits, '0');
    for (size_t digit = 0; digit < kHexDigits; ++digit) {
        out[kHexDigits - 1 - digit] = kDigits[(_words[digit / 16] >> ((digit % 16) * 4)) & 0xF];
    }
    return out;
}

bool Genes512::Bit(int index) const {
    if (index < 0 || index >= kBits) {
        return false;
    }
    return ((_words[index / 64] >> (index % 64)) & 1U) != 0;
}

void Genes512::SetBit(int index, bool on) {
    if (index < 0 || index >= kBits) {
        return;
    }
    uint64_t mask = uint64_t{1} << (index % 64);
    if (on) {
        _words[index / 64] |= mask;
    } else {
        _words[index / 64] &= ~mask;
    }
}

Genes512 Genes512::ShiftedRight(int count) const {
    if (count <= 0) {
        return *this;
    }
    Genes512 result;
    if (count >= kBits) {
        return result;
    }
    int wordShift = count / 64;
    int bitShift = count % 64;
    for (int i = 0; i + wordShift < 8; ++i) {
        uint64_t low = _words[i + wordShift] >> bitShift;
        uint64_t high = 0;
        if (bitShift != 0 && i + wordShift + 1 < 8) {
            high = _words[i + wordShift + 1] << (64 - bitShift);
        }
        result._words[i] = low | high;
    }
    return result;
}

bool Genes512::IsZero() const {
    for (uint64_t w : _words) {
        if (w != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace creature::VorpelCore::VorpelMixer
