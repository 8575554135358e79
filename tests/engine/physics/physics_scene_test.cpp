/*
 * Tests PhysicsScene from the outside: queries, triggers, forces, refusal of bad numbers and
 * separation between scenes. Most tests create bodies from a BodyDesc, change them through their
 * handles, call Step and then read Events or the body's state. Events describe the latest step
 * only, so tests that span several steps add them up in an EventLog after each one. Raycasts,
 * linecasts and sphere overlaps need no Step: they see bodies as soon as these are created,
 * enabled or destroyed. PhysicsMesh is tested for what it rejects and for sharing between scenes.
 */
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace engine {
namespace {

constexpr int kDefaultLayer = 0;
constexpr int kWallLayer = 8;
constexpr int kPlayerLayer = 9;
constexpr int kTriggerLayer = 10;
// Turns a layer number into a query mask for that layer alone; the layer has to be within 0 to 31
// for the shift to be valid.
constexpr uint32_t Bit(int layer) {
    return 1u << layer;
}

BodyDesc StaticBox(glm::vec3 position, glm::vec3 size, int layer) {
    BodyDesc d;
    d.Shape = ShapeDesc::Box(size);
    d.Position = position;
    d.Layer = layer;
    return d;
}

// Kinematic unless told otherwise, so a sphere stays where it is put, without gravity, in tests
// that do not ask for Dynamic.
BodyDesc SphereAt(glm::vec3 position, float radius, int layer, BodyMotion motion = BodyMotion::Kinematic) {
    BodyDesc d;
    d.Shape = ShapeDesc::Sphere(radius);
    d.Position = position;
    d.Layer = layer;
    d.Motion = motion;
    return d;
}

// Floor with its top at y = 0, a wall at x = 5 (x 4.5..5.5), a player sphere behind the wall,
// a trigger volume and a disabled box.
class SmallScene : public ::testing::Test {
public:
    void SetUp() override {
        // The order of creation matters: the overlap test expects its results as floor, wall,
        // player.
        floor = scene.CreateBody(StaticBox({0, -0.5f, 0}, {40, 1, 40}, kDefaultLayer));
        wall = scene.CreateBody(StaticBox({5, 2, 0}, {1, 4, 20}, kWallLayer));
        player = scene.CreateBody(SphereAt({8, 1, 0}, 0.5f, kPlayerLayer));
        BodyDesc zone = StaticBox({0, 1, -8}, {2, 2, 2}, kTriggerLayer);
        zone.IsTrigger = true;
        trigger = scene.CreateBody(zone);
        BodyDesc off = StaticBox({0, 1, 8}, {2, 2, 2}, kWallLayer);
        // Disabled in its description, so queries must not find it until SetEnabled is called.
        off.Enabled = false;
        disabled = scene.CreateBody(off);
        ASSERT_TRUE(floor.Valid() && wall.Valid() && player.Valid() && trigger.Valid() && disabled.Valid());
    }

    PhysicsScene scene;
    BodyHandle floor, wall, player, trigger, disabled;
};

TEST_F(SmallScene, RaycastsFollowLayerMasksAndTriggers) {
    struct Case {
        const char* name;
        glm::vec3 origin;
        glm::vec3 direction;
        float maxDistance;
        uint32_t mask;
        bool queryTriggers;
        BodyHandle SmallScene::*expected;  // nullptr: no hit
        float distance;
    };
    // Distances follow from the layout: the wall's face is at 4.5, the player's surface at 8 - 0.5
    // = 7.5 and the trigger's face at z = -7. A direction of length 3 still gives 4.5, so
    // distances are in world units and not in multiples of the direction.
    const Case cases[] = {
        {"wall first on all layers", {0, 1, 0}, {1, 0, 0}, 100, kAllLayers, false, &SmallScene::wall, 4.5f},
        {"mask skips the wall",
         {0, 1, 0},
         {1, 0, 0},
         100,
         Bit(kPlayerLayer),
         false,
         &SmallScene::player,
         7.5f},
        {"too short", {0, 1, 0}, {1, 0, 0}, 4.0f, kAllLayers, false, nullptr, 0},
        {"unnormalised direction", {0, 1, 0}, {3, 0, 0}, 100, kAllLayers, false, &SmallScene::wall, 4.5f},
        {"down onto the floor", {0, 3, 0}, {0, -1, 0}, 100, kAllLayers, false, &SmallScene::floor, 3.0f},
        {"trigger left out by default", {0, 1, 0}, {0, 0, -1}, 100, kAllLayers, false, nullptr, 0},
        {"trigger when asked", {0, 1, 0}, {0, 0, -1}, 100, kAllLayers, true, &SmallScene::trigger, 7.0f},
        {"disabled body is not there", {0, 1, 0}, {0, 0, 1}, 100, kAllLayers, false, nullptr, 0},
        {"infinite distance",
         {0, 1, 0},
         {1, 0, 0},
         std::numeric_limits<float>::infinity(),
         kAllLayers,
         false,
         &SmallScene::wall,
         4.5f},
        {"zero direction", {0, 1, 0}, {0, 0, 0}, 100, kAllLayers, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QueryHit hit;
        const bool found = scene.Raycast(c.origin, c.direction, c.maxDistance, c.mask, c.queryTriggers, &hit);
        // A miss ends the case here, because hit holds nothing to compare then.
        if (c.expected == nullptr) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(hit.Body, this->*c.expected);
        EXPECT_NEAR(hit.Distance, c.distance, 1e-3f);
        // Rebuilds the point from origin, unit direction and expected distance, so Point and
        // Distance have to agree.
        EXPECT_NEAR(glm::length(hit.Point - (c.origin + glm::normalize(c.direction) * c.distance)), 0.0f,
                    1e-3f);
        // Each expected hit is square on, so the normal points straight back along the ray and the
        // dot product is -1.
        EXPECT_NEAR(glm::dot(hit.Normal, glm::normalize(c.direction)), -1.0f, 1e-3f);
    }
}

TEST_F(SmallScene, LinecastSeesWhatLiesBetweenTwoPoints) {
    QueryHit hit;
    ASSERT_TRUE(scene.Linecast({0, 1, 0}, {8, 1, 0}, Bit(kWallLayer), false, &hit));
    EXPECT_EQ(hit.Body, wall);
    EXPECT_NEAR(hit.Point.x, 4.5f, 1e-3f);
    // Ends at x = 4, before the wall's face at 4.5; the next line starts at 6, beyond its far face
    // at 5.5.
    EXPECT_FALSE(scene.Linecast({0, 1, 0}, {4, 1, 0}, Bit(kWallLayer), false, &hit));
    EXPECT_FALSE(scene.Linecast({6, 1, 0}, {8, 1, 0}, Bit(kWallLayer), false, &hit));
    // A line of no length hits nothing and is not an error.
    EXPECT_FALSE(scene.Linecast({0, 1, 0}, {0, 1, 0}, kAllLayers, false, &hit));
}

TEST_F(SmallScene, OverlapSphereFindsTouchingBodiesOnTheMask) {
    // Tiny sphere at the player's own centre: a body that encloses the query sphere counts as
    // touching it.
    EXPECT_EQ(scene.OverlapSphere({8, 1, 0}, 0.1f, kAllLayers, false), std::vector<BodyHandle>{player});
    // From x = 6.5 a radius of 1.01 reaches the wall (x 5.5), the player sphere (x 7.5) and,
    // from y = 1, the floor (y 0).
    EXPECT_EQ(scene.OverlapSphere({6.5f, 1.5f, 0}, 1.01f, kAllLayers, false), std::vector<BodyHandle>{wall});
    // At y = 1 the player's surface is exactly 1.0 away, so 1.01 reaches it and 0.9 below does
    // not. At y = 1.5 above, the slanted gap is about 1.08, which is why only the wall was found
    // there.
    EXPECT_EQ(scene.OverlapSphere({6.5f, 1, 0}, 1.01f, Bit(kPlayerLayer), false),
              std::vector<BodyHandle>{player});
    EXPECT_TRUE(scene.OverlapSphere({6.5f, 1, 0}, 0.9f, Bit(kPlayerLayer), false).empty());
    // The comparison depends on order: bodies come back in the order they were created.
    EXPECT_EQ(scene.OverlapSphere({6.5f, 1, 0}, 1.01f, kAllLayers, false),
              (std::vector<BodyHandle>{floor, wall, player}));
    EXPECT_TRUE(scene.OverlapSphere({0, 1, -8}, 0.5f, kAllLayers, false).empty());
    EXPECT_EQ(scene.OverlapSphere({0, 1, -8}, 0.5f, kAllLayers, true), std::vector<BodyHandle>{trigger});
    EXPECT_TRUE(scene.OverlapSphere({0, 1, 8}, 0.5f, kAllLayers, true).empty());
    // Takes effect for the very next query, without a step in between; so does DestroyBody below.
    scene.SetEnabled(disabled, true);
    EXPECT_EQ(scene.OverlapSphere({0, 1, 8}, 0.5f, kAllLayers, true), std::vector<BodyHandle>{disabled});
    scene.DestroyBody(disabled);
    EXPECT_TRUE(scene.OverlapSphere({0, 1, 8}, 0.5f, kAllLayers, true).empty());
    EXPECT_FALSE(scene.Exists(disabled));
}

TEST_F(SmallScene, BadFloatsAreRefusedAndCounted) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Only the difference is checked, so refusals during SetUp would not upset the total.
    const uint64_t before = scene.RejectedInputs();
    QueryHit hit;
    EXPECT_FALSE(scene.Raycast({nan, 0, 0}, {1, 0, 0}, 10, kAllLayers, false, &hit));
    EXPECT_FALSE(scene.Raycast({0, 1, 0}, {1, nan, 0}, 10, kAllLayers, false, &hit));
    EXPECT_FALSE(scene.Raycast({0, 1, 0}, {1, 0, 0}, nan, kAllLayers, false, &hit));
    EXPECT_FALSE(scene.Linecast({0, 1, 0}, {inf, 1, 0}, kAllLayers, false, &hit));
    EXPECT_TRUE(scene.OverlapSphere({0, 1, 0}, nan, kAllLayers, false).empty());
    EXPECT_FALSE(scene.SetPose(player, {inf, 0, 0}, glm::quat(1, 0, 0, 0)));
    EXPECT_FALSE(scene.SetPose(player, {0, 0, 0}, glm::quat(nan, 0, 0, 0)));
    EXPECT_FALSE(scene.SetSphereRadius(player, nan));
    // Finite but meaningless, and refused and counted in the same way as NaN.
    EXPECT_FALSE(scene.SetSphereRadius(player, -1.0f));
    EXPECT_FALSE(scene.CreateBody(SphereAt({0, nan, 0}, 1, 0)).Valid());
    EXPECT_FALSE(scene.CreateBody(SphereAt({0, 0, 0}, inf, 0)).Valid());
    // Also finite: the position is refused for lying far out of range.
    EXPECT_FALSE(scene.CreateBody(SphereAt({0, 1e30f, 0}, 1, 0)).Valid());
    scene.Step(nan);
    // Five queries, two poses, two radii, three creations and one step make 13, so each bad call
    // has to count exactly once.
    EXPECT_EQ(scene.RejectedInputs() - before, 13u);
    // Nothing moved and the scene still answers.
    EXPECT_EQ(scene.GetPosition(player), glm::vec3(8, 1, 0));
    ASSERT_TRUE(scene.Raycast({0, 1, 0}, {1, 0, 0}, 100, Bit(kPlayerLayer), false, &hit));
    EXPECT_EQ(hit.Body, player);
}

TEST(PhysicsMeshTest, RejectsBadDataAndDropsDegenerateTriangles) {
    std::string error;
    // Two indices do not make a triangle. The next call uses index 3 with only three vertices,
    // whose last valid index is 2.
    EXPECT_EQ(PhysicsMesh::Create({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}, &error), nullptr);
    EXPECT_NE(error.find("multiple of 3"), std::string::npos);
    EXPECT_EQ(PhysicsMesh::Create({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}, &error), nullptr);
    EXPECT_NE(error.find("out of range"), std::string::npos);
    EXPECT_EQ(PhysicsMesh::Create({{0, 0, 0}, {1, NAN, 0}, {0, 0, 1}}, {0, 1, 2}, &error), nullptr);
    EXPECT_NE(error.find("not finite"), std::string::npos);
    // The three points lie on one line, so no triangle is left and the whole mesh is refused.
    EXPECT_EQ(PhysicsMesh::Create({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}, &error), nullptr);
    // The first triangle is the same flat one and is dropped; 0, 3, 1 has area and stays, which
    // gives a count of 1.
    auto mesh = PhysicsMesh::Create({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}}, {0, 1, 2, 0, 3, 1}, &error);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->TriangleCount(), 1u);
}

