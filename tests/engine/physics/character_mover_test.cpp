/*
 * Drives a kinematic capsule through PhysicsScene::Move and checks where it ends, what it hit and
 * whether it counts as grounded. The MoverTest cases run twice, against boxes and against triangle
 * meshes of the same size, so both kinds of collider have to behave alike. Each Move starts from
 * the position the scene holds and leaves the new one there, so repeated calls act like frames.
 * The later tests use scenes of their own for movers meeting movers, triggers, layer masks and bad
 * input.
 */
#include "engine/physics/physics_mesh.h"
#include "engine/physics/physics_scene.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace engine {
namespace {

constexpr int kWallLayer = 8;
constexpr int kPlayerLayer = 9;
constexpr float kRadius = 0.5f;
// The gap a stopped mover keeps from an obstacle under default MoverSettings; the
// mover-against-mover test expects it to within 0.001.
constexpr float kSkin = 0.02f;

BodyDesc Box(glm::vec3 position, glm::vec3 size, int layer = kWallLayer) {
    BodyDesc d;
    d.Shape = ShapeDesc::Box(size);
    d.Position = position;
    d.Layer = layer;
    return d;
}

// A closed box as triangles, so the same walls can be tried as mesh colliders.
std::shared_ptr<const PhysicsMesh> BoxMesh(glm::vec3 size) {
    const glm::vec3 h = size * 0.5f;
    std::vector<glm::vec3> v;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the sign on each axis: i = 5 has bits 1 and 4 set, giving +x, -y,
        // +z.
        v.push_back({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    }
    // Two triangles for each of the six faces, as indices into v. The first pair, 0 1 3 and 0 3 2,
    // is the -z face, because corners 0 to 3 have the z bit clear.
    const std::vector<uint32_t> faces = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                         2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    return PhysicsMesh::Create(v, faces, nullptr);
}

BodyDesc MeshBox(glm::vec3 position, glm::vec3 size, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
    BodyDesc d;
    d.Shape = ShapeDesc::MeshShape(BoxMesh(size));
    d.Position = position;
    d.Rotation = rotation;
    d.Layer = kWallLayer;
    return d;
}

// Floor with its top at y = 0 and a wall whose near face is at x = 4.5, both either boxes or
// triangle meshes; a capsule mover of radius 0.5 and height 2 with its feet at its origin.
class MoverTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        const bool meshes = GetParam();
        // The mesh floor is on kWallLayer and the box floor on layer 0, so a query masked to the
        // wall layer can meet the floor in the mesh run.
        floor = scene.CreateBody(meshes ? MeshBox({0, -0.5f, 0}, {60, 1, 60})
                                        : Box({0, -0.5f, 0}, {60, 1, 60}, 0));
        // Spans x 4.5 to 5.5, y 0 to 4 and z -10 to 10.
        wall = scene.CreateBody(meshes ? MeshBox({5, 2, 0}, {1, 4, 20}) : Box({5, 2, 0}, {1, 4, 20}));
        mover = AddMover({0, 0, 0});
        ASSERT_TRUE(floor.Valid() && wall.Valid() && mover.Valid());
    }

    BodyHandle AddMover(glm::vec3 feet) {
        BodyDesc d;
        // The shape is lifted by 1, half its height, so the body's position is at the feet and the
        // capsule reaches from y = 0 to y = 2.
        d.Shape = ShapeDesc::Capsule(kRadius, 2.0f, {0, 1, 0});
        d.Motion = BodyMotion::Kinematic;
        d.Layer = kPlayerLayer;
        d.Position = feet;
        return scene.CreateBody(d);
    }

    // Reads the start position from the scene, so a test may place the mover with SetPose and then
    // call this repeatedly.
    PhysicsScene::MoveResult Move(glm::vec3 delta) {
        return scene.Move(mover, scene.GetPosition(mover), delta, settings);
    }

    PhysicsScene scene;
    MoverSettings settings;
    BodyHandle floor, wall, mover;
};

