/*
 * Feeds short JSON texts to SampleJSONLoader and checks the structures that come out, or the
 * DataError text when the input is malformed. Parse turns each literal into ordered JSON, so key
 * order in the text survives into the loader. ErrorOf turns a throw into a string the tests can
 * search. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <functional>

#include "creature/core/data_error.h"
#include "creature/core/sample_json_loader.h"

namespace creature::VorpelCore::VorpelMixer {
namespace {

using Json = nlohmann::ordered_json;

// A literal that is not valid JSON throws the JSON library's own exception, which ErrorOf does not
// catch, so a typo in a test text shows up as a test failure and not as a loader message.
Json Parse(const char* text) {
    return Json::parse(text);
}

// Returns the fixed text "no error" when nothing was thrown. A malformed sample that loads after
// all then fails the substring search, and this text appears in the failure output.
std::string ErrorOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const DataError& e) {
        return e.what();
    }
    return "no error";
}

TEST(SampleJSONLoader, BoneDefaultsAndOptionalValues) {
    SampleBoneData b =
        SampleJSONLoader::LoadSampleBoneData(Parse(R"({"name": "tail-1", "parent": "root", "y": 0,
        "rotation": -12.5, "skin": true, "transform": "noScale"})"));
    EXPECT_EQ(b.name, "tail-1");
    EXPECT_EQ(b.parent, "root");
    EXPECT_EQ(b.scaleX, 1.0F);
    EXPECT_EQ(b.scaleY, 1.0F);
    // The absent "x" stays without a value, while "y", written as 0, holds 0. Callers can
    // therefore tell a missing value from a zero; scale differs and falls back to 1.
    EXPECT_FALSE(b.x.has_value());
    EXPECT_EQ(b.y, 0.0F);
    EXPECT_EQ(b.rotation, -12.5F);
    EXPECT_FALSE(b.length.has_value());
    EXPECT_EQ(b.skin, true);
    EXPECT_EQ(b.transform, "noScale");
    EXPECT_TRUE(SampleJSONLoader::LoadSampleBoneData(Parse(R"({"name": "r"})")).parent.empty());
}

TEST(SampleJSONLoader, AttachmentWholeNumbersTruncateAndListsMayBeAbsent) {
    SampleSkinAttachmentData a = SampleJSONLoader::LoadSampleSkinAttachmentData(Parse(R"({"type": "mesh",
        "rotation": 12.7, "width": 99.9, "height": -3.7, "uvs": [0, 1, 0.5], "triangles": [0, 1.9, 2],
        "hull": 3.2, "vertexCount": 2})"));
    // Fractions are cut toward zero: 99.9 gives 99 where rounding would give 100, and -3.7 gives
    // -3 where rounding down would give -4.
    EXPECT_EQ(a.rotation, 12);
    EXPECT_EQ(a.width, 99);
    EXPECT_EQ(a.height, -3);
    ASSERT_NE(a.uvs, nullptr);
    EXPECT_EQ(*a.uvs, (std::vector<float>{0, 1, 0.5F}));
    EXPECT_EQ(*a.triangles, (std::vector<int32_t>{0, 1, 2}));
    // A list missing from the JSON is a null pointer, not an empty list, so it has to be tested
    // before it is dereferenced.
    EXPECT_EQ(a.vertices, nullptr);
    EXPECT_EQ(a.edges, nullptr);
    EXPECT_EQ(a.hull, 3);
    EXPECT_FALSE(a.x.has_value());
    SampleSkinAttachmentData empty = SampleJSONLoader::LoadSampleSkinAttachmentData(Parse("{}"));
    // Width is a plain number that defaults to 0, but rotation is optional and stays without a
    // value.
    EXPECT_EQ(empty.width, 0);
    EXPECT_FALSE(empty.rotation.has_value());
}

TEST(SampleJSONLoader, TimelinesKeepWhatIsThere) {
    SampleAnimationSlotData slot = SampleJSONLoader::LoadSampleAnimationSlotData(
        Parse(R"({"color": [{"time": 0.5, "color": "ffffff80", "curve": 0.25, "c3": 0.75}]})"));
    EXPECT_FALSE(slot.attachment.has_value());
    ASSERT_TRUE(slot.color.has_value());
    EXPECT_EQ((*slot.color)[0].time, 0.5F);
    // The curve is kept as text whether the JSON holds a number or a word: 0.25 becomes "0.25",
    // and "stepped" further down stays as it is.
    EXPECT_EQ((*slot.color)[0].curve, "0.25");
    EXPECT_FALSE((*slot.color)[0].c2.has_value());
    EXPECT_EQ((*slot.color)[0].c3, 0.75F);

    SampleAnimationBoneData bone = SampleJSONLoader::LoadSampleAnimationBoneData(
        Parse(R"({"rotate": [{"angle": 10, "curve": "stepped"}, {}], "shear": []})"));
    ASSERT_TRUE(bone.rotate.has_value());
    EXPECT_EQ((*bone.rotate)[0].curve, "stepped");
    // An empty bone key keeps its time unset. Draw order and event entries behave differently
    // below: their missing time reads as 0.
    EXPECT_FALSE((*bone.rotate)[1].time.has_value());
    EXPECT_FALSE((*bone.rotate)[1].angle.has_value());
    EXPECT_FALSE(bone.translate.has_value());
    // An empty list in the JSON counts as present, unlike the missing "translate", so the two
    // cases must not be merged.
    EXPECT_TRUE(bone.shear.has_value() && bone.shear->empty());

    SampleAnimationData clip = SampleJSONLoader::LoadSampleAnimationData(Parse(R"({
        "bones": {"z": {}, "a": {}},
        "drawOrder": [{"time": 1, "offsets": [{"slot": "tail", "offset": 2.9}]}, {}],
        "events": [{"name": "step"}]})"));
    EXPECT_FALSE(clip.slots.has_value());
    ASSERT_TRUE(clip.bones.has_value());
    EXPECT_EQ(clip.bones->At(0).first, "z");  // file order, not sorted
    ASSERT_EQ(clip.drawOrder->size(), 2U);
    EXPECT_EQ((*clip.drawOrder)[0].offsets->at(0), (SampleAnimationdrawOrderOffsetData{"tail", 2}));
    EXPECT_EQ((*clip.drawOrder)[1].time, 0.0F);
    // A draw order entry without offsets still gets a list, an empty one, so it can be read
    // without a check.
    EXPECT_TRUE((*clip.drawOrder)[1].offsets->empty());
    EXPECT_EQ((*clip.events)[0].time, 0.0F);
    EXPECT_FALSE(SampleJSONLoader::LoadSampleAnimationData(Parse("{}")).drawOrder.has_value());
}

TEST(SampleJSONLoader, SkeletonCollectionsAndOrder) {
    SampleSkeletonData s = SampleJSONLoader::LoadSampleSkeletonData(Parse(R"({
        "name": "beast-tail-00", "bones": [], "slots": [], "skins": [], "ik": [],
        "events": {"step": {"a": {"name": "left"}}, "flap": {}},
        "keyAnimations": {"walk": "k2", "action/idle/normal": "k1"}})"));
    EXPECT_EQ(s.name, "beast-tail-00");
    EXPECT_TRUE(s.bones.empty() && s.slots.empty() && s.skins.empty() && s.ik.empty());
    ASSERT_EQ(s.events.size(), 2U);
    // Events and key animations keep file order. Sorting would put "flap" before "step" and
    // "action/idle/normal" before "walk", which this check and the one on keyAnimations would
    // catch.
    EXPECT_EQ(s.events.At(0).first, "step");
    EXPECT_EQ(s.events.Find("step")->Find("a")->name, "left");
    EXPECT_EQ(s.keyAnimations.At(0), (std::pair<std::string, std::string>("walk", "k2")));

    SampleIkData ik = SampleJSONLoader::LoadSampleIkData(Parse(R"({"name": "n", "order": 2.6})"));
    EXPECT_FALSE(ik.bones.has_value());
    EXPECT_EQ(ik.order, 2);
    // A default-constructed constraint has a bones list, yet one loaded without the key has none.
    // The loader's result therefore differs from the struct's own default.
    EXPECT_TRUE(SampleIkData{}.bones.has_value());

    AnimationHeader h = SampleJSONLoader::LoadAnimationHeader(Parse(R"({"name": "a", "defaultKey": "k"})"));
    EXPECT_FALSE(h.crcKeys.has_value());
}

TEST(SampleJSONLoader, MalformedSamplesNameTheBadKey) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Both "events" and "keyAnimations" are required, so the cases about other keys carry them
    // empty to get as far as the key under test. Messages lead from the outside in, by index for
    // lists and by name for maps, such as bones[1] and then key "name". The range cases use 1e39,
    // above the largest float of about 3.4e38, and 3e9, above the signed 32-bit limit of
    // 2147483647.
    Case cases[] = {
        {R"({"keyAnimations": {}})", "no \"events\" object"},
        {R"({"events": {}})", "no \"keyAnimations\" object"},
        {R"({"events": [], "keyAnimations": {}})", "key \"events\": expected an object, found array"},
        {R"({"events": {}, "keyAnimations": {"idle": 3}})", "keyAnimations \"idle\": expected text"},
        {R"({"events": {}, "keyAnimations": {}, "bones": {}})", "key \"bones\": expected an array"},
        {R"({"events": {}, "keyAnimations": {}, "bones": [{"name": "a"}, {"name": 5}]})",
         "bones[1]: key \"name\": expected text, found number"},
        {R"({"events": {}, "keyAnimations": {}, "bones": [7]})", "bones[0]: expected an object"},
        {R"({"events": {}, "keyAnimations": {}, "bones": [{"x": 1e39}]})",
         "bones[0]: key \"x\": number out of range"},
        {R"({"events": {}, "keyAnimations": {}, "skins": [{"name": "default"}]})",
         "skins[0]: skin \"default\": no \"attachments\" object"},
        {R"({"events": {}, "keyAnimations": {}, "skins": [{"name": "default", "attachments": {"s": {"a": {"width": 3e9}}}}]})",
         "slot \"s\": attachment \"a\": key \"width\": whole number out of range"},
        {R"({"events": {}, "keyAnimations": {}, "skins": [{"attachments": {"s": {"a": {"uvs": [1, "x"]}}}}]})",
         "key \"uvs\": expected numbers"},
        {R"({"events": {}, "keyAnimations": {}, "ik": [{"bones": ["a", 1]}]})",
         "ik[0]: key \"bones\": expected texts"},
        {R"({"events": {"e": {"v": 1}}, "keyAnimations": {}})", "events \"e\": \"v\": expected an object"},
        {R"([])", "expected an object, found array"},
    };
    for (const Case& c : cases) {
        std::string error = ErrorOf([&] { SampleJSONLoader::LoadSampleSkeletonData(Parse(c.json)); });
        // Only part of the message is compared, so each case pins the location and the complaint
        // but not the whole wording.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json << "\n  gave: " << error;
    }
    std::string error = ErrorOf([] {
        SampleJSONLoader::LoadSampleAnimationData(Parse(R"({"slots": {"s": {"color": [{"time": "0"}]}}})"));
    });
    // A number written as text, "0", is refused and not converted. The path runs through slot
    // name, timeline and entry index.
    EXPECT_NE(error.find("slots \"s\": color[0]: key \"time\": expected a number"), std::string::npos)
        << error;
}

}  // namespace
}  // namespace creature::VorpelCore::VorpelMixer
