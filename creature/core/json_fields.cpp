/*
 * Turns JSON members into typed values. The readers look their key up through Member, which folds
 * a missing key and a null into nullptr, then check the JSON type and report a mismatch through
 * Fail. Float and Whole add a range check on top of Number, so a value that does not fit raises a
 * DataError instead of being cut short.
 */
#include "creature/core/json_fields.h"

#include <cmath>
#include <limits>

#include "creature/core/data_error.h"

namespace creature::VorpelCore::VorpelMixer::JsonFields {
namespace {

[[noreturn]] void Fail(std::string_view key, std::string_view expected, const Json& got) {
    throw DataError("key \"" + std::string(key) + "\": expected " + std::string(expected) + ", found " +
                    std::string(got.type_name()));
}

}  // namespace

Json Parse(std::string_view text, std::string_view what) {
    // No exceptions from the parser itself: a discarded parse gives a clear message of our own.
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) {
        throw DataError(std::string(what) + ": not valid JSON");
    }
    return parsed;
}

// The result points into obj, so it is good only while obj lives and is not changed.
const Json* Member(const Json& obj, std::string_view key) {
    if (!obj.is_object()) {
        return nullptr;
    }
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

// Member treats a non-object as one without keys, so a record of the wrong type would read as all
// defaults unless it is rejected here first.
void RequireObject(const Json& obj, std::string_view what) {
    if (!obj.is_object()) {
        throw DataError(std::string(what) + ": expected an object, found " + std::string(obj.type_name()));
    }
}

std::string Text(const Json& obj, std::string_view key) {
    const Json* v = Member(obj, key);
    if (v == nullptr) {
        // A missing key and an empty string look the same to the caller.
        return {};
    }
    if (!v->is_string()) {
        Fail(key, "text", *v);
    }
    return v->get<std::string>();
}

std::string AnyAsText(const Json& obj, std::string_view key) {
    const Json* v = Member(obj, key);
    if (v == nullptr) {
        return {};
    }
    if (v->is_string()) {
        return v->get<std::string>();
    }
    // The number 5 becomes "5" and true becomes "true".
    return v->dump();
}

std::optional<double> Number(const Json& obj, std::string_view key) {
    const Json* v = Member(obj, key);
    if (v == nullptr) {
        return std::nullopt;
    }
    if (!v->is_number()) {
        Fail(key, "a number", *v);
    }
    return v->get<double>();
}

float ToFloat(double value, std::string_view key) {
    // The check must precede the cast, because converting a double beyond the float range is
    // undefined.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
        throw DataError("key \"" + std::string(key) + "\": number out of range");
    }
    return static_cast<float>(value);
}

int32_t ToWhole(double value, std::string_view key) {
    // Truncating before the range test lets 2147483647.9 pass as 2147483647, while 2147483648.0 is
    // refused.
    double t = std::trunc(value);
    // NaN compares false with both limits, so only the isfinite test stops it. Both limits are
    // exact as doubles.
    if (!std::isfinite(t) || t < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        t > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        throw DataError("key \"" + std::string(key) + "\": whole number out of range");
    }
    return static_cast<int32_t>(t);
}

std::optional<float> Float(const Json& obj, std::string_view key) {
    std::optional<double> v = Number(obj, key);
    if (!v) {
        return std::nullopt;
    }
    return ToFloat(*v, key);
}

std::optional<int32_t> Whole(const Json& obj, std::string_view key) {
    std::optional<double> v = Number(obj, key);
    // This tests presence, not value: a given 0 is still converted and returned.
    if (!v) {
        return std::nullopt;
    }
    return ToWhole(*v, key);
}

std::optional<bool> Bool(const Json& obj, std::string_view key) {
    const Json* v = Member(obj, key);
    if (v == nullptr) {
        return std::nullopt;
    }
    // The numbers 0 and 1 are not taken as truth values.
    if (!v->is_boolean()) {
        Fail(key, "true or false", *v);
    }
    return v->get<bool>();
}

const Json* Array(const Json& obj, std::string_view key) {
    const Json* v = Member(obj, key);
    // An empty array passes and comes back non-null, so callers can tell it from a missing key.
    if (v != nullptr && !v->is_array()) {
        Fail(key, "an array", *v);
    }
    return v;
}

const Json* Object(const Json& obj, std::string_view key) {
    const Json* v = Member(obj, key);
    if (v != nullptr && !v->is_object()) {
        Fail(key, "an object", *v);
    }
    return v;
}

}  // namespace creature::VorpelCore::VorpelMixer::JsonFields
