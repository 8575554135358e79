#pragma once
// On every body template: where the pilot and the other parts are mounted.
// A mount the template does not name is the body itself.

#include "engine/scene/component.h"

namespace engine {
class Transform;
}

namespace mech {

class BodyPart : public engine::Component {
public:
    engine::Transform* Vorpel = nullptr;
    engine::Transform* LeftArm = nullptr;
    engine::Transform* RightArm = nullptr;
    engine::Transform* ShoulderLeft = nullptr;
    engine::Transform* ShoulderRight = nullptr;
    engine::Transform* Tail = nullptr;

    // Finds each mount not yet set among the body's children by its name
    // ("Vorpel", "LeftArm", "RightArm", "ShoulderLeft", "ShoulderRight",
    // "Tail"). Runs when the body wakes, and again from the assembly, which
    // may build a body under an inactive mech that does not wake.
    void ResolveMounts();
    void Awake() override { ResolveMounts(); }
};

}  // namespace mech
