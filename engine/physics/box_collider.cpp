/*
 * Keeps the box's size valid: a refused size changes nothing, so the constructor first sets one
 * unit per axis to fall back on.
 */
#include "engine/physics/box_collider.h"

namespace engine {

BoxCollider::BoxCollider(const Vector3& size, const Vector3& center, bool isTrigger) : _size(kVectorOne) {
    SetSize(size);
    SetCenter(center);
    SetTrigger(isTrigger);
}

void BoxCollider::SetSize(const Vector3& size) {
    if (!IsFinite(size) || size.x < 0.0f || size.y < 0.0f || size.z < 0.0f) {
        return;
    }
    _size = size;
    ShapeChanged();
}

}  // namespace engine
