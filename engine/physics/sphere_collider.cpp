/*
 * Sets up a sphere and resizes it in place, handing a new radius directly to the body once there
 * is one.
 */
#include "engine/physics/sphere_collider.h"

#include "engine/physics/physics_world.h"

namespace engine {

// The 0.5 must be set first: SetRadius leaves _radius untouched when it refuses a value.
SphereCollider::SphereCollider(float radius, const Vector3& center, bool isTrigger) : _radius(0.5f) {
    SetRadius(radius);
    SetCenter(center);
    SetTrigger(isTrigger);
}

void SphereCollider::SetRadius(float radius) {
    if (!IsFinite(radius) || radius < 0.0f) {
        return;
    }
    _radius = radius;
    if (Physics() != nullptr && Handle().Valid()) {
        Physics()->Scene().SetSphereRadius(Handle(), radius);
    }
}

}  // namespace engine
