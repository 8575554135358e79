// Checks what must hold for any file content, beyond not crashing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "config/property_text.h"
#include "config/property_value.h"

// Aborts when a rule is broken, which the fuzzer records as a crash. The input has no terminating
// zero, so its size bounds the view.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const config::PropertyTextResult result = config::ParsePropertyText(text);

    std::set<std::string_view> keys;
    for (const auto& [key, value] : result.Entries) {
        // Keys must be unique; insert comes last and reports a repeat through second.
        const bool wellFormed = key.find('=') == std::string::npos && value.find('=') == std::string::npos &&
                                key.find('\n') == std::string::npos &&
                                value.find('\n') == std::string::npos && keys.insert(key).second;
        if (!wellFormed) {
            std::abort();
        }
        config::ParseInt16(value);
        config::ParseInt32(value);
        config::ParseUInt16(value);
        config::ParseTruthValue(value);
        const std::optional<float> decimal = config::ParseDecimal(value);
        // Only NaN differs from itself.
        if (decimal && !(*decimal == *decimal)) {
            std::abort();
        }
    }
    if (result.Error && result.Error->LineNumber != result.Entries.size() + 1) {
        std::abort();
    }
    return 0;
}
