/*
 * Feeds hand-built MixedSkeletonData to SkeletonMixed and checks the skeleton data, errors and log
 * lines that come out. ReaderFixture makes a small valid skeleton in SetUp; a test changes it and
 * calls Read, or ReadError to get the thrown error and its causes as text. Tables whose cases
 * would leave changes behind call SetUp again for each case. Two kinds of failure are kept apart:
 * a bad bone, slot, colour or animation ends the read with an exception, while a bad attachment is
 * left out with a warning. Draw orders and key values are checked by applying the read animation
 * to a Skeleton.
 */
#include <gtest/gtest.h>

#include <memory>

#include "creature/creature_errors.h"
#include "creature/skeleton_mixed.h"
#include "engine/core/log.h"
#include "engine/skeleton2d/atlas.h"
#include "engine/skeleton2d/skeleton.h"

namespace creature {
namespace {

using namespace VorpelCore::VorpelMixer;
namespace s2d = engine::skeleton2d;

std::shared_ptr<SampleBoneData> Bone(const std::string& name, const std::string& parent = "") {
    // Handed out as non-const so that a test can fill in more fields before the bone goes into the
    // skeleton's list.
    auto b = std::make_shared<SampleBoneData>();
    b->name = name;
    b->parent = parent;
    return b;
}

MixedSlotData Slot(const std::string& name, const std::string& bone = "root") {
    MixedSlotData s;
    s.name = name;
    s.bone = bone;
    return s;
}

// The default path "r" is the one region of the fixture's atlas, so an attachment finds its region
// unless a test names another path.
std::shared_ptr<SampleSkinAttachmentData> Attachment(const std::string& type, const std::string& path = "r") {
    auto a = std::make_shared<SampleSkinAttachmentData>();
    a->type = type;
    a->path = path;
    return a;
}

template <typename T>
std::shared_ptr<const std::vector<T>> List(std::vector<T> v) {
    return std::make_shared<const std::vector<T>>(std::move(v));
}

// A root and a child bone, three slots, an event, a default skin.
class ReaderFixture : public ::testing::Test {
public:
    // Tests also call this by hand between table cases, so it must replace the whole of mixed and
    // not just add to it.
    void SetUp() override {
        atlas = s2d::Atlas::Parse("\npage.png\nsize: 64,64\nr\n  xy: 0, 0\n  size: 8, 8\n");
        mixed = MixedSkeletonData();
        mixed.bones = {Bone("root"), Bone("arm", "root")};
        // The digit in a slot's name is its index, which the expected values below rely on. Only
        // s1 hangs on the arm, bone 1; the others use the root, bone 0.
        mixed.slots = {Slot("s0"), Slot("s1", "arm"), Slot("s2"), Slot("s3"), Slot("s4")};
        mixed.events.Set("step", {});
        auto skin = std::make_shared<SampleSkinData>();
        skin->name = "default";
        mixed.skins.push_back(skin);
    }
    // The reference belongs to the current mixed data. SetUp replaces that data, so call Skin()
    // again afterwards instead of keeping the result.
    SampleSkinData& Skin() { return *mixed.skins[0]; }
    std::shared_ptr<s2d::SkeletonData> Read(bool logError = true, float scale = 1.0F) {
        // A new reader for each read, so no setting such as Scale carries over. It gets a pointer
        // to the fixture's atlas, which therefore has to outlive the reader.
        SkeletonMixed reader(std::vector<const s2d::Atlas*>{&atlas});
        reader.Scale = scale;
        return reader.ReadSkeletonData(&mixed, logError);
    }
    // The message of the read's error, with its cause.
    std::string ReadError() {
        try {
            Read();
        } catch (const std::exception& e) {
            return FullDescription(e);
        }
        // A read that succeeds gives this text, so a comparison with an expected message fails
        // with a readable difference.
        return "no error";
    }
    SampleAnimationData& Animation(const std::string& name) {
        // The animations are optional and absent at first; the first request creates them, and the
        // lookup then adds an empty animation under a new name.
        if (!mixed.animations) {
            mixed.animations.emplace();
        }
        return (*mixed.animations)[name];
    }

