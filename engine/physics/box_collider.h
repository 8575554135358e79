#pragma once

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    explicit BoxCollider(const Vector3& size = kVectorOne, const Vector3& center = kVectorZero,
                         bool isTrigger = false);

    Vector3 Size() const { return _size; }
    // Full size along the object's local axes; negative or non-finite sizes are refused.
    void SetSize(const Vector3& size);

protected:
    ShapeDesc LocalShape() const override { return ShapeDesc::Box(_size); }

private:
    Vector3 _size;
};

}  // namespace engine
