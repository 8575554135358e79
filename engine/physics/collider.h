#pragma once

#include "engine/core/math.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

// Base of every shape a GameObject can carry in the physics world. The body exists while the
// collider is enabled on an active object; it follows the object's transform (synced before each
// physics step), so an object moved by setting its transform still meets triggers. Layer and tag
// come from the GameObject.
class Collider : public Component {
public:
    ~Collider() override;

    bool IsTrigger() const { return _isTrigger; }
    void SetTrigger(bool isTrigger);
    // Offset of the shape from the object's origin, in the object's local axes.
    Vector3 Center() const { return _center; }
    void SetCenter(const Vector3& center);
    // Layers this collider makes contacts with (trigger and collision events, pushes), on top of
    // the world's layer matrix; all by default. A trigger that only cares about one kind of object
    // names its layer here, so the physics never builds the pairs nobody reads.
    uint32_t ContactLayers() const { return _contactLayers; }
    void SetContactLayers(uint32_t layerMask);

    // The rigid body that simulates this collider, if any.
    Rigidbody* AttachedRigidbody() const;
    // In the physics world now: enabled, on an active object, not destroyed.
    bool IsPresent() const;
    BodyHandle Handle() const { return _body; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // The shape in local units; Center and the world scale are applied by the base.
    virtual ShapeDesc LocalShape() const = 0;
    virtual BodyMotion BaseMotion() const { return BodyMotion::Static; }
    // Movers stay upright whatever the object's rotation.
    virtual bool Upright() const { return false; }
    // False while there is nothing to build a body from (a mesh collider without a mesh).
    virtual bool HasShape() const { return true; }
    // Call after a change of size so the body takes the new shape.
    void ShapeChanged();
    // Drops the body and, when enabled and shaped, builds a new one.
    void RebuildBody();
    PhysicsWorld* Physics() const { return _physics; }

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    void CreateBody();
    void ReleaseBody();
    ShapeDesc WorldShape(const Vector3& scale) const;
    Quaternion BodyRotation() const;
    BodyMotion Motion() const;
    // Rigid body settings (or their absence) into the body.
    void ApplyRigidbody();

    PhysicsWorld* _physics = nullptr;
    BodyHandle _body;
    bool _isTrigger = false;
    uint32_t _contactLayers = kAllLayers;
    Vector3 _center{0.0f};
    // Transform as last handed to the body, to spot moves by the game.
    Vector3 _syncedPosition{0.0f};
    Quaternion _syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 _syncedScale{1.0f};
    int _syncedLayer = 0;
    uint64_t _syncedStamp = 0;  // the transform's PoseStamp then
};

}  // namespace engine
