/*
 * Registers a template component type with two callbacks that read the same fields: one puts the
 * values on a new component, the other only reads them.
 */
#include "arena/buffs_components.h"

#include <string>

#include "arena/buffs_controller.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/game_object.h"

namespace arena {
namespace {

using Fields = nlohmann::ordered_json;

// The configuration key is ignored here, so the wound values, which have none, are read too.
BuffSettings Read(const Fields& fields) {
    BuffSettings s;
    BuffSettings::EachSetting(s, [&](const char*, const char* field, auto& value, auto range) {
        mech::ReadTemplateSetting(fields, field, range, value);
    });
    return s;
}

}  // namespace

void RegisterBuffsComponents() {
    engine::ComponentFactory::Register(
        "BuffsController",
        [](engine::GameObject& object, const Fields& fields) {
            // Read before the component is added, so a throw here leaves no half-configured
            // component.
            BuffSettings settings = Read(fields);
            auto& buffs = object.AddComponent<BuffsController>();
            buffs.State().Settings = settings;
            buffs.DamageOverTimeToInstantiate = engine::FieldString(fields, "DamageOverTimeToInstantiate", "");
        },
        [](const Fields& fields) {
            Read(fields);
            engine::FieldString(fields, "DamageOverTimeToInstantiate", "");
        });
}

}  // namespace arena