// Square of side 2 * half at y = 0, made of two triangles that share the diagonal from corner 0 to
// corner 2.
std::shared_ptr<const PhysicsMesh> FloorQuad(float half) {
    return PhysicsMesh::Create({{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}},
                               {0, 2, 1, 0, 3, 2}, nullptr);
}

TEST(PhysicsMeshTest, OneBakedMeshServesBodiesInSeveralScenesWithTheirOwnScale) {
    auto mesh = FloorQuad(1.0f);
    ASSERT_NE(mesh, nullptr);
    PhysicsScene a;
    PhysicsScene b;
    BodyDesc d;
    d.Shape = ShapeDesc::MeshShape(mesh);
    d.Position = {0, 1, 0};
    ASSERT_TRUE(a.CreateBody(d).Valid());
    // Changes only the description; the body already made in scene a keeps its scale of 1,
    // although both use the same mesh.
    d.Shape.Scale = {10, 1, 10};
    ASSERT_TRUE(b.CreateBody(d).Valid());
    QueryHit hit;
    EXPECT_TRUE(a.Raycast({0.5f, 5, 0.5f}, {0, -1, 0}, 10, kAllLayers, false, &hit));
    // From y = 5 down to the quad at y = 1.
    EXPECT_NEAR(hit.Distance, 4.0f, 1e-4f);
    // The quad in a reaches only to 1 on each side, so x = z = 5 misses it; in b it reaches to 10
    // and the same ray hits.
    EXPECT_FALSE(a.Raycast({5, 5, 5}, {0, -1, 0}, 10, kAllLayers, false, &hit));
    EXPECT_TRUE(b.Raycast({5, 5, 5}, {0, -1, 0}, 10, kAllLayers, false, &hit));
    EXPECT_NEAR(hit.Normal.y, 1.0f, 1e-4f);
    // Rays from below hit the back face too.
    EXPECT_TRUE(b.Raycast({5, -5, 5}, {0, 1, 0}, 10, kAllLayers, false, &hit));
    // The centre is 0.2 above the surface, within the radius of 0.3; the next check is at 0.4 and
    // finds nothing.
    EXPECT_EQ(b.OverlapSphere({5, 1.2f, 5}, 0.3f, kAllLayers, false).size(), 1u);
    EXPECT_TRUE(b.OverlapSphere({5, 1.4f, 5}, 0.3f, kAllLayers, false).empty());
}

