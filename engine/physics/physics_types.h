#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class PhysicsMesh;

// Layers 0..31; a layer mask has bit (1 << layer) set for every layer it includes.
constexpr int kPhysicsLayerCount = 32;
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// Identifies one body of a PhysicsScene. Ids are never reused within a scene, so a stale
// handle simply finds nothing.
struct BodyHandle {
    uint32_t Id = 0;

    bool Valid() const { return Id != 0; }
    friend bool operator==(BodyHandle a, BodyHandle b) { return a.Id == b.Id; }
    friend bool operator!=(BodyHandle a, BodyHandle b) { return a.Id != b.Id; }
    friend bool operator<(BodyHandle a, BodyHandle b) { return a.Id < b.Id; }
};

// Static: placed once, never moves (map geometry). Kinematic: moved by the game (transform,
// network updates, the character mover). Dynamic: moved by the simulation (forces, gravity).
enum class BodyMotion : uint8_t { Static, Kinematic, Dynamic };

enum class ShapeType : uint8_t { Box, Sphere, Capsule, Mesh };

// Shape of a body in the owner's local space. Sizes are multiplied by Scale (the owner's world
// scale): a box per axis, a sphere by the largest axis, a capsule's radius by the larger of x and z
// and its height by y.
struct ShapeDesc {
    ShapeType Type = ShapeType::Box;
    glm::vec3 Size{1.0f};  // box: full size
    float Radius = 0.5f;   // sphere and capsule
    float Height = 2.0f;   // capsule: full height including both caps, along local y
    std::shared_ptr<const PhysicsMesh> Mesh;
    glm::vec3 Center{0.0f};  // offset from the owner's origin, in the owner's local axes
    glm::vec3 Scale{1.0f};

    static ShapeDesc Box(glm::vec3 size, glm::vec3 center = glm::vec3(0.0f));
    static ShapeDesc Sphere(float radius, glm::vec3 center = glm::vec3(0.0f));
    static ShapeDesc Capsule(float radius, float height, glm::vec3 center = glm::vec3(0.0f));
    static ShapeDesc MeshShape(std::shared_ptr<const PhysicsMesh> mesh);
};

struct BodyDesc {
    ShapeDesc Shape;
    BodyMotion Motion = BodyMotion::Static;
    bool IsTrigger = false;
    int Layer = 0;
    // Layers whose bodies this one makes contacts with, on top of the layer matrix: a pair meets
    // only when each side's mask holds the other's layer. Queries and movers do not look at it.
    uint32_t ContactLayers = kAllLayers;
    glm::vec3 Position{0.0f};
    glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float Mass = 1.0f;  // dynamic bodies only
    bool UseGravity = true;
    bool Enabled = true;
    // The owner's own record; a PhysicsWorld keeps the body's collider here.
    uint64_t UserData = 0;
};

enum class ForceMode : uint8_t {
    Force,           // continuous force over the next step (mass-dependent)
    Acceleration,    // continuous acceleration over the next step (mass-independent)
    Impulse,         // instant change of momentum (mass-dependent)
    VelocityChange,  // instant change of velocity (mass-independent)
};

struct QueryHit {
    BodyHandle Body;
    glm::vec3 Point{0.0f};
    glm::vec3 Normal{0.0f};
    float Distance = 0.0f;
};

// Where a character mover was touched during a move.
enum CollisionFlags : uint8_t {
    CollisionNone = 0,
    CollisionSides = 1,
    CollisionAbove = 2,
    CollisionBelow = 4,
};

struct MoverSettings {
    float SkinWidth = 0.02f;  // gap kept between the capsule and what it touches
    float SlopeLimitDegrees = 45.0f;
    float MinMoveDistance = 0.0f;
};

struct MoverHit {
    BodyHandle Body;
    glm::vec3 Point{0.0f};
    glm::vec3 Normal{0.0f};
    glm::vec3 MoveDirection{0.0f};
    float MoveLength = 0.0f;
};

enum class ContactEventType : uint8_t {
    TriggerEnter,
    TriggerStay,
    TriggerExit,
    CollisionEnter,
    CollisionStay,
    CollisionExit,
};

// One contact change of a step. A is the body with the smaller id. Normal points from B towards A.
struct ContactEvent {
    ContactEventType Type = ContactEventType::TriggerEnter;
    BodyHandle A;
    BodyHandle B;
    glm::vec3 Point{0.0f};
    glm::vec3 Normal{0.0f};
    glm::vec3 RelativeVelocity{0.0f};  // velocity of A minus velocity of B
};

}  // namespace engine

template <>
struct std::hash<engine::BodyHandle> {
    size_t operator()(engine::BodyHandle h) const noexcept { return std::hash<uint32_t>()(h.Id); }
};
