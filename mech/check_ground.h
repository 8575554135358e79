#pragma once
// Tells whether an aim marker stands on usable ground: floor straight below
// each of its check points and no wall inside its trigger.

#include <cstdint>
#include <vector>

#include "engine/scene/component.h"

namespace engine {
class Transform;
}

namespace mech {

class CheckGround : public engine::Component {
public:
    static constexpr float kGroundDistance = 5.0f;

    int32_t MarkId = 0;  // the marker's index in the aim component's markers
    std::vector<engine::Transform*> PositionsToCheck;
    uint32_t GroundLayerMask = 1;
    bool TouchingWalls = false;

    // The result of the last physics step.
    bool Valid() const { return _valid; }

    void OnEnable() override { TouchingWalls = false; }
    void FixedUpdate() override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    bool _valid = false;
};

}  // namespace mech
