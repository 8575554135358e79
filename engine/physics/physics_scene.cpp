/*
 * Wraps a Bullet dynamics world so that callers deal in body handles and plain descriptions. A
 * body's description is the record that counts: setters change it first and then push it into the
 * Bullet object, and a step copies the poses of simulated bodies back into it. Bullet objects
 * point back to their bodies, which is how pair filtering, rays, overlaps, sweeps and contact
 * gathering find the record again. A step ends by comparing the touching pairs with those kept
 * from the step before and turning the difference into events, so events are read between steps.
 * Input out of range is refused and counted instead of reaching the simulation.
 */
#include "engine/physics/physics_scene.h"

#include "engine/physics/physics_mesh.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace engine {

namespace {

// Smallest size a shape may have: a zero radius or a zero scale would give Bullet degenerate
// shapes, so sizes are floored here instead.
constexpr float kMinExtent = 1e-4f;
// Positions beyond this are not a place in any map; float precision is gone there anyway.
constexpr float kMaxCoordinate = 1e6f;
// Finite but absurd pushes would overflow inside the simulation just as surely as a NaN.
constexpr float kMaxSpeed = 1e5f;
// Compared with the largest component of the vector given to AddForce, not with its length.
constexpr float kMaxForce = 1e9f;
// Raycast also uses this to cut down an infinite distance, which keeps the ray's end point finite.
constexpr float kMaxRayDistance = 1e5f;
// Bodies count as colliding while this close; triggers only while overlapping.
constexpr float kCollisionContactDistance = 0.01f;
// Upper bound on the sweeps of one Move. The loop also ends when nothing is left to travel or a
// third plane is hit.
constexpr int kMaxMoveIterations = 5;
// A sweep hit whose normal does not oppose the motion by at least this much does not block it:
// grazing a surface or leaving it is free.
constexpr float kBlockingDot = 1e-4f;

bool Finite(float v) {
    return std::isfinite(v);
}
bool Finite(const glm::vec3& v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}
bool Finite(const glm::quat& q) {
    return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w);
}
bool SanePosition(const glm::vec3& v) {
    return Finite(v) && std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate &&
           std::fabs(v.z) <= kMaxCoordinate;
}

btVector3 ToBt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
glm::vec3 ToGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
btQuaternion ToBt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
// glm's constructor takes w first while Bullet's takes it last. Mixing the two orders would still
// compile and give a wrong rotation.
glm::quat ToGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

// A quaternion of almost no length has no direction to keep, so it becomes the identity. The test
// on the length also catches finite parts whose squares overflow: (1e30, 0, 0, 0) has an infinite
// length and gives the identity too.
glm::quat NormalizedOrIdentity(const glm::quat& q) {
    const float len = glm::length(q);
    if (!Finite(len) || len < 1e-6f) {
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    return q / len;
}

float MaxAbs(const glm::vec3& v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// The smaller id goes into the upper half, so a pair has one key whichever way round Bullet
// reports it: ids 7 and 3 and ids 3 and 7 both give 3 above and 7 below. MakeEvent and the contact
// list split the key again in that order.
uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) {
        std::swap(a, b);
    }
    return (static_cast<uint64_t>(a) << 32) | b;
}

// Zero sizes pass here because BuildShape floors them. Size and Scale may be negative, since their
// absolute values are used later; a negative radius or height is refused.
bool ValidShape(const ShapeDesc& s) {
    // The finite test has to come first: comparisons with a NaN are false, so a NaN would slip
    // through the range tests below.
    if (!Finite(s.Size) || !Finite(s.Radius) || !Finite(s.Height) || !Finite(s.Center) || !Finite(s.Scale)) {
        return false;
    }
    if (s.Radius < 0.0f || s.Height < 0.0f) {
        return false;
    }
    if (MaxAbs(s.Size) > kMaxCoordinate || s.Radius > kMaxCoordinate || s.Height > kMaxCoordinate ||
        MaxAbs(s.Scale) > kMaxCoordinate || MaxAbs(s.Center) > kMaxCoordinate) {
        return false;
    }
    return s.Type != ShapeType::Mesh || s.Mesh != nullptr;
}

// The sign is dropped and small values are raised per axis: (-2, 0, 1) becomes (2, 0.0001, 1).
glm::vec3 FlooredScale(const glm::vec3& scale) {
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) {
        const float a = std::fabs(scale[i]);
        out[i] = a < kMinExtent ? kMinExtent : a;
    }
    return out;
}

}  // namespace

// The factories fill in fields and check nothing. A bad value is refused by ValidShape when a body
// is created or reshaped with the description.
ShapeDesc ShapeDesc::Box(glm::vec3 size, glm::vec3 center) {
    ShapeDesc s;
    s.Type = ShapeType::Box;
    s.Size = size;
    s.Center = center;
    return s;
}

ShapeDesc ShapeDesc::Sphere(float radius, glm::vec3 center) {
    ShapeDesc s;
    s.Type = ShapeType::Sphere;
    s.Radius = radius;
    s.Center = center;
    return s;
}

// Height is the full length with both round ends, because BuildShape takes two radii off it to get
// the straight part.
ShapeDesc ShapeDesc::Capsule(float radius, float height, glm::vec3 center) {
    ShapeDesc s;
    s.Type = ShapeType::Capsule;
    s.Radius = radius;
    s.Height = height;
    s.Center = center;
    return s;
}

// The description shares ownership of the mesh. That keeps the mesh's Bullet shape alive for as
// long as a body borrows it.
ShapeDesc ShapeDesc::MeshShape(std::shared_ptr<const PhysicsMesh> mesh) {
    ShapeDesc s;
    s.Type = ShapeType::Mesh;
    s.Mesh = std::move(mesh);
    return s;
}

// Ties the record of a body to its Bullet objects. Members are destroyed in reverse order, so
// Object goes before OwnShape, the shape it may point at. Bullet keeps the address of this struct
// as a user pointer, so a body has to stay at one address for its whole life.
struct PhysicsBody {
    uint32_t Id = 0;
    // The current state as well as the request: Step and Move write the new pose back here.
    BodyDesc Desc;
    BodyMotion Motion = BodyMotion::Static;  // effective: a mesh never simulates
    // Empty for a mesh at scale 1, which uses the mesh's own shape.
    std::unique_ptr<btCollisionShape> OwnShape;
    // The shape in use, either OwnShape's or one borrowed from Desc.Shape.Mesh.
    btCollisionShape* Shape = nullptr;
    std::unique_ptr<btRigidBody> Object;
    // Whether Object is registered with the Bullet world. This differs from Desc.Enabled for a
    // moment while a body is being refreshed; AddToWorld and RemoveFromWorld keep it in step with
    // the world.
    bool InWorld = false;

    // Bullet places a body by the centre of its shape, the description by its own origin. With
    // position (10, 0, 0), centre (0, 1, 0), scale (1, 2, 1) and no rotation the result is (10, 2,
    // 0). Step and Move undo this offset with the same expression, so a change here must be made
    // there as well.
    glm::vec3 WorldCenter() const {
        return Desc.Position + Desc.Rotation * (Desc.Shape.Center * Desc.Shape.Scale);
    }
};

namespace {

// Gives null for an object without a user pointer, such as the probe in OverlapSphere.
const PhysicsBody* BodyOf(const btCollisionObject* object) {
    return object == nullptr ? nullptr : static_cast<const PhysicsBody*>(object->getUserPointer());
}

const PhysicsBody* BodyOf(const btBroadphaseProxy* proxy) {
    return proxy == nullptr ? nullptr : BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

using Presence = std::function<bool(BodyHandle, uint64_t)>;

// Without a predicate all bodies are present. The test for an empty function is needed because
// calling one throws.
bool Present(const Presence* presence, const PhysicsBody& body) {
    return presence == nullptr || !*presence || (*presence)(BodyHandle{body.Id}, body.Desc.UserData);
}

// The one test behind rays, overlaps and sweeps. It stands in for Bullet's own group and mask
// check, which the callbacks below do not call. A sweep passes its mover as ignore, as it would
// otherwise hit itself where it starts; the other queries pass null.
bool QueryAccepts(const Presence* presence, const PhysicsBody* body, uint32_t layerMask, bool queryTriggers,
                  const PhysicsBody* ignore) {
    if (body == nullptr || body == ignore || !body->InWorld || !Present(presence, *body)) {
        return false;
    }
    // The layer was range-checked when it was set, so it can serve as a shift count. A mask of 5
    // accepts layers 0 and 2.
    if ((layerMask & (1u << body->Desc.Layer)) == 0) {
        return false;
    }
    return queryTriggers || !body->Desc.IsTrigger;
}

// Keeps Bullet's closest-hit logic and replaces the filter. A body the filter refuses does not
// stop the ray, so what lies behind it can still be hit.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const Presence* presence, const btVector3& from, const btVector3& to, uint32_t mask,
                bool triggers)
        : ClosestRayResultCallback(from, to), Filter(presence), LayerMask(mask), QueryTriggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryAccepts(Filter, BodyOf(proxy), LayerMask, QueryTriggers, nullptr);
    }
    // Borrowed from the scene for the length of one query, as in the other callbacks.
    const engine::Presence* Filter;
    uint32_t LayerMask;
    bool QueryTriggers;
};