    s2d::Atlas atlas;
    MixedSkeletonData mixed;
};

TEST_F(ReaderFixture, BoneFields) {
    auto arm = Bone("arm", "root");
    arm->length = 4;
    arm->x = 1.5F;
    arm->y = -2;
    arm->rotation = 30;
    arm->scaleX = 1;
    arm->scaleY = 0.5F;
    // The upper case spelling must be accepted as the NoScale mode.
    arm->transform = "NOSCALE";
    arm->skin = true;
    mixed.bones[1] = arm;
    auto data = Read(true, 2.0F);
    const s2d::BoneData& b = data->bones[1];
    EXPECT_EQ(b.index, 1);
    EXPECT_EQ(b.parent, 0);
    // The read scale of 2 applies to length and position: 4 becomes 8, 1.5 becomes 3 and -2
    // becomes -4. The bone's own scale factors stay as they were given.
    EXPECT_FLOAT_EQ(b.length, 8);
    EXPECT_FLOAT_EQ(b.x, 3);
    EXPECT_FLOAT_EQ(b.y, -4);
    EXPECT_FLOAT_EQ(b.rotation, 30);  // not scaled
    EXPECT_FLOAT_EQ(b.scaleX, 1);
    EXPECT_FLOAT_EQ(b.scaleY, 0.5F);
    EXPECT_FLOAT_EQ(b.shearX, 0);
    EXPECT_EQ(b.transformMode, s2d::TransformMode::NoScale);
    EXPECT_TRUE(b.skinRequired);
    const s2d::BoneData& root = data->bones[0];
    // -1 marks a bone without a parent.
    EXPECT_EQ(root.parent, -1);
    EXPECT_FLOAT_EQ(root.length, 0);
    EXPECT_EQ(root.transformMode, s2d::TransformMode::Normal);
    EXPECT_FALSE(root.skinRequired);
}

TEST_F(ReaderFixture, SlotFieldsCarryTheColourVariantAndShift) {
    struct Case {
        std::string color;
        std::string blend;
        float alpha;
        s2d::BlendMode mode;
    };
    // Only the alpha of the colour text reaches the slot: 80 in hex is 128, so 128/255. An empty
    // colour gives full alpha and an empty blend mode gives Normal. The black of "000000ff" must
    // leave no trace in the result.
    const Case cases[] = {{"ffffff80", "", 128.0F / 255, s2d::BlendMode::Normal},
                          {"", "Additive", 1.0F, s2d::BlendMode::Additive},
                          {"000000ff", "multiply", 1.0F, s2d::BlendMode::Multiply}};
    // No SetUp is needed here, because each case overwrites the same five fields of the slot.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color + "/" + c.blend);
        mixed.slots[1].colorVariant = 5;
        mixed.slots[1].colorShift = 2;
        mixed.slots[1].color = c.color;
        mixed.slots[1].blendMode = c.blend;
        mixed.slots[1].attachment = "hand";
        auto data = Read();
        const s2d::SlotData& s = data->slots[1];
        EXPECT_EQ(s.index, 1);
        EXPECT_EQ(s.bone, 1);
        // The variant takes the place of red and the shift that of green, both as a byte over 255,
        // while blue is fixed at 1. Variant 5 and shift 2 thus give 5/255 and 2/255.
        EXPECT_FLOAT_EQ(s.color.r, 5.0F / 255);
        EXPECT_FLOAT_EQ(s.color.g, 2.0F / 255);
        EXPECT_FLOAT_EQ(s.color.b, 1.0F);
        EXPECT_FLOAT_EQ(s.color.a, c.alpha);
        EXPECT_EQ(s.blendMode, c.mode);
        EXPECT_EQ(s.attachmentName, "hand");
    }
}

TEST_F(ReaderFixture, ErrorsEndTheRead) {
    struct Case {
        const char* what;
        std::function<void(ReaderFixture&)> spoil;
        std::string error;
    };
    const Case cases[] = {
        {"parent", [](ReaderFixture& f) { f.mixed.bones[1] = Bone("arm", "nobody"); },
         "Parent bone not found: nobody"},
        {"slot bone", [](ReaderFixture& f) { f.mixed.slots[0].bone = "tail"; }, "Slot bone not found: tail"},
        {"transform",
         [](ReaderFixture& f) {
             // The list holds its bones as const. Casting that away is defined here because Bone()
             // created the object as non-const.
             std::const_pointer_cast<SampleBoneData>(f.mixed.bones[1])->transform = "twist";
         },
         "Unknown transform mode of bone arm: twist"},
        {"slot colour", [](ReaderFixture& f) { f.mixed.slots[0].color = "ffffff"; },
         "Color hexidecimal length must be 8, recieved: ffffff (parameter \"hexString\")"},
        {"ik bone",
         [](ReaderFixture& f) {
             auto ik = std::make_shared<SampleIkData>();
             ik->name = "ik";
             // The first name is valid and the second is not, so the lookup has to go on past the
             // first bone. The valid target leaves "leg" as the sole cause.
             ik->bones = std::vector<std::string>{"arm", "leg"};
             ik->target = "root";
             f.mixed.ik.push_back(ik);
         },
         "IK bone not found: leg"},
        {"ik target",
         [](ReaderFixture& f) {
             auto ik = std::make_shared<SampleIkData>();
             ik->name = "ik";
             ik->target = "moon";
             f.mixed.ik.push_back(ik);
         },
         "IK target bone not found: moon"},
        {"animation bone",
         [](ReaderFixture& f) {
             // Errors inside an animation arrive wrapped: the outer message names the animation
             // and the cause names the missing item.
             f.Animation("walk").bones.emplace().Set("leg", std::make_shared<SampleAnimationBoneData>());
         },
         "Error reading animation: walk\n  caused by: Bone not found: leg"},
        {"animation slot",
         [](ReaderFixture& f) {
             f.Animation("walk").slots.emplace().Set("s9", std::make_shared<SampleAnimationSlotData>());
         },
         "Error reading animation: walk\n  caused by: Slot not found: s9"},
        {"colour key of six digits",
         [](ReaderFixture& f) {
             auto t = std::make_shared<SampleAnimationSlotData>();
             SampleAnimationSlotColorData key;
             key.color = "ff8080";
             t->color = std::vector<SampleAnimationSlotColorData>{key};
             f.Animation("hit").slots.emplace().Set("s0", t);
         },
         "Error reading animation: hit\n  caused by: Color hexidecimal length must be 8, recieved: ff8080 "
         "(parameter "
         "\"hexString\")"},
        {"event",
         [](ReaderFixture& f) {
             f.Animation("walk").events = std::vector<SampleAnimationEventData>{{0.5F, "jump"}};
         },
         "Error reading animation: walk\n  caused by: Event not found: jump"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the previous case's damage, which would otherwise raise its error again.
        SetUp();
        c.spoil(*this);
        EXPECT_EQ(ReadError(), c.error);
    }
    SkeletonMixed reader(std::vector<const s2d::Atlas*>{&atlas});
    try {
        reader.ReadSkeletonData(nullptr, true);
        // Reached when the call did not throw, which is the failure here.
        ADD_FAILURE();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "reader cannot be null.");
        EXPECT_EQ(e.Parameter(), "reader");
    }
    try {
        SkeletonMixed none(std::shared_ptr<s2d::AttachmentLoader>{});
        ADD_FAILURE();
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.Parameter(), "attachmentLoader");
    }
}

