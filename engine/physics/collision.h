#pragma once

#include "engine/core/math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// Handed to OnCollisionEnter, OnCollisionStay and OnCollisionExit: the other side of the contact,
// seen from the receiver (an exit carries the last point of contact).
class Collision {
public:
    Collider* HitCollider = nullptr;
    Rigidbody* HitRigidbody = nullptr;  // the other side's rigid body, if it has one
    Vector3 Point{0.0f};
    Vector3 Normal{0.0f};            // from the other side towards the receiver
    Vector3 RelativeVelocity{0.0f};  // receiver's velocity minus the other side's

    GameObject& GetGameObject() const;
    Transform& GetTransform() const;
};

}  // namespace engine
