#include "config/property_value.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace config {
namespace {

std::string_view TrimBlanks(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// from_chars takes a leading minus but no plus; a single plus is accepted
// here as in any hand-written number, a plus before a minus is not.
std::string_view PrepareNumber(std::string_view text) {
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return {};
        }
    }
    return text;
}

template <typename T>
std::optional<T> ParseWhole(std::string_view text, T& value) {
    if (text.empty()) {
        return std::nullopt;
    }
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

template <typename T>
std::optional<T> ParseInteger(std::string_view text) {
    T value{};
    return ParseWhole(PrepareNumber(text), value);
}

}  // namespace

std::optional<std::int16_t> ParseInt16(std::string_view text) {
    return ParseInteger<std::int16_t>(text);
}
std::optional<std::int32_t> ParseInt32(std::string_view text) {
    return ParseInteger<std::int32_t>(text);
}
std::optional<std::uint16_t> ParseUInt16(std::string_view text) {
    return ParseInteger<std::uint16_t>(text);
}

std::optional<float> ParseDecimal(std::string_view text) {
    text = PrepareNumber(text);
    // from_chars would also read "inf", "nan" and hexadecimal forms: only
    // digits, one point, a sign and an exponent make a decimal here.
    for (const char c : text) {
        const bool allowed =
            (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed) {
            return std::nullopt;
        }
    }
    float value = 0.0f;
    const std::optional<float> parsed = ParseWhole(text, value);
    if (!parsed || !std::isfinite(*parsed)) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<bool> ParseTruthValue(std::string_view text) {
    text = TrimBlanks(text);
    const auto equalsIgnoringCase = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            const char lower = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
            if (lower != b[i]) {
                return false;
            }
        }
        return true;
    };
    if (equalsIgnoringCase(text, "true")) {
        return true;
    }
    if (equalsIgnoringCase(text, "false")) {
        return false;
    }
    return std::nullopt;
}

}  // namespace config
