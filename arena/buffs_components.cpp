#include "arena/buffs_components.h"

#include <string>

#include "arena/buffs_controller.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/game_object.h"

namespace arena {
namespace {

using Fields = nlohmann::ordered_json;

constexpr float kLongest = 3600.0f;  // seconds
constexpr int kInt16Max = 32767;

BuffSettings Read(const Fields& fields) {
    BuffSettings s;
    s.SlowPercent = engine::FieldFloatInRange(fields, "SlowPercent", s.SlowPercent, 0.0f, 1.0f);
    s.SlowDuration = engine::FieldFloatInRange(fields, "SlowDuration", s.SlowDuration, 0.0f, kLongest);
    s.PoisonDamage = engine::FieldIntInRange(fields, "PoisonDamage", s.PoisonDamage, 0, kInt16Max);
    s.PoisonTicks = static_cast<int16_t>(engine::FieldIntInRange(fields, "PoisonTicks", s.PoisonTicks, 1, kInt16Max));
    s.PoisonInterval = engine::FieldFloatInRange(fields, "PoisonInterval", s.PoisonInterval, 0.0f, kLongest);
    s.MaxPoisonStacks = static_cast<int16_t>(engine::FieldIntInRange(fields, "MaxPoisonStacks", s.MaxPoisonStacks, 1, kInt16Max));
    s.MaxWoundStacks = static_cast<int16_t>(engine::FieldIntInRange(fields, "MaxWoundStacks", s.MaxWoundStacks, 1, kInt16Max));
    s.WoundDamage = static_cast<int16_t>(engine::FieldIntInRange(fields, "WoundDamage", s.WoundDamage, 0, kInt16Max));
    s.WoundDuration = engine::FieldFloatInRange(fields, "WoundDuration", s.WoundDuration, 0.0f, kLongest);
    s.FeatherDamage = static_cast<int16_t>(engine::FieldIntInRange(fields, "FeatherDamage", s.FeatherDamage, 0, kInt16Max));
    s.MaxFeatherStacks =
        static_cast<int16_t>(engine::FieldIntInRange(fields, "MaxFeatherStacks", s.MaxFeatherStacks, 1, kInt16Max));
    s.FeatherDuration = engine::FieldFloatInRange(fields, "FeatherDuration", s.FeatherDuration, 0.0f, kLongest);
    return s;
}

}  // namespace

void RegisterBuffsComponents() {
    engine::ComponentFactory::Register(
        "BuffsController",
        [](engine::GameObject& object, const Fields& fields) {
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
