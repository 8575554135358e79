/*
 * Registers the "Stats" template component with two callbacks that share one reader. The first
 * reads the fields, adds the component to the object and copies the values into its rules; the
 * second runs the same read and drops the result, so no object is touched.
 */
#include "mech/stats_components.h"

#include <string>

#include "engine/scene/component_factory.h"
#include "engine/scene/game_object.h"
#include "mech/stats.h"
#include "mech/stats_settings.h"

namespace mech {
namespace {

using Fields = nlohmann::ordered_json;

struct StatsTemplate {
    float LifePercentToRecover;
    float TimeToRecover;
    int16_t BoosterLifeToRecover;
};

StatsTemplate Read(const Fields& fields) {
    // Starting values handed to the three reads below, each with its own permitted range.
    StatsTemplate t{0.05f, 1.5f, 20};
    ReadTemplateSetting(fields, "LifePercentToRecover", SettingRange<float>{0.0f, 1.0f}, t.LifePercentToRecover);
    ReadTemplateSetting(fields, "TimeToRecover", StatsSettings::TimeToRecoverRange, t.TimeToRecover);
    ReadTemplateSetting(fields, "BoosterLifeToRecover", StatsSettings::BoosterLifeToRecoverRange,
                        t.BoosterLifeToRecover);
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
            // The countdown and its reset value start equal; TimeToOutOfCombat later restores the
            // countdown from this one.
            rules.timeToRecover = t.TimeToRecover;
            rules.BoosterLifeToRecover = t.BoosterLifeToRecover;
        },
        [](const Fields& fields) { Read(fields); });
}

}  // namespace mech
