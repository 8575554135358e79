#pragma once

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    explicit SphereCollider(float radius = 0.5f, const Vector3& center = kVectorZero, bool isTrigger = false);

    float Radius() const { return _radius; }
    // Cheap enough to call every step (growing projectiles). Negative or non-finite radii are
    // refused; 0 is a point.
    void SetRadius(float radius);

protected:
    ShapeDesc LocalShape() const override { return ShapeDesc::Sphere(_radius); }

private:
    float _radius;
};

}  // namespace engine