// Collects the ids of bodies touching the probe. Bullet may report several points for one body, so
// Found can hold repeats and the caller has to remove them.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const Presence* presence, const btCollisionObject* probe, uint32_t mask, bool triggers)
        : Filter(presence), Probe(probe), LayerMask(mask), QueryTriggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryAccepts(Filter, BodyOf(proxy), LayerMask, QueryTriggers, nullptr);
    }
    const engine::Presence* Filter;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Bullet may also report points that are close but still apart; zero or a negative
        // distance means an overlap.
        if (point.getDistance() > 0.0f) {
            return 0.0f;
        }
        // The probe can come as either side of the pair.
        const btCollisionObject* other =
            a->getCollisionObject() == Probe ? b->getCollisionObject() : a->getCollisionObject();
        if (const PhysicsBody* body = BodyOf(other)) {
            Found.push_back(body->Id);
        }
        return 0.0f;
    }
    const btCollisionObject* Probe;
    uint32_t LayerMask;
    bool QueryTriggers;
    std::vector<uint32_t> Found;
};

// Face normal of the mesh triangle a sweep touched, turned towards the swept shape. Contacts on
// a triangle's edges report normals tilted towards the neighbour triangle; sliding along such a
// normal on a flat mesh floor would lift the mover a little at every internal edge.
bool MeshFaceNormal(const btCollisionWorld::LocalConvexResult& result, const btVector3& towards,
                    btVector3* normal);

// Keeps the nearest hit that opposes the motion. The two ends must differ, since Direction is
// normalized from their difference; Sweep checks this beforehand.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(const Presence* presence, const PhysicsBody* self, uint32_t mask, const btVector3& from,
                  const btVector3& to)
        : Filter(presence),
          Self(self),
          LayerMask(mask),
          From(from),
          To(to),
          Direction((to - from).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // The false leaves triggers out: a mover passes through them.
        return QueryAccepts(Filter, BodyOf(proxy), LayerMask, false, Self);
    }
    const engine::Presence* Filter;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        // Hits are not sorted by distance, so each is compared with the best so far. Handing back
        // the unchanged fraction leaves the search range as it was.
        if (result.m_hitFraction >= m_closestHitFraction) {
            return m_closestHitFraction;
        }
        // A normal given in the object's own space needs the object's rotation and nothing else,
        // because a direction has no position.
        btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                              : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                    result.m_hitNormalLocal;
        // Where the mover's centre is at the moment of the hit. MeshFaceNormal uses it to tell
        // which side of the triangle the mover is on.
        const btVector3 center = From.lerp(To, result.m_hitFraction);
        if (!MeshFaceNormal(result, center, &normal)) {
            // A normal of almost no length cannot be normalized, so such a hit is ignored.
            if (normal.length2() < 1e-12f) {
                return m_closestHitFraction;
            }
            normal.normalize();
        }
        // Moving along (1, 0, 0), a floor with normal (0, 1, 0) gives 0 and lets the mover slide
        // on, while a wall with normal (-1, 0, 0) gives -1 and blocks. The best fraction stays as
        // it was for an ignored hit, so a blocking surface farther along is still found.
        if (normal.dot(Direction) > -kBlockingDot) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = result.m_hitFraction;
        Hit = result.m_hitCollisionObject;
        Normal = normal;
        // Despite the field's name, Bullet delivers this point in world space.
        Point = result.m_hitPointLocal;
        return result.m_hitFraction;
    }
    const PhysicsBody* Self;
    uint32_t LayerMask;
    btVector3 From;
    btVector3 To;
    btVector3 Direction;
    // Stays null until a hit is accepted, which is how Sweep tells a free path from a blocked one.
    const btCollisionObject* Hit = nullptr;
    btVector3 Normal{0, 0, 0};
    btVector3 Point{0, 0, 0};
};

}  // namespace

namespace {

// Returns false and leaves *normal alone when the body is not a mesh, the hit names no triangle,
// or the triangle has almost no area. The caller then goes on with the contact normal it already
// has.
bool MeshFaceNormal(const btCollisionWorld::LocalConvexResult& result, const btVector3& towards,
                    btVector3* normal) {
    const PhysicsBody* body = BodyOf(result.m_hitCollisionObject);
    if (body == nullptr || body->Desc.Shape.Type != ShapeType::Mesh || body->Desc.Shape.Mesh == nullptr ||
        result.m_localShapeInfo == nullptr) {
        return false;
    }
    glm::vec3 a, b, c;
    if (!body->Desc.Shape.Mesh->Triangle(result.m_localShapeInfo->m_triangleIndex, &a, &b, &c)) {
        return false;
    }
    // The triangle comes in unscaled mesh space, so it needs the same floored scale that
    // BuildShape gave the Bullet shape. Scaling the corners before the cross product also gives
    // the right normal when the axes are scaled unequally.
    const glm::vec3 scale = FlooredScale(body->Desc.Shape.Scale);
    const btTransform& transform = result.m_hitCollisionObject->getWorldTransform();
    const btVector3 wa = transform * ToBt(a * scale);
    const btVector3 wb = transform * ToBt(b * scale);
    const btVector3 wc = transform * ToBt(c * scale);
    btVector3 n = (wb - wa).cross(wc - wa);
    // The cross product is twice the triangle's area long, so this refuses areas below about 5e-7.
    if (n.length2() < 1e-12f) {
        return false;
    }
    n.normalize();
    // The order of the triangle's corners therefore does not matter: the normal is flipped
    // whenever it points away from the mover.
    if (n.dot(towards - wa) < 0.0f) {
        n = -n;
    }
    *normal = n;
    return true;
}

}  // namespace

namespace {

// What Bullet rounds by a shape's margin: a point for a sphere, a segment for a capsule.
// Nothing for other shapes, or for shapes scaled after they were made (ours never are).
std::optional<std::pair<btVector3, btVector3>> RoundedCore(const btCollisionObject& object) {
    const btCollisionShape& shape = *object.getCollisionShape();
    if (shape.getLocalScaling() != btVector3(1, 1, 1)) {
        return std::nullopt;
    }
    const btTransform& transform = object.getWorldTransform();
    // The whole radius of a Bullet sphere counts as its margin, so the core is the centre alone,
    // given as a segment with equal ends.
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        return std::pair{transform.getOrigin(), transform.getOrigin()};
    }
    if (shape.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        btVector3 half(0, 0, 0);
        // The half height leaves out the round ends. A capsule built with radius 0.5 and height 2
        // has a core from -0.5 to 0.5 along its axis.
        half[capsule.getUpAxis()] = capsule.getHalfHeight();
        return std::pair{transform(-half), transform(half)};
    }
    return std::nullopt;
}