// Counts events per (type, body pair) over the steps of a test.
struct EventLog {
    std::map<std::tuple<ContactEventType, uint32_t, uint32_t>, int> counts;
    // Call once after each Step: skipping a step loses its events, and calling twice counts them
    // double.
    void Take(const PhysicsScene& scene) {
        for (const ContactEvent& e : scene.Events()) {
            ++counts[{e.Type, e.A.Id, e.B.Id}];
        }
    }
    int Count(ContactEventType type, BodyHandle x, BodyHandle y) const {
        // Keys hold the pair as the scene reports it, lower handle first, so callers may pass the
        // two bodies in either order.
        if (y < x) {
            std::swap(x, y);
        }
        // Uses find because operator[] would insert an empty entry, and one test checks the number
        // of keys in counts.
        auto it = counts.find({type, x.Id, y.Id});
        return it == counts.end() ? 0 : it->second;
    }
};

TEST(PhysicsTriggerTest, BodyMovedByPoseEntersStaysAndExits) {
    PhysicsScene scene;
    BodyDesc zone = StaticBox({0, 1, 0}, {2, 2, 2}, kTriggerLayer);
    zone.IsTrigger = true;
    const BodyHandle trigger = scene.CreateBody(zone);
    // Static, yet moved by SetPose: the trigger has to notice such a body as well.
    BodyDesc mechDesc = SphereAt({-5, 1, 0}, 0.5f, kPlayerLayer, BodyMotion::Static);
    const BodyHandle mech = scene.CreateBody(mechDesc);
    const BodyHandle wall = scene.CreateBody(StaticBox({0, 1, 0}, {0.5f, 3, 0.5f}, kWallLayer));
    EventLog log;
    // Walk through along x at 0.25 per step: touching from x = -1.5 to 1.5.
    int insideSteps = 0;
    for (int i = 0; i <= 40; ++i) {
        // Steps of 0.25 are exact in binary, so x lands on -1.5 and 1.5 exactly and both edges
        // count as inside. That gives 13 inside steps: one enter and 12 stays.
        const float x = -5.0f + 0.25f * static_cast<float>(i);
        ASSERT_TRUE(scene.SetPose(mech, {x, 1, 0}, glm::quat(1, 0, 0, 0)));
        scene.Step(0.02f);
        log.Take(scene);
        if (std::fabs(x) <= 1.5f) {
            ++insideSteps;
        }
    }
    EXPECT_EQ(log.Count(ContactEventType::TriggerEnter, trigger, mech), 1);
    EXPECT_EQ(log.Count(ContactEventType::TriggerStay, trigger, mech), insideSteps - 1);
    EXPECT_EQ(log.Count(ContactEventType::TriggerExit, trigger, mech), 1);
    // Map geometry sitting inside a trigger does not count.
    EXPECT_EQ(log.Count(ContactEventType::TriggerEnter, trigger, wall), 0);
    // One key each for enter, stay and exit. The mech also passes through the wall box, and that
    // must add no event.
    EXPECT_EQ(log.counts.size(), 3u);
}

