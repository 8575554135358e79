#pragma once

#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine {

class Collider;
class GameObject;
class Transform;

// What a ray or line cast met first. HitCollider is null only for a body made on the scene
// directly rather than through a collider component.
class RaycastHit {
public:
    Collider* HitCollider = nullptr;
    BodyHandle Body;
    Vector3 Point{0.0f};
    Vector3 Normal{0.0f};
    float Distance = 0.0f;

    GameObject& GetGameObject() const;
    Transform& GetTransform() const;
};

}  // namespace engine
