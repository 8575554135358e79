#include "mech/stats_components.h"

#include <string>

#include "engine/scene/component_factory.h"
#include "engine/scene/game_object.h"
#include "mech/stats.h"

namespace mech {
namespace {

using Fields = nlohmann::ordered_json;

struct StatsTemplate {
    float LifePercentToRecover;
    float TimeToRecover;
    int16_t BoosterLifeToRecover;
};

StatsTemplate Read(const Fields& fields) {
    StatsTemplate t;
    t.LifePercentToRecover = engine::FieldFloatInRange(fields, "LifePercentToRecover", 0.05f, 0.0f, 1.0f);
    t.TimeToRecover = engine::FieldFloatInRange(fields, "TimeToRecover", 1.5f, 0.0f, 3600.0f);
    t.BoosterLifeToRecover = static_cast<int16_t>(engine::FieldIntInRange(fields, "BoosterLifeToRecover", 20, 0, 32767));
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
