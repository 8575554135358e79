/*
 * Maps type names to functions that build components from JSON fields, and offers typed readers
 * for those fields. Build and Check look a name up in the shared registry and throw
 * std::out_of_range when it is unknown. The readers go through Find: an absent field gives the
 * fallback, while a present one of the wrong type or range throws TemplateFieldError with the
 * field's name.
 */
#include "engine/scene/component_factory.h"

#include <cmath>
#include <limits>
#include <map>

namespace engine {
namespace {

// Check may be empty, meaning there is nothing to verify. Build is called without such a test, so
// it must be set.
struct Entry {
    ComponentFactory::BuildFn Build;
    ComponentFactory::CheckFn Check;
};

std::map<std::string, Entry, std::less<>>& Registry() {
    // Created on first use, so registering from another file's static initialiser works whatever
    // the initialisation order. std::less<> allows lookups by string_view without building a
    // string.
    static std::map<std::string, Entry, std::less<>> registry;
    return registry;
}

// The result points into fields and lives no longer than they do. A field that is present but null
// is found, so the readers reject it by type instead of using the fallback.
const nlohmann::ordered_json* Find(const nlohmann::ordered_json& fields, const char* name) {
    if (!fields.is_object()) {
        return nullptr;
    }
    auto it = fields.find(name);
    return it == fields.end() ? nullptr : &*it;
}

}  // namespace

void ComponentFactory::Register(std::string typeName, BuildFn build, CheckFn check) {
    // Registering a name again replaces its earlier entry.
    Registry()[std::move(typeName)] = Entry{std::move(build), std::move(check)};
}

void ComponentFactory::Unregister(std::string_view typeName) {
    auto it = Registry().find(typeName);
    if (it != Registry().end()) {
        Registry().erase(it);
    }
}

bool ComponentFactory::Has(std::string_view typeName) {
    return Registry().find(typeName) != Registry().end();
}

void ComponentFactory::Build(std::string_view typeName, GameObject& object,
                             const nlohmann::ordered_json& fields) {
    auto it = Registry().find(typeName);
    if (it == Registry().end()) {
        throw std::out_of_range("unknown component type \"" + std::string(typeName) + "\"");
    }
    it->second.Build(object, fields);
}

void ComponentFactory::Check(std::string_view typeName, const nlohmann::ordered_json& fields) {
    auto it = Registry().find(typeName);
    if (it == Registry().end()) {
        throw std::out_of_range("unknown component type \"" + std::string(typeName) + "\"");
    }
    if (it->second.Check) {
        it->second.Check(fields);
    }
}

float FieldFloat(const nlohmann::ordered_json& fields, const char* name, float fallback) {
    const auto* v = Find(fields, name);
    if (!v) {
        return fallback;
    }
    if (!v->is_number()) {
        throw TemplateFieldError(name, "must be a number");
    }
    double d = v->get<double>();
    // Checked before the cast, since converting a double beyond float's range is undefined; 1e39
    // is refused here.
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) {
        throw TemplateFieldError(name, "must be a finite number");
    }
    return static_cast<float>(d);
}

int FieldInt(const nlohmann::ordered_json& fields, const char* name, int fallback) {
    const auto* v = Find(fields, name);
    if (!v) {
        return fallback;
    }
    // A number written as 5.0 is stored as floating point and refused, even though its value is
    // whole.
    if (!v->is_number_integer()) {
        throw TemplateFieldError(name, "must be an integer");
    }
    // Unsigned values are compared as unsigned: 18446744073709551615 read as int64_t would become
    // -1 and pass the signed test.
    if (v->is_number_unsigned() ? v->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())
                                : (v->get<int64_t>() < std::numeric_limits<int>::min() ||
                                   v->get<int64_t>() > std::numeric_limits<int>::max())) {
        throw TemplateFieldError(name, "is out of range");
    }
    return static_cast<int>(v->get<int64_t>());
}

bool FieldBool(const nlohmann::ordered_json& fields, const char* name, bool fallback) {
    const auto* v = Find(fields, name);
    if (!v) {
        return fallback;
    }
    // The numbers 0 and 1 are not taken as booleans.
    if (!v->is_boolean()) {
        throw TemplateFieldError(name, "must be true or false");
    }
    return v->get<bool>();
}

float FieldFloatInRange(const nlohmann::ordered_json& fields, const char* name, float fallback, float min,
                        float max) {
    float value = FieldFloat(fields, name, fallback);
    // Both ends are allowed. The fallback is tested too, so one outside the range throws even when
    // the field is absent.
    if (value < min || value > max) {
        throw TemplateFieldError(name, "must lie in " + std::to_string(min) + ".." + std::to_string(max));
    }
    return value;
}

int FieldIntInRange(const nlohmann::ordered_json& fields, const char* name, int fallback, int min, int max) {
    int value = FieldInt(fields, name, fallback);
    // As with floats, the fallback must itself lie within min..max.
    if (value < min || value > max) {
        throw TemplateFieldError(name, "must lie in " + std::to_string(min) + ".." + std::to_string(max));
    }
    return value;
}

std::string FieldString(const nlohmann::ordered_json& fields, const char* name, const std::string& fallback) {
    const auto* v = Find(fields, name);
    // Only absence selects the fallback; an empty string in the field is returned as it is.
    if (!v) {
        return fallback;
    }
    if (!v->is_string()) {
        throw TemplateFieldError(name, "must be a string");
    }
    return v->get<std::string>();
}

Vector3 FieldVector3(const nlohmann::ordered_json& fields, const char* name, const Vector3& fallback) {
    const auto* v = Find(fields, name);
    if (!v) {
        return fallback;
    }
    if (!v->is_array() || v->size() != 3) {
        throw TemplateFieldError(name, "must be an array of 3 numbers");
    }
    Vector3 out;
    for (int i = 0; i < 3; ++i) {
        const auto& e = (*v)[static_cast<size_t>(i)];
        // The type test comes first, so a non-number raises the field error rather than the JSON
        // library's own exception from get. One bad element rejects the whole vector.
        if (!e.is_number() || !std::isfinite(e.get<double>()) ||
            std::abs(e.get<double>()) > std::numeric_limits<float>::max()) {
            throw TemplateFieldError(name, "must be an array of 3 finite numbers");
        }
        out[i] = static_cast<float>(e.get<double>());
    }
    return out;
}

}  // namespace engine