// A trigger counts a body from the moment the two shapes touch, margins and
// rotation included: just short of touching it is out, just past it is in.
TEST(PhysicsTriggerTest, OverlapBeginsExactlyWhereTheShapesTouch) {
    struct Case {
        const char* What;
        ShapeDesc Trigger;
        glm::quat TriggerRotation;
        ShapeDesc Mover;
        glm::vec3 Direction;  // from the trigger's centre towards the mover
        float Touching;       // centre distance at which the shapes touch
    };
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::quat yaw45 = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    const glm::quat roll90 = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    // Touching is the sum of both extents along Direction: box half width 1 plus radius 0.5 is
    // 1.5, and a capsule of height 2 above that box gives 1 + 1 = 2. For a box corner it is about
    // 2.203; a sharp corner would give about 2.232, a difference larger than the offset used
    // below, so the two can be told apart.
    const Case cases[] = {
        {"sphere beside a box", ShapeDesc::Box({2, 2, 2}), none, ShapeDesc::Sphere(0.5f), {1, 0, 0}, 1.5f},
        {"capsule beside a box", ShapeDesc::Box({2, 2, 2}), none, ShapeDesc::Capsule(0.5f, 2.0f), {0, 0, 1}, 1.5f},
        {"capsule above a box", ShapeDesc::Box({2, 2, 2}), none, ShapeDesc::Capsule(0.5f, 2.0f), {0, 1, 0}, 2.0f},
        {"sphere at a turned box's face", ShapeDesc::Box({2, 2, 2}), yaw45, ShapeDesc::Sphere(0.5f),
         yaw45 * glm::vec3(1, 0, 0), 1.5f},
        {"capsule beside a sphere", ShapeDesc::Sphere(1.0f), none, ShapeDesc::Capsule(0.6f, 2.0f), {1, 0, 0}, 1.6f},
        {"thin box beside a box", ShapeDesc::Box({2, 2, 2}), none, ShapeDesc::Box({0.05f, 1, 1}), {1, 0, 0}, 1.025f},
        {"sphere beside a sphere", ShapeDesc::Sphere(1.0f), none, ShapeDesc::Sphere(0.5f), {0, 0, 1}, 1.5f},
        {"capsule above a capsule", ShapeDesc::Capsule(0.5f, 2.0f), none, ShapeDesc::Capsule(0.6f, 2.0f), {0, 1, 0},
         2.0f},
        {"capsule beside a lying capsule", ShapeDesc::Capsule(0.5f, 2.0f), roll90, ShapeDesc::Capsule(0.5f, 2.0f),
         {0, 0, 1}, 1.0f},
        {"capsule at a lying capsule's end", ShapeDesc::Capsule(0.5f, 2.0f), roll90, ShapeDesc::Capsule(0.5f, 2.0f),
         {1, 0, 0}, 1.5f},
        // The box's corner is rounded by its 0.04 margin, as Bullet builds boxes.
        {"sphere at a box's corner", ShapeDesc::Box({2, 2, 2}), none, ShapeDesc::Sphere(0.5f), {1, 1, 1},
         0.96f * std::sqrt(3.0f) + 0.04f + 0.5f},
        {"sphere at a turned box's corner", ShapeDesc::Box({2, 2, 2}), yaw45, ShapeDesc::Sphere(0.5f),
         yaw45 * glm::vec3(1, 1, 1), 0.96f * std::sqrt(3.0f) + 0.04f + 0.5f},
    };
    for (const Case& c : cases) {
        // One hundredth inside must enter and one hundredth outside must not, which pins the
        // contact distance from both sides.
        for (const float offset : {-0.01f, 0.01f}) {
            // A fresh scene for each try, so no contact from the case before can turn an enter
            // into a stay.
            PhysicsScene scene;
            BodyDesc zone;
            zone.Shape = c.Trigger;
            zone.Rotation = c.TriggerRotation;
            zone.IsTrigger = true;
            scene.CreateBody(zone);
            BodyDesc mover;
            mover.Shape = c.Mover;
            mover.Motion = BodyMotion::Kinematic;
            // The trigger is at the origin, so this length is the centre distance. Direction is
            // normalised because the corner cases give it as 1, 1, 1.
            mover.Position = glm::normalize(c.Direction) * (c.Touching + offset);
            scene.CreateBody(mover);
            scene.Step(0.02f);
            // The emptiness check comes first because an outside case has no event to index. With
            // just one pair in the scene, the first event is enough.
            const bool entered = !scene.Events().empty() && scene.Events()[0].Type == ContactEventType::TriggerEnter;
            EXPECT_EQ(entered, offset < 0.0f) << c.What << (offset < 0.0f ? ", just inside" : ", just outside");
        }
    }
}