TEST_F(ReaderFixture, DrawOrderOffsetsCollisionsAndRange) {
    struct Case {
        std::vector<SampleAnimationdrawOrderOffsetData> offsets;
        // Position i holds the index of the slot drawn there.
        std::vector<int> order;  // empty: the read fails
    };
    // An offset moves a slot from its own index, and the slots not named fill the free places in
    // order. With s1 moved by 3 it lands on place 4, and 0, 2, 3, 4 fill the rest. In the first
    // case s0 takes place 2, s1 wants 1 + 1 = 2 as well and gets 3, and 2, 3, 4 fill places 0, 1
    // and 4.
    const Case cases[] = {
        {{{"s0", 2}, {"s1", 1}}, {2, 3, 0, 1, 4}},  // s1 lands on s0's place and moves one on
        {{{"s1", 3}}, {0, 2, 3, 4, 1}},
        {{{"s3", -3}}, {3, 0, 1, 2, 4}},
        {{{"s4", 1}}, {}},             // past the last slot
        {{{"s2", 0}, {"s1", 0}}, {}},  // not in slot order
        {{{"s0", -1}}, {}},
    };
    for (const Case& c : cases) {
        SetUp();
        SampleAnimationDrawOrderData key;
        key.time = 0.5F;
        key.offsets = c.offsets;
        // A key without offsets brings the setup order back, as the second Apply below shows.
        SampleAnimationDrawOrderData back;
        back.time = 1.0F;
        Animation("smash").drawOrder = std::vector<SampleAnimationDrawOrderData>{key, back};
        if (c.order.empty()) {
            EXPECT_NE(ReadError().find("Error reading animation: smash"), std::string::npos);
            continue;
        }
        auto data = Read();
        s2d::Skeleton skeleton(data);
        const s2d::Animation& smash = *data->FindAnimation("smash");
        EXPECT_FLOAT_EQ(smash.Duration(), 1.0F);
        // The span from 0 to 0.6 passes the key at 0.5 but not the one at 1.0, which the next span
        // reaches.
        smash.Apply(skeleton, 0, 0.6F, false, nullptr, 1.0F);
        EXPECT_EQ(skeleton.DrawOrder(), c.order);
        smash.Apply(skeleton, 0.6F, 1.0F, false, nullptr, 1.0F);
        EXPECT_EQ(skeleton.DrawOrder(), (std::vector<int>{0, 1, 2, 3, 4}));
    }
}

