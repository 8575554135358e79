#pragma once
// One range per tuning value, enforced the same way whether the value comes
// from a template or from the application configuration.
//
// The configuration is any object with the typed getters of the application
// configuration (GetInt16, GetInt32, GetDecimal returning a result with
// HasValue(), Value() and Error()).

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/component_factory.h"

namespace mech {

template <typename T>
struct SettingRange {
    T Min;
    T Max;
    bool Contains(T value) const { return value >= Min && value <= Max; }  // false for NaN
    std::string Text() const { return std::to_string(Min) + ".." + std::to_string(Max); }
};

inline constexpr float kLongestSetting = 3600.0f;  // seconds
inline constexpr int16_t kLargestInt16Setting = 32767;

// Reads `key` into `field` when it is there, a number of the field's type, and
// within `range`. Otherwise `field` keeps its (template) value and a message
// naming the key, never its value, is added to `errors`.
template <typename Configuration, typename T>
void ReadConfiguredSetting(const Configuration& config, std::string_view key, SettingRange<T> range, T& field,
                           std::vector<std::string>& errors) {
    auto result = [&] {
        if constexpr (std::is_same_v<T, float>)
            return config.GetDecimal(key);
        else if constexpr (std::is_same_v<T, int16_t>)
            return config.GetInt16(key);
        else
            return config.GetInt32(key);
    }();
    if (!result.HasValue()) {
        errors.push_back(result.Error());
    } else if (!range.Contains(result.Value())) {
        errors.push_back("Property \"" + std::string(key) + "\" must lie in " + range.Text() +
                         "; the template value is kept");
    } else {
        field = result.Value();
    }
}

// Reads a template field into `field` (kept when absent); a value outside
// `range` is a template error.
template <typename T>
void ReadTemplateSetting(const nlohmann::ordered_json& fields, const char* name, SettingRange<T> range,
                         T& field) {
    if constexpr (std::is_same_v<T, float>) {
        field = engine::FieldFloatInRange(fields, name, field, range.Min, range.Max);
    } else {
        field = static_cast<T>(engine::FieldIntInRange(fields, name, field, range.Min, range.Max));
    }
}

}  // namespace mech
