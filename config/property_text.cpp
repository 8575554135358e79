#include "config/property_text.h"

#include <unordered_set>

namespace config {

PropertyTextResult ParsePropertyText(std::string_view text) {
    PropertyTextResult result;
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark) {
        text.remove_prefix(byteOrderMark.size());
    }

    std::unordered_set<std::string_view> seenKeys;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        // Files saved on Windows end their lines with CR LF.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }

        const std::size_t firstEquals = line.find('=');
        if (firstEquals == std::string_view::npos) {
            result.Error = PropertyTextError{PropertyLineFault::NO_EQUALS_SIGN, lineNumber, {}};
            return result;
        }
        const std::string_view key = line.substr(0, firstEquals);
        std::string_view value = line.substr(firstEquals + 1);
        value = value.substr(0, value.find('='));

        // The views point into the caller's text, which outlives this call.
        if (!seenKeys.insert(key).second) {
            result.Error = PropertyTextError{PropertyLineFault::REPEATED_KEY, lineNumber, std::string(key)};
            return result;
        }
        result.Entries.emplace_back(std::string(key), std::string(value));
    }
    return result;
}

}  // namespace config
