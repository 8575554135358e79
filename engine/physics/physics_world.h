#pragma once

#include "engine/core/math.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/world_system.h"

#include <limits>
#include <map>
#include <vector>

namespace engine {

class Collider;
class World;

// The physics of one World: its own Bullet world, so two match worlds never see each other's
// bodies. Each physics step it hands moved transforms to the bodies, steps the simulation with
// the fixed step, writes simulated poses back and delivers trigger and collision enter, stay and
// exit to the objects' components. A collider disabled or destroyed (or whose object is) ends its
// contacts at once: both sides get the exit, the leaving side only where its object is still
// active, so rules that count contacts stay right; brought back, it enters afresh. Nothing else is
// delivered to or about a collider that is not present.
class PhysicsWorld : public WorldSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The world's physics, created on first use.
    static PhysicsWorld& Of(engine::World& world);

    PhysicsScene& Scene() { return _scene; }
    const PhysicsScene& Scene() const { return _scene; }

    // Which layers meet (contacts, movers). All pairs do until told otherwise.
    void SetLayerCollision(int layerA, int layerB, bool collide) {
        _scene.SetLayerCollision(layerA, layerB, collide);
    }
    bool LayersCollide(int layerA, int layerB) const { return _scene.LayersCollide(layerA, layerB); }
    void SetGravity(const Vector3& gravity) { _scene.SetGravity(gravity); }

    // Queries see only present colliders (enabled, active, not destroyed) on the mask's layers,
    // and triggers only when asked. They use the bodies as of the last physics step, plus every
    // mover's last Move and every collider added or changed since.
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit = nullptr,
                 float maxDistance = std::numeric_limits<float>::infinity(), uint32_t layerMask = kAllLayers,
                 bool queryTriggers = false) const;
    bool Linecast(const Vector3& start, const Vector3& end, RaycastHit* hit = nullptr,
                  uint32_t layerMask = kAllLayers, bool queryTriggers = false) const;
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, uint32_t layerMask = kAllLayers,
                                         bool queryTriggers = false) const;

    // The present collider behind a body, or nullptr.
    Collider* ColliderOf(BodyHandle body) const;
    size_t ColliderCount() const { return _colliders.size(); }

    // Hands every moved, rescaled or relayered collider to its body; runs before each step.
    void SyncTransforms();
    void PhysicsStep(float dt) override;

    // Bad numbers refused at the boundary (NaN, infinite, absurd sizes), counted, never applied.
    uint64_t RejectedInputs() const { return _scene.RejectedInputs(); }

private:
    friend class Collider;
    friend class CharacterController;

    BodyHandle Register(Collider& collider, const BodyDesc& desc);
    void Unregister(Collider& collider);
    void Sync(Collider& collider);
    // The collider's transform was applied by the caller: nothing to sync for it.
    void NoteMoved(Collider& collider);
    void WriteBack();
    void Dispatch();
    void Deliver(const ContactEvent& e);
    // Ends the collider's contacts with their exits, before its body leaves the world.
    void EndContacts(Collider& collider);
    // The collider behind a body while it exists, present or not.
    Collider* Alive(BodyHandle body) const;

    PhysicsScene _scene;
    // By body id, which is creation order. A sorted array rather than a tree: the step walks
    // it whole, and a match world holds a few dozen colliders.
    std::vector<std::pair<uint32_t, Collider*>> _colliders;
    std::vector<std::pair<uint32_t, Collider*>>::const_iterator Slot(uint32_t bodyId) const;
};

}  // namespace engine
