#pragma once
// A touch of a pick-up lying in the arena (a booster item, a Quorl token).

#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"
#include "mech/player_mech_controller.h"

namespace arena {

// The mech behind a touch, when the pick-up is takeable and the touch is a
// mech's. On a client the pick-up then glides into that mech and plays its
// "Out" animation, and nothing more is left to do: the answer is nullptr.
inline mech::PlayerMechController* TouchingMech(engine::Collider& other, bool active, bool decides,
                                                engine::Ref<engine::Transform>& target, int& outTriggers) {
    if (!active || !other.GetGameObject().CompareTag("Player"))
        return nullptr;
    auto* mech = other.GetGameObject().GetComponentInParent<mech::PlayerMechController>(true);
    if (!mech || decides)
        return mech;
    target = engine::Ref<engine::Transform>(&mech->GetTransform());
    ++outTriggers;
    return nullptr;
}

}  // namespace arena
