/*
 * Checks how Transform composes local poses into world poses and back, how LookAt and SetParent
 * treat degenerate or refused input, and how sibling order is kept. Each test creates objects in
 * the fixture's fresh World and works on references to their transforms, comparing vectors with a
 * small tolerance. The expectations fix the conventions: forward is +Z, right is +X, up is +Y, and
 * Euler takes degrees.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Compares each component on its own; the tolerance absorbs the rounding that sines and cosines
// bring in.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct TransformFixture : ::testing::Test {
    ManualClock clock;
    World world{clock, 1};
};

using TransformTest = TransformFixture;

TEST_F(TransformTest, YawTurnsForwardTowardsRightAndLookAtAgrees) {
    Transform& t = world.CreateGameObject("t").GetTransform();
    ExpectNear(t.Forward(), {0, 0, 1});
    ExpectNear(t.Right(), {1, 0, 0});
    t.SetRotation(Euler(0, 90, 0));
    ExpectNear(t.Forward(), {1, 0, 0});
    ExpectNear(t.Right(), {0, 0, -1});
    t.SetRotation(Euler(30, 0, 0));  // positive pitch looks down
    EXPECT_LT(t.Forward().y, 0.f);

    t.SetPosition({1, 1.08f, 1});
    // The offset to the target is (3, 0, 4) with length 5, hence the forward (0.6, 0, 0.8).
    t.LookAt({4, 1.08f, 5});
    ExpectNear(t.Forward(), {0.6f, 0, 0.8f});
    ExpectNear(t.Up(), {0, 1, 0});
    Quaternion before = t.Rotation();
    t.LookAt(t.Position());  // degenerate: unchanged, no NaN
    EXPECT_TRUE(IsFinite(t.Rotation()));
    EXPECT_FLOAT_EQ(t.Rotation().w, before.w);
    t.LookAt(t.Position() + Vector3(0, 5, 0));  // straight up: still finite
    EXPECT_TRUE(IsFinite(t.Rotation()));
    ExpectNear(t.Forward(), {0, 1, 0});
}

TEST_F(TransformTest, ChildPoseComposesThroughParentAndSetParentKeepsWorldWhenAsked) {
    Transform& parent = world.CreateGameObject("p").GetTransform();
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(Euler(0, 90, 0));
    parent.SetLocalScale({2, 2, 2});
    Transform& child = world.CreateGameObject("c", &parent).GetTransform();
    child.SetLocalPosition({0, 0, 1});  // one unit ahead of the parent, scaled by 2
    ExpectNear(child.Position(), {12, 0, 0});
    ExpectNear(child.Forward(), {1, 0, 0});
    ExpectNear(parent.InverseTransformPoint(child.Position()), {0, 0, 1});

    // Setting a world position goes back through the parent: the offset (0, 0, -4) lies along the
    // parent's right axis, so it is (4, 0, 0) before scaling and (2, 0, 0) once divided by 2.
    child.SetPosition({10, 0, -4});
    ExpectNear(child.LocalPosition(), {2, 0, 0});

    Transform& other = world.CreateGameObject("o").GetTransform();
    other.SetPosition({0, 5, 0});
    Vector3 worldBefore = child.Position();
    Vector3 forwardBefore = child.Forward();
    // The new parent has no scale of its own, so the child must take over the factor 2 to keep its
    // world scale.
    child.SetParent(&other, true);
    ExpectNear(child.Position(), worldBefore);
    ExpectNear(child.Forward(), forwardBefore);
    ExpectNear(child.LossyScale(), {2, 2, 2});
    // Under "other" at (0, 5, 0) the world point (10, 0, -4) was local (10, -5, -4); these are the
    // numbers that stay.
    child.SetParent(&parent, false);
    ExpectNear(child.LocalPosition(), {10, -5, -4});  // local kept, world moves
}

TEST_F(TransformTest, HierarchyOrderAndRefusedCycles) {
    LogCapture capture;
    Transform& root = world.CreateGameObject("root").GetTransform();
    Transform& a = world.CreateGameObject("a", &root).GetTransform();
    Transform& b = world.CreateGameObject("b", &root).GetTransform();
    Transform& a1 = world.CreateGameObject("a1", &a).GetTransform();
    EXPECT_EQ(root.ChildCount(), 2u);
    EXPECT_EQ(b.SiblingIndex(), 1);
    // Moving b to the front pushes a from 0 to 1.
    b.SetSiblingIndex(0);
    EXPECT_EQ(root.GetChild(0), &b);
    EXPECT_EQ(a.SiblingIndex(), 1);
    EXPECT_EQ(root.Find("a/a1"), &a1);
    EXPECT_EQ(root.Find("a/zz"), nullptr);
    EXPECT_EQ(&a1.Root(), &root);
    EXPECT_EQ(root.GetChild(9), nullptr);

    EXPECT_FALSE(root.SetParent(&a1));  // would make a loop
    EXPECT_FALSE(a.SetParent(&a));
    EXPECT_EQ(root.Parent(), nullptr);
    // One error for each of the two refusals above; the refusal below comes after this count.
    EXPECT_EQ(capture.Count(LogLevel::Error), 2u);

    ManualClock otherClock;
    World otherWorld(otherClock, 2);
    // A parent from another world is refused as well, and the old parent stays.
    EXPECT_FALSE(a.SetParent(&otherWorld.CreateGameObject("x").GetTransform()));
    EXPECT_EQ(a.Parent(), &root);

    // Roots count among roots, in creation order.
    Transform& root2 = world.CreateGameObject("root2").GetTransform();
    EXPECT_EQ(root2.SiblingIndex(), 1);
    // The roots are now root, a, root2: a goes in by creation order instead of being appended at
    // the end.
    a.SetParent(nullptr);
    EXPECT_EQ(a.SiblingIndex(), 1);  // a was created before root2
}

}  // namespace
}  // namespace engine
