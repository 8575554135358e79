/*
 * Checks how a camera turns world points into pixels, which camera counts as the main one, and how
 * virtual cameras are chosen, posed and blended. Each test builds its objects in a fresh world on
 * a manual clock, so a test decides how much time passes. A virtual camera's pose goes through the
 * brain onto the transform of the object that also carries the camera, and the last test follows
 * that path from choice to finished blend.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/render/virtual_camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace {

class CameraTest : public ::testing::Test {
protected:
    CameraTest() : world(clock, 1) {}
    engine::render::Camera& MakeCamera(const char* name = "camera") {
        return world.CreateGameObject(name).AddComponent<engine::render::Camera>();
    }
    // Declared before the world, which is constructed with it: members are built in this order and
    // destroyed in reverse, so the clock outlives the world.
    engine::ManualClock clock;
    engine::World world;
};

TEST_F(CameraTest, ProjectsPointsToPixelsFromTheTopLeft) {
    auto& camera = MakeCamera();
    // Looking along +Z from the origin: +X is right, +Y up.
    struct Case {
        glm::vec3 world;
        bool visible;
        float x, y;  // expected pixel, for visible points
    };
    const Case cases[] = {
        {{0, 0, 10}, true, 320, 180},
        {{0, 0, -10}, false, 0, 0},
    };
    for (const Case& c : cases) {
        auto p = camera.WorldToScreenPoint(c.world, 640, 360);
        ASSERT_EQ(p.has_value(), c.visible);
        if (c.visible) {
            EXPECT_NEAR(p->x, c.x, 0.01f);
            EXPECT_NEAR(p->y, c.y, 0.01f);
            // The third component is the depth in world units, not a value scaled to 0..1.
            EXPECT_NEAR(p->z, 10.0f, 1e-4f);
        }
    }
    // Pixel rows count downwards, so a point up and to the right of the centre (320, 180) has a
    // larger x but a smaller y.
    auto right = camera.WorldToScreenPoint({1, 1, 10}, 640, 360);
    ASSERT_TRUE(right);
    EXPECT_GT(right->x, 320.0f);
    EXPECT_LT(right->y, 180.0f);

    // Orthographic: the size is half the visible height, whatever the distance.
    camera.Projection = engine::render::Projection::Orthographic;
    camera.OrthographicSize = 5.0f;
    for (float distance : {2.0f, 50.0f}) {
        // A height of 5 equals the orthographic size, so the point sits on the top edge, row 0, at
        // distance 2 and at 50 alike.
        auto top = camera.WorldToScreenPoint({0, 5, distance}, 640, 360);
        ASSERT_TRUE(top);
        EXPECT_NEAR(top->y, 0.0f, 0.01f);
    }
    // A picture without width has no pixel to give, so the point counts as not visible.
    EXPECT_EQ(camera.WorldToScreenPoint({0, 0, 1}, 0, 360), std::nullopt);
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheFirst) {
    EXPECT_EQ(engine::render::Camera::Main(world), nullptr);
    auto& first = MakeCamera("first");
    EXPECT_EQ(engine::render::Camera::Main(world), &first);
    auto& tagged = MakeCamera("tagged");
    tagged.GetGameObject().SetTag("MainCamera");
    // The tag beats the order of creation.
    EXPECT_EQ(engine::render::Camera::Main(world), &tagged);
    // A disabled camera is passed over even with the tag, and the choice falls back to the
    // untagged one.
    tagged.SetEnabled(false);
    EXPECT_EQ(engine::render::Camera::Main(world), &first);
}

TEST_F(CameraTest, TheHighestPriorityLiveVirtualCameraWinsAndTheLatestAmongEquals) {
    auto make = [&](const char* name, int priority) -> engine::render::VirtualCamera& {
        auto& v = world.CreateGameObject(name).AddComponent<engine::render::VirtualCamera>();
        v.Priority = priority;
        return v;
    };
    auto& low = make("low", 5);
    auto& high = make("high", 20);
    EXPECT_EQ(engine::render::VirtualCamera::Choose(world), &high);
    auto& equal = make("equal", 20);
    EXPECT_EQ(engine::render::VirtualCamera::Choose(world), &equal);
    // Among equals the order of enabling counts, not that of creation: high was made before equal,
    // yet wins again after being switched off and on.
    high.SetEnabled(false);
    high.SetEnabled(true);  // enabled again: now the latest
    EXPECT_EQ(engine::render::VirtualCamera::Choose(world), &high);
    // Two ways of dropping out, an inactive object and a disabled component; with both 20s gone,
    // priority 5 is enough.
    high.GetGameObject().SetActive(false);
    equal.SetEnabled(false);
    EXPECT_EQ(engine::render::VirtualCamera::Choose(world), &low);
}

TEST_F(CameraTest, FollowFramesTheTargetFromItsDistance) {
    auto& target = world.CreateGameObject("target");
    target.GetTransform().SetPosition({3, 1, 4});
    auto& v = world.CreateGameObject("follow").AddComponent<engine::render::VirtualCamera>();
    v.Follow = engine::Ref<engine::Transform>(&target.GetTransform());
    v.CameraDistance = 10.0f;
    v.Pitch = 90.0f;  // straight down
    v.TargetOffset = {0, 0, 0};
    engine::render::CameraPose pose = v.Pose(0.0);
    // A pitch of 90 looks straight down, so the camera stands 10 above the target: (3, 1 + 10, 4).
    EXPECT_NEAR(glm::distance(pose.Position, glm::vec3(3, 11, 4)), 0.0f, 1e-4f);
    EXPECT_NEAR((pose.Rotation * engine::kVectorForward).y, -1.0f, 1e-5f);
    // Noise moves the view but not the place.
    v.NoiseAmplitudeGain = 2.0f;
    v.NoiseFrequencyGain = 3.0f;
    engine::render::CameraPose shaken = v.Pose(0.1);
    EXPECT_EQ(shaken.Position, pose.Position);
    EXPECT_GT(glm::length(shaken.Rotation * engine::kVectorForward - pose.Rotation * engine::kVectorForward), 1e-4f);
}

TEST_F(CameraTest, TheBrainCutsToTheFirstCameraAndBlendsToTheNext) {
    auto& cameraObject = world.CreateGameObject("camera");
    cameraObject.AddComponent<engine::render::Camera>();
    auto& brain = cameraObject.AddComponent<engine::render::CameraBrain>();
    brain.DefaultBlend = 1.0f;
    auto& a = world.CreateGameObject("a").AddComponent<engine::render::VirtualCamera>();
    a.GetTransform().SetPosition({0, 0, 0});
    // Run once before b exists, so that the brain has already taken a. With both present from the
    // start there would be no earlier camera to blend from.
    world.RunFor(0.02);
    EXPECT_EQ(brain.Active(), &a);
    EXPECT_EQ(cameraObject.GetTransform().Position(), glm::vec3(0, 0, 0));

    auto& b = world.CreateGameObject("b").AddComponent<engine::render::VirtualCamera>();
    b.Priority = 50;
    b.GetTransform().SetPosition({10, 0, 0});
    // Half of the one-second blend. The bounds of 2 and 8 around the middle leave room for the
    // step in which the blend begins.
    world.RunFor(0.5);
    EXPECT_EQ(brain.Active(), &b);
    EXPECT_TRUE(brain.Blending());
    const float x = cameraObject.GetTransform().Position().x;
    EXPECT_GT(x, 2.0f);
    EXPECT_LT(x, 8.0f);
    // 0.5 + 0.6 = 1.1 seconds, just past the blend's length.
    world.RunFor(0.6);
    EXPECT_FALSE(brain.Blending());
    EXPECT_NEAR(cameraObject.GetTransform().Position().x, 10.0f, 1e-4f);

    // Eased: half way in time is half way in place, the ends are soft.
    engine::render::CameraPose from, to;
    to.Position = {10, 0, 0};
    EXPECT_NEAR(engine::render::BlendPoses(from, to, 0.5f).Position.x, 5.0f, 1e-5f);
    // A linear blend would give exactly 1 here, so staying below it proves the soft start.
    EXPECT_LT(engine::render::BlendPoses(from, to, 0.1f).Position.x, 1.0f);
    // A fraction above 1 is clamped to the end pose and does not overshoot to 70.
    EXPECT_EQ(engine::render::BlendPoses(from, to, 7.0f).Position.x, 10.0f);
}

}  // namespace
