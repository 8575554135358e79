#pragma once

#include "engine/physics/physics_types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;

namespace engine {

struct PhysicsBody;
class PhysicsDispatcher;
class PhysicsFilter;

// One Bullet world: bodies addressed by handles, layer collision matrix, queries, the swept
// character mover and the contact bookkeeping of each step. Knows nothing of game objects; the
// scene glue maps handles to components. Every input is checked here, so a NaN or an infinite value
// from the game never reaches Bullet: such calls are refused and counted in RejectedInputs().
class PhysicsScene {
public:
    PhysicsScene();
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    // --- bodies ---------------------------------------------------------------------------
    // Returns an invalid handle when the description holds bad numbers.
    BodyHandle CreateBody(const BodyDesc& desc);
    void DestroyBody(BodyHandle body);
    bool Exists(BodyHandle body) const;
    size_t BodyCount() const { return _bodies.size(); }

    // A disabled body is out of the world: queries, contacts and movers ignore it. Its contacts
    // end silently, as for a destroyed body; take them first with EndContacts to report them.
    void SetEnabled(BodyHandle body, bool enabled);
    // Ends every contact of the body now and returns their exits (trigger or collision), so the
    // owner can tell both sides before the body leaves the world.
    std::vector<ContactEvent> EndContacts(BodyHandle body);
    bool IsEnabled(BodyHandle body) const;

    // Pose of the owner (the shape's Center offset is applied on top). Moving a static body makes
    // it kinematic: something that moves is no longer map geometry.
    bool SetPose(BodyHandle body, const glm::vec3& position, const glm::quat& rotation);
    glm::vec3 GetPosition(BodyHandle body) const;
    glm::quat GetRotation(BodyHandle body) const;

    // Resizing a static body makes it kinematic too, for the same reason.
    bool SetShape(BodyHandle body, const ShapeDesc& shape);
    const ShapeDesc* GetShape(BodyHandle body) const;
    // Fast path for growing projectiles: changes a sphere's radius without rebuilding anything.
    bool SetSphereRadius(BodyHandle body, float radius);

    void SetLayer(BodyHandle body, int layer);
    int GetLayer(BodyHandle body) const;
    void SetContactLayers(BodyHandle body, uint32_t layerMask);
    void SetTrigger(BodyHandle body, bool isTrigger);
    bool IsTrigger(BodyHandle body) const;
    void SetMotion(BodyHandle body, BodyMotion motion);
    BodyMotion GetMotion(BodyHandle body) const;
    uint64_t GetUserData(BodyHandle body) const;
    // Asked before a query, a mover sweep or a contact counts an enabled body: lets the owner
    // hide bodies whose object is already on its way out. It is handed the body's UserData, so
    // an owner that keeps its own record there needs no lookup per pair. None: every enabled
    // body counts.
    void SetPresenceFilter(std::function<bool(BodyHandle body, uint64_t userData)> filter) {
        _presence = std::move(filter);
    }

    // --- dynamics (dynamic bodies; kinematic and static ones ignore these) -----------------
    void AddForce(BodyHandle body, const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void SetVelocity(BodyHandle body, const glm::vec3& velocity);
    glm::vec3 GetVelocity(BodyHandle body) const;
    void SetAngularVelocity(BodyHandle body, const glm::vec3& velocity);
    glm::vec3 GetAngularVelocity(BodyHandle body) const;
    void SetMass(BodyHandle body, float mass);
    float GetMass(BodyHandle body) const;
    void SetUseGravity(BodyHandle body, bool useGravity);
    bool GetUseGravity(BodyHandle body) const;
    void SetGravity(const glm::vec3& gravity);
    // Dynamic bodies in id order, for writing their poses back after a step.
    std::vector<BodyHandle> DynamicBodies() const;

    // --- layers ---------------------------------------------------------------------------
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;
    uint32_t LayerCollisionMask(int layer) const;

    // --- queries (only enabled bodies; triggers only when queryTriggers) --------------------
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                 bool queryTriggers, QueryHit* hit) const;
    bool Linecast(const glm::vec3& start, const glm::vec3& end, uint32_t layerMask, bool queryTriggers,
                  QueryHit* hit) const;
    // Bodies touching the sphere, in id order.
    std::vector<BodyHandle> OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                                          bool queryTriggers) const;

    // --- character mover ------------------------------------------------------------------
    struct MoveResult {
        glm::vec3 Position{0.0f};  // new owner position
        uint8_t Flags = CollisionNone;
        bool Grounded = false;
        std::vector<MoverHit> Hits;
    };
    // Moves a capsule (or other convex) body by delta from the owner position `from`, sliding
    // along what it meets; it collides with the layers its own layer collides with, never with
    // triggers. The body is left at the new position. Sweeps cannot tunnel, whatever the speed.
    MoveResult Move(BodyHandle mover, const glm::vec3& from, const glm::vec3& delta,
                    const MoverSettings& settings);

    // --- stepping -------------------------------------------------------------------------
    // One simulation step of dt seconds, then the contact changes of that step into Events():
    // enter and exit for triggers and collisions, stay for every pair still touching.
    void Step(float dt);
    const std::vector<ContactEvent>& Events() const { return _events; }

    uint64_t RejectedInputs() const { return _rejectedInputs; }

private:
    friend class PhysicsDispatcher;
    friend class PhysicsFilter;

    PhysicsBody* Find(BodyHandle body) const;
    bool Reject() const;
    void AddToWorld(PhysicsBody& body);
    void RemoveFromWorld(PhysicsBody& body);
    void Refresh(PhysicsBody& body);
    // Sets one field of the body's description and, when it changed, re-judges its pairs.
    template <class T>
    void Change(BodyHandle body, T BodyDesc::*field, T value);
    void ApplyTransform(PhysicsBody& body);
    void ApplyMotion(PhysicsBody& body);
    bool BuildShape(PhysicsBody& body, const ShapeDesc& shape);
    void ForgetContacts(uint32_t id);
    ContactEvent MakeEvent(ContactEventType type, uint64_t key, const glm::vec3& point,
                           const glm::vec3& normal) const;
    bool PairWanted(const PhysicsBody& a, const PhysicsBody& b) const;
    void GatherContacts();
    struct SweepHit;
    bool Sweep(const PhysicsBody& mover, const glm::vec3& from, const glm::vec3& to, SweepHit* hit) const;

    std::shared_ptr<btCollisionConfiguration> _configuration;  // shared by the thread's scenes
    std::unique_ptr<PhysicsDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;
    std::unique_ptr<PhysicsFilter> _filter;

    std::unordered_map<uint32_t, std::unique_ptr<PhysicsBody>> _bodies;
    uint32_t _nextId = 1;
    std::array<uint32_t, kPhysicsLayerCount> _layerMatrix{};
    std::function<bool(BodyHandle, uint64_t)> _presence;
    glm::vec3 _gravity{0.0f, -9.81f, 0.0f};

    struct Contact {
        uint64_t Key = 0;  // smaller id in the high half
        bool Trigger = false;
        glm::vec3 Point{0.0f};
        glm::vec3 Normal{0.0f};
    };
    std::vector<Contact> _contacts;  // current touching pairs, sorted by key
    std::vector<ContactEvent> _events;
    mutable uint64_t _rejectedInputs = 0;
};

}  // namespace engine