// Squared distance between segments p0-p1 and q0-q1 (either may be a point).
btScalar SegmentDistance2(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1) {
    // Points on the segments are p0 + s * d1 and q0 + t * d2 with s and t from 0 to 1. The nearest
    // pair is first found on the endless lines and then brought back into that range.
    const btVector3 d1 = p1 - p0;
    const btVector3 d2 = q1 - q0;
    const btVector3 r = p0 - q0;
    const btScalar a = d1.length2();
    const btScalar e = d2.length2();
    const btScalar f = d2.dot(r);
    constexpr btScalar kTiny = 1e-12f;
    btScalar s = 0;
    btScalar t = 0;
    // Handles two points first, because the branches below divide by a or e.
    if (a <= kTiny && e <= kTiny) {
        return r.length2();
    }
    if (a <= kTiny) {
        t = std::clamp(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= kTiny) {
            s = std::clamp(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2);
            const btScalar denominator = a * e - b * b;
            // For parallel segments the denominator is near zero and many pairs are equally near,
            // so s starts at 0 and t is worked out from it.
            s = denominator > kTiny ? std::clamp((b * f - c * e) / denominator, btScalar(0), btScalar(1)) : 0;
            // The best t for the chosen s. If it leaves the range it is clamped and s is worked
            // out anew for that end. For p from (0,0,0) to (1,0,0) and q from (2,1,0) to (2,3,0),
            // s clamps to 1, t comes out as -0.5 and becomes 0, s is again 1, and the squared
            // distance is 2.
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return (p0 + d1 * s - (q0 + d2 * t)).length2();
}

// Whether two triggers' shapes overlap, worked out directly for the pairs an arena is full of
// (spheres and capsules with each other, a sphere with a box); the same test as the distance
// query below (cores within both margins), without its iterations. Nothing for other pairs.
std::optional<bool> RoundedOverlap(const btCollisionObject& a, const btCollisionObject& b) {
    // These casts rest on NearCallback having checked that both shapes are convex.
    const auto* shapeA = static_cast<const btConvexShape*>(a.getCollisionShape());
    const auto* shapeB = static_cast<const btConvexShape*>(b.getCollisionShape());
    // For spheres and capsules the margin is the radius. Spheres of radius 1 and 2 overlap while
    // the squared distance of their centres is at most 9.
    const btScalar reach = shapeA->getMargin() + shapeB->getMargin();
    const auto coreA = RoundedCore(a);
    const auto coreB = RoundedCore(b);
    if (coreA && coreB) {
        return SegmentDistance2(coreA->first, coreA->second, coreB->first, coreB->second) <= reach * reach;
    }
    // A capsule with no straight part has equal core ends and is treated as a sphere here.
    const bool sphereA = coreA && coreA->first == coreA->second;
    const bool sphereB = coreB && coreB->first == coreB->second;
    const btCollisionObject* box = sphereA ? &b : sphereB ? &a : nullptr;
    if (box == nullptr || box->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE ||
        box->getCollisionShape()->getLocalScaling() != btVector3(1, 1, 1)) {
        return std::nullopt;
    }
    const btVector3& centre = sphereA ? coreA->first : coreB->first;
    const btVector3 half = static_cast<const btBoxShape*>(box->getCollisionShape())->getHalfExtentsWithoutMargin();
    // In the box's own space the nearest point of its core is a clamp per axis. With core half
    // extents of 1 and a centre at (3, 0, 0) that point is (1, 0, 0), so the shapes overlap once
    // both margins add up to 2.
    const btVector3 local = box->getWorldTransform().invXform(centre);
    const btVector3 clamped(std::clamp(local.x(), -half.x(), half.x()), std::clamp(local.y(), -half.y(), half.y()),
                            std::clamp(local.z(), -half.z(), half.z()));
    return (local - clamped).length2() <= reach * reach;
}

}  // namespace

// Triggers only ever tell whether two bodies overlap; their contact points are never read. For
// convex pairs the dispatcher therefore asks a boolean overlap (one distance query) instead of
// building contact manifolds, which for a body deep inside a trigger costs a penetration search
// every step. Other pairs, and triggers with a mesh, take Bullet's usual way.
class PhysicsDispatcher : public btCollisionDispatcher {
public:
    // Bullet takes a plain function pointer and calls it for each broadphase pair, which is why
    // NearCallback is static and gets the dispatcher as an argument.
    explicit PhysicsDispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {
        setNearCallback(&PhysicsDispatcher::NearCallback);
    }

    // Pairs with a trigger found overlapping in the last step, as pair keys (may repeat).
    std::vector<uint64_t> TriggerOverlaps;

private:
    // Tries the direct formulas first and leaves the other convex pairs, such as two boxes, to
    // Bullet's distance search.
    static bool ConvexOverlap(const btCollisionObject& a, const btCollisionObject& b) {
        if (std::optional<bool> overlap = RoundedOverlap(a, b)) {
            return *overlap;
        }
        const auto* shapeA = static_cast<const btConvexShape*>(a.getCollisionShape());
        const auto* shapeB = static_cast<const btConvexShape*>(b.getCollisionShape());
        btGjkEpaSolver2::sResults result;
        const btVector3 guess = b.getWorldTransform().getOrigin() - a.getWorldTransform().getOrigin();
        // The distance is between the shapes' cores; a failed or penetrating query means touching.
        if (!btGjkEpaSolver2::Distance(shapeA, a.getWorldTransform(), shapeB, b.getWorldTransform(), guess, result)) {
            return true;
        }
        return result.distance <= shapeA->getMargin() + shapeB->getMargin();
    }

    // For a convex pair with a trigger this records an overlap key and creates no collision
    // algorithm. Such a pair has no contact manifold, so GatherContacts has to read
    // TriggerOverlaps next to the manifolds.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
        const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        const PhysicsBody* bodyA = BodyOf(a);
        const PhysicsBody* bodyB = BodyOf(b);
        if (bodyA != nullptr && bodyB != nullptr && (bodyA->Desc.IsTrigger || bodyB->Desc.IsTrigger) &&
            a->getCollisionShape()->isConvex() && b->getCollisionShape()->isConvex()) {
            // Bullet's needsCollision turns down pairs in which neither body is active. It is
            // cheap and so goes before the geometry.
            if (dispatcher.needsCollision(a, b) && ConvexOverlap(*a, *b)) {
                // The cast holds because this private callback is installed by PhysicsDispatcher's
                // own constructor.
                static_cast<PhysicsDispatcher&>(dispatcher).TriggerOverlaps.push_back(PairKey(bodyA->Id, bodyB->Id));
            }
            return;
        }
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    }
};

// Lets PairWanted decide when the broadphase makes a pair. The answer is not asked for again while
// the pair lives, so changing anything PairWanted reads calls for a Refresh of the body.
class PhysicsFilter : public btOverlapFilterCallback {
public:
    explicit PhysicsFilter(const PhysicsScene& scene) : _scene(scene) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        const PhysicsBody* a = BodyOf(proxy0);
        const PhysicsBody* b = BodyOf(proxy1);
        return a != nullptr && b != nullptr && a != b && _scene.PairWanted(*a, *b);
    }

private:
    // The scene owns the filter, so the reference stays good for the filter's whole life.
    const PhysicsScene& _scene;
};

namespace {

// Contact manifolds and pair algorithms come from the collision configuration's pools. Bullet's
// default pools hold 4096 of each, about 4 MB, made for one large scene; a server holds many small
// arenas (a few dozen bodies, a few dozen touching pairs each), so the worlds of one thread share
// one configuration with pools for a few dozen arenas. When they run out Bullet takes further
// entries from the heap, so a crowded moment costs allocations, never contacts.
constexpr int kSharedManifoldPool = 1024;
constexpr int kSharedAlgorithmPool = 2048;

// Per thread: the pools are not locked, and matches may one day be stepped on several threads.
std::shared_ptr<btCollisionConfiguration> SharedCollisionConfiguration() {
    // A weak pointer, so the pools go away with the last scene that uses them and not with the
    // thread. A scene keeps the configuration of the thread that created it, so scenes made on one
    // thread must not be stepped at the same time on different threads.
    thread_local std::weak_ptr<btCollisionConfiguration> shared;
    std::shared_ptr<btCollisionConfiguration> configuration = shared.lock();
    if (!configuration) {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = kSharedManifoldPool;
        info.m_defaultMaxCollisionAlgorithmPoolSize = kSharedAlgorithmPool;
        configuration = std::make_shared<btDefaultCollisionConfiguration>(info);
        shared = configuration;
    }
    return configuration;
}

}  // namespace

// The world stores raw pointers to the dispatcher, broadphase, solver and configuration, so these
// are made first and held by the scene.
PhysicsScene::PhysicsScene() {
    _configuration = SharedCollisionConfiguration();
    _dispatcher = std::make_unique<PhysicsDispatcher>(_configuration.get());
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _world = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                       _configuration.get());
    _world->setGravity(ToBt(_gravity));
    // Static bodies are never updated by Bullet behind our back; we refresh the bounds of
    // whatever we move ourselves.
    _world->setForceUpdateAllAabbs(false);
    // Installed before any body enters the world, because pairs are judged at the moment they are
    // made.
    _filter = std::make_unique<PhysicsFilter>(*this);
    _world->getPairCache()->setOverlapFilterCallback(_filter.get());
    // At the start each layer collides with all the others and with itself.
    _layerMatrix.fill(kAllLayers);
}

// The world holds raw pointers to the bodies, so they leave it before they are freed. It is then
// destroyed by hand while the dispatcher, broadphase and solver it uses still exist, whatever the
// order of the members.
PhysicsScene::~PhysicsScene() {
    for (auto& [id, body] : _bodies) {
        RemoveFromWorld(*body);
    }
    _bodies.clear();
    _world.reset();
}

// Returns false so that callers can write return Reject(). It is const because the queries, which
// are const, count their refused input as well.
bool PhysicsScene::Reject() const {
    ++_rejectedInputs;
    return false;
}

// Null for an id that is not in the table. The pointer stays good until DestroyBody, since the
// table holds owning pointers and not the bodies themselves.
PhysicsBody* PhysicsScene::Find(BodyHandle body) const {
    auto it = _bodies.find(body.Id);
    return it == _bodies.end() ? nullptr : it->second.get();
}

bool PhysicsScene::Exists(BodyHandle body) const {
    return Find(body) != nullptr;
}

