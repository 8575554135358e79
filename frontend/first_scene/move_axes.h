#pragma once
// Where the first scene's walking comes from: a source of the two move axes
// (x: right, y: forward, each -1..1). The keyboard source stands in until the
// mech's input controller drives the mech through mech::MovementInput itself.

#include <glm/glm.hpp>

#include "engine/scene/component.h"
#include "mech/movement_controller.h"

namespace frontend {

class MoveAxesSource {
public:
    virtual ~MoveAxesSource() = default;
    virtual glm::vec2 MoveAxes() const = 0;
};

// W A S D and the arrow keys. Reads nothing while the window lacks the
// keyboard focus, so a key held while focus goes elsewhere does not stick.
class KeyboardMoveAxes : public MoveAxesSource {
public:
    glm::vec2 MoveAxes() const override;
};

// The mech's move stick fed from a source; nothing moves without one.
class MoveAxesInput : public engine::Component, public mech::MovementInput {
public:
    const MoveAxesSource* Source = nullptr;
    float GetHorizontalValue() const override { return Source ? Source->MoveAxes().x : 0.0f; }
    float GetVerticalValue() const override { return Source ? Source->MoveAxes().y : 0.0f; }
};

}  // namespace frontend
