#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace engine {

class GameObject;

// Thrown by a component builder or checker for a bad template field; the registry adds the file
// and the path of the component in front of the field name.
class TemplateFieldError : public std::runtime_error {
public:
    TemplateFieldError(std::string field, const std::string& message)
        : std::runtime_error(message), _field(std::move(field)) {}
    const std::string& Field() const { return _field; }

private:
    std::string _field;
};

// Component types that templates may name. A builder adds the component to the object and reads
// its fields (the component entry without "type"); the optional checker validates the fields once
// at load so a bad template is reported before anything is built. Registration is explicit
// (call it at start-up): static initialisers in static libraries are dropped by the linker.
class ComponentFactory {
public:
    using BuildFn = std::function<void(GameObject&, const nlohmann::ordered_json& fields)>;
    using CheckFn = std::function<void(const nlohmann::ordered_json& fields)>;

    static void Register(std::string typeName, BuildFn build, CheckFn check = nullptr);
    static void Unregister(std::string_view typeName);
    static bool Has(std::string_view typeName);
    // Throws TemplateFieldError (bad field) or std::out_of_range (unknown type).
    static void Build(std::string_view typeName, GameObject& object, const nlohmann::ordered_json& fields);
    static void Check(std::string_view typeName, const nlohmann::ordered_json& fields);
};

// Field readers for builders and checkers: a missing field gives the fallback, a field of the
// wrong kind throws TemplateFieldError naming it.
float FieldFloat(const nlohmann::ordered_json& fields, const char* name, float fallback);
int FieldInt(const nlohmann::ordered_json& fields, const char* name, int fallback);
bool FieldBool(const nlohmann::ordered_json& fields, const char* name, bool fallback);
std::string FieldString(const nlohmann::ordered_json& fields, const char* name, const std::string& fallback);
Vector3 FieldVector3(const nlohmann::ordered_json& fields, const char* name, const Vector3& fallback);
// As FieldFloat / FieldInt, and a value outside [min, max] throws TemplateFieldError naming the range.
float FieldFloatInRange(const nlohmann::ordered_json& fields, const char* name, float fallback, float min, float max);
int FieldIntInRange(const nlohmann::ordered_json& fields, const char* name, int fallback, int min, int max);

}  // namespace engine