// Makes the new shape first and touches the body only once that has worked, so a failure leaves
// the old shape in use. The caller takes the body out of the world beforehand and refreshes mass,
// flags and bounds afterwards. During CreateBody there is no Bullet object yet, hence the test
// further down.
bool PhysicsScene::BuildShape(PhysicsBody& body, const ShapeDesc& shape) {
    const glm::vec3 scale = FlooredScale(shape.Scale);
    std::unique_ptr<btCollisionShape> own;
    btCollisionShape* used = nullptr;
    switch (shape.Type) {
        case ShapeType::Box: {
            // Size holds full edge lengths while Bullet wants half extents: (2, 4, 2) at scale 1
            // becomes (1, 2, 1).
            glm::vec3 half = glm::abs(shape.Size) * scale * 0.5f;
            half = glm::max(half, glm::vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // The default margin lives inside the box; a thin box needs a thinner one.
            const float minHalf = std::min({half.x, half.y, half.z});
            // A smallest half extent of 0.02 gives a margin of 0.01, one of 0.5 gives 0.04. Bullet
            // shrinks the inner box to match, so the outer size does not change.
            box->setMargin(std::min(0.04f, minHalf * 0.5f));
            own = std::move(box);
            break;
        }
        case ShapeType::Sphere:
            // A sphere stays round under unequal scale by following the largest axis: radius 0.5
            // with scale (1, 3, 2) gives 1.5. SetSphereRadius repeats this formula, so the two
            // have to agree.
            own = std::make_unique<btSphereShape>(std::max(shape.Radius * MaxAbs(scale), kMinExtent));
            break;
        case ShapeType::Capsule: {
            // The capsule stands along y, so its width follows the larger of the x and z scales
            // and its length the y scale. Radius 0.5 and height 2 leave a straight part of 1; a
            // height below two radii leaves none.
            const float radius = std::max(shape.Radius * std::max(scale.x, scale.z), kMinExtent);
            const float height = shape.Height * scale.y;
            own = std::make_unique<btCapsuleShape>(radius, std::max(height - 2.0f * radius, 0.0f));
            break;
        }
        case ShapeType::Mesh:
            if (shape.Mesh == nullptr) {
                return false;
            }
            // At scale 1 bodies share the mesh's own shape. Otherwise a thin wrapper scales it,
            // and the triangle tree is not built again.
            if (scale == glm::vec3(1.0f)) {
                used = shape.Mesh->Shape();
            } else {
                own = std::make_unique<btScaledBvhTriangleMeshShape>(shape.Mesh->Shape(), ToBt(scale));
            }
            break;
    }
    if (own) {
        used = own.get();
    }
    body.Desc.Shape = shape;
    body.Shape = used;
    if (body.Object) {
        body.Object->setCollisionShape(used);
    }
    body.OwnShape = std::move(own);  // after the object points at the new shape
    return true;
}

// Pushes the pose in Desc to Bullet, so Desc.Position and a normalized Desc.Rotation must be in
// place before the call. Velocities are left as they are.
void PhysicsScene::ApplyTransform(PhysicsBody& body) {
    const btTransform transform(ToBt(body.Desc.Rotation), ToBt(body.WorldCenter()));
    body.Object->setWorldTransform(transform);
    if (body.Motion != BodyMotion::Kinematic) {
        // Kinematic bodies keep their previous pose here so Bullet derives their velocity and
        // pushes dynamic bodies as a moving thing would.
        body.Object->setInterpolationWorldTransform(transform);
    }
    // Queries may come before the next step, so the bounds must follow the pose at once. With old
    // bounds the broadphase would still look for the body at its former place.
    if (body.InWorld) {
        _world->updateSingleAabb(body.Object.get());
    }
}

namespace {

// Continuous collision keeps fast projectiles from passing through thin walls. Bullet's sweeps
// only stop a body at something it bounces off, which a trigger never does: for a trigger they
// would search the broadphase twice a step and never find anything.
void SetContinuousCollision(PhysicsBody& body) {
    // A threshold of zero switches Bullet's sweeps off.
    if (body.Desc.IsTrigger) {
        body.Object->setCcdMotionThreshold(0.0f);
        body.Object->setCcdSweptSphereRadius(0.0f);
        return;
    }
    // Both values follow the thinnest side. A sphere of radius 0.5 is 1 wide, so it is swept once
    // it moves more than 0.5 in a step, using a sphere of radius 0.4 that fits inside it.
    btVector3 aabbMin, aabbMax;
    body.Shape->getAabb(btTransform::getIdentity(), aabbMin, aabbMax);
    const btVector3 extent = aabbMax - aabbMin;
    const float minExtent = std::max(std::min({extent.x(), extent.y(), extent.z()}), kMinExtent);
    body.Object->setCcdMotionThreshold(minExtent * 0.5f);
    body.Object->setCcdSweptSphereRadius(minExtent * 0.4f);
}

}  // namespace

// Derives the motion type, mass, flags, activation state and gravity of the Bullet object from
// Desc. It may be run again and again, and it leaves the body's place in or out of the world to
// the caller.
void PhysicsScene::ApplyMotion(PhysicsBody& body) {
    btRigidBody& object = *body.Object;
    // Desc.Motion keeps what was asked for, so a body asked to be dynamic starts to simulate once
    // SetShape replaces its mesh with another shape.
    body.Motion = body.Desc.Motion;
    if (body.Motion == BodyMotion::Dynamic && body.Desc.Shape.Type == ShapeType::Mesh) {
        body.Motion = BodyMotion::Kinematic;  // Bullet cannot simulate a concave mesh
    }
    // The flags this method manages are cleared first, so that an earlier motion type or trigger
    // state does not linger. Bullet's other flags stay.
    int flags = object.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    switch (body.Motion) {
        case BodyMotion::Static:
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            object.setMassProps(0.0f, btVector3(0, 0, 0));
            // A sleeping body is not active, so Bullet neither updates its bounds nor tests it
            // against another inactive body.
            object.forceActivationState(ISLAND_SLEEPING);
            break;
        case BodyMotion::Kinematic:
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            object.setMassProps(0.0f, btVector3(0, 0, 0));
            // Kept awake on purpose: pairs without an active body are skipped, and a kinematic
            // body entering a static trigger would go unnoticed.
            object.forceActivationState(DISABLE_DEACTIVATION);
            break;
        case BodyMotion::Dynamic: {
            btVector3 inertia(0, 0, 0);
            // Mass is above zero here, as CreateBody and SetMass see to it. Bullet would take a
            // mass of zero to mean a static body.
            body.Shape->calculateLocalInertia(body.Desc.Mass, inertia);
            object.setMassProps(body.Desc.Mass, inertia);
            object.forceActivationState(DISABLE_DEACTIVATION);
            SetContinuousCollision(body);
            break;
        }
    }
    // A trigger keeps its motion type and loses just the physical response, so a dynamic trigger
    // still falls.
    if (body.Desc.IsTrigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    object.setCollisionFlags(flags);
    // This has to follow setMassProps, because Bullet turns the acceleration into a force using
    // the mass. The disable flag matters as well: addRigidBody gives world gravity to a dynamic
    // body that lacks it, which would switch gravity back on at the next refresh.
    if (body.Motion == BodyMotion::Dynamic && body.Desc.UseGravity) {
        object.setFlags(object.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        object.setGravity(ToBt(_gravity));
    } else {
        object.setFlags(object.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        object.setGravity(btVector3(0, 0, 0));
    }
    // A body that stops being dynamic must not carry on with its last velocity. One that stays
    // dynamic keeps its velocity through a refresh.
    if (body.Motion != BodyMotion::Dynamic) {
        object.setLinearVelocity(btVector3(0, 0, 0));
        object.setAngularVelocity(btVector3(0, 0, 0));
    }
    object.updateInertiaTensor();
}

// Needs ApplyMotion to have run, because addRigidBody reads the static and kinematic flags to
// decide how the body is filed. Calling it for a body already in the world does nothing.
void PhysicsScene::AddToWorld(PhysicsBody& body) {
    if (body.InWorld) {
        return;
    }
    _world->addRigidBody(body.Object.get());
    body.InWorld = true;
    _world->updateSingleAabb(body.Object.get());
}

// Bullet drops the body's broadphase pairs here, but the entries in _contacts stay. Callers that
// mean the touch to end call ForgetContacts too.
void PhysicsScene::RemoveFromWorld(PhysicsBody& body) {
    if (!body.InWorld) {
        return;
    }
    _world->removeRigidBody(body.Object.get());
    body.InWorld = false;
}

void PhysicsScene::Refresh(PhysicsBody& body) {
    // Flags, layers and shapes are read by the broadphase when a pair is made, so the body
    // re-enters the world to have its pairs judged afresh. Contacts are kept: a pair that still
    // touches after the change stays, one that no longer does exits at the next step.
    RemoveFromWorld(body);
    // Comes before ApplyTransform, which looks at the effective motion to decide about the
    // interpolation pose.
    ApplyMotion(body);
    ApplyTransform(body);
    if (body.Desc.Enabled) {
        AddToWorld(body);
    }
}

// Refused input gives a default handle and leaves no body behind.
BodyHandle PhysicsScene::CreateBody(const BodyDesc& desc) {
    // The layer is later used as an array index and a shift count without further checks, so its
    // range is settled here and in SetLayer.
    if (!ValidShape(desc.Shape) || !SanePosition(desc.Position) || !Finite(desc.Rotation) ||
        !Finite(desc.Mass) || desc.Layer < 0 || desc.Layer >= kPhysicsLayerCount) {
        Reject();
        return {};
    }
    auto body = std::make_unique<PhysicsBody>();
    body->Id = _nextId++;
    body->Desc = desc;
    body->Desc.Rotation = NormalizedOrIdentity(desc.Rotation);
    // A mass of zero or less is replaced by 1 here, while SetMass refuses it.
    body->Desc.Mass = desc.Mass > 0.0f ? desc.Mass : 1.0f;
    if (!BuildShape(*body, desc.Shape)) {
        Reject();
        return {};
    }
    // The zero mass is a placeholder until ApplyMotion sets the real one. There is no motion
    // state, as Step reads the pose straight from the object.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, body->Shape, btVector3(0, 0, 0));
    body->Object = std::make_unique<btRigidBody>(info);
    body->Object->setUserPointer(body.get());
    ApplyMotion(*body);
    // ApplyTransform would leave the interpolation pose of a kinematic body at the origin, and the
    // first step would read the distance from there as velocity. For a new body both poses are
    // therefore set by hand.
    const btTransform transform(ToBt(body->Desc.Rotation), ToBt(body->WorldCenter()));
    body->Object->setWorldTransform(transform);
    body->Object->setInterpolationWorldTransform(transform);
    if (body->Desc.Enabled) {
        AddToWorld(*body);
    }
    // Taken before body is moved into the table.
    const BodyHandle handle{body->Id};
    _bodies.emplace(body->Id, std::move(body));
    return handle;
}

// Drops the contacts without raising events; EndContacts is the variant that reports them. If the
// bodies touch again later, that counts as a new contact.
void PhysicsScene::ForgetContacts(uint32_t id) {
    std::erase_if(_contacts, [id](const Contact& c) {
        return static_cast<uint32_t>(c.Key >> 32) == id || static_cast<uint32_t>(c.Key) == id;
    });
}

// A is the body with the lower id, and the relative velocity is that of A seen from B. Velocities
// are read at the time of the call, so during a step they are those left after the solver has run.
// A body that is gone counts as being at rest.
ContactEvent PhysicsScene::MakeEvent(ContactEventType type, uint64_t key, const glm::vec3& point,
                                     const glm::vec3& normal) const {
    auto velocity = [this](uint32_t id) {
        const PhysicsBody* body = Find({id});
        return body == nullptr ? glm::vec3(0.0f) : ToGlm(body->Object->getLinearVelocity());
    };
    ContactEvent e;
    e.Type = type;
    e.A = {static_cast<uint32_t>(key >> 32)};
    e.B = {static_cast<uint32_t>(key)};
    e.Point = point;
    e.Normal = normal;
    e.RelativeVelocity = velocity(e.A.Id) - velocity(e.B.Id);
    return e;
}

// The exit events go to the caller and not into _events, and the contacts are erased so the next
// step does not report them a second time. It has to run before DestroyBody, which forgets the
// contacts and with them the chance to report.
std::vector<ContactEvent> PhysicsScene::EndContacts(BodyHandle handle) {
    std::vector<ContactEvent> ended;
    const uint32_t id = handle.Id;
    std::erase_if(_contacts, [&](const Contact& c) {
        if (static_cast<uint32_t>(c.Key >> 32) != id && static_cast<uint32_t>(c.Key) != id) {
            return false;
        }
        ended.push_back(MakeEvent(c.Trigger ? ContactEventType::TriggerExit : ContactEventType::CollisionExit, c.Key,
                                  c.Point, c.Normal));
        return true;
    });
    return ended;
}

// The body leaves the world before its memory is freed, since the world holds a raw pointer to it.
// No exit events are raised.
void PhysicsScene::DestroyBody(BodyHandle handle) {
    PhysicsBody* body = Find(handle);
    if (body == nullptr) {
        return;
    }
    RemoveFromWorld(*body);
    ForgetContacts(body->Id);
    _bodies.erase(handle.Id);
}

// Disabling forgets the body's contacts without exit events. After enabling, whatever it touches
// is reported as entered.
void PhysicsScene::SetEnabled(BodyHandle handle, bool enabled) {
    PhysicsBody* body = Find(handle);
    if (body == nullptr || body->Desc.Enabled == enabled) {
        return;
    }
    // Set before AddToWorld, because PairWanted reads it when the pairs are made.
    body->Desc.Enabled = enabled;
    if (enabled) {
        ApplyTransform(*body);
        AddToWorld(*body);
    } else {
        RemoveFromWorld(*body);
        ForgetContacts(body->Id);
    }
}

bool PhysicsScene::IsEnabled(BodyHandle handle) const {
    const PhysicsBody* body = Find(handle);
    return body != nullptr && body->Desc.Enabled;
}

// Places the body directly, with no sweep and no test for obstacles. An unknown handle returns
// false without being counted as refused input.
bool PhysicsScene::SetPose(BodyHandle handle, const glm::vec3& position, const glm::quat& rotation) {
    PhysicsBody* body = Find(handle);
    if (body == nullptr) {
        return false;
    }
    if (!SanePosition(position) || !Finite(rotation)) {
        return Reject();
    }
    body->Desc.Position = position;
    body->Desc.Rotation = NormalizedOrIdentity(rotation);
    // A static body that is moved stays kinematic from then on. It is then kept awake, and
    // PairWanted lets it meet static triggers, which two static bodies do not.
    if (body->Desc.Motion == BodyMotion::Static) {
        body->Desc.Motion = BodyMotion::Kinematic;
        Refresh(*body);
    } else {
        ApplyTransform(*body);
    }
    return true;
}

// An unknown handle gives the origin, which is also a valid position; Exists tells the two apart.
glm::vec3 PhysicsScene::GetPosition(BodyHandle handle) const {
    const PhysicsBody* body = Find(handle);
    return body == nullptr ? glm::vec3(0.0f) : body->Desc.Position;
}

glm::quat PhysicsScene::GetRotation(BodyHandle handle) const {
    const PhysicsBody* body = Find(handle);
    return body == nullptr ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : body->Desc.Rotation;
}

bool PhysicsScene::SetShape(BodyHandle handle, const ShapeDesc& shape) {
    PhysicsBody* body = Find(handle);
    if (body == nullptr) {
        return false;
    }
    if (!ValidShape(shape)) {
        return Reject();
    }
    const bool wasIn = body->InWorld;
    // The swap happens outside the world because broadphase pairs and cached contacts still refer
    // to the old shape. Refresh puts the body back if it is enabled.
    RemoveFromWorld(*body);
    if (body->Desc.Motion == BodyMotion::Static) {
        body->Desc.Motion = BodyMotion::Kinematic;  // resized at run time: not map geometry
    }
    if (!BuildShape(*body, shape)) {
        if (wasIn) {
            AddToWorld(*body);
        }
        return Reject();
    }
    Refresh(*body);
    return true;
}

// Points into the body, so it shows later changes and must not be kept beyond DestroyBody.
const ShapeDesc* PhysicsScene::GetShape(BodyHandle handle) const {
    const PhysicsBody* body = Find(handle);
    return body == nullptr ? nullptr : &body->Desc.Shape;
}

// Resizes the existing Bullet sphere where SetShape would build a new one, so the body keeps its
// place in the world and its pairs. The exception is a static body, which turns kinematic and is
// refreshed once.
bool PhysicsScene::SetSphereRadius(BodyHandle handle, float radius) {
    PhysicsBody* body = Find(handle);
    if (body == nullptr || body->Desc.Shape.Type != ShapeType::Sphere) {
        return false;
    }
    if (!Finite(radius) || radius < 0.0f || radius > kMaxCoordinate) {
        return Reject();
    }
    body->Desc.Shape.Radius = radius;
    if (body->Desc.Motion == BodyMotion::Static) {
        body->Desc.Motion = BodyMotion::Kinematic;  // growing at run time: not map geometry
        Refresh(*body);
    }
    // The cast holds because BuildShape makes a btSphereShape for this shape type.
    auto* sphere = static_cast<btSphereShape*>(body->Shape);
    sphere->setUnscaledRadius(std::max(radius * MaxAbs(FlooredScale(body->Desc.Shape.Scale)), kMinExtent));
    // Inertia and the sweep thresholds both depend on the radius and would otherwise stay at the
    // old size.
    if (body->Motion == BodyMotion::Dynamic) {
        btVector3 inertia(0, 0, 0);
        sphere->calculateLocalInertia(body->Desc.Mass, inertia);
        body->Object->setMassProps(body->Desc.Mass, inertia);
        body->Object->updateInertiaTensor();
        SetContinuousCollision(*body);
    }
    if (body->InWorld) {
        _world->updateSingleAabb(body->Object.get());
    }
    return true;
}

void PhysicsScene::SetLayer(BodyHandle handle, int layer) {
    PhysicsBody* body = Find(handle);
    if (body == nullptr) {
        return;
    }
    if (layer < 0 || layer >= kPhysicsLayerCount) {
        Reject();
        return;
    }
    // A refresh takes the body out of the world and back, so it is spared when nothing changes.
    if (body->Desc.Layer != layer) {
        body->Desc.Layer = layer;
        Refresh(*body);
    }
}

int PhysicsScene::GetLayer(BodyHandle handle) const {
    const PhysicsBody* body = Find(handle);
    return body == nullptr ? 0 : body->Desc.Layer;
}

// Shared by setters whose field affects flags or pairs: it stores the value through a member
// pointer and refreshes the body when the value differs. Nothing is validated, so it suits fields
// that may hold any value of their type.
template <class T>
void PhysicsScene::Change(BodyHandle handle, T BodyDesc::*field, T value) {
    PhysicsBody* body = Find(handle);
    if (body != nullptr && body->Desc.*field != value) {
        body->Desc.*field = value;
        Refresh(*body);
    }
}

void PhysicsScene::SetContactLayers(BodyHandle handle, uint32_t layerMask) {
    Change(handle, &BodyDesc::ContactLayers, layerMask);
}

// A touch that lasts through the change is reported by the next step as an exit of the old kind
// and an enter of the new.
void PhysicsScene::SetTrigger(BodyHandle handle, bool isTrigger) {
    Change(handle, &BodyDesc::IsTrigger, isTrigger);
}

bool PhysicsScene::IsTrigger(BodyHandle handle) const {
    const PhysicsBody* body = Find(handle);
    return body != nullptr && body->Desc.IsTrigger;
}

void PhysicsScene::SetMotion(BodyHandle handle, BodyMotion motion) {
    Change(handle, &BodyDesc::Motion, motion);
}

// Gives the effective motion: a mesh asked to be dynamic reports kinematic.
BodyMotion PhysicsScene::GetMotion(BodyHandle handle) const {
    const PhysicsBody* body = Find(handle);
    return body == nullptr ? BodyMotion::Static : body->Motion;
}

uint64_t PhysicsScene::GetUserData(BodyHandle handle) const {
    const PhysicsBody* body = Find(handle);
    return body == nullptr ? 0 : body->Desc.UserData;
}

// A body that is not dynamic is passed over quietly, without counting as refused input.
void PhysicsScene::AddForce(BodyHandle handle, const glm::vec3& force, ForceMode mode) {
    PhysicsBody* body = Find(handle);
    if (body == nullptr || body->Motion != BodyMotion::Dynamic) {
        return;
    }
    if (!Finite(force) || MaxAbs(force) > kMaxForce) {
        Reject();
        return;
    }
    btRigidBody& object = *body->Object;
    const btVector3 f = ToBt(force);
    // The first two modes gather until the next step, the last two change the velocity at once.
    // For a mass of 2, a vector of (10, 0, 0) and a step of 0.1, the gain in speed is 0.5 for
    // Force, 1 for Acceleration, 5 for Impulse and 10 for VelocityChange.
    switch (mode) {
        case ForceMode::Force:
            object.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            object.applyCentralForce(f * body->Desc.Mass);
            break;
        case ForceMode::Impulse:
            object.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            object.setLinearVelocity(object.getLinearVelocity() + f);
            break;
    }
}

void PhysicsScene::SetVelocity(BodyHandle handle, const glm::vec3& velocity) {
    PhysicsBody* body = Find(handle);
    if (body == nullptr || body->Motion != BodyMotion::Dynamic) {
        return;
    }
    if (!Finite(velocity) || MaxAbs(velocity) > kMaxSpeed) {
        Reject();
        return;
    }
    body->Object->setLinearVelocity(ToBt(velocity));
}

// For a kinematic body this is the velocity Bullet derived from its change of pose in the last
// step.
glm::vec3 PhysicsScene::GetVelocity(BodyHandle handle) const {
    const PhysicsBody* body = Find(handle);
    return body == nullptr ? glm::vec3(0.0f) : ToGlm(body->Object->getLinearVelocity());
}

void PhysicsScene::SetAngularVelocity(BodyHandle handle, const glm::vec3& velocity) {
    PhysicsBody* body = Find(handle);
    if (body == nullptr || body->Motion != BodyMotion::Dynamic) {
        return;
    }
    if (!Finite(velocity) || MaxAbs(velocity) > kMaxSpeed) {
        Reject();
        return;
    }
    body->Object->setAngularVelocity(ToBt(velocity));
}

glm::vec3 PhysicsScene::GetAngularVelocity(BodyHandle handle) const {
    const PhysicsBody* body = Find(handle);
    return body == nullptr ? glm::vec3(0.0f) : ToGlm(body->Object->getAngularVelocity());
}

void PhysicsScene::SetMass(BodyHandle handle, float mass) {
    PhysicsBody* body = Find(handle);
    if (body == nullptr) {
        return;
    }
    if (!Finite(mass) || mass <= 0.0f) {
        Reject();
        return;
    }
    // Stored for other bodies too, so that ApplyMotion finds it should they become dynamic.
    body->Desc.Mass = mass;
    if (body->Motion == BodyMotion::Dynamic) {
        btVector3 inertia(0, 0, 0);
        body->Shape->calculateLocalInertia(mass, inertia);
        body->Object->setMassProps(mass, inertia);
        body->Object->updateInertiaTensor();
    }
}

float PhysicsScene::GetMass(BodyHandle handle) const {
    const PhysicsBody* body = Find(handle);
    return body == nullptr ? 0.0f : body->Desc.Mass;
}

void PhysicsScene::SetUseGravity(BodyHandle handle, bool useGravity) {
    PhysicsBody* body = Find(handle);
    if (body != nullptr && body->Desc.UseGravity != useGravity) {
        body->Desc.UseGravity = useGravity;
        // Gravity plays no part in which pairs are wanted, so the body need not leave the world as
        // it does in Refresh.
        ApplyMotion(*body);
    }
}

bool PhysicsScene::GetUseGravity(BodyHandle handle) const {
    const PhysicsBody* body = Find(handle);
    return body != nullptr && body->Desc.UseGravity;
}

void PhysicsScene::SetGravity(const glm::vec3& gravity) {
    if (!Finite(gravity)) {
        Reject();
        return;
    }
    _gravity = gravity;
    _world->setGravity(ToBt(gravity));
    // Goes over the scene's own table, so dynamic bodies that are out of the world get the new
    // value too.
    for (auto& [id, body] : _bodies) {
        if (body->Motion == BodyMotion::Dynamic && body->Desc.UseGravity) {
            body->Object->setGravity(ToBt(gravity));
        }
    }
}

// Includes disabled bodies. Sorting by handle makes the result independent of the table's own
// order.
std::vector<BodyHandle> PhysicsScene::DynamicBodies() const {
    std::vector<BodyHandle> out;
    for (const auto& [id, body] : _bodies) {
        if (body->Motion == BodyMotion::Dynamic) {
            out.push_back({id});
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

void PhysicsScene::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA >= kPhysicsLayerCount || layerB < 0 || layerB >= kPhysicsLayerCount) {
        Reject();
        return;
    }
    const uint32_t bitA = 1u << layerA;
    const uint32_t bitB = 1u << layerB;
    // Read before the matrix changes, to tell whether anything has to be refreshed afterwards.
    const bool was = LayersCollide(layerA, layerB);
    // Both rows are written, which keeps the matrix symmetric and lets LayersCollide read just
    // one. For layers 1 and 3, row 1 gets bit 3 and row 3 gets bit 1.
    if (collide) {
        _layerMatrix[layerA] |= bitB;
        _layerMatrix[layerB] |= bitA;
    } else {
        _layerMatrix[layerA] &= ~bitB;
        _layerMatrix[layerB] &= ~bitA;
    }
    if (was == collide) {
        return;
    }
    // Pairs already made were judged with the old matrix.
    std::vector<uint32_t> ids;
    for (const auto& [id, body] : _bodies) {
        if (body->InWorld && (body->Desc.Layer == layerA || body->Desc.Layer == layerB)) {
            ids.push_back(id);
        }
    }
    // Bodies re-enter the world in order of id, so the order does not depend on how the table is
    // laid out.
    std::sort(ids.begin(), ids.end());
    for (uint32_t id : ids) {
        Refresh(*_bodies.at(id));
    }
}

bool PhysicsScene::LayersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= kPhysicsLayerCount || layerB < 0 || layerB >= kPhysicsLayerCount) {
        return false;
    }
    return (_layerMatrix[layerA] & (1u << layerB)) != 0;
}

// A layer out of range gives a mask that matches nothing.
uint32_t PhysicsScene::LayerCollisionMask(int layer) const {
    return layer < 0 || layer >= kPhysicsLayerCount ? 0u : _layerMatrix[layer];
}

// The single rule for which bodies may meet, used by the broadphase filter and again in
// GatherContacts. Both sides must agree: one ContactLayers mask without the other's layer is
// enough to refuse. Swapping a and b gives the same answer as long as the layer matrix is
// symmetric.
bool PhysicsScene::PairWanted(const PhysicsBody& a, const PhysicsBody& b) const {
    if (!a.Desc.Enabled || !b.Desc.Enabled || !LayersCollide(a.Desc.Layer, b.Desc.Layer) ||
        (a.Desc.ContactLayers & (1u << b.Desc.Layer)) == 0 || (b.Desc.ContactLayers & (1u << a.Desc.Layer)) == 0) {
        return false;
    }
    if (a.Desc.IsTrigger || b.Desc.IsTrigger) {
        // Two static map objects never meet: only something that moves enters a trigger.
        return a.Motion != BodyMotion::Static || b.Motion != BodyMotion::Static;
    }
    // Without a trigger one side must be dynamic. Kinematic bodies get no contacts with static
    // ones or each other; Move finds what blocks them by sweeping.
    return a.Motion == BodyMotion::Dynamic || b.Motion == BodyMotion::Dynamic;
}

bool PhysicsScene::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           uint32_t layerMask, bool queryTriggers, QueryHit* hit) const {
    // Bad numbers are counted as refused input, while a zero direction or distance further down is
    // an ordinary miss.
    if (!SanePosition(origin) || !Finite(direction) || std::isnan(maxDistance)) {
        return Reject();
    }
    const float length = glm::length(direction);
    if (!Finite(length) || length < 1e-9f || maxDistance <= 0.0f) {
        return false;
    }
    const float distance = std::min(maxDistance, kMaxRayDistance);
    // The length of the direction does not stretch the ray. With direction (0, 0, 2) and a
    // distance of 10 the ray ends 10 away, and a hit at fraction 0.25 reports a distance of 2.5.
    const glm::vec3 dir = direction / length;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * distance);
    RayCallback callback(&_presence, from, to, layerMask, queryTriggers);
    _world->rayTest(from, to, callback);
    if (!callback.hasHit()) {
        return false;
    }
    // A null hit is allowed for callers who just want a yes or no.
    if (hit != nullptr) {
        const PhysicsBody* body = BodyOf(callback.m_collisionObject);
        hit->Body = BodyHandle{body == nullptr ? 0u : body->Id};
        hit->Point = ToGlm(callback.m_hitPointWorld);
        btVector3 normal = callback.m_hitNormalWorld;
        if (normal.length2() > 1e-12f) {
            normal.normalize();
        }
        hit->Normal = ToGlm(normal);
        hit->Distance = callback.m_closestHitFraction * distance;
    }
    return true;
}

// Checks both ends, as Raycast looks at the start alone. Since the work is done there,
// kMaxRayDistance applies here as well.
bool PhysicsScene::Linecast(const glm::vec3& start, const glm::vec3& end, uint32_t layerMask,
                            bool queryTriggers, QueryHit* hit) const {
    if (!SanePosition(start) || !SanePosition(end)) {
        return Reject();
    }
    const glm::vec3 delta = end - start;
    const float length = glm::length(delta);
    if (length < 1e-9f) {
        return false;
    }
    return Raycast(start, delta / length, length, layerMask, queryTriggers, hit);
}

std::vector<BodyHandle> PhysicsScene::OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                                                    bool queryTriggers) const {
    if (!SanePosition(center) || !Finite(radius) || radius > kMaxCoordinate) {
        Reject();
        return {};
    }
    // A negative radius finds nothing, while zero is tested as a sphere of the smallest size.
    if (radius < 0.0f) {
        return {};
    }
    btSphereShape shape(std::max(radius, kMinExtent));
    // Lives on the stack and is not added to the world; contactTest compares it with the bodies
    // that are.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCallback callback(&_presence, &probe, layerMask, queryTriggers);
    _world->contactTest(&probe, callback);
    // Sorting brings repeats together for unique and also returns the bodies in order of id.
    std::sort(callback.Found.begin(), callback.Found.end());
    callback.Found.erase(std::unique(callback.Found.begin(), callback.Found.end()), callback.Found.end());
    std::vector<BodyHandle> out;
    out.reserve(callback.Found.size());
    for (uint32_t id : callback.Found) {
        out.push_back({id});
    }
    return out;
}