TEST_P(MoverTest, SlidesAlongAWallAndStaysOnTheFloor) {
    scene.SetPose(mover, {3, 0, 0}, glm::quat(1, 0, 0, 0));
    bool sawWall = false;
    // The wall stops the capsule centre near x = 4, about ten frames in; the other ninety frames
    // slide along it.
    for (int frame = 0; frame < 100; ++frame) {
        const auto result = Move(glm::vec3(0.1f, 0, 0.05f));
        EXPECT_TRUE(result.Grounded);
        for (const MoverHit& hit : result.Hits) {
            if (hit.Body == wall) {
                sawWall = true;
                EXPECT_NEAR(hit.Normal.x, -1.0f, 1e-3f);
                // A hit reports the direction that was asked for, not the direction left after
                // sliding.
                EXPECT_NEAR(glm::length(hit.MoveDirection - glm::normalize(glm::vec3(0.1f, 0, 0.05f))), 0.0f,
                            1e-5f);
                EXPECT_TRUE(result.Flags & CollisionSides);
            }
        }
    }
    EXPECT_TRUE(sawWall);
    const glm::vec3 p = scene.GetPosition(mover);
    // The face at 4.5 less the radius gives 4.0 as the furthest x. The lower bound allows the skin
    // gap, so x has to end between about 3.979 and 4.0.
    EXPECT_LE(p.x, 4.5f - kRadius + 1e-4f);
    EXPECT_GE(p.x, 4.5f - kRadius - kSkin - 1e-3f);
    EXPECT_NEAR(p.z, 5.0f, 1e-3f);  // the whole sideways part of the motion is kept
    // Exact on purpose: walking on a level floor must not lift or sink the mover, even slightly,
    // over 100 moves.
    EXPECT_EQ(p.y, 0.0f);
}

TEST_P(MoverTest, NeverPassesThroughTheWallAtAnySpeed) {
    struct Case {
        float speed;  // units per second
        float frameTime;
    };
    // Step lengths run from 0.05 to 50000 units. The slowest case covers only 2 units in 40 frames
    // and stops short of the wall; the fastest would cross it many times over in one move.
    const Case cases[] = {{3, 1.0f / 60},   {9, 1.0f / 60}, {30, 1.0f / 30},
                          {120, 1.0f / 30}, {1000, 0.1f},   {1e5f, 0.5f}};
    for (const Case& c : cases) {
        // Head on, at a slant that slides along the wall, and downwards so that floor and wall
        // both take part.
        for (const glm::vec3 direction : {glm::vec3(1, 0, 0), glm::normalize(glm::vec3(1, 0, 0.2f)),
                                          glm::normalize(glm::vec3(1, -0.3f, 0))}) {
            SCOPED_TRACE(testing::Message() << "speed " << c.speed << " direction " << direction.x << ","
                                            << direction.y << "," << direction.z);
            scene.SetPose(mover, {0, 0, 0}, glm::quat(1, 0, 0, 0));
            for (int frame = 0; frame < 40; ++frame) {
                const glm::vec3 before = scene.GetPosition(mover);
                Move(direction * c.speed * c.frameTime);
                const glm::vec3 p = scene.GetPosition(mover);
                // Past the wall's face only by sliding round its end (the wall spans z -10..10).
                if (std::fabs(p.z) < 10.0f + kRadius) {
                    ASSERT_LE(p.x, 4.5f - kRadius + 1e-4f);
                }
                // The line joins the capsule centres before and after the move, which exposes a
                // jump through the wall even where the check on x is skipped. At height 1 it stays
                // clear of the floor, which shares this layer in the mesh run.
                ASSERT_FALSE(scene.Linecast(before + glm::vec3(0, 1, 0), p + glm::vec3(0, 1, 0),
                                            1u << kWallLayer, false, nullptr));
                ASSERT_GE(p.y, -1e-4f);
            }
        }
    }
}

TEST_P(MoverTest, FallsOntoTheFloorAndReportsGrounded) {
    scene.SetPose(mover, {0, 3, 0}, glm::quat(1, 0, 0, 0));
    auto result = Move({0, -1, 0});
    // The drop from 3 to 2 ends well above the floor, so nothing is touched and the full distance
    // is covered.
    EXPECT_FALSE(result.Grounded);
    EXPECT_EQ(result.Flags, CollisionNone);
    EXPECT_NEAR(scene.GetPosition(mover).y, 2.0f, 1e-5f);
    // Asks for 10 down with only 2 available: the floor must cut the fall without eating the 0.5
    // sideways.
    result = Move({0.5f, -10, 0});
    EXPECT_TRUE(result.Grounded);
    EXPECT_TRUE(result.Flags & CollisionBelow);
    ASSERT_FALSE(result.Hits.empty());
    EXPECT_EQ(result.Hits.front().Body, floor);
    EXPECT_NEAR(result.Hits.front().Normal.y, 1.0f, 1e-3f);
    const glm::vec3 p = scene.GetPosition(mover);
    EXPECT_GE(p.y, 0.0f);
    EXPECT_LE(p.y, kSkin + 1e-3f);
    EXPECT_NEAR(p.x, 0.5f, 1e-3f);  // the horizontal part slides on along the floor
}