TEST_F(ReaderFixture, AttachmentsOfEveryType) {
    // An empty type is read as a region.
    auto region = Attachment("");
    region->x = 1;
    region->y = 2;
    region->rotation = 90;
    region->width = 8;
    region->height = 4;
    Skin().attachments["s0"].Set("plain", region);
    auto mesh = Attachment("Mesh");
    mesh->uvs = List<float>({0, 0, 1, 0, 0, 1});
    mesh->vertices = List<float>({0, 0, 1, 0, 0, 1});
    mesh->triangles = List<int32_t>({0, 1, 2});
    // The hull is given in vertices but kept as a count of floats, so 3 becomes a hullLength of 6.
    mesh->hull = 3;
    Skin().attachments["s0"].Set("mesh", mesh);
    auto weighted = Attachment("mesh");
    weighted->uvs = List<float>({0, 0, 1, 0});
    // Each weighted vertex is a bone count followed by index, x, y and weight for each bone. The
    // first has one bone: bone 1 at (2, 3) with weight 1. The second has two: bone 0 at (1, 1) and
    // bone 1 at (4, 4), with half the weight each.
    weighted->vertices = List<float>({1, 1, 2, 3, 1, 2, 0, 1, 1, 0.5F, 1, 4, 4, 0.5F});
    weighted->triangles = List<int32_t>({});
    Skin().attachments["s1"].Set("weighted", weighted);
    auto clip = Attachment("clipping", "");
    clip->end = "s3";
    clip->vertexCount = 3;
    clip->vertices = List<float>({0, 0, 1, 0, 0, 1});
    Skin().attachments["s2"].Set("clip", clip);
    for (const char* ignored : {"path", "point", "boundingbox", "linkedmesh"}) {
        Skin().attachments["s3"].Set(ignored, Attachment(ignored));
    }

    engine::LogCapture log;
    auto data = Read(true, 2.0F);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0U) << "types without use are left out silently";
    const s2d::Skin& skin = *data->defaultSkin;
    EXPECT_EQ(skin.Size(), 4U);
    const auto* r = dynamic_cast<const s2d::RegionAttachment*>(skin.GetAttachment(0, "plain"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->path, "r");
    EXPECT_FLOAT_EQ(r->x, 2);
    EXPECT_FLOAT_EQ(r->y, 4);
    EXPECT_FLOAT_EQ(r->rotation, 90);
    EXPECT_FLOAT_EQ(r->width, 16);
    // The scaled region is 16 by 8 around (2, 4). Its corner (-8, -4) turned by 90 degrees becomes
    // (4, -8), which gives (6, -4).
    EXPECT_NEAR(r->offsets[0], 2 + 4,
                1e-4F);  // turned by 90: the bottom left corner is at (x + h/2, y - w/2)
    EXPECT_NEAR(r->offsets[1], 4 - 8, 1e-4F);
    const auto* m = dynamic_cast<const s2d::MeshAttachment*>(skin.GetAttachment(0, "mesh"));
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->IsWeighted());
    EXPECT_EQ(m->vertices, (std::vector<float>{0, 0, 2, 0, 0, 2}));
    EXPECT_EQ(m->hullLength, 6);
    // Mesh uvs are relative to the region and become page coordinates: u = 1 is the right edge of
    // an 8 wide region at x 0 on a 64 wide page.
    EXPECT_FLOAT_EQ(m->uvs[2], 8.0F / 64);
    const auto* w = dynamic_cast<const s2d::MeshAttachment*>(skin.GetAttachment(1, "weighted"));
    ASSERT_NE(w, nullptr);
    // Reading splits the list in two: counts and bone indices go here, positions and weights into
    // vertices. The scale of 2 turns (2, 3) into (4, 6) but leaves the weights alone.
    EXPECT_EQ(w->bones, (std::vector<int>{1, 1, 2, 0, 1}));
    EXPECT_EQ(w->vertices, (std::vector<float>{4, 6, 1, 2, 2, 0.5F, 8, 8, 0.5F}));
    const auto* c = dynamic_cast<const s2d::ClippingAttachment*>(skin.GetAttachment(2, "clip"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->endSlot, 3);
    EXPECT_EQ(c->worldVerticesLength, 6);
}