TEST(PhysicsTriggerTest, MatrixMasksAndDisableEndContactsSilently) {
    PhysicsScene scene;
    BodyDesc zone = StaticBox({0, 1, 0}, {2, 2, 2}, kTriggerLayer);
    zone.IsTrigger = true;
    const BodyHandle trigger = scene.CreateBody(zone);
    const BodyHandle inside = scene.CreateBody(SphereAt({0, 1, 0}, 0.5f, kPlayerLayer));
    const BodyHandle ignored = scene.CreateBody(SphereAt({0.5f, 1, 0}, 0.5f, kWallLayer));
    // Set before the first step, so the pair is filtered out from the start and no enter is
    // reported for it.
    scene.SetLayerCollision(kTriggerLayer, kWallLayer, false);
    EventLog log;
    scene.Step(0.02f);
    log.Take(scene);
    EXPECT_EQ(log.Count(ContactEventType::TriggerEnter, trigger, inside), 1);
    EXPECT_EQ(log.Count(ContactEventType::TriggerEnter, trigger, ignored), 0);
    // Turning the layer pair back on lets the waiting body in.
    scene.SetLayerCollision(kTriggerLayer, kWallLayer, true);
    scene.Step(0.02f);
    log.Take(scene);
    EXPECT_EQ(log.Count(ContactEventType::TriggerEnter, trigger, ignored), 1);
    // Changing one layer pair leaves the contact with the other body running: it stays rather than
    // entering again.
    EXPECT_EQ(log.Count(ContactEventType::TriggerStay, trigger, inside), 1);
    // Turning it off again is a leave.
    scene.SetLayerCollision(kTriggerLayer, kWallLayer, false);
    scene.Step(0.02f);
    log.Take(scene);
    EXPECT_EQ(log.Count(ContactEventType::TriggerExit, trigger, ignored), 1);
    // A disabled or destroyed body just stops counting: nothing is reported for it.
    scene.SetEnabled(inside, false);
    scene.Step(0.02f);
    log.Take(scene);
    EXPECT_EQ(log.Count(ContactEventType::TriggerExit, trigger, inside), 0);
    scene.SetEnabled(inside, true);
    scene.Step(0.02f);
    log.Take(scene);
    // The log adds up over the whole test: the first enter plus the one after the body was enabled
    // again.
    EXPECT_EQ(log.Count(ContactEventType::TriggerEnter, trigger, inside), 2);
    scene.DestroyBody(inside);
    scene.Step(0.02f);
    // The other body's layer pair is still off, so with this one destroyed nothing is left to
    // report.
    EXPECT_TRUE(scene.Events().empty());
}

