/*
 * Registers four map components with the ComponentFactory, so that they can be created from JSON
 * fields. Each creating function adds its component, and three of them fill it from the fields and
 * come with a checking function that gets the fields alone and throws TemplateFieldError on a bad
 * value. For ShowPings and PrefabSpawner both functions go through the same helpers, so they
 * refuse the same input.
 */
#include "arena/arena_map_components.h"

#include "arena/map.h"
#include "arena/prefab_spawner.h"
#include "arena/show_pings.h"
#include "arena/spawn_item.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/game_object.h"

namespace arena {
namespace {

using Fields = nlohmann::ordered_json;

glm::vec4 FieldColor(const Fields& fields, const char* name, const glm::vec4& fallback) {
    // Only a missing field takes the fallback; a present null is not an array and is refused.
    if (!fields.contains(name))
        return fallback;
    const Fields& value = fields[name];
    if (!value.is_array() || value.size() != 4)
        throw engine::TemplateFieldError(name, "must be [r, g, b, a]");
    glm::vec4 color;
    for (int i = 0; i < 4; ++i) {
        if (!value[static_cast<std::size_t>(i)].is_number()) {
            throw engine::TemplateFieldError(name, "must be [r, g, b, a]");
        }
        color[i] = value[static_cast<std::size_t>(i)].get<float>();
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too; 0 and 1 themselves pass.
        if (!(color[i] >= 0.0f && color[i] <= 1.0f)) {
            throw engine::TemplateFieldError(name, "components must lie in 0..1");
        }
    }
    return color;
}

int32_t FontSize(const Fields& fields, const char* name, int32_t fallback) {
    const int32_t size = engine::FieldInt(fields, name, fallback);
    // The fallback goes through the same test, so it must be positive as well.
    if (size <= 0)
        throw engine::TemplateFieldError(name, "must be greater than 0");
    return size;
}

std::vector<std::string> TemplateIds(const Fields& fields) {
    std::vector<std::string> ids;
    // No list and an empty list give the same empty result, but an empty id inside a list is
    // refused.
    if (!fields.contains("prefabs"))
        return ids;
    const Fields& list = fields["prefabs"];
    if (!list.is_array())
        throw engine::TemplateFieldError("prefabs", "must be an array of template ids");
    for (const Fields& id : list) {
        if (!id.is_string() || id.get<std::string>().empty()) {
            throw engine::TemplateFieldError("prefabs", "must be an array of template ids");
        }
        ids.push_back(id.get<std::string>());
    }
    return ids;
}

// Reads the fields for the errors they throw and discards the values. A field added to the
// ShowPings creator below needs a line here too; the 24 merely has to be positive.
void CheckShowPings(const Fields& fields) {
    engine::FieldBool(fields, "HidePings", false);
    FontSize(fields, "FontSizeNormal", 24);
    FontSize(fields, "FontSizeBad", 24);
    FieldColor(fields, "NormalColor", {});
    FieldColor(fields, "BadColor", {});
}

}  // namespace

void RegisterArenaMapComponents() {
    using engine::ComponentFactory;
    using engine::GameObject;
    ComponentFactory::Register("MapDamageEffects", [](GameObject& object, const Fields&) {
        object.AddComponent<MapDamageEffects>();
    });
    ComponentFactory::Register(
        "SpawnItem",
        [](GameObject& object, const Fields& fields) {
            object.AddComponent<SpawnItem>().Item = engine::FieldString(fields, "Item", "");
        },
        [](const Fields& fields) {
            // A missing Item reads as an empty string, so one test covers both cases; the creator
            // above does not make it.
            if (engine::FieldString(fields, "Item", "").empty()) {
                throw engine::TemplateFieldError("Item", "must name a template");
            }
        });
    ComponentFactory::Register(
        "ShowPings",
        [](GameObject& object, const Fields& fields) {
            ShowPings& pings = object.AddComponent<ShowPings>();
            // Each fallback is the component's own current value, so a field left out keeps its
            // default.
            pings.HidePings = engine::FieldBool(fields, "HidePings", pings.HidePings);
            pings.FontSizeNormal = FontSize(fields, "FontSizeNormal", pings.FontSizeNormal);
            pings.FontSizeBad = FontSize(fields, "FontSizeBad", pings.FontSizeBad);
            pings.NormalColor = FieldColor(fields, "NormalColor", pings.NormalColor);
            pings.BadColor = FieldColor(fields, "BadColor", pings.BadColor);
        },
        CheckShowPings);
    ComponentFactory::Register(
        "PrefabSpawner",
        [](GameObject& object, const Fields& fields) {
            object.AddComponent<PrefabSpawner>().prefabs = TemplateIds(fields);
        },
        [](const Fields& fields) { TemplateIds(fields); });
}

}  // namespace arena
