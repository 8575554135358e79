/*
 * Checks how SplatSkeletonMixer joins seven part samples into one skeleton, using tiny samples
 * whose bone and slot names tell their owner. The names in combo lead through the samples map to
 * the fixture's builders; MixEntry merges one kind of list, and Mix builds the whole skeleton with
 * colours, skins and events. The tests change a builder or the combo, then compare the order of
 * names, or record addresses to see which sample an entry came from. The map points into the
 * builders, so their edits show without a rebuild while the builders stay in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "creature/core/data_error.h"
#include "creature/core/splat_skeleton_mixer.h"
#include "tests/creature/core/sample_fixtures.h"

namespace creature::VorpelCore::VorpelMixer {
namespace {

using testing::Names;
using testing::PartSample;
using testing::SampleBuilder;
using Strings = std::vector<std::string>;

// A body, a back that reuses body names and carries a stray "ear-x", and five one-bone parts.
class MixerFixture : public ::testing::Test {
public:
    void SetUp() override {
        // Part order is body, back, ear, eyes, horn, tail, mouth; the test of missing samples
        // relies on index 4 being the horn.
        combo = {"B", "K", "E", "Y", "H", "T", "M"};
        body = SampleBuilder();
        back = SampleBuilder();
        // "body<root" is a bone named body whose parent is root. The horn-1 attachment lets the
        // body stand in for a horn sample that has none.
        body.Bones({"root", "body<root", "body-head<body", "shadow<root"})
            .Slots({"shadow", "body", "body-head"})
            .Ik({"body-ik"})
            .Attach("shadow", "body/shadow")
            .Attach("horn-1", "body/horn-stub")
            .Event("step");
        // Shares root, body, the shadow slot and attachment and the step event with the body
        // sample; for shared names the mix has to use the body's record.
        back.Bones({"root", "body<root", "back-1<body", "back-2<back-1", "ear-x<root"})
            .Slots({"shadow", "back-1", "body"})
            .Ik({"back-ik"})
            .Attach("back-1", "back/plate")
            .Attach("shadow", "back/own-shadow")
            .Event("flap")
            .Event("step");
        parts = {PartSample("ear"), PartSample("eyes"), PartSample("horn"), PartSample("tail"),
                 PartSample("mouth")};
        // Comes after parts is filled, because the map takes the addresses of its elements.
        Rebuild();
    }

    // Takes the addresses afresh. This is needed when parts is assigned, since its elements may
    // move; a change inside a builder is seen without it.
    void Rebuild() {
        samples = {};
        samples.Set("B", &body.data);
        samples.Set("K", &back.data);
        // Same order as parts and as the last five names in combo; a mismatch would give one part
        // the sample of another.
        const char* names[] = {"E", "Y", "H", "T", "M"};
        for (size_t i = 0; i < parts.size(); ++i) {
            samples.Set(names[i], &parts[i].data);
        }
    }

    // Public because the change functions in MissingSamplesAndEmptyChainsAreErrors reach these
    // through a MixerFixture&, which protected access would not allow from the derived test class.
    BoneCombo combo;
    SampleBuilder body;
    SampleBuilder back;
    std::vector<SampleBuilder> parts;
    SampleSkeletonMap samples;
};

TEST(SplatSkeletonMixerNames, PrefixRules) {
    struct Case {
        const char* name;
        BoneComboType type;
        bool bodySample;
    };
    // A plain, case-sensitive prefix decides the part: "mouthpiece" is mouth, but "bac" is too
    // short and "Back-1" has the wrong case. Names that match no part count as body, and so does
    // "@back-glow" because of its first character.
    Case cases[] = {
        {"body-head", BoneComboType::body, true}, {"ears-left", BoneComboType::ear, false},
        {"shadow", BoneComboType::body, true},    {"@back-glow", BoneComboType::body, true},
        {"eyes", BoneComboType::eyes, false},     {"mouthpiece", BoneComboType::mouth, false},
        {"", BoneComboType::body, true},          {"bac", BoneComboType::body, true},
        {"Back-1", BoneComboType::body, true},    {"horn-1", BoneComboType::horn, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplatSkeletonMixer::GetSampleBoneType(c.name), c.type) << c.name;
        EXPECT_EQ(SplatSkeletonMixer::IsBodySample(c.name), c.bodySample) << c.name;
    }
    EXPECT_TRUE(SplatSkeletonMixer::CustomStartsWith("abc", ""));
    EXPECT_FALSE(SplatSkeletonMixer::CustomStartsWith("ab", "abc"));
}

TEST_F(MixerFixture, BonesInterleaveThroughTheChains) {
    auto bones = SplatSkeletonMixer::MixEntry("bones", combo, samples, nullptr);
    // "ear-x" sits in the back sample but belongs to the ear part, whose sample lacks it: dropped.
    EXPECT_EQ(Names(bones), (Strings{"root", "body", "body-head", "shadow", "back-1", "back-2", "ear-1",
                                     "eyes-1", "horn-1", "tail-1", "mouth-1"}));
    // Body names are the body sample's records, not the back sample's copies.
    EXPECT_EQ(bones[0].get(), body.data.bones[0].get());
    EXPECT_EQ(bones[1].get(), body.data.bones[1].get());
    // Index 2 in the back sample, after its copies of root and body, which were passed over.
    EXPECT_EQ(bones[4].get(), back.data.bones[2].get());
    // A list name that MixEntry does not merge gives an empty result, not an error.
    EXPECT_TRUE(SplatSkeletonMixer::MixEntry("events", combo, samples, nullptr).empty());
}

TEST_F(MixerFixture, SlotsOfAPartGoWhereItsChainPutsThem) {
    // The body gives shadow, body, body-head and the back gives shadow, back-1, body. Only shadow,
    // back-1, body, body-head satisfies both.
    auto slots = SplatSkeletonMixer::MixEntry("slots", combo, samples, nullptr);
    // The back sample orders shadow, back-1, body: its plate is drawn behind the body.
    EXPECT_EQ(Names(slots), (Strings{"shadow", "back-1", "body", "body-head", "ear-1", "eyes-1", "horn-1",
                                     "tail-1", "mouth-1"}));
}

TEST_F(MixerFixture, SortingRulesApplyOnlyBetweenChainedNames) {
    struct Case {
        const char* name;
        // Maps a name to the names that have to come before it.
        SortingRules rules;
        Strings expectedTail;  // the bones after "back-2"
    };
    // In the last row tail-1 must precede ear-1 and mouth-1 must precede tail-1, which gives
    // mouth-1, tail-1, ear-1; eyes-1 and horn-1 follow in their usual order.
    Case cases[] = {
        {"mouth before eyes", {{"eyes-1", {"mouth-1"}}}, {"ear-1", "mouth-1", "eyes-1", "horn-1", "tail-1"}},
        {"a first entry has no list",
         {{"root", {"tail-1"}}},
         {"ear-1", "eyes-1", "horn-1", "tail-1", "mouth-1"}},
        {"a name outside the graph",
         {{"eyes-1", {"nothing"}}},
         {"ear-1", "eyes-1", "horn-1", "tail-1", "mouth-1"}},
        {"two rules in order",
         {{"ear-1", {"tail-1"}}, {"tail-1", {"mouth-1"}}},
         {"mouth-1", "tail-1", "ear-1", "eyes-1", "horn-1"}},
    };
    for (const Case& c : cases) {
        auto bones = Names(SplatSkeletonMixer::MixEntry("bones", combo, samples, &c.rules));
        // Skips root, body, body-head, shadow, back-1 and back-2, which none of these rules moves.
        Strings tail(bones.begin() + 6, bones.end());
        EXPECT_EQ(tail, c.expectedTail) << c.name;
    }
}

TEST_F(MixerFixture, AtNamesAreLookedUpInTheBodyThenInTheNamedPart) {
    // The eyes sample carries "@eyes-glow": passed over in its chain, found through the second lookup.
    parts[1].Slots({"@eyes-glow"});
    auto slots = SplatSkeletonMixer::MixEntry("slots", combo, samples, nullptr);
    auto it = std::find_if(slots.begin(), slots.end(), [](const auto& s) { return s->name == "@eyes-glow"; });
    ASSERT_NE(it, slots.end());
    EXPECT_EQ(it->get(), parts[1].data.slots.back().get());

    // A body sample that has it wins.
    body.Slots({"@eyes-glow"});
    // Seen without Rebuild, since the map points at the body's data. The eyes sample still has its
    // own copy, so the two records compete.
    slots = SplatSkeletonMixer::MixEntry("slots", combo, samples, nullptr);
    it = std::find_if(slots.begin(), slots.end(), [](const auto& s) { return s->name == "@eyes-glow"; });
    ASSERT_NE(it, slots.end());
    EXPECT_EQ(it->get(), body.data.slots.back().get());
}

TEST_F(MixerFixture, OppositeOrdersInTwoSamplesStillGiveEachNameOnce) {
    // The body has body-a before body-b and the back has the reverse, so no order suits both. The
    // merge still has to finish, lose and repeat nothing, and follow the body's order.
    body = SampleBuilder();
    body.Bones({"root", "body-a<root", "body-b<root"}).Slots({"body"}).Ik({"body-ik"});
    back = SampleBuilder();
    back.Bones({"root", "body-b<root", "body-a<root"}).Slots({"back-1"}).Ik({"back-ik"});
    Rebuild();
    auto bones = Names(SplatSkeletonMixer::MixEntry("bones", combo, samples, nullptr));
    std::map<std::string, int> counts;
    for (const auto& name : bones) {
        ++counts[name];
    }
    for (const auto& [name, count] : counts) {
        EXPECT_EQ(count, 1) << name;
    }
    EXPECT_EQ(Strings(bones.begin(), bones.begin() + 3), (Strings{"root", "body-a", "body-b"}));
}

TEST(CorrectBones, EveryBoneFollowsItsParent) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> bones;
        Strings expected;
    };
    // A bone waits until its parent is placed: from "b<a", "a", "z" come a and z, then b. Bones
    // whose parent is never placed before them, such as x, the loop of p and q, or s under itself,
    // are kept and put at the end.
    Case cases[] = {
        {"already ordered", {"a", "b<a", "c<b"}, {"a", "b", "c"}},
        {"one bone early: same as a single pass", {"b<a", "a", "z"}, {"a", "z", "b"}},
        // A single pass gives a, c, b: c before its parent.
        {"a chain listed backwards", {"c<b", "b<a", "a"}, {"a", "b", "c"}},
        {"orphans and loops go last in their order",
         {"x<missing", "p<q", "q<p", "a", "c<b", "b<a"},
         {"a", "b", "c", "x", "p", "q"}},
        {"a bone that is its own parent", {"s<s", "a"}, {"a", "s"}},
    };
    for (const Case& c : cases) {
        SampleBuilder b;
        b.Bones(c.bones);
        EXPECT_EQ(Names(SplatSkeletonMixer::CorrectBones(b.data.bones)), c.expected) << c.name;
    }
}

TEST_F(MixerFixture, MixBuildsSlotsSkinsAndEvents) {
    // Each entry is a part, its colour variant and its shift. The horn has no entry, and horn-1 is
    // expected to get the body's 5 and 0.
    std::vector<ColorVariant> variants = {{BoneComboType::body, 5, 0}, {BoneComboType::back, 5, 2}};
    MixedSkeletonData mixed = SplatSkeletonMixer::Mix(combo, variants, samples, nullptr);
    EXPECT_FALSE(mixed.name.has_value());
    // Constraints come in combo order, starting with the body.
    EXPECT_EQ(Names(mixed.ik),
              (Strings{"body-ik", "back-ik", "ear-ik", "eyes-ik", "horn-ik", "tail-ik", "mouth-ik"}));
    std::map<std::string, std::pair<int, int>> colours;
    for (const auto& slot : mixed.slots) {
        colours[slot.name] = {slot.colorVariant, slot.colorShift};
    }
    EXPECT_EQ(colours["back-1"], std::make_pair(5, 2));
    EXPECT_EQ(colours["horn-1"], std::make_pair(5, 0));
    EXPECT_EQ(colours["body"], std::make_pair(5, 0));

    ASSERT_EQ(mixed.skins.size(), 1U);
    const SampleSkinData& skin = *mixed.skins[0];
    EXPECT_EQ(skin.name, "default");
    // Each slot takes its owner's entry, else the body's; slots without either have none.
    Strings slotsWithAttachments;
    for (const auto& [slot, attachments] : skin.attachments) {
        slotsWithAttachments.push_back(slot);
    }
    EXPECT_EQ(slotsWithAttachments, (Strings{"shadow", "back-1", "horn-1"}));
    // The back's own-shadow loses because shadow is a body name. horn-1 has no attachments in the
    // horn sample, so the body's stub is used.
    EXPECT_EQ((*skin.attachments.Find("shadow")->Find("shadow"))->path, "body/shadow");
    EXPECT_EQ((*skin.attachments.Find("horn-1")->Find("horn-1"))->path, "body/horn-stub");
    EXPECT_EQ((*skin.attachments.Find("back-1")->Find("back-1"))->path, "back/plate");
    // An attachment without weights is the sample's own immutable record, shared rather than copied.
    EXPECT_EQ(skin.attachments.Find("back-1")->Find("back-1")->get(),
              back.data.skins[0]->attachments.Find("back-1")->Find("back-1")->get());

    Strings events;
    for (const auto& [name, values] : mixed.events) {
        events.push_back(name);
        EXPECT_TRUE(values.empty());
    }
    // "step" is in both samples but comes out once, at its place in the body, before the back's
    // "flap".
    EXPECT_EQ(events, (Strings{"step", "flap"}));

    // With no variants at all there is no body colour to take over, so both numbers are 0.
    MixedSkeletonData plain = SplatSkeletonMixer::Mix(combo, {}, samples, nullptr);
    for (const auto& slot : plain.slots) {
        EXPECT_EQ(slot.colorVariant, 0);
        EXPECT_EQ(slot.colorShift, 0);
    }
}

TEST_F(MixerFixture, WeightedMeshBoneIndicesFollowTheMixedBoneList) {
    SampleBuilder& tail = parts[3];
    tail.Bones({"tail-2<tail-1"});  // tail sample bones: root, tail-1, tail-2
    auto mesh = std::make_shared<SampleSkinAttachmentData>();
    mesh->type = "mesh";
    // Two numbers per vertex, so six make three vertices. The vertices list is weighted: for each
    // vertex a bone count, then for each of its bones an index, x, y and weight. The indices refer
    // to the sample's own bone list.
    mesh->uvs = std::make_shared<const std::vector<float>>(std::vector<float>{0, 0, 1, 1, 0, 1});
    // Three vertices: one bone (tail-2); two bones (tail-1 and index 7, which the sample lacks);
    // one bone (root).
    mesh->vertices = std::make_shared<const std::vector<float>>(
        std::vector<float>{1, 2, 10, 11, 1, 2, 1, 20, 21, 0.5F, 7, 22, 23, 0.5F, 1, 0, 30, 31, 1});
    tail.Attach("tail-1", "tail/plain");
    // The skin is held as const; the cast lets the test add the mesh beside the plain attachment
    // of the same slot.
    auto skin = std::const_pointer_cast<SampleSkinData>(tail.data.skins[0]);
    skin->attachments["tail-1"].Set("tail-mesh", mesh);
    Rebuild();

    MixedSkeletonData mixed = SplatSkeletonMixer::Mix(combo, {}, samples, nullptr);
    auto boneNames = Names(mixed.bones);
    auto indexOf = [&](const char* name) {
        return static_cast<float>(std::find(boneNames.begin(), boneNames.end(), name) - boneNames.begin());
    };
    const auto& clone = *mixed.skins[0]->attachments.Find("tail-1")->Find("tail-mesh");
    // Only bone indices change. tail-1 goes from 1 to its place in the mixed list, and root stays
    // 0. Index 7 is past the sample's three bones and becomes -1; its entry is kept, so the count
    // of 2 still fits and the next vertex is read from the right position.
    std::vector<float> expected = {
        1, indexOf("tail-2"), 10, 11, 1, 2, indexOf("tail-1"), 20, 21, 0.5F, -1, 22, 23, 0.5F,
        1, indexOf("root"),   30, 31, 1};
    EXPECT_EQ(*clone->vertices, expected);
    EXPECT_EQ(clone->uvs.get(), mesh->uvs.get());  // shared, not copied
    // Other mixes read the same sample, so the new indices have to go into a separate list.
    EXPECT_EQ((*mesh->vertices)[1], 2.0F);         // the sample's list is untouched
}

TEST_F(MixerFixture, MissingSamplesAndEmptyChainsAreErrors) {
    struct Case {
        const char* name;
        std::function<void(MixerFixture&)> change;
        const char* message;
    };
    // The messages use the sample's key in combo: parts[4] is the mouth sample, "M". A sample that
    // is not loaded is reported with its part as well.
    Case cases[] = {
        {"a combo name without a sample", [](MixerFixture& f) { f.combo[4] = "nothing"; },
         "sample \"nothing\" (horn) is not loaded"},
        {"a sample without constraints", [](MixerFixture& f) { f.parts[4].data.ik.clear(); },
         "\"M\" has no ik"},
        {"a sample without slots", [](MixerFixture& f) { f.body.data.slots.clear(); }, "\"B\" has no slots"},
        {"a sample without bones", [](MixerFixture& f) { f.back.data.bones.clear(); }, "\"K\" has no bones"},
    };
    for (const Case& c : cases) {
        // Restores the combo and the builders that the previous row changed; otherwise its error
        // could hide the one under test.
        SetUp();
        c.change(*this);
        try {
            SplatSkeletonMixer::Mix(combo, {}, samples, nullptr);
            ADD_FAILURE() << c.name;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(SampleSkinAttachmentData, CloneLiteSharesTheLists) {
    SampleSkinAttachmentData a;
    a.type = "mesh";
    a.path = "p";
    a.x = 1.5F;
    a.rotation = 12;
    a.width = 3;
    a.hull = 4;
    a.vertices = std::make_shared<const std::vector<float>>(std::vector<float>{1, 2});
    a.edges = std::make_shared<const std::vector<int32_t>>(std::vector<int32_t>{0, 1});
    auto clone = a.CloneLite();
    // Equal addresses show that the lists are shared, which works because they are const. Plain
    // fields are copied, and y, never set here, stays unset instead of turning into 0.
    EXPECT_EQ(clone->vertices.get(), a.vertices.get());
    EXPECT_EQ(clone->edges.get(), a.edges.get());
    EXPECT_EQ(clone->path, "p");
    EXPECT_EQ(clone->x, 1.5F);
    EXPECT_EQ(clone->rotation, 12);
    EXPECT_EQ(clone->hull, 4);
    EXPECT_FALSE(clone->y.has_value());
}

}  // namespace
}  // namespace creature::VorpelCore::VorpelMixer