TEST(PhysicsTriggerTest, GrowingSphereTriggerMeetsWhatItReaches) {
    PhysicsScene scene;
    // Starts as a point; a radius of zero is accepted, unlike a negative one.
    BodyDesc shot = SphereAt({0, 1, 0}, 0.0f, kDefaultLayer);
    shot.IsTrigger = true;
    const BodyHandle bullet = scene.CreateBody(shot);
    const BodyHandle target = scene.CreateBody(StaticBox({1.5f, 1, 0}, {1, 1, 1}, kPlayerLayer));
    // Stays at -1 if the trigger never reaches the target, which then fails the final check.
    int enteredAtStep = -1;
    for (int i = 0; i < 60 && enteredAtStep < 0; ++i) {
        // The radius is a function of the step number, so the step of entry tells the radius at
        // which contact began.
        ASSERT_TRUE(scene.SetSphereRadius(bullet, 0.02f * static_cast<float>(i)));
        scene.Step(0.02f);
        for (const ContactEvent& e : scene.Events()) {
            if (e.Type == ContactEventType::TriggerEnter && e.B == target) {
                enteredAtStep = i;
            }
        }
    }
    // The box face is 1 away: radius 1.0 is reached at step 50.
    EXPECT_NEAR(enteredAtStep, 50, 1);
}