// Fraction is the share of the path covered at contact, 0 at the start and 1 at the end.
struct PhysicsScene::SweepHit {
    const PhysicsBody* Body = nullptr;
    float Fraction = 1.0f;
    glm::vec3 Normal{0.0f};
    glm::vec3 Point{0.0f};
};

// Slides the mover's shape along a line without turning it. Both ends are centres of the shape,
// not body positions, and the shape must be convex, so Move turns meshes away first. *hit is
// written only when true is returned.
bool PhysicsScene::Sweep(const PhysicsBody& mover, const glm::vec3& from, const glm::vec3& to,
                         SweepHit* hit) const {
    const glm::vec3 delta = to - from;
    const float length = glm::length(delta);
    if (length < 1e-9f) {
        return false;
    }
    const btQuaternion rotation = ToBt(mover.Desc.Rotation);
    const btTransform start(rotation, ToBt(from));
    const btTransform end(rotation, ToBt(to));
    // The mover's row of the layer matrix serves as the query mask, so it is stopped by the layers
    // its own layer collides with.
    SweepCallback callback(&_presence, &mover, LayerCollisionMask(mover.Desc.Layer), ToBt(from), ToBt(to));
    _world->convexSweepTest(static_cast<const btConvexShape*>(mover.Shape), start, end, callback, 0.0f);
    if (callback.Hit == nullptr) {
        return false;
    }
    hit->Body = BodyOf(callback.Hit);
    hit->Fraction = callback.m_closestHitFraction;
    hit->Normal = ToGlm(callback.Normal);
    hit->Point = ToGlm(callback.Point);
    return true;
}