TEST_F(ReaderFixture, AFailingAttachmentIsSkippedWithItsWarning) {
    struct Case {
        const char* what;
        std::string slot;
        // A function and not a finished attachment, because the test needs one to install and
        // another to learn the path for the expected message.
        std::function<std::shared_ptr<SampleSkinAttachmentData>()> make;
    };
    const Case cases[] = {
        {"weighted bone index out of range", "s0",
         [] {
             auto a = Attachment("mesh");
             a->uvs = List<float>({0, 0});
             // One bone with index 7, while the skeleton has just the bones 0 and 1.
             a->vertices = List<float>({1, 7, 0, 0, 1});
             return a;
         }},
        {"weighted count past the list", "s0",
         [] {
             auto a = Attachment("mesh");
             a->uvs = List<float>({0, 0});
             // A count of 3 needs 1 + 3 * 4 = 13 numbers, but the list ends after five.
             a->vertices = List<float>({3, 0, 0, 0, 1});
             return a;
         }},
        {"triangle past the vertices", "s0",
         [] {
             auto a = Attachment("mesh");
             a->uvs = List<float>({0, 0});
             a->vertices = List<float>({0, 0});
             a->triangles = List<int32_t>({0, 0, 5});
             return a;
         }},
        {"no such region", "s0", [] { return Attachment("region", "moon"); }},
        {"no such type", "s0", [] { return Attachment("spline"); }},
        {"clipping end slot", "s0",
         [] {
             auto a = Attachment("clipping");
             a->end = "s9";
             return a;
         }},
        {"slot the skeleton lacks", "s9", [] { return Attachment("region"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        mixed.name = "beast";
        Skin().attachments[c.slot].Set("bad", c.make());
        // A sound attachment in another slot shows that the read goes on after the bad one: the
        // skin must hold exactly this one.
        Skin().attachments["s1"].Set("good", Attachment("region"));
        {
            engine::LogCapture log;
            auto data = Read(true);
            EXPECT_EQ(data->defaultSkin->Size(), 1U);
            EXPECT_NE(data->defaultSkin->GetAttachment(1, "good"), nullptr);
            ASSERT_EQ(log.Count(engine::LogLevel::Warning), 1U);
            const std::string path = c.make()->path;
            EXPECT_EQ(log.Lines()[0], "Error reading attachment: bad " + path +
                                          ", skin: default, slotEntry: " + c.slot + ", spineName: beast");
        }
        // The same data read with logError false must skip the attachment without a log line.
        engine::LogCapture quiet;
        Read(false);
        EXPECT_TRUE(quiet.Lines().empty());
    }
}

TEST_F(ReaderFixture, CurvesAndTimelines) {
    auto bone = std::make_shared<SampleAnimationBoneData>();
    std::vector<SampleAnimationBoneRotateData> rotate(4);
    rotate[0].time = 0;
    // The curve text is either "stepped" or the first of four Bezier controls. The other three are
    // absent here and come out as 0, 1 and 1.
    rotate[0].curve = "0.25";
    rotate[1].time = 1;
    rotate[1].angle = 40;
    rotate[1].curve = "stepped";
    rotate[2].time = 2;
    rotate[2].angle = 80;
    rotate[2].curve = "0.1";
    rotate[2].c2 = 0.2F;
    rotate[2].c3 = 0.3F;
    rotate[2].c4 = 0.4F;
    // The last key sets no curve, which reads as linear.
    rotate[3].time = 3;
    bone->rotate = rotate;
    SampleAnimationBoneTransformData t;
    t.time = 4;
    t.x = 1;
    bone->translate = std::vector<SampleAnimationBoneTransformData>{t};
    bone->scale = std::vector<SampleAnimationBoneTransformData>{SampleAnimationBoneTransformData{}};
    Animation("walk").bones.emplace().Set("arm", bone);
    auto data = Read(true, 3.0F);
    const s2d::Animation& walk = *data->FindAnimation("walk");
    EXPECT_FLOAT_EQ(walk.Duration(), 4.0F);  // the latest last key of all timelines
    ASSERT_EQ(walk.Timelines().size(), 3U);
    // A cast to a reference throws when the type is wrong, so this also fixes the rotate timeline
    // as the first one.
    const auto& r = dynamic_cast<const s2d::RotateTimeline&>(*walk.Timelines()[0]);
    using Kind = s2d::CurveSet::Kind;
    EXPECT_EQ(r.Curves().KindOf(0), Kind::Bezier);
    EXPECT_EQ(r.Curves().ControlsOf(0), (std::array<float, 4>{0.25F, 0, 1, 1}));
    EXPECT_EQ(r.Curves().KindOf(1), Kind::Stepped);
    EXPECT_EQ(r.Curves().ControlsOf(2), (std::array<float, 4>{0.1F, 0.2F, 0.3F, 0.4F}));
    EXPECT_EQ(r.Curves().KindOf(3), Kind::Linear);
    // Translate keys are scaled; scale keys default to 1, not 0.
    s2d::Skeleton skeleton(data);
    // Time 4 is the translate key with x = 1, and the read scale of 3 makes it 3.
    walk.Apply(skeleton, 0, 4.0F, false, nullptr, 1.0F);
    EXPECT_FLOAT_EQ(skeleton.Bones()[1].x, 3.0F);
    EXPECT_FLOAT_EQ(skeleton.Bones()[1].y, 0.0F);
    EXPECT_FLOAT_EQ(skeleton.Bones()[1].scaleX, 1.0F);
    // Time 1.5 lies halfway between the keys 40 and 80. A linear curve would give 60.
    walk.Apply(skeleton, 0, 1.5F, false, nullptr, 1.0F);
    EXPECT_FLOAT_EQ(skeleton.Bones()[1].rotation, 40.0F);  // stepped: holds until the next key
}

TEST(SkeletonMixedColor, ChannelsAndLengths) {
    // The index picks a pair of hex digits and the result is that byte over 255: index 1 of
    // "ff804000" is "80", or 128. The last argument is the length the text must have.
    EXPECT_FLOAT_EQ(SkeletonMixed::ToColor("ff804000", 1, 8), 128.0F / 255);
    EXPECT_FLOAT_EQ(SkeletonMixed::ToColor("ff804000", 3, 8), 0.0F);
    EXPECT_FLOAT_EQ(SkeletonMixed::ToColor("FF8040", 0, 6), 1.0F);
    EXPECT_THROW(SkeletonMixed::ToColor("ff8040", 3, 8), ArgumentError);
    // Digits that are not hex are reported with the same error type as a wrong length.
    EXPECT_THROW(SkeletonMixed::ToColor("zz804000", 0, 8), ArgumentError);
}

}  // namespace
}  // namespace creature