TEST(PhysicsDynamicsTest, ForcesImpulsesVelocityAndKinematicMode) {
    PhysicsScene scene;
    BodyDesc d = SphereAt({0, 10, 0}, 0.25f, kDefaultLayer, BodyMotion::Dynamic);
    d.Mass = 2.0f;
    d.UseGravity = false;
    const BodyHandle body = scene.CreateBody(d);
    // A force acts over one step: dv = F / m * dt.
    scene.AddForce(body, {100, 0, 0}, ForceMode::Force);
    // 100 / 2 * 0.02 = 1.
    scene.Step(0.02f);
    EXPECT_NEAR(scene.GetVelocity(body).x, 1.0f, 1e-4f);
    scene.Step(0.02f);
    EXPECT_NEAR(scene.GetVelocity(body).x, 1.0f, 1e-4f);  // forces do not linger
    // An impulse acts at once, without a step, and is divided by the mass: 4 / 2 = 2.
    scene.AddForce(body, {0, 0, 4}, ForceMode::Impulse);
    EXPECT_NEAR(scene.GetVelocity(body).z, 2.0f, 1e-4f);
    // Ignores the mass: the full 1 is added to the 2 from the impulse.
    scene.AddForce(body, {0, 0, 1}, ForceMode::VelocityChange);
    EXPECT_NEAR(scene.GetVelocity(body).z, 3.0f, 1e-4f);
    scene.SetVelocity(body, {0, 0, 0});
    // Works over the step like a force but without the mass: 50 * 0.02 = 1. With the mass of 2 it
    // would be 0.5.
    scene.AddForce(body, {0, 50, 0}, ForceMode::Acceleration);
    scene.Step(0.02f);
    EXPECT_NEAR(scene.GetVelocity(body).y, 1.0f, 1e-4f);
    const glm::vec3 before = scene.GetPosition(body);
    // Also clears the upward speed left by the acceleration, so the next step moves the body along
    // x only.
    scene.SetVelocity(body, {5, 0, 0});
    scene.Step(0.02f);
    EXPECT_NEAR(scene.GetPosition(body).x - before.x, 0.1f, 1e-3f);

    scene.SetMotion(body, BodyMotion::Kinematic);
    EXPECT_EQ(scene.GetVelocity(body), glm::vec3(0.0f));
    // Neither this force nor the velocity below may move a kinematic body. They are not counted as
    // rejected input either, as the total at the end shows.
    scene.AddForce(body, {100, 0, 0});
    scene.SetVelocity(body, {1, 0, 0});
    const glm::vec3 held = scene.GetPosition(body);
    scene.Step(0.02f);
    EXPECT_EQ(scene.GetPosition(body), held);

    scene.SetMotion(body, BodyMotion::Dynamic);
    scene.SetUseGravity(body, true);
    // 50 steps of 0.02 make one second, so gravity should bring the body to about -9.81.
    for (int i = 0; i < 50; ++i) {
        scene.Step(0.02f);
    }
    EXPECT_NEAR(scene.GetVelocity(body).y, -9.81f, 0.05f);
    scene.AddForce(body, {NAN, 0, 0});
    scene.SetVelocity(body, {0, INFINITY, 0});
    scene.SetVelocity(body, {0, 1e20f, 0});
    scene.AddForce(body, {1e20f, 0, 0}, ForceMode::Impulse);
    // NaN, infinity and two finite values that are too large. The last check makes sure none of
    // them reached the body.
    EXPECT_EQ(scene.RejectedInputs(), 4u);
    EXPECT_TRUE(std::isfinite(scene.GetVelocity(body).y));
}

TEST(PhysicsDynamicsTest, ABodyThatBlowsUpIsPutBackWhereItWasSane) {
    PhysicsScene scene;
    BodyDesc d = SphereAt({0, 1, 0}, 0.25f, kDefaultLayer, BodyMotion::Dynamic);
    d.UseGravity = false;
    const BodyHandle body = scene.CreateBody(d);
    // Each push is accepted, together they leave every sane range.
    for (int i = 0; i < 40; ++i) {
        // 40 pushes of 9e8 add up to 3.6e10. One push alone is within limits, so the check on
        // input cannot catch this and the step has to.
        scene.AddForce(body, {9e8f, 0, 0}, ForceMode::VelocityChange);
    }
    scene.Step(0.02f);
    // The body goes back to its position before the step and its velocity is cleared, so the
    // pushes are not applied again.
    EXPECT_EQ(scene.GetPosition(body), glm::vec3(0, 1, 0));
    EXPECT_EQ(scene.GetVelocity(body), glm::vec3(0.0f));
    // The 40 pushes were accepted; the one count comes from the step that put the body back.
    EXPECT_EQ(scene.RejectedInputs(), 1u);
    // And it still simulates afterwards.
    scene.SetVelocity(body, {1, 0, 0});
    scene.Step(0.02f);
    EXPECT_NEAR(scene.GetPosition(body).x, 0.02f, 1e-4f);
}

TEST(PhysicsDynamicsTest, FastProjectileStopsAtAThinWallAndReportsCollisionEnter) {
    PhysicsScene scene;
    const BodyHandle wall = scene.CreateBody(StaticBox({10, 1, 0}, {0.2f, 4, 4}, kWallLayer));
    BodyDesc d = SphereAt({0, 1, 0}, 0.2f, kDefaultLayer, BodyMotion::Dynamic);
    d.UseGravity = false;
    const BodyHandle bullet = scene.CreateBody(d);
    scene.SetVelocity(bullet, {150, 0, 0});  // 3 units per step, far more than the wall's width
    EventLog log;
    // Without a check along the path, the bullet would go from x = 9 to x = 12 in the fourth step
    // and skip the wall at 9.9 to 10.1.
    for (int i = 0; i < 20; ++i) {
        scene.Step(0.02f);
        log.Take(scene);
    }
    EXPECT_LT(scene.GetPosition(bullet).x, 10.0f);
    // Resting against the wall in later steps must not report a new enter.
    EXPECT_EQ(log.Count(ContactEventType::CollisionEnter, wall, bullet), 1);
}

