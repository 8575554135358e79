#pragma once

#include "engine/physics/collider.h"

namespace engine {

// Upright along the object's local y; Height is the full height including both caps.
class CapsuleCollider : public Collider {
public:
    explicit CapsuleCollider(float radius = 0.5f, float height = 2.0f, const Vector3& center = kVectorZero,
                             bool isTrigger = false);

    float Radius() const { return _radius; }
    float Height() const { return _height; }
    void SetRadius(float radius);
    void SetHeight(float height);

protected:
    ShapeDesc LocalShape() const override { return ShapeDesc::Capsule(_radius, _height); }

private:
    float _radius;
    float _height;
};

}  // namespace engine
