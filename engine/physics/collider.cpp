/*
 * Ties a collider component to its body in the physics world. OnEnable creates the body or wakes
 * the existing one, OnDisable only switches it off, and OnDestroy or the destructor releases it.
 * Setters store their value first and forward it only if a body exists; CreateBody later picks up
 * what was stored. The _synced fields hold the pose, scale and layer the body was built with, and
 * shape updates reuse that scale.
 */
#include "engine/physics/collider.h"

#include "engine/physics/character_controller.h"
#include "engine/physics/collision.h"
#include "engine/physics/controller_collider_hit.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

// The accessors of all three hit types dereference HitCollider, so it must be set before they are
// called.
GameObject& RaycastHit::GetGameObject() const {
    return HitCollider->GetGameObject();
}
Transform& RaycastHit::GetTransform() const {
    return HitCollider->GetTransform();
}
GameObject& Collision::GetGameObject() const {
    return HitCollider->GetGameObject();
}
Transform& Collision::GetTransform() const {
    return HitCollider->GetTransform();
}
GameObject& ControllerColliderHit::GetGameObject() const {
    return HitCollider->GetGameObject();
}
Transform& ControllerColliderHit::GetTransform() const {
    return HitCollider->GetTransform();
}

// After OnDestroy this second release does nothing, because the first one cleared both _physics
// and _body.
Collider::~Collider() {
    ReleaseBody();
}

void Collider::SetTrigger(bool isTrigger) {
    _isTrigger = isTrigger;
    if (_physics != nullptr && _body.Valid()) {
        _physics->Scene().SetTrigger(_body, isTrigger);
    }
}

void Collider::SetContactLayers(uint32_t layerMask) {
    _contactLayers = layerMask;
    if (_physics != nullptr && _body.Valid()) {
        _physics->Scene().SetContactLayers(_body, layerMask);
    }
}

void Collider::SetCenter(const Vector3& center) {
    if (!IsFinite(center)) {
        return;
    }
    _center = center;
    ShapeChanged();
}

// A Rigidbody on the same object is not enough: it must also name this collider as its own, so of
// several colliders on one object only that one is simulated by it.
Rigidbody* Collider::AttachedRigidbody() const {
    Rigidbody* body = GetComponent<Rigidbody>();
    return body != nullptr && !body->IsDestroyed() && body->AttachedCollider() == this ? body : nullptr;
}

bool Collider::IsPresent() const {
    return IsActiveAndEnabled() && _body.Valid() && !GetGameObject().IsDestroyed();
}

void Collider::OnEnable() {
    if (_physics != nullptr && _body.Valid()) {
        // Back from being disabled: the object may have moved meanwhile.
        PhysicsWorld& physics = *_physics;
        // The body is enabled before the sync that brings it to the object's current transform.
        physics.Scene().SetEnabled(_body, true);
        physics.Sync(*this);
        return;
    }
    if (HasShape()) {
        CreateBody();
    }
}

// Contacts are ended while the body is still enabled. The body and its handle are kept for the
// next OnEnable.
void Collider::OnDisable() {
    if (_physics != nullptr && _body.Valid()) {
        _physics->EndContacts(*this);
        _physics->Scene().SetEnabled(_body, false);
    }
}

void Collider::OnDestroy() {
    ReleaseBody();
}

// Expects no valid body. The transform is read once into the _synced fields and the description is
// filled from them, so the record and the new body start out equal.
void Collider::CreateBody() {
    _physics = &PhysicsWorld::Of(World());
    const Transform& transform = GetTransform();
    _syncedStamp = transform.PoseStamp();
    _syncedPosition = transform.Position();
    _syncedRotation = BodyRotation();
    _syncedScale = transform.LossyScale();
    _syncedLayer = GetGameObject().Layer();
    BodyDesc desc;
    desc.Shape = WorldShape(_syncedScale);
    desc.Motion = Motion();
    desc.IsTrigger = _isTrigger;
    desc.Layer = _syncedLayer;
    desc.ContactLayers = _contactLayers;
    desc.Position = _syncedPosition;
    desc.Rotation = _syncedRotation;
    if (const Rigidbody* rigidbody = AttachedRigidbody()) {
        desc.Mass = rigidbody->Mass();
        desc.UseGravity = rigidbody->UseGravity();
    }
    _body = _physics->Register(*this, desc);
}

// Unregister runs before the handle is cleared, since it is given only the collider to find the
// body by.
void Collider::ReleaseBody() {
    if (_physics != nullptr && _body.Valid()) {
        _physics->Unregister(*this);
    }
    _body = {};
    _physics = nullptr;
}

ShapeDesc Collider::WorldShape(const Vector3& scale) const {
    ShapeDesc shape = LocalShape();
    shape.Center = _center;
    shape.Scale = scale;
    return shape;
}

Quaternion Collider::BodyRotation() const {
    return Upright() ? kQuaternionIdentity : GetTransform().Rotation();
}

// A Rigidbody decides first, then the collider's own base motion. If a box loses its Rigidbody
// while its body is Dynamic, the base says Static but the scene does not, so the result is
// Kinematic.
BodyMotion Collider::Motion() const {
    if (const Rigidbody* rigidbody = AttachedRigidbody()) {
        return rigidbody->IsKinematic() ? BodyMotion::Kinematic : BodyMotion::Dynamic;
    }
    BodyMotion base = BaseMotion();
    if (_physics != nullptr && _body.Valid() && base == BodyMotion::Static &&
        _physics->Scene().GetMotion(_body) != BodyMotion::Static) {
        base = BodyMotion::Kinematic;  // it has moved before, it will move again
    }
    return base;
}

// Uses the last synced scale, not the transform's current one, so the body's shape stays in step
// with _syncedScale.
void Collider::ShapeChanged() {
    if (_physics != nullptr && _body.Valid()) {
        _physics->Scene().SetShape(_body, WorldShape(_syncedScale));
        ApplyRigidbody();
    }
}

// The new body gets a new handle, so a copy taken from Handle() earlier no longer refers to this
// collider's body.
void Collider::RebuildBody() {
    ReleaseBody();
    if (IsActiveAndEnabled() && HasShape()) {
        CreateBody();
    }
}

// Without an attached Rigidbody the mass and gravity settings are left alone and only the motion
// is updated, which is how the body stops being simulated.
void Collider::ApplyRigidbody() {
    if (_physics == nullptr || !_body.Valid()) {
        return;
    }
    PhysicsScene& scene = _physics->Scene();
    if (const Rigidbody* rigidbody = AttachedRigidbody()) {
        scene.SetMass(_body, rigidbody->Mass());
        scene.SetUseGravity(_body, rigidbody->UseGravity());
    }
    scene.SetMotion(_body, Motion());
}

}  // namespace engine
