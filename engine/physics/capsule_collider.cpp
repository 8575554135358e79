/*
 * Guards the capsule's radius and height, each checked alone and passed to the body at once.
 */
#include "engine/physics/capsule_collider.h"

namespace engine {

// The setters skip bad values, so the members need valid defaults first: a radius of -1 leaves
// 0.5.
CapsuleCollider::CapsuleCollider(float radius, float height, const Vector3& center, bool isTrigger)
    : _radius(0.5f), _height(2.0f) {
    SetRadius(radius);
    SetHeight(height);
    SetCenter(center);
    SetTrigger(isTrigger);
}

void CapsuleCollider::SetRadius(float radius) {
    if (!IsFinite(radius) || radius < 0.0f) {
        return;
    }
    _radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (!IsFinite(height) || height < 0.0f) {
        return;
    }
    _height = height;
    ShapeChanged();
}

}  // namespace engine
