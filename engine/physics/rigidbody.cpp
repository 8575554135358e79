/*
 * Keeps a body's mass, gravity and kinematic settings on the component and passes velocities and
 * forces straight to the physics scene. Changes to the settings go through Apply, which has the
 * attached collider take them over. Velocity and force calls look up the collider's body afresh
 * through Find and keep no handle, so they stay correct when the collider or its body comes and
 * goes.
 */
#include "engine/physics/rigidbody.h"

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

// Zero, negative or non-finite mass becomes 1, so _mass is positive from the start; SetMass keeps
// it so by ignoring such values.
Rigidbody::Rigidbody(float mass, bool useGravity, bool isKinematic)
    : _mass(IsFinite(mass) && mass > 0.0f ? mass : 1.0f),
      _useGravity(useGravity),
      _isKinematic(isKinematic) {}

Collider* Rigidbody::AttachedCollider() const {
    for (Collider* collider : GetGameObject().GetComponents<Collider>()) {
        // The destroyed check matters because a destroyed collider can still be listed; skipping
        // it lets the next one on the object take over.
        if (!collider->IsDestroyed() && dynamic_cast<CharacterController*>(collider) == nullptr) {
            return collider;
        }
    }
    return nullptr;
}

void Rigidbody::Apply() {
    if (Collider* collider = AttachedCollider()) {
        collider->ApplyRigidbody();
    }
}

void Rigidbody::Awake() {
    Apply();
}

void Rigidbody::OnDestroy() {
    // Marked as destroyed already, so the collider goes back to being moved by its transform.
    Apply();
}

void Rigidbody::SetMass(float mass) {
    if (!IsFinite(mass) || mass <= 0.0f) {
        return;
    }
    _mass = mass;
    Apply();
}

void Rigidbody::SetUseGravity(bool useGravity) {
    _useGravity = useGravity;
    Apply();
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
    _isKinematic = isKinematic;
    Apply();
}

namespace {

// The body this rigid body drives, when it has one now.
struct Target {
    PhysicsScene* Scene = nullptr;
    BodyHandle Body;
};

// An empty Target, with Scene null, means there is nothing to drive: getters then return zero and
// setters do nothing.
Target Find(const Rigidbody& rigidbody) {
    Collider* collider = rigidbody.AttachedCollider();
    if (collider == nullptr || !collider->Handle().Valid()) {
        return {};
    }
    // GetSystem rather than PhysicsWorld::Of, so a mere query never creates the physics system.
    PhysicsWorld* physics = rigidbody.World().GetSystem<PhysicsWorld>();
    return physics == nullptr ? Target{} : Target{&physics->Scene(), collider->Handle()};
}

}  // namespace

Vector3 Rigidbody::Velocity() const {
    const Target t = Find(*this);
    return t.Scene == nullptr ? kVectorZero : t.Scene->GetVelocity(t.Body);
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    const Target t = Find(*this);
    if (t.Scene != nullptr) {
        t.Scene->SetVelocity(t.Body, velocity);
    }
}

Vector3 Rigidbody::AngularVelocity() const {
    const Target t = Find(*this);
    return t.Scene == nullptr ? kVectorZero : t.Scene->GetAngularVelocity(t.Body);
}

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
    const Target t = Find(*this);
    if (t.Scene != nullptr) {
        t.Scene->SetAngularVelocity(t.Body, velocity);
    }
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    const Target t = Find(*this);
    if (t.Scene != nullptr) {
        t.Scene->AddForce(t.Body, force, mode);
    }
}

}  // namespace engine
