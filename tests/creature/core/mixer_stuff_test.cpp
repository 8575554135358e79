/*
 * Loads small samples and animations files, built as JSON, into a VorpelMixerStuff and checks the
 * skeletons and animations that GenerateAssetLite mixes from them. SamplesFile and AnimationsFile
 * give the two texts, Combo picks a sample for each part, and the angles 1 and 2 show which clip a
 * timeline came from. A store needs its samples loaded before it can generate. The error tests
 * damage the JSON or the combo and look for the matching text in the DataError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <nlohmann/json.hpp>

#include "creature/core/data_error.h"
#include "creature/core/vorpel_mixer_stuff.h"

namespace creature::VorpelCore::VorpelMixer {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;

// "ear" gives the bones root and ear-1, the slot ear-1 and the constraint ear-ik. There are no
// skins, which Load accepts, but a missing events object is an error, so the empty one has to
// stay.
Json Sample(const std::string& type, Json keyAnimations = Json::object()) {
    std::string own = type + "-1";
    Json s = {{"name", type},
              {"bones", Json::array({{{"name", "root"}}, {{"name", own}, {"parent", "root"}}})},
              {"slots", Json::array({{{"name", own}, {"bone", own}}})},
              {"ik", Json::array({{{"name", type + "-ik"}, {"bones", {own}}, {"target", "root"}}})},
              {"events", Json::object()},
              {"keyAnimations", keyAnimations}};
    return s;
}

// Five slots replace the single one, all on root and in drawing order; the draw order test counts
// its offsets from their positions.
Json BodySample() {
    Json s = Sample("body", {{"action/idle/normal", "idle"}});
    s["slots"] = Json::array();
    for (const char* slot : {"shadow", "body-leg-b", "body-leg-f", "body", "body-neck"}) {
        s["slots"].push_back({{"name", slot}, {"bone", "root"}});
    }
    // body-neck has no attachment named after the slot itself, so the mixer has to choose between
    // these two by the combo's value.
    s["skins"] = Json::array(
        {{{"name", "default"},
          {"attachments",
           {{"body-neck", {{"scarf_00", {{"path", "neck/scarf"}}}, {"bow", {{"path", "neck/bow"}}}}},
            {"body", {{"body", {{"path", "body"}}}}}}}}});
    return s;
}

// The suffix goes on the sample keys alone: "hd" gives body-a-hd, while bone, slot and clip names
// stay the same. ordered_json keeps insertion order, which the checks on At(0) rely on.
Json SamplesFile(const std::string& suffix = "") {
    std::string sfx = suffix.empty() ? "" : "-" + suffix;
    Json items = Json::object();
    items["body-a" + sfx] = BodySample();
    items["back-a" + sfx] = Sample("back");
    items["ear-a" + sfx] = Sample("ear");
    items["eyes-a" + sfx] = Sample("eyes");
    items["horn-a" + sfx] = Sample("horn");
    // tail-a has clips of its own; tail-b has no keys and so shows the defaults.
    items["tail-a" + sfx] =
        Sample("tail", {{"walk", "walk-tail"}, {"action/mix/tail-animation", "mix-tail"}});
    items["tail-b" + sfx] = Sample("tail");
    items["mouth-a" + sfx] = Sample("mouth");
    // accessoryAnims leads from slot name to combo value to that slot's timelines. With Combo,
    // body-neck finds "scarf", body-class finds "beast" but has no slot, and body-air is no key of
    // the combo.
    return {{"version", 1},
            {"items", items},
            {"accessoryAnims",
             {{"body-class", {{"beast", {{"attachment", Json::array({{{"name", "body-class-beast"}}})}}}}},
              {"body-neck", {{"scarf", {{"attachment", Json::array({{{"name", "scarf_01"}}})}}}}},
              {"body-air", {{"x", Json::object()}}}}}};
}

// The headers cover the ways to find a clip: a default that the tail overrides (walk), a sample
// key without a default (the mix one), neither (orphan), a default that the body sample names too
// (idle), and a default with no clip behind it (no-such-clip).
Json AnimationsFile() {
    // Angle 1 marks the default clips and angle 2 the tail's own.
    Json rotate = {{"rotate", Json::array({{{"angle", 1}}})}};
    Json rotate2 = {{"rotate", Json::array({{{"angle", 2}}})}};
    // walk-tail turns root as well as tail-1, so a mix that took the whole clip instead of the
    // tail's bones would show 2 on root.
    return {
        {"version", 1},
        {"items",
         {{"header", Json::array({{{"name", "walk"}, {"defaultKey", "walk-base"}},
                                  {{"name", "action/mix/tail-animation"}},
                                  {{"name", "orphan"}},
                                  {{"name", "action/idle/normal"}, {"defaultKey", "idle"}},
                                  {{"name", "no-such-clip"}, {"defaultKey", "nothing"}}})},
          {"animations",
           {{"walk-base",
             {{"bones", {{"root", rotate}, {"tail-1", rotate}, {"back-1", rotate}}},
              {"slots", {{"body", {{"color", Json::array({{{"color", "ffffffff"}}})}}}}},
              {"drawOrder", Json::array({{{"time", 0.5},
                                          // Listed out of the mixed slot order.
                                          {"offsets", Json::array({{{"slot", "body-leg-f"}, {"offset", 9}},
                                                                   {{"slot", "shadow"}, {"offset", 9}},
                                                                   {{"slot", "back-1"}, {"offset", -1}},
                                                                   {{"slot", "missing"}, {"offset", 1}}})}},
                                         {{"time", 1}}})}}},
            {"walk-tail", {{"bones", {{"tail-1", rotate2}, {"root", rotate2}}}}},
            {"mix-tail", {{"bones", {{"tail-1", rotate2}}}}},
            {"idle", {{"bones", {{"root", rotate}}}, {"slots", Json::object()}}}}}}}};
}

// Holds both "ear" and "ears"; the mixer asks for "ear", and the test of unusable combos shows
// that "ears" alone is not enough.
AdultCombo Combo(const std::string& tail = "tail-a") {
    return {{"back", "back-a"}, {"body", "body-a"},    {"ears", "ear-a"}, {"eyes", "eyes-a"},
            {"horn", "horn-a"}, {"mouth", "mouth-a"},  {"tail", tail},    {"body-class", "beast"},
            {"ear", "ear-a"},   {"body-neck", "scarf"}};
}

class StoreFixture : public ::testing::Test {
public:
    void SetUp() override { store.Load(SamplesFile().dump(), AnimationsFile().dump()); }
    VorpelMixerStuff store;
};

// Returns -1 for a bone without timelines, a value that no clip here uses. A bone that is found
// must have a rotate key with an angle, since both are dereferenced.
float AngleOf(const SampleAnimationData& animation, const std::string& bone) {
    const auto* timelines = animation.bones->Find(bone);
    return timelines == nullptr ? -1.0F : *(*(*timelines)->rotate)[0].angle;
}

TEST_F(StoreFixture, LoadsOnceInFileOrder) {
    ASSERT_TRUE(store.sampleSkeletonMap().has_value());
    EXPECT_EQ(store.sampleSkeletonMap()->size(), 8U);
    EXPECT_EQ(store.sampleSkeletonMap()->At(0).first, "body-a");
    EXPECT_EQ(store.animationHeaders()->size(), 5U);
    // The samples file has no sortingRules, which gives a null pointer rather than an empty set.
    EXPECT_EQ(store.GetSortingRules(), nullptr);
    EXPECT_EQ(store.accessoryAnims()->At(0).first, "body-class");
    // Passing false leaves out the action/mix name. "orphan" is listed although no animation is
    // made for it, because the names come from the headers.
    EXPECT_EQ(store.GetAnimatioNames(false),
              (Strings{"walk", "orphan", "action/idle/normal", "no-such-clip"}));
    EXPECT_EQ(store.GetAnimatioNames(true).size(), 5U);
}

TEST_F(StoreFixture, EachPartTakesTheClipItsSampleNames) {
    MixedSkeletonData mixed = store.GenerateAssetLite(Combo(), "");
    ASSERT_TRUE(mixed.animations.has_value());
    Strings names;
    for (const auto& [name, animation] : *mixed.animations) {
        names.push_back(name);
    }
    // "orphan" has neither a default nor a sample key; a header whose clip is missing is still made.
    EXPECT_EQ(names, (Strings{"walk", "action/mix/tail-animation", "action/idle/normal", "no-such-clip"}));
    // tail-a maps walk to walk-tail, so tail-1 turns by 2. root stays at 1 although walk-tail has
    // it too: a part's clip reaches only that part's bones.
    const SampleAnimationData& walk = *mixed.animations->Find("walk");
    EXPECT_EQ(AngleOf(walk, "tail-1"), 2.0F);  // the tail sample's own clip
    EXPECT_EQ(AngleOf(walk, "root"), 1.0F);    // the body uses the default clip
    EXPECT_EQ(AngleOf(walk, "back-1"), 1.0F);
    EXPECT_NE(walk.slots->Find("body"), nullptr);
    EXPECT_FALSE(walk.events.has_value());
    // Timelines are the store's own records.
    EXPECT_EQ(walk.bones->Find("root")->get(),
              store.animationCRCMap()->Find("walk-base")->bones->Find("root")->get());

    // This header has no default and only the tail names a clip for it, so the other parts add
    // nothing.
    const SampleAnimationData& mix = *mixed.animations->Find("action/mix/tail-animation");
    EXPECT_EQ(Strings({mix.bones->At(0).first}), Strings{"tail-1"});
    EXPECT_EQ(mix.bones->size(), 1U);
    EXPECT_TRUE(mixed.animations->Find("no-such-clip")->bones->empty());

    // Another tail sample without keys: the default clip, and no mix overlay.
    MixedSkeletonData other = store.GenerateAssetLite(Combo("tail-b"), "");
    EXPECT_EQ(AngleOf(*other.animations->Find("walk"), "tail-1"), 1.0F);
    EXPECT_EQ(other.animations->Find("action/mix/tail-animation"), nullptr);
}

TEST_F(StoreFixture, DrawOrderMovesEarlierSlotsToTheBody) {
    MixedSkeletonData mixed = store.GenerateAssetLite(Combo(), "");
    Strings slots;
    for (const auto& s : mixed.slots) {
        slots.push_back(s.name);
    }
    // Fixes the positions that the offsets below are computed from: shadow 0, body-leg-f 2, body
    // 3.
    ASSERT_EQ(Strings(slots.begin(), slots.begin() + 5),
              (Strings{"shadow", "body-leg-b", "body-leg-f", "body", "body-neck"}));
    const auto& drawOrder = *mixed.animations->Find("walk")->drawOrder;
    ASSERT_EQ(drawOrder.size(), 2U);
    // The file's offsets of 9 give way to the distance to the body at index 3: shadow 3 - 0 = 3,
    // body-leg-f 3 - 2 = 1. back-1 already comes after the body and "missing" is no slot, so
    // neither has an entry.
    EXPECT_EQ(drawOrder[0].time, 0.5F);
    // In mixed slot order, as the skeleton reader needs them.
    EXPECT_EQ(*drawOrder[0].offsets,
              (std::vector<SampleAnimationdrawOrderOffsetData>{{"shadow", 3}, {"body-leg-f", 1}}));
    // The key at time 1 has no offsets but must survive as an empty list, otherwise the order set
    // at 0.5 would last to the end.
    EXPECT_TRUE(drawOrder[1].offsets->empty());
    EXPECT_FALSE(mixed.animations->Find("action/idle/normal")->drawOrder.has_value());
}

TEST_F(StoreFixture, AccessoriesFollowTheCombo) {
    MixedSkeletonData mixed = store.GenerateAssetLite(Combo(), "");
    const auto& idle = *mixed.animations->Find("action/idle/normal");
    ASSERT_NE(idle.slots->Find("body-neck"), nullptr);
    // Compared by address: the timelines are the store's accessory record itself, not a copy.
    EXPECT_EQ(idle.slots->Find("body-neck")->get(),
              store.accessoryAnims()->Find("body-neck")->Find("scarf")->get());
    EXPECT_EQ(idle.slots->Find("body-air"), nullptr);  // the combo has no "body-air"
    EXPECT_EQ(mixed.animations->Find("walk")->slots->Find("body-neck"), nullptr);
    // The combo has a "body-class" value, but the creature has no such slot: its timelines would
    // fail the whole animation in the skeleton reader.
    EXPECT_EQ(idle.slots->Find("body-class"), nullptr);

    // "scarf" has no attachment of its own name, so "scarf_00" is shown under the slot's name.
    const SampleAttachmentMap& neck = *mixed.skins[0]->attachments.Find("body-neck");
    ASSERT_NE(neck.Find("body-neck"), nullptr);
    EXPECT_EQ((*neck.Find("body-neck"))->path, "neck/scarf");
    // "bow" matches an attachment by its exact name, and it too is filed under the slot's name.
    AdultCombo bow = Combo();
    bow.Set("body-neck", "bow");
    EXPECT_EQ(
        (*store.GenerateAssetLite(bow, "").skins[0]->attachments.Find("body-neck")->Find("body-neck"))->path,
        "neck/bow");
}

TEST(VorpelMixerStuff, SuffixedSamplesKeepTheirPlainNames) {
    VorpelMixerStuff store;
    store.Load(SamplesFile("hd").dump(), AnimationsFile().dump());
    // The combo still says tail-a, and the suffix argument leads to tail-a-hd. Angle 2 shows that
    // this sample's clip keys are found as well.
    MixedSkeletonData mixed = store.GenerateAssetLite(Combo(), "hd");
    EXPECT_EQ(AngleOf(*mixed.animations->Find("walk"), "tail-1"), 2.0F);
    EXPECT_THROW(store.GenerateAssetLite(Combo(), ""), DataError);
}

TEST(VorpelMixerStuff, SameSampleTwiceIsStoredOnce) {
    VorpelMixerStuff store;
    Json samples = SamplesFile();
    // One sample serving as both the ear and the eyes.
    Json both = Sample("ear");
    // With both bones in one sample, each part finds its own there. A mix that added the whole
    // sample once per part would list both bones twice.
    both["bones"].push_back({{"name", "eyes-1"}, {"parent", "root"}});
    both["slots"].push_back({{"name", "eyes-1"}, {"bone", "eyes-1"}});
    samples["items"]["face"] = both;
    store.Load(samples.dump(), AnimationsFile().dump());
    AdultCombo combo = Combo();
    combo.Set("ear", "face");
    combo.Set("eyes", "face");
    MixedSkeletonData mixed = store.GenerateAssetLite(combo, "");
    Strings bones;
    for (const auto& b : mixed.bones) {
        bones.push_back(b->name);
    }
    EXPECT_EQ(std::count(bones.begin(), bones.end(), "eyes-1"), 1);
    EXPECT_EQ(std::count(bones.begin(), bones.end(), "ear-1"), 1);
}

TEST(VorpelMixerStuff, UnusableCombosAndStoresAreErrors) {
    VorpelMixerStuff store;
    store.Load(SamplesFile().dump(), AnimationsFile().dump());
    AdultCombo noEar = Combo();
    noEar = AdultCombo{};
    // Copies every key but "ear"; "ears" stays and must not be taken in its place.
    for (const auto& [k, v] : Combo()) {
        if (k != "ear") {
            noEar.Set(k, v);
        }
    }
    AdultCombo absentTail = Combo();
    // The key is there without a value, which is reported in the same words as a missing key.
    absentTail.Set("tail", std::nullopt);
    AdultCombo unknown = Combo();
    unknown.Set("horn", "horn-z");
    struct Case {
        const char* name;
        AdultCombo combo;
        const char* message;
    };
    Case cases[] = {{"no ear key", noEar, "no sample for \"ear\""},
                    {"tail without a sample name", absentTail, "no sample for \"tail\""},
                    {"unknown sample", unknown, "sample \"horn-z\" (horn) is not loaded"}};
    for (const Case& c : cases) {
        try {
            store.GenerateAssetLite(c.combo, "");
            ADD_FAILURE() << c.name;
        } catch (const DataError& e) {
            // Searched as a substring, so the full message may say more than the row does.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }

    // Files of another version load nothing; nothing can be generated, and there are no animations.
    VorpelMixerStuff old;
    Json samples = SamplesFile();
    samples["version"] = 2;
    // Another version is refused with false, not with an exception, and the sample map stays
    // unset.
    EXPECT_FALSE(old.LoadSamples(samples.dump()));
    EXPECT_FALSE(old.sampleSkeletonMap().has_value());
    EXPECT_THROW(old.GenerateAssetLite(Combo(), ""), DataError);
    // A refused load does not keep the same store from loading a good file later.
    EXPECT_TRUE(old.LoadSamples(SamplesFile().dump()));
    Json animations = AnimationsFile();
    // A missing version counts as another version, whereas one that is not a number is an error,
    // as the next test shows.
    animations.erase("version");
    EXPECT_FALSE(old.LoadAnimations(animations.dump()));
    // Samples alone are enough for a skeleton; only its animations stay unset.
    EXPECT_FALSE(old.GenerateAssetLite(Combo(), "").animations.has_value());
}

TEST(VorpelMixerStuff, MalformedFilesNameFileSampleAndKey) {
    struct Case {
        // Takes the samples file first and the animations file second, and damages one spot in one
        // of them.
        std::function<void(Json&, Json&)> change;
        const char* message;
    };
    // The messages lead from the file down to the key. Indices count from zero, so header[1] is
    // the second header.
    Case cases[] = {
        {[](Json& s, Json&) { s["items"]["tail-a"].erase("events"); },
         "samples file: sample \"tail-a\": no \"events\" object"},
        {[](Json& s, Json&) { s["items"]["body-a"]["skins"][0].erase("attachments"); },
         "samples file: sample \"body-a\": skins[0]: skin \"default\": no \"attachments\""},
        {[](Json& s, Json&) { s.erase("items"); }, "samples file: no \"items\" object"},
        {[](Json& s, Json&) {
             // The nested braces make the object {"a": "b"}, a rule with a string where a list
             // belongs.
             s["sortingRules"] = {{"a", "b"}};
         },
         "sortingRules \"a\": expected an array"},
        {[](Json& s, Json&) { s["accessoryAnims"]["body-class"]["beast"] = 3; },
         "accessoryAnims \"body-class\", \"beast\": expected an object"},
        {[](Json& s, Json&) { s["version"] = "one"; }, "samples file: key \"version\": expected a number"},
        {[](Json&, Json& a) { a["items"].erase("header"); }, "animations file: items: no \"header\" array"},
        {[](Json&, Json& a) { a["items"]["animations"]["idle"]["bones"]["root"]["rotate"] = 1; },
         "animations file: animation \"idle\": bones \"root\": key \"rotate\": expected an array"},
        {[](Json&, Json& a) { a["items"]["header"][1] = "walk"; },
         "animations file: header[1]: expected an object"},
    };
    for (const Case& c : cases) {
        // Fresh files for each row, since change edits them in place.
        Json samples = SamplesFile();
        Json animations = AnimationsFile();
        c.change(samples, animations);
        VorpelMixerStuff store;
        try {
            store.Load(samples.dump(), animations.dump());
            ADD_FAILURE() << "no error for: " << c.message;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    VorpelMixerStuff store;
    // Text that breaks off inside an object has to surface as a DataError too, just like wrong
    // content.
    EXPECT_THROW(store.Load("{\"version\": 1,", "{}"), DataError);
}

}  // namespace
}  // namespace creature::VorpelCore::VorpelMixer
