/*
 * Applies one frame of mouse input to the object's height, rotation and the stored field of view,
 * then clears that input.
 */
#include "creature/vorpel_inspection_platform.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/transform.h"

namespace creature {

void VorpelInspectionPlatform::Update() {
    // Mouse movement arrives from the platform; a value that is not a number moves nothing.
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0F; };
    if (input.leftPressed && !input.overInterface) {
        rotating = true;
    }
    // Tested after the press, so a click within one frame ends not rotating.
    if (input.leftReleased) {
        rotating = false;
    }
    engine::Transform& t = GetTransform();
    if (input.rightHeld && !input.overInterface) {
        engine::Vector3 p = t.LocalPosition();
        t.SetLocalPosition({0.0F, p.y - finite(input.moveY) * cameraMovementSpeed, p.z});
    }
    if (rotating) {
        turnX -= finite(input.moveX) * sensitivity;
        turnY -= finite(input.moveY) * sensitivity;
        t.SetLocalRotation(engine::Euler(-turnY, turnX, 0.0F));
    }
    // Clamped: 40 plus a scroll of 30 gives 60 with the default limits.
    fieldOfView =
        std::clamp(fieldOfView + finite(input.scrollY) * scrollSpeed, minFieldOfView, maxFieldOfView);
    // Keeps old movement from being applied again next frame.
    input = {};
}

}  // namespace creature
