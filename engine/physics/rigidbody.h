#pragma once

#include "engine/core/math.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"

namespace engine {

class Collider;

// Lets the simulation move the object: it takes over the first collider on the same object
// (a character controller is never taken) and writes the simulated pose back to the transform
// after each physics step. Kinematic: moved only by its transform, but still pushes dynamic
// bodies. Without a collider it does nothing.
class Rigidbody : public Component {
public:
    explicit Rigidbody(float mass = 1.0f, bool useGravity = true, bool isKinematic = false);

    float Mass() const { return _mass; }
    void SetMass(float mass);  // > 0
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool useGravity);
    bool IsKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool isKinematic);

    // Velocities and forces act on dynamic bodies only; on a kinematic one they are ignored.
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& velocity);
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);

    Collider* AttachedCollider() const;

    void Awake() override;
    void OnDestroy() override;

private:
    void Apply();

    float _mass;
    bool _useGravity;
    bool _isKinematic;
};

}  // namespace engine
