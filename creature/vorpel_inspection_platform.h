#pragma once
// A small mouse-driven viewer that turns, raises and zooms a 3D creature. The client's input layer
// fills `input` each frame; the camera's field of view is kept here for the renderer to read.

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace creature {

struct InspectionInput {
    bool leftPressed = false;   // this frame
    bool leftReleased = false;  // this frame
    bool rightHeld = false;
    bool overInterface = false;  // the pointer is over an interface element
    float moveX = 0.0F;          // mouse movement this frame
    float moveY = 0.0F;
    float scrollY = 0.0F;
};

class VorpelInspectionPlatform final : public engine::Component {
public:
    float turnX = 0.0F;  // degrees
    float turnY = 0.0F;
    float sensitivity = 0.5F;
    float cameraMovementSpeed = 1.0F;
    float scrollSpeed = 1.0F;
    float minFieldOfView = 20.0F;
    float maxFieldOfView = 60.0F;
    float fieldOfView = 40.0F;
    bool rotating = false;
    InspectionInput input;

    void Update() override;
};

}  // namespace creature
