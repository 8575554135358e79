/*
 * Registers a factory entry that builds a nav agent from template fields, along with a check that
 * reads the same fields without needing an object. Both use the same range helpers, so a number
 * refused by one is refused by the other.
 */
#include "engine/nav/nav_components.h"

#include "engine/nav/nav_mesh_agent.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/game_object.h"

namespace engine {
namespace {

using Fields = nlohmann::ordered_json;

float NonNegative(const Fields& fields, const char* name, float fallback) {
    const float value = FieldFloat(fields, name, fallback);
    // Written as a negation so that NaN, which fails every comparison, is refused too; zero
    // passes.
    if (!(value >= 0.0f))
        throw TemplateFieldError(name, "must not be negative");
    return value;
}

float Positive(const Fields& fields, const char* name, float fallback) {
    const float value = FieldFloat(fields, name, fallback);
    if (!(value > 0.0f))
        throw TemplateFieldError(name, "must be greater than 0");
    return value;
}

NavAgentSettings Settings(const Fields& fields) {
    NavAgentSettings s;
    s.Speed = NonNegative(fields, "speed", s.Speed);
    s.Acceleration = NonNegative(fields, "acceleration", s.Acceleration);
    s.StoppingDistance = NonNegative(fields, "stoppingDistance", s.StoppingDistance);
    s.Radius = Positive(fields, "radius", s.Radius);
    s.Height = Positive(fields, "height", s.Height);
    return s;
}

void Check(const Fields& fields) {
    // The result is dropped: the call is made for the errors it throws.
    Settings(fields);
    // There is no agent to ask for defaults here, and the values read are discarded, so these
    // fallbacks only have to be valid.
    NonNegative(fields, "angularSpeed", 120.0f);
    FieldBool(fields, "updateRotation", true);
    FieldBool(fields, "followMeshHeight", false);
    FieldBool(fields, "enabled", true);
}

}  // namespace

void RegisterNavComponents() {
    ComponentFactory::Register(
        "NavMeshAgent",
        [](GameObject& object, const Fields& fields) {
            // Settings is evaluated before the component is added, so a bad speed or radius throws
            // while the object is still unchanged.
            NavMeshAgent& agent = object.AddComponent<NavMeshAgent>(Settings(fields));
            agent.SetAngularSpeed(NonNegative(fields, "angularSpeed", agent.AngularSpeed()));
            agent.SetUpdateRotation(FieldBool(fields, "updateRotation", agent.UpdateRotation()));
            agent.SetFollowMeshHeight(FieldBool(fields, "followMeshHeight", agent.FollowMeshHeight()));
            agent.SetEnabled(FieldBool(fields, "enabled", true));
        },
        Check);
}

}  // namespace engine
