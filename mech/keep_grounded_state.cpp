/*
 * Puts the shadow found in Awake back at GROUNDED_Y on LateUpdate, keeping x and z; without a
 * shadow it does nothing.
 */
#include "mech/keep_grounded_state.h"

#include "engine/scene/transform.h"

namespace mech {

void KeepGroundedState::Awake() {
    if (!ShadowTransform && !ShadowPath.empty()) ShadowTransform = GetTransform().Find(ShadowPath);
}

void KeepGroundedState::LateUpdate() {
    if (!ShadowTransform) return;
    engine::Vector3 position = ShadowTransform->Position();
    if (position.y != GROUNDED_Y) ShadowTransform->SetPosition({position.x, GROUNDED_Y, position.z});
}

}  // namespace mech
