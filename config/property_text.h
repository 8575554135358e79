#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace config {

enum class PropertyLineFault {
    NO_EQUALS_SIGN,
    REPEATED_KEY,
};

struct PropertyTextError {
    PropertyLineFault Fault;
    std::size_t LineNumber;  // 1-based
    std::string Key;         // the repeated key; empty for NO_EQUALS_SIGN
};

// What a properties text yields: every property up to the first faulty line,
// in file order, and that line's fault if there was one.
struct PropertyTextResult {
    std::vector<std::pair<std::string, std::string>> Entries;
    std::optional<PropertyTextError> Error;
};

// One property per line, key "=" value. The key is the text before the first
// "=", the value the text between the first and the second "=". Keys and
// values keep their blanks. Lines end with LF or CRLF; a final line ending
// adds no empty line; a leading UTF-8 byte order mark is skipped. Reading
// stops at a line without "=" or with a key seen before.
PropertyTextResult ParsePropertyText(std::string_view text);

}  // namespace config
