#pragma once
// Keeps a mech's shadow on the floor while the mech jumps or is carried.

#include "engine/scene/component.h"

namespace engine {
class Transform;
}

namespace mech {

class KeepGroundedState : public engine::Component {
public:
    static constexpr float GROUNDED_Y = 1.08f;

    engine::Transform* ShadowTransform = nullptr;

    void LateUpdate() override;
};

}  // namespace mech
