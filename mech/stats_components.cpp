#include "mech/stats_components.h"

#include <string>

#include "engine/scene/component_factory.h"
#include "engine/scene/game_object.h"
#include "mech/stats.h"

namespace mech {
namespace {

using Fields = nlohmann::ordered_json;

float Ranged(const Fields& fields, const char* name, float fallback, float min, float max) {
    float value = engine::FieldFloat(fields, name, fallback);
    if (value < min || value > max)
        throw engine::TemplateFieldError(name, "must lie in " + std::to_string(min) + ".." + std::to_string(max));
    return value;
}

int RangedInt(const Fields& fields, const char* name, int fallback, int min, int max) {
    int value = engine::FieldInt(fields, name, fallback);
    if (value < min || value > max)
        throw engine::TemplateFieldError(name, "must lie in " + std::to_string(min) + ".." + std::to_string(max));
    return value;
}

struct StatsTemplate {
    float LifePercentToRecover;
    float TimeToRecover;
    int16_t BoosterLifeToRecover;
};

StatsTemplate Read(const Fields& fields) {
    StatsTemplate t;
    t.LifePercentToRecover = Ranged(fields, "LifePercentToRecover", 0.05f, 0.0f, 1.0f);
    t.TimeToRecover = Ranged(fields, "TimeToRecover", 1.5f, 0.0f, 3600.0f);
    t.BoosterLifeToRecover = static_cast<int16_t>(RangedInt(fields, "BoosterLifeToRecover", 20, 0, 32767));
    return t;
}

}  // namespace

void RegisterStatsComponents() {
    engine::ComponentFactory::Register(
        "Stats",
        [](engine::GameObject& object, const Fields& fields) {
            StatsTemplate t = Read(fields);
            StatsRules& rules = object.AddComponent<Stats>().Rules();
            rules.LifePercentToRecover = t.LifePercentToRecover;
            rules.TimeToRecover = t.TimeToRecover;
            rules.timeToRecover = t.TimeToRecover;
            rules.BoosterLifeToRecover = t.BoosterLifeToRecover;
        },
        [](const Fields& fields) { Read(fields); });
}

}  // namespace mech