// Sweeps the body along delta, stops a skin short of what it hits, turns the rest of the motion
// along the surface and sweeps again. Other bodies are not pushed here; the hits are returned for
// the caller to act on. An unknown handle or a mesh returns from with no hits and leaves the body
// where it was.
PhysicsScene::MoveResult PhysicsScene::Move(BodyHandle handle, const glm::vec3& from, const glm::vec3& delta,
                                            const MoverSettings& settings) {
    MoveResult result;
    result.Position = from;
    PhysicsBody* body = Find(handle);
    if (body == nullptr || body->Desc.Shape.Type == ShapeType::Mesh) {
        return result;
    }
    if (!SanePosition(from) || !Finite(delta) || !SanePosition(from + delta) || !Finite(settings.SkinWidth) ||
        !Finite(settings.SlopeLimitDegrees) || !Finite(settings.MinMoveDistance)) {
        Reject();
        // A refused move still puts the body at from, so that the body and the returned position
        // agree.
        if (SanePosition(from)) {
            SetPose(handle, from, body->Desc.Rotation);
        }
        return result;
    }
    if (body->Desc.Motion == BodyMotion::Static) {
        body->Desc.Motion = BodyMotion::Kinematic;
        Refresh(*body);
    }
    const float skin = std::max(settings.SkinWidth, 0.0f);
    // As a cosine the limit compares directly with normal.y. At 45 degrees it is 0.707: a ramp of
    // 30 degrees has 0.866 and counts as ground, one of 60 degrees has 0.5 and counts as a wall.
    const float cosSlope = std::cos(glm::radians(std::clamp(settings.SlopeLimitDegrees, 0.0f, 90.0f)));
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // Sweeps work on the shape's centre, so the offset is added here and taken off again for the
    // result.
    const glm::vec3 offset = body->Desc.Rotation * (body->Desc.Shape.Center * body->Desc.Shape.Scale);
    glm::vec3 center = from + offset;
    const float deltaLength = glm::length(delta);

    // A disabled body does not move at all. A move below the minimum is skipped, though the ground
    // test after the loop still runs. The test against zero guards the division below.
    if (body->InWorld && deltaLength >= settings.MinMoveDistance && deltaLength > 0.0f) {
        const glm::vec3 moveDirection = delta / deltaLength;
        glm::vec3 remaining = delta;
        glm::vec3 planes[3];
        int planeCount = 0;
        for (int iteration = 0; iteration < kMaxMoveIterations; ++iteration) {
            const float length = glm::length(remaining);
            if (length < 1e-6f) {
                break;
            }
            const glm::vec3 dir = remaining / length;
            SweepHit hit;
            if (!Sweep(*body, center, center + remaining, &hit)) {
                center += remaining;
                break;
            }
            // With a length of 1, a hit at 0.5 and a skin of 0.08 the mover travels 0.42. A hit
            // closer than the skin gives 0, so it is not pushed backwards.
            const float travel = std::max(hit.Fraction * length - skin, 0.0f);
            center += dir * travel;
            glm::vec3 normal = hit.Normal;
            if (normal.y >= cosSlope) {
                result.Flags |= CollisionBelow;
            } else if (normal.y <= -cosSlope) {
                result.Flags |= CollisionAbove;
            } else {
                result.Flags |= CollisionSides;
            }
            // Reports the normal as it was hit, before the flattening below, together with the
            // direction of the whole move and not of the current slide.
            result.Hits.push_back({BodyHandle{hit.Body == nullptr ? 0u : hit.Body->Id}, hit.Point, hit.Normal,
                                   moveDirection, travel});
            // A wall or an edge too steep to walk on must not lift a mover that is not going up.
            if (normal.y < cosSlope && delta.y <= 0.0f) {
                glm::vec3 flat(normal.x, 0.0f, normal.z);
                // A level ceiling has no horizontal part and keeps its normal. With a limit of 45
                // degrees, (0.8, 0.6, 0) becomes (1, 0, 0), so pushing against it gains no height.
                if (glm::dot(flat, flat) > 1e-8f) {
                    normal = glm::normalize(flat);
                }
            }
            const glm::vec3 leftover = dir * (length - travel);
            // Takes away the part of the motion that goes into the surface. A leftover of (0.5, 0,
            // 0.5) against a wall with normal (-1, 0, 0) becomes (0, 0, 0.5).
            glm::vec3 slide = leftover - normal * glm::dot(leftover, normal);
            if (planeCount == 2) {
                remaining = glm::vec3(0.0f);  // boxed in by three planes
                break;
            }
            if (planeCount == 1 && glm::dot(slide, planes[0]) < 0.0f) {
                // Sliding off the second plane would go back into the first: follow the crease.
                glm::vec3 crease = glm::cross(planes[0], normal);
                // The crease may point either way, since projecting the leftover onto it supplies
                // the sign. Parallel planes have no crease, and then the motion ends.
                const float creaseLength = glm::length(crease);
                slide = creaseLength > 1e-6f
                            ? crease / creaseLength * glm::dot(leftover, crease / creaseLength)
                            : glm::vec3(0.0f);
            }
            planes[planeCount++] = normal;
            remaining = slide;
        }
    }

    // Standing on walkable ground within two skins counts as grounded.
    SweepHit ground;
    // The mover stops a skin above what it lands on, so the probe has to reach farther than that:
    // with a skin of 0.08 it goes down 0.161. It runs even when the body did not move, so a
    // standing mover stays grounded.
    if (body->InWorld && Sweep(*body, center, center - up * (2.0f * skin + 1e-3f), &ground) &&
        ground.Normal.y >= cosSlope) {
        result.Grounded = true;
    }
    result.Grounded = result.Grounded || (result.Flags & CollisionBelow) != 0;
    result.Position = center - offset;
    body->Desc.Position = result.Position;
    ApplyTransform(*body);
    return result;
}

