#pragma once
// Keeps a mech's shadow on the floor while the mech jumps or is carried.

#include <string>

#include "engine/scene/component.h"

namespace engine {
class Transform;
}

namespace mech {

class KeepGroundedState : public engine::Component {
public:
    static constexpr float GROUNDED_Y = 1.08f;

    engine::Transform* ShadowTransform = nullptr;
    // Path of the shadow below the mech, found when the mech wakes.
    std::string ShadowPath;

    void Awake() override;
    void LateUpdate() override;
};

}  // namespace mech