TEST_P(MoverTest, StopsInACornerWithoutPassingEitherWall) {
    const BodyHandle side =
        scene.CreateBody(GetParam() ? MeshBox({0, 2, 5}, {20, 4, 1}) : Box({0, 2, 5}, {20, 4, 1}));
    ASSERT_TRUE(side.Valid());
    // The near face of the second wall is at z = 4.5, so both axes stop at 4.0. That takes about
    // 20 frames; the rest keep pressing into the corner, where small errors could add up to a way
    // through.
    for (int frame = 0; frame < 200; ++frame) {
        Move({0.2f, 0, 0.2f});
    }
    const glm::vec3 p = scene.GetPosition(mover);
    EXPECT_NEAR(p.x, 4.0f, kSkin + 1e-3f);
    EXPECT_NEAR(p.z, 4.0f, kSkin + 1e-3f);
    // Tighter than the checks above, which allow the same slack on both sides: stopping short by
    // the skin is fine, going past 4.0 is not.
    EXPECT_LE(p.x, 4.0f + 1e-4f);
    EXPECT_LE(p.z, 4.0f + 1e-4f);
}

TEST_P(MoverTest, SlidesAlongATurnedWallWithoutCrossingIt) {
    // A long wall turned 30 degrees about y across the mover's way along -z.
    const glm::quat turn = glm::angleAxis(glm::radians(60.0f), glm::vec3(0, 1, 0));
    const glm::vec3 center(0, 2, -6);
    BodyDesc d = GetParam() ? MeshBox(center, {1, 4, 40}, turn) : Box(center, {1, 4, 40});
    // Box() takes no rotation, so the box run gets it here; for the mesh run this repeats the same
    // value.
    d.Rotation = turn;
    ASSERT_TRUE(scene.CreateBody(d).Valid());
    const glm::vec3 across = turn * glm::vec3(1, 0, 0);  // the wall's face normal
    // Signed distance from the wall's middle plane, negative on the mover's side. At the start it
    // is 6 * -0.866, about -5.2; contact is at -1.0, half the wall's thickness plus the radius.
    auto side = [&](glm::vec3 p) { return glm::dot(p - glm::vec3(center.x, 0, center.z), across); };
    const float start = side(scene.GetPosition(mover));
    ASSERT_LT(start, -(0.5f + kRadius));
    float travelled = 0.0f;
    for (int frame = 0; frame < 60; ++frame) {
        const glm::vec3 before = scene.GetPosition(mover);
        Move({0, 0, -0.5f});
        const glm::vec3 p = scene.GetPosition(mover);
        travelled += glm::length(p - before);
        ASSERT_LE(side(p), -(0.5f + kRadius) + 1e-3f) << "frame " << frame;
        ASSERT_NEAR(p.y, 0.0f, 1e-3f);
    }
    // About ten frames of 0.5 reach the wall, then each frame keeps about 0.25 along it, which
    // comes to some 17 units. Sticking at the wall would leave only about 4.8.
    EXPECT_GT(travelled, 10.0f);  // it kept sliding rather than sticking
}

