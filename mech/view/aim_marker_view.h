#pragma once
// Draws the owner's aim marker: flat arrows and cones along the aim, a spot
// where a point weapon lands, a ring for the reach, each in the colour the
// marker shows.

#include <vector>

#include "engine/scene/component.h"

namespace engine::render {
class MeshRenderer;
}

namespace mech {
class ShootDirection;
}

namespace mech::view {

class AimMarkerView : public engine::Component {
public:
    mech::ShootDirection* Aim = nullptr;

    void Awake() override;
    void LateUpdate() override;

private:
    // One per marker (nullptr for one with nothing to draw), then the ring.
    std::vector<engine::render::MeshRenderer*> _markers;
    engine::render::MeshRenderer* _ring = nullptr;
};

}  // namespace mech::view
