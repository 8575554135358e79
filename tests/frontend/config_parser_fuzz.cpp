// Checks what must hold for any file content, beyond not crashing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "frontend/property_text.h"
#include "frontend/property_value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const frontend::PropertyTextResult result = frontend::ParsePropertyText(text);

    // Holds views, so the text behind the keys must stay alive while the set is used. A second
    // insert of the same key returns false, which makes a duplicate key a failure.
    std::set<std::string_view> keys;
    for (const auto& [key, value] : result.Entries) {
        const bool wellFormed = key.find('=') == std::string::npos && value.find('=') == std::string::npos &&
                                key.find('\n') == std::string::npos &&
                                value.find('\n') == std::string::npos && keys.insert(key).second;
        if (!wellFormed) {
            std::abort();
        }
        // Results are dropped here; the calls only have to survive any value.
        frontend::ParseInt16(value);
        frontend::ParseInt32(value);
        frontend::ParseUInt16(value);
        frontend::ParseTruthValue(value);
        const std::optional<float> decimal = frontend::ParseDecimal(value);
        // NaN is the one float unequal to itself.
        if (decimal && !(*decimal == *decimal)) {
            std::abort();
        }
    }
    if (result.Error && result.Error->LineNumber != result.Entries.size() + 1) {
        std::abort();
    }
    return 0;
}