TEST_P(MoverTest, StartingSunkIntoTheFloorOrAWallStillWalksButGoesNoDeeper) {
    // Network updates and the floor-height rule can leave a capsule a little inside things.
    scene.SetPose(mover, {0, -0.1f, 0}, glm::quat(1, 0, 0, 0));
    for (int frame = 0; frame < 20; ++frame) {
        Move({0, 0, 0.2f});
    }
    EXPECT_NEAR(scene.GetPosition(mover).z, 4.0f, 1e-3f);
    // Walking neither lifts the mover out of the floor nor lets it sink further.
    EXPECT_NEAR(scene.GetPosition(mover).y, -0.1f, 1e-5f);

    scene.SetPose(mover, {4.2f, 0, 0}, glm::quat(1, 0, 0, 0));  // 0.2 into the wall
    // Contact starts at x = 4.0, so pushing on from 4.2 must gain nothing, while the move away
    // below has to be free over its full length.
    Move({0.5f, 0, 0});
    EXPECT_LE(scene.GetPosition(mover).x, 4.2f + 1e-4f);
    Move({-1, 0, 0});
    EXPECT_NEAR(scene.GetPosition(mover).x, 3.2f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(BoxesAndMeshes, MoverTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Meshes" : "Boxes"; });

TEST(CharacterMoverTest, MoversBlockEachOtherButIgnoreTriggersAndMaskedLayers) {
    PhysicsScene scene;
    scene.CreateBody(Box({0, -0.5f, 0}, {60, 1, 60}, 0));
    // Same capsule as the fixture's, but the layer is a parameter.
    auto capsule = [&](glm::vec3 feet, int layer) {
        BodyDesc d;
        d.Shape = ShapeDesc::Capsule(kRadius, 2.0f, {0, 1, 0});
        d.Motion = BodyMotion::Kinematic;
        d.Layer = layer;
        d.Position = feet;
        return scene.CreateBody(d);
    };
    const BodyHandle a = capsule({0, 0, 0}, kPlayerLayer);
    const BodyHandle b = capsule({3, 0, 0}, kPlayerLayer);
    BodyDesc zone = Box({-3, 1, 0}, {1, 2, 4}, 10);
    zone.IsTrigger = true;
    scene.CreateBody(zone);
    const MoverSettings settings;
    auto result = scene.Move(a, scene.GetPosition(a), {5, 0, 0}, settings);
    // Two radii of 0.5 meet when the centres are 1 apart, so b at x = 3 stops a at 2, less the
    // skin: 1.98.
    EXPECT_NEAR(result.Position.x, 2.0f - kSkin, 1e-3f);
    // The floor underfoot is not among the hits of a level move; b is the only one.
    ASSERT_EQ(result.Hits.size(), 1u);
    EXPECT_EQ(result.Hits[0].Body, b);

    // Triggers never block.
    result = scene.Move(a, scene.GetPosition(a), {-7, 0, 0}, settings);
    // From 1.98 to -5.02, straight through the zone at x -3.5 to -2.5.
    EXPECT_NEAR(result.Position.x, 2.0f - kSkin - 7.0f, 1e-3f);
    EXPECT_TRUE(result.Hits.empty());

    // With its layer not colliding with the player layer, b is walked through.
    scene.SetPose(a, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    scene.SetLayerCollision(kPlayerLayer, kPlayerLayer, false);
    result = scene.Move(a, scene.GetPosition(a), {5, 0, 0}, settings);
    EXPECT_NEAR(result.Position.x, 5.0f, 1e-4f);
}

TEST(CharacterMoverTest, BadInputLeavesTheMoverWhereItWas) {
    PhysicsScene scene;
    BodyDesc d;
    d.Shape = ShapeDesc::Capsule(kRadius, 2.0f, {0, 1, 0});
    d.Motion = BodyMotion::Kinematic;
    const BodyHandle mover = scene.CreateBody(d);
    const MoverSettings settings;
    // The last delta is finite but far out of range, and it is refused like NaN and infinity.
    for (const glm::vec3 delta : {glm::vec3(NAN, 0, 0), glm::vec3(0, INFINITY, 0), glm::vec3(1e30f, 0, 0)}) {
        const auto result = scene.Move(mover, {1, 2, 3}, delta, settings);
        EXPECT_EQ(result.Position, glm::vec3(1, 2, 3));
        // Only the delta is refused: the start position passed in is valid, so the body is still
        // put there.
        EXPECT_EQ(scene.GetPosition(mover), glm::vec3(1, 2, 3));
    }
    const auto result = scene.Move(mover, {NAN, 0, 0}, {1, 0, 0}, settings);
    EXPECT_EQ(scene.GetPosition(mover), glm::vec3(1, 2, 3));
    EXPECT_TRUE(std::isnan(result.Position.x));  // handed back untouched; the body kept its pose
    // Three bad deltas and one bad start, each counted once.
    EXPECT_EQ(scene.RejectedInputs(), 4u);
}

TEST(CharacterMoverTest, MoverMeetsTriggersAtTheNextStep) {
    PhysicsScene scene;
    BodyDesc zone = Box({5, 1, 0}, {2, 2, 2}, 10);
    zone.IsTrigger = true;
    const BodyHandle trigger = scene.CreateBody(zone);
    BodyDesc d;
    d.Shape = ShapeDesc::Capsule(kRadius, 2.0f, {0, 1, 0});
    d.Motion = BodyMotion::Kinematic;
    const BodyHandle mover = scene.CreateBody(d);
    const MoverSettings settings;
    int enter = 0, stay = 0, exit = 0;
    for (int step = 0; step < 50; ++step) {
        scene.Move(mover, scene.GetPosition(mover), {0.2f, 0, 0}, settings);
        // Contacts are worked out in Step, so the events are read after it rather than after Move.
        scene.Step(0.02f);
        for (const ContactEvent& e : scene.Events()) {
            // The trigger was created first and so comes first in the pair.
            ASSERT_EQ(e.A, trigger);
            ASSERT_EQ(e.B, mover);
            enter += e.Type == ContactEventType::TriggerEnter;
            stay += e.Type == ContactEventType::TriggerStay;
            exit += e.Type == ContactEventType::TriggerExit;
        }
    }
    // Overlapping while the feet are in 3.5 < x < 6.5: 15 positions, 3.6 .. 6.4.
    EXPECT_EQ(enter, 1);
    // The first of the 15 positions is the enter, which leaves 14 stays; the exit comes at x =
    // 6.6.
    EXPECT_EQ(stay, 14);
    EXPECT_EQ(exit, 1);
}

}  // namespace
}  // namespace engine