// Advances the world, copies poses back and then gathers contacts. The events of the previous step
// are dropped first. A refused dt leaves no events but keeps _contacts, so touches carry on at the
// next good step.
void PhysicsScene::Step(float dt) {
    _events.clear();
    if (!Finite(dt) || dt <= 0.0f || dt > 1.0f) {
        Reject();
        return;
    }
    // NearCallback appends to this list, so an overlap left over from the last step would keep its
    // pair from ever exiting.
    _dispatcher->TriggerOverlaps.clear();
    // With a maximum of 0 substeps Bullet takes one step of exactly dt, without splitting it or
    // carrying time over.
    _world->stepSimulation(dt, 0, dt);
    for (auto& [id, body] : _bodies) {
        // For other bodies Desc already holds the pose that was given to Bullet.
        if (body->Motion != BodyMotion::Dynamic) {
            continue;
        }
        btRigidBody& object = *body->Object;
        const btTransform& transform = object.getWorldTransform();
        const glm::quat rotation = ToGlm(transform.getRotation());
        // The reverse of WorldCenter: from the shape's centre back to the body's origin.
        const glm::vec3 position =
            ToGlm(transform.getOrigin()) - rotation * (body->Desc.Shape.Center * body->Desc.Shape.Scale);
        if (!SanePosition(position) || !Finite(rotation) || !Finite(ToGlm(object.getLinearVelocity())) ||
            !Finite(ToGlm(object.getAngularVelocity()))) {
            // The simulation blew up (huge forces): put the body back where it last was sane.
            Reject();
            object.setLinearVelocity(btVector3(0, 0, 0));
            object.setAngularVelocity(btVector3(0, 0, 0));
            object.clearForces();
            object.forceActivationState(DISABLE_DEACTIVATION);  // Bullet parks bodies whose bounds overflow
            // Desc still holds the last good pose, because it is written further down for bodies
            // that pass the check.
            ApplyTransform(*body);
            continue;
        }
        body->Desc.Position = position;
        body->Desc.Rotation = NormalizedOrIdentity(rotation);
    }
    GatherContacts();
}

