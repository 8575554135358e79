#pragma once

#include "engine/core/math.h"

namespace engine {

class CharacterController;
class Collider;
class GameObject;
class Transform;

// Handed to OnControllerColliderHit on the mover's object for every contact during a Move.
class ControllerColliderHit {
public:
    CharacterController* Controller = nullptr;
    Collider* HitCollider = nullptr;
    Vector3 Point{0.0f};
    Vector3 Normal{0.0f};
    Vector3 MoveDirection{0.0f};  // direction of the whole Move call
    float MoveLength = 0.0f;      // distance travelled before this contact

    GameObject& GetGameObject() const;
    Transform& GetTransform() const;
};

}  // namespace engine
