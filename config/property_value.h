#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Parsers for the typed values of the configuration. They ignore the process
// locale: decimals always use a point. Blanks around the value are allowed;
// anything else that is not part of the number makes the value malformed.
namespace config {

std::optional<std::int16_t> ParseInt16(std::string_view text);
std::optional<std::int32_t> ParseInt32(std::string_view text);
std::optional<std::uint16_t> ParseUInt16(std::string_view text);
// Finite values only: a NaN or infinite tuning value would spread through every formula that uses it.
std::optional<float> ParseDecimal(std::string_view text);
// "True" or "False" in any letter case.
std::optional<bool> ParseTruthValue(std::string_view text);

}  // namespace config