// Builds this step's list of touching pairs from the manifolds and the trigger overlaps, then
// merges it with the previous list to raise events. Both lists must be sorted by key without
// repeats; _contacts stays so because it is the last list with at most some entries erased.
void PhysicsScene::GatherContacts() {
    std::vector<Contact> now;
    const int manifolds = _dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(i);
        const PhysicsBody* a = BodyOf(manifold->getBody0());
        const PhysicsBody* b = BodyOf(manifold->getBody1());
        // Presence is not part of the broadphase filter, so it is asked here at each step. A pair
        // it refuses counts as apart and gets an exit event if it was touching before.
        if (a == nullptr || b == nullptr || a == b || !a->InWorld || !b->InWorld || !PairWanted(*a, *b) ||
            !Present(&_presence, *a) || !Present(&_presence, *b)) {
            continue;
        }
        const bool trigger = a->Desc.IsTrigger || b->Desc.IsTrigger;
        // Starts at the limit, so a point must be at least that close to be chosen; negative
        // distances mean penetration. For a collision with points at 0.02, 0.005 and -0.01 the
        // last one wins, while 0.02 alone gives no contact.
        float best = trigger ? 0.0f : kCollisionContactDistance;
        int bestIndex = -1;
        for (int k = 0; k < manifold->getNumContacts(); ++k) {
            const float distance = manifold->getContactPoint(k).getDistance();
            if (distance <= best) {
                best = distance;
                bestIndex = k;
            }
        }
        if (bestIndex < 0) {
            continue;
        }
        const btManifoldPoint& point = manifold->getContactPoint(bestIndex);
        Contact contact;
        contact.Key = PairKey(a->Id, b->Id);
        contact.Trigger = trigger;
        // An event names the lower id as A, which may not be Bullet's order. Bullet's normal
        // points from its second body to its first, so it is negated when the order is swapped.
        // Either way the normal points towards the event's A and the point lies on its B.
        if (a->Id < b->Id) {
            contact.Point = ToGlm(point.getPositionWorldOnB());
            contact.Normal = ToGlm(point.m_normalWorldOnB);
        } else {
            contact.Point = ToGlm(point.getPositionWorldOnA());
            contact.Normal = -ToGlm(point.m_normalWorldOnB);
        }
        now.push_back(contact);
    }
    // Trigger overlaps carry no contact point: nothing reads one.
    for (const uint64_t key : _dispatcher->TriggerOverlaps) {
        const PhysicsBody* a = Find({static_cast<uint32_t>(key >> 32)});
        const PhysicsBody* b = Find({static_cast<uint32_t>(key)});
        if (a == nullptr || b == nullptr || !a->InWorld || !b->InWorld || !PairWanted(*a, *b) ||
            !Present(&_presence, *a) || !Present(&_presence, *b)) {
            continue;
        }
        Contact contact;
        contact.Key = key;
        contact.Trigger = true;
        now.push_back(contact);
    }
    // A pair can turn up more than once, and each repeat would raise an event of its own. The sort
    // also puts the events in a fixed order by key.
    std::sort(now.begin(), now.end(), [](const Contact& x, const Contact& y) { return x.Key < y.Key; });
    now.erase(std::unique(now.begin(), now.end(),
                          [](const Contact& x, const Contact& y) { return x.Key == y.Key; }),
              now.end());

    auto event = [&](ContactEventType type, const Contact& c) {
        _events.push_back(MakeEvent(type, c.Key, c.Point, c.Normal));
    };
    auto exitOf = [](const Contact& c) {
        return c.Trigger ? ContactEventType::TriggerExit : ContactEventType::CollisionExit;
    };
    auto enterOf = [](const Contact& c) {
        return c.Trigger ? ContactEventType::TriggerEnter : ContactEventType::CollisionEnter;
    };
    // Walks both sorted lists together, taking the smaller key each time. With 1 and 4 before and
    // 4 and 6 now, 1 exits, 4 stays and 6 enters.
    size_t p = 0;
    size_t n = 0;
    while (p < _contacts.size() || n < now.size()) {
        if (n == now.size() || (p < _contacts.size() && _contacts[p].Key < now[n].Key)) {
            // The pair is not in the new list, so the exit carries the point and normal of the
            // last step in which it touched.
            event(exitOf(_contacts[p]), _contacts[p]);
            ++p;
        } else if (p == _contacts.size() || now[n].Key < _contacts[p].Key) {
            event(enterOf(now[n]), now[n]);
            ++n;
        } else {
            if (now[n].Trigger != _contacts[p].Trigger) {
                // One side became or stopped being a trigger: the old kind of contact ends, the new begins.
                event(exitOf(_contacts[p]), _contacts[p]);
                event(enterOf(now[n]), now[n]);
            } else {
                event(now[n].Trigger ? ContactEventType::TriggerStay : ContactEventType::CollisionStay, now[n]);
            }
            ++p;
            ++n;
        }
    }
    // Becomes the previous list for the next step, and the one that ForgetContacts and EndContacts
    // remove entries from in between.
    _contacts = std::move(now);
}

}  // namespace engine