TEST(PhysicsWorldsTest, TwoScenesWithTheSameMapNeverSeeEachOther) {
    PhysicsScene a;
    PhysicsScene b;
    // Both scenes get the same bodies in the same order, so a mix-up between them could not be
    // hidden by a different layout.
    for (PhysicsScene* s : {&a, &b}) {
        s->CreateBody(StaticBox({0, -0.5f, 0}, {40, 1, 40}, kDefaultLayer));
        BodyDesc zone = StaticBox({0, 1, 0}, {2, 2, 2}, kTriggerLayer);
        zone.IsTrigger = true;
        s->CreateBody(zone);
    }
    const BodyHandle mechA = a.CreateBody(SphereAt({0, 1, 0}, 0.5f, kPlayerLayer));
    a.Step(0.02f);
    b.Step(0.02f);
    // The one event is the mech entering the trigger. The floor overlaps nothing that would be
    // reported, as the mech hangs 0.5 above it.
    EXPECT_EQ(a.Events().size(), 1u);
    EXPECT_TRUE(b.Events().empty());
    EXPECT_TRUE(b.OverlapSphere({0, 1, 0}, 0.1f, Bit(kPlayerLayer), true).empty());
    EXPECT_FALSE(b.Raycast({-5, 1, 0}, {1, 0, 0}, 10, Bit(kPlayerLayer), false, nullptr));
    // The handle means nothing in the other scene.
    EXPECT_FALSE(b.Exists(mechA));
}

// Scenes on one thread share their contact pools; more touching pairs than the pools hold, spread
// over several scenes, must each still be reported, in its own scene only.
TEST(PhysicsWorldsTest, ScenesSharingPoolsReportEveryContactBeyondThePoolSize) {
    constexpr int kScenes = 3;
    constexpr int kBallsPerScene = 500;  // 1500 touching pairs in all
    std::vector<std::unique_ptr<PhysicsScene>> scenes;
    std::vector<BodyHandle> floors;
    std::vector<std::vector<BodyHandle>> balls(kScenes);
    for (int s = 0; s < kScenes; ++s) {
        scenes.push_back(std::make_unique<PhysicsScene>());
        floors.push_back(scenes[s]->CreateBody(StaticBox({0, -0.5f, 0}, {200, 1, 200}, kDefaultLayer)));
        for (int i = 0; i < kBallsPerScene; ++i) {
            // The height 0.49 with radius 0.5 sinks each ball 0.01 into the floor, so it touches
            // in the first step. Balls are 2 apart and 1 wide, so they do not touch each other.
            // They fill rows of 90: i = 95 lands at x = -80, z = -88.
            const glm::vec3 at(-90.0f + 2.0f * static_cast<float>(i % 90), 0.49f, -90.0f + 2.0f * static_cast<float>(i / 90));
            balls[s].push_back(scenes[s]->CreateBody(SphereAt(at, 0.5f, kDefaultLayer, BodyMotion::Dynamic)));
        }
    }
    // A second loop, so that all three scenes are alive and filled before the first one steps.
    for (int s = 0; s < kScenes; ++s) {
        EventLog log;
        scenes[s]->Step(0.02f);
        log.Take(*scenes[s]);
        int touching = 0;
        for (BodyHandle ball : balls[s]) touching += log.Count(ContactEventType::CollisionEnter, floors[s], ball);
        EXPECT_EQ(touching, kBallsPerScene) << "scene " << s;
        // Together with the check above this rules out extra events, such as contacts leaking in
        // from another scene.
        EXPECT_EQ(scenes[s]->Events().size(), static_cast<size_t>(kBallsPerScene)) << "scene " << s;
    }
    // A scene made after the others are gone starts with pools of its own again.
    scenes.clear();
    // Built after clear() has destroyed the three scenes, and it has to report its single contact
    // as they did.
    PhysicsScene later;
    const BodyHandle floor = later.CreateBody(StaticBox({0, -0.5f, 0}, {10, 1, 10}, kDefaultLayer));
    const BodyHandle ball = later.CreateBody(SphereAt({0, 0.49f, 0}, 0.5f, kDefaultLayer, BodyMotion::Dynamic));
    EventLog log;
    later.Step(0.02f);
    log.Take(later);
    EXPECT_EQ(log.Count(ContactEventType::CollisionEnter, floor, ball), 1);
}

}  // namespace
}  // namespace engine
