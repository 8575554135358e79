/*
 * Checks the parts of the 2D skeleton runtime: bone transforms, IK, weighted meshes, skins, atlas
 * parsing, curves and timelines. The posing tests fill a DataBuilder, make a Skeleton from its
 * data and then read the result. World values are read after UpdateWorldTransform, while Apply on
 * an animation or timeline shows directly in local rotation, slots and draw order. The expected
 * numbers follow from small geometry that can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/skeleton2d/atlas.h"
#include "engine/skeleton2d/skeleton.h"
#include "tests/engine/skeleton2d/skeleton_fixture.h"

namespace engine::skeleton2d {
namespace {

using testing::DataBuilder;

constexpr float kNear = 1e-3F;

TEST(Skeleton, TransformModesTakeWhatTheyShouldOfTheParent) {
    // Normal adds the rotations, 90 + 10 = 100. Mirroring on x turns an angle w into 180 - w, so
    // 100 becomes 80, and the 10 of OnlyTranslation becomes 170. The modes that drop the
    // reflection keep their unmirrored angle.
    struct Case {
        TransformMode mode;
        bool mirrored;       // the skeleton mirrored on x
        float wantRotation;  // world direction of the child's x axis (its own local rotation is 10)
        float wantScale;     // length of each world axis
        bool wantMirrored;   // whether the child's world transform mirrors
    };
    // The parent is turned by 90 degrees and scaled by 2.
    const Case cases[] = {
        {TransformMode::Normal, false, 100, 2, false},
        {TransformMode::OnlyTranslation, false, 10, 1, false},
        {TransformMode::NoRotationOrReflection, false, 10, 2, false},
        {TransformMode::NoScale, false, 100, 1, false},
        {TransformMode::NoScaleOrReflection, false, 100, 1, false},
        {TransformMode::Normal, true, 80, 2, true},
        {TransformMode::OnlyTranslation, true, 170, 1, true},
        {TransformMode::NoRotationOrReflection, true, 10, 2, false},
        {TransformMode::NoScale, true, 80, 1, true},
        {TransformMode::NoScaleOrReflection, true, 100, 1, false},
    };
    for (const Case& c : cases) {
        // Puts the mode's number into any failure message, since all cases run through the same
        // checks.
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + (c.mirrored ? " mirrored" : ""));
        DataBuilder b;
        int root = b.Bone("root", -1, 0, 0, 90);
        b.data->bones[static_cast<size_t>(root)].scaleX = 2;
        b.data->bones[static_cast<size_t>(root)].scaleY = 2;
        b.Bone("child", root, 5, 0, 10, 0, c.mode);
        Skeleton s(b.data);
        // Set before UpdateWorldTransform, which works it into the bones. The child's world x is
        // 0, so mirroring does not move it and one expected position serves both settings.
        s.scaleX = c.mirrored ? -1.0F : 1.0F;
        s.UpdateWorldTransform();
        const Bone& child = s.Bones()[1];
        // The position always follows the whole parent: (5, 0) turned and scaled to (0, 10).
        EXPECT_NEAR(child.worldX, 0.0F, kNear);
        EXPECT_NEAR(child.worldY, 10.0F, kNear);
        // Adding 360 before fmod brings a negative angle into 0..360, so that -260 and 100 compare
        // equal.
        EXPECT_NEAR(std::fmod(child.WorldRotationX() + 360.0F, 360.0F), c.wantRotation, 0.01F);
        EXPECT_NEAR(child.WorldScaleX(), c.wantScale, kNear);
        // b and d hold the child's y axis; WorldScaleX above covers only the x axis.
        EXPECT_NEAR(std::hypot(child.b, child.d), c.wantScale, kNear);
        // A negative determinant means the axes have changed handedness, which is a mirrored
        // transform.
        EXPECT_EQ(child.a * child.d - child.b * child.c < 0, c.wantMirrored);
    }
}

TEST(Skeleton, OneBoneIkPointsAtTheTarget) {
    DataBuilder b;
    int root = b.Bone("root", -1, 0, 0);
    int arm = b.Bone("arm", root, 1, 1, 0, 3);
    // The target is straight above the arm: (1, 6) - (1, 1) = (0, 5), a direction of 90 degrees.
    int target = b.Bone("target", root, 1, 6);
    b.data->ikConstraints.push_back({"look", 0, false, {arm}, target});
    Skeleton s(b.data);
    s.UpdateWorldTransform();
    EXPECT_NEAR(s.Bones()[static_cast<size_t>(arm)].WorldRotationX(), 90.0F, 0.01F);
    // Half the mix goes half way from the arm's own rotation of 0 to 90. The second update has to
    // start from that 0 again; starting from the solved 90, it would stay at 90.
    s.IkConstraints()[0].mix = 0.5F;
    s.UpdateWorldTransform();
    EXPECT_NEAR(s.Bones()[static_cast<size_t>(arm)].WorldRotationX(), 45.0F, 0.01F);
}

TEST(Skeleton, TwoBoneIkReachesTheTargetAndBendsToItsSide) {
    // Both bend directions must reach the target; they differ only in the side the joint lies on.
    for (int bend : {1, -1}) {
        SCOPED_TRACE(bend);
        DataBuilder b;
        int root = b.Bone("root", -1, 0, 0);
        int upper = b.Bone("upper", root, 0, 0, 0, 4);
        int lower = b.Bone("lower", upper, 4, 0, 0, 4);
        // Sits at the far end of "lower", so its world position is the tip of the chain.
        int hand = b.Bone("hand", lower, 4, 0);  // follows the chain
        // The distance is the root of 34, about 5.83, which two bones of length 4 can reach only
        // by bending.
        int target = b.Bone("target", root, 5, 3);
        b.data->ikConstraints.push_back({"reach", 0, false, {upper, lower}, target, bend});
        Skeleton s(b.data);
        s.UpdateWorldTransform();
        const Bone& tip = s.Bones()[static_cast<size_t>(hand)];
        EXPECT_NEAR(tip.worldX, 5.0F, 1e-3F);
        EXPECT_NEAR(tip.worldY, 3.0F, 1e-3F);
        // The joint lies on the side the bend direction names (left of the line to the target for 1).
        const Bone& joint = s.Bones()[static_cast<size_t>(lower)];
        // Cross product of the target direction (5, 3) with the joint's position: positive when
        // the joint is to the left of that line. Multiplied by bend, it must be positive both
        // times.
        float side = 5.0F * joint.worldY - 3.0F * joint.worldX;
        EXPECT_GT(side * static_cast<float>(bend), 0.0F);
    }
    // Out of reach: the chain points straight at the target.
    DataBuilder b;
    int root = b.Bone("root", -1, 0, 0);
    int upper = b.Bone("upper", root, 0, 0, 0, 2);
    int lower = b.Bone("lower", upper, 2, 0, 0, 2);
    // The two bones span at most 2 + 2 = 4, and the target is 10 away, straight up.
    int target = b.Bone("target", root, 0, 10);
    b.data->ikConstraints.push_back({"reach", 0, false, {upper, lower}, target});
    Skeleton s(b.data);
    s.UpdateWorldTransform();
    EXPECT_NEAR(s.Bones()[static_cast<size_t>(upper)].WorldRotationX(), 90.0F, 0.01F);
    EXPECT_NEAR(s.Bones()[static_cast<size_t>(lower)].WorldRotationX(), 90.0F, 0.01F);
}

TEST(Skeleton, WeightedVerticesBlendTheirBones) {
    DataBuilder b;
    int root = b.Bone("root", -1, 0, 0);
    int a = b.Bone("a", root, 10, 0);
    int c = b.Bone("c", root, 0, 10, 90);
    int slot = b.Slot("s", root);
    MeshAttachment mesh("m");
    // Vertex 0 on bone a alone; vertex 1 half on a, half on c, at (1, 0) in each bone's space.
    mesh.bones = {1, a, 2, a, c};
    // Three floats for each bone influence: x and y in that bone's space, then the weight. The
    // bones list gives a count for each vertex followed by that many bone indices, so {1, a} and
    // {2, a, c} use three triples.
    mesh.vertices = {0, 0, 1, 1, 0, 0.5F, 1, 0, 0.5F};
    // Counts output floats: two vertices of x and y, which is also the size of the array below.
    mesh.worldVerticesLength = 4;
    // The highest bone index used is 2, so the weights fit a skeleton of three bones but not one
    // of two.
    EXPECT_TRUE(mesh.WeightsFit(3));
    EXPECT_FALSE(mesh.WeightsFit(2));
    Skeleton s(b.data);
    s.UpdateWorldTransform();
    float world[4];
    mesh.ComputeWorldVertices(s, s.Slots()[static_cast<size_t>(slot)], world);
    EXPECT_NEAR(world[0], 10.0F, kNear);
    EXPECT_NEAR(world[1], 0.0F, kNear);
    // (11, 0) from a and (0, 11) from c, half each.
    EXPECT_NEAR(world[2], 5.5F, kNear);
    EXPECT_NEAR(world[3], 5.5F, kNear);
}

TEST(Skeleton, SkinsAndAttachments) {
    DataBuilder b;
    int root = b.Bone("root", -1, 0, 0);
    int slot = b.Slot("eye", root, "open");
    b.DefaultSkin().SetAttachment(slot, "open", std::make_shared<RegionAttachment>("open"));
    b.DefaultSkin().SetAttachment(slot, "shut", std::make_shared<RegionAttachment>("shut"));
    EXPECT_THROW(b.DefaultSkin().SetAttachment(-1, "x", std::make_shared<RegionAttachment>("x")),
                 std::invalid_argument);
    auto other = std::make_unique<Skin>("other");
    other->SetAttachment(slot, "open", std::make_shared<RegionAttachment>("open"));
    // Taken before the move, which leaves "other" null; the skin itself stays at the same address.
    const Skin* otherSkin = other.get();
    b.data->skins.push_back(std::move(other));

    Skeleton s(b.data);
    // No skin has been chosen yet, so this "open" comes from the default skin.
    const Attachment* setup = s.Slots()[0].attachment;
    ASSERT_NE(setup, nullptr);
    // Changing the skin also replaces what the slot shows with the new skin's attachment of the
    // same name.
    EXPECT_TRUE(s.SetSkin("other"));
    EXPECT_EQ(s.GetSkin(), otherSkin);
    EXPECT_NE(s.Slots()[0].attachment, setup);    // the new skin's own "open"
    EXPECT_TRUE(s.SetAttachment("eye", "shut"));  // found in the default skin
    EXPECT_EQ(s.Slots()[0].attachment->Name(), "shut");
    // An unknown attachment, slot or skin name is answered with false, not with an exception.
    EXPECT_FALSE(s.SetAttachment("eye", "missing"));
    EXPECT_FALSE(s.SetAttachment("nose", "open"));
    EXPECT_TRUE(s.SetAttachment("eye", ""));
    EXPECT_EQ(s.Slots()[0].attachment, nullptr);
    EXPECT_FALSE(s.SetSkin("none such"));
}

// Two skins holding one slot table: a change to either is its own, the other keeps the table.
TEST(Skeleton, SkinsShareSlotTablesUntilOneChanges) {
    auto open = std::make_shared<RegionAttachment>("open");
    auto shut = std::make_shared<RegionAttachment>("shut");
    Skin first("first");
    first.SetAttachment(2, "open", open);
    Skin second("second");
    // The table is filed under a different slot number here, 4 instead of 2, so its contents are
    // not tied to a slot.
    second.SetSlotAttachments(4, first.SlotTable(2));
    EXPECT_EQ(second.SlotTable(4), first.SlotTable(2));
    EXPECT_EQ(second.GetAttachment(4, "open"), open.get());
    EXPECT_EQ(second.GetAttachment(2, "open"), nullptr);

    // The write gives "second" a table of its own with both "open" and "shut", and "first" never
    // sees "shut".
    second.SetAttachment(4, "shut", shut);
    EXPECT_EQ(second.GetAttachment(4, "shut"), shut.get());
    EXPECT_EQ(first.GetAttachment(2, "shut"), nullptr);
    EXPECT_NE(second.SlotTable(4), first.SlotTable(2));

    // The table's maker changes its own copy while another skin holds the table.
    Skin third("third");
    third.SetSlotAttachments(0, first.SlotTable(2));
    first.SetAttachment(2, "open", shut);
    EXPECT_EQ(third.GetAttachment(0, "open"), open.get());
    EXPECT_EQ(first.GetAttachment(2, "open"), shut.get());
    // Size counts attachments: "first" replaced its "open" and still has one, while "second" holds
    // two.
    EXPECT_EQ(first.Size(), 1U);
    EXPECT_EQ(second.Size(), 2U);

    EXPECT_THROW(third.SetSlotAttachments(-1, first.SlotTable(2)), std::invalid_argument);
    EXPECT_THROW(third.SetSlotAttachments(1, nullptr), std::invalid_argument);
    // Reading a slot that was never filled, or a negative one, gives null; only the setters above
    // throw.
    EXPECT_EQ(third.SlotTable(7), nullptr);
    EXPECT_EQ(third.GetAttachment(-3, "open"), nullptr);
}

TEST(Atlas, PagesRegionsAndRefusedNames) {
    // An empty line starts a new page, whose name is kept without ".png". The unindented names
    // after the page's settings are regions, with their own settings indented.
    const char* text =
        "\npage-1.png\nsize: 100,50\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
        "eye\n  rotate: false\n  xy: 10, 20\n  size: 30, 10\n  orig: 32, 12\n  offset: 1, 1\n  index: -1\n"
        "\npage-2.png\nsize: 64,64\nturned\n  rotate: true\n  xy: 0, 0\n  size: 16, 8\n";
    Atlas atlas = Atlas::Parse(text);
    ASSERT_EQ(atlas.Pages().size(), 2U);
    EXPECT_EQ(atlas.Pages()[1]->name, "page-2");
    const AtlasRegion* eye = atlas.FindRegion("eye");
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(eye->page->name, "page-1");
    // Pixels divided by the page size: u is 10 / 100, and v2 is the lower edge, (20 + 10) / 50 =
    // 0.6.
    EXPECT_FLOAT_EQ(eye->u, 0.1F);
    EXPECT_FLOAT_EQ(eye->v2, 0.6F);
    EXPECT_EQ(eye->originalWidth, 32);
    const AtlasRegion* turned = atlas.FindRegion("turned");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->rotate);
    EXPECT_FLOAT_EQ(turned->u2, 8.0F / 64.0F);  // packed turned: width and height swap on the page
    EXPECT_EQ(atlas.FindRegion("nose"), nullptr);

    // Page names that contain a path separator, followed by malformed pages and regions; each must
    // throw instead of giving a partly filled atlas.
    for (const char* bad :
         {"\n../up.png\nsize: 1,1\n", "\na/b.png\nsize: 1,1\n", "\na\\b.png\nsize: 1,1\n",
          "\np.png\nsize: 0,4\n", "\np.png\nsize: 1,1\nr\n  xy: 1\n", "\np.png\nr\n  xy: -1, 0\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Atlas::Parse(bad), std::runtime_error);
    }
    EXPECT_TRUE(IsSafePageName("vorpel-2d-v3-stuff-1"));
    // Contains no separator, yet is refused because it names the parent folder.
    EXPECT_FALSE(IsSafePageName(".."));
}

TEST(Animation, CurvesEaseBetweenKeys) {
    CurveSet curves;
    // Curve 0 is left as Resize makes it and must be linear: 0.3 in, 0.3 out.
    curves.Resize(3);
    // A stepped curve holds the earlier key's value, so the eased fraction stays 0 even at 0.9.
    curves.SetStepped(1);
    // The control points (0.25, 0) and (0.75, 1) make the curve flat at both ends.
    curves.SetBezier(2, 0.25F, 0.0F, 0.75F, 1.0F);
    EXPECT_FLOAT_EQ(curves.Ease(0, 0.3F), 0.3F);
    EXPECT_FLOAT_EQ(curves.Ease(1, 0.9F), 0.0F);
    // A symmetric ease: slow at both ends, half way at the middle.
    EXPECT_NEAR(curves.Ease(2, 0.5F), 0.5F, 1e-3F);
    EXPECT_LT(curves.Ease(2, 0.1F), 0.1F);
    EXPECT_GT(curves.Ease(2, 0.9F), 0.9F);
}

TEST(Animation, TimelinesPoseAndLoop) {
    DataBuilder b;
    int root = b.Bone("root", -1, 0, 0, 30);
    const Animation& turn = b.Turn("turn", root, 90, 2);
    Skeleton s(b.data);
    // The turn goes from 0 to 90 in 2 seconds, so at 1 second it adds 45 to the setup's 30.
    turn.Apply(s, -1, 1.0F, false, nullptr, 1.0F);
    EXPECT_NEAR(s.Bones()[0].rotation, 30.0F + 45.0F, kNear);  // relative to the setup rotation
    // All three checks expect 75, so without a reset a later one could pass on the value left by
    // the one before.
    s.SetBonesToSetupPose();
    turn.Apply(s, -1, 3.0F, true, nullptr, 1.0F);  // wraps to 1 second
    EXPECT_NEAR(s.Bones()[0].rotation, 75.0F, kNear);
    s.SetBonesToSetupPose();
    turn.Apply(s, -1, 2.0F, false, nullptr, 0.5F);  // half way from the setup pose to the last key
    EXPECT_NEAR(s.Bones()[0].rotation, 30.0F + 45.0F, kNear);

    // Events of a looping animation are collected for every pass crossed.
    auto events = std::make_unique<EventTimeline>(1);
    b.data->events.push_back({"step"});
    // The key holds the address of the event data, so the entry has to be in the list before this
    // line.
    events->SetKey(0, {&b.data->events[0], 0.5F});
    std::vector<std::unique_ptr<Timeline>> timelines;
    timelines.push_back(std::move(events));
    Animation walk("walk", std::move(timelines), 1.0F);
    std::vector<Event> fired;
    // From 0.2 to 2.7 with a length of 1, the key at 0.5 is crossed at 0.5, 1.5 and 2.5.
    walk.Apply(s, 0.2F, 2.7F, true, &fired, 1.0F);
    EXPECT_EQ(fired.size(), 3U);
    fired.clear();
    // The start of the span is exclusive: an event exactly at 0.5 belongs to the step that ended
    // there, and would otherwise fire twice over two successive steps.
    walk.Apply(s, 0.5F, 0.9F, true, &fired, 1.0F);
    EXPECT_TRUE(fired.empty());
}

TEST(Animation, DrawOrderAndAttachmentKeys) {
    DataBuilder b;
    int root = b.Bone("root", -1, 0, 0);
    int back = b.Slot("back", root, "a");
    b.Slot("front", root);
    b.DefaultSkin().SetAttachment(back, "a", std::make_shared<RegionAttachment>("a"));
    b.DefaultSkin().SetAttachment(back, "b", std::make_shared<RegionAttachment>("b"));
    Skeleton s(b.data);
    DrawOrderTimeline order(2);
    // The list holds slot indices from first drawn to last; the empty list of the next key stands
    // for the setup order.
    order.SetKey(0, 0.5F, {1, 0});
    order.SetKey(1, 1.0F, {});
    AttachmentTimeline swap(2, back);
    swap.SetKey(0, 0.5F, "b");
    swap.SetKey(1, 1.0F, "");
    order.Apply(s, 0.2F, 1.0F);
    swap.Apply(s, 0.2F, 1.0F);
    EXPECT_EQ(s.DrawOrder(), (std::vector<int>{0, 1}));  // before the first key: untouched
    EXPECT_EQ(s.Slots()[0].attachment->Name(), "a");
    order.Apply(s, 0.7F, 0.4F);  // under half weight: keyed choices are not taken
    EXPECT_EQ(s.DrawOrder(), (std::vector<int>{0, 1}));
    // Same time as before, now at full weight. Between keys the choice made at 0.5 simply holds;
    // it is not blended towards the next key.
    order.Apply(s, 0.7F, 1.0F);
    swap.Apply(s, 0.7F, 1.0F);
    EXPECT_EQ(s.DrawOrder(), (std::vector<int>{1, 0}));
    EXPECT_EQ(s.Slots()[0].attachment->Name(), "b");
    // Past the last key, that key stays in force, so the order is back to that of the setup.
    order.Apply(s, 1.5F, 1.0F);
    swap.Apply(s, 1.5F, 1.0F);
    EXPECT_EQ(s.DrawOrder(), (std::vector<int>{0, 1}));
    EXPECT_EQ(s.Slots()[0].attachment, nullptr);
}

}  // namespace
}  // namespace engine::skeleton2d
