// The generated sample set through the whole road: mixer entry, 2D builder, reader, pose, draw list.

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "creature/animation_blending.h"
#include "creature/core/splat_skeleton_mixer.h"
#include "creature/mixer.h"
#include "creature/mystic_marks.h"
#include "creature/skeleton_components.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/skeleton2d/animation_state.h"
#include "engine/skeleton2d/draw_list.h"
#include "engine/skeleton2d/skeleton.h"
#include "tests/creature/core/genes_test_encoder.h"
#include "tools/creature_samples/sample_set.h"

namespace creature {
namespace {

namespace s2d = engine::skeleton2d;
using mixer::testing::GenesEncoder;

// The registry, entry and sample set are built once for the suite and shared by its tests, so a
// test that changed them would affect the ones that run after it.
class SampleSetBuilds : public ::testing::Test {
public:
    // The shaders are registered before Init. Their two names are the ones the material test
    // expects: Vorpel/Splat on the atlas pages and Vorpel/SplatGraphic on the graphic materials.
    static void SetUpTestSuite() {
        shaders = new ShaderRegistry();
        shaders->Register("Vorpel/Splat");
        shaders->Register("Vorpel/SplatGraphic");
        entry = new MixerEntry(ResourceFolder(CREATURE_SAMPLES_ROOT), *shaders);
        entry->Init();
        set = new samples::SampleSet();
        samples::LoadSampleSet(std::string(CREATURE_SAMPLES_ROOT) + "/" + MixerEntry::StuffName, *set);
    }
    // Deletes in reverse order of creation, so the entry goes before the registry it was
    // constructed with.
    static void TearDownTestSuite() {
        delete set;
        delete entry;
        delete shaders;
    }
    static ShaderRegistry* shaders;
    static MixerEntry* entry;
    static samples::SampleSet* set;

    // Poses the idle animation at a time and draws it; returns the problem, or empty text.
    static std::string PoseAndDraw(const Vorpel2dBuilderResult& result, float time, s2d::DrawList& list) {
        // Covers a result that is not Ok but carries no error text, so the returned problem is not
        // left empty unless the builder's own text is.
        if (!result.Ok()) {
            return result.error.value_or("no asset");
        }
        const auto& asset = *result.skeletonDataAsset;
        s2d::Skeleton skeleton(asset.skeletonData);
        s2d::AnimationState state(asset.stateData);
        // An exception becomes the returned text, so one bad creature does not end a caller's loop
        // over many.
        try {
            state.SetAnimation(0, "action/idle/normal", true);
        } catch (const std::exception& e) {
            return e.what();
        }
        // The order matters: Update moves the track to the wanted time, Apply writes the pose for
        // that time into the skeleton, UpdateWorldTransform derives world positions from it, and
        // BuildDrawList reads the result. Drawing earlier would show an older pose.
        state.Update(time);
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        s2d::BuildDrawList(skeleton, list);
        // Without this check an empty list would pass, because the loop below would have nothing
        // to look at.
        if (list.TriangleCount() == 0) {
            return "nothing to draw";
        }
        // Bounded by usedBatches and not by the size of batches, because callers pass the same
        // list for one creature after another.
        for (size_t b = 0; b < list.usedBatches; ++b) {
            if (asset.MaterialFor(list.batches[b].page) == nullptr) {
                return "a batch without a page material";
            }
            // One NaN or infinite coordinate is enough to report the creature.
            for (const auto& v : list.batches[b].vertices) {
                if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
                    return "a vertex that is not a number";
                }
            }
        }
        return {};
    }
};

ShaderRegistry* SampleSetBuilds::shaders = nullptr;
MixerEntry* SampleSetBuilds::entry = nullptr;
samples::SampleSet* SampleSetBuilds::set = nullptr;

TEST_F(SampleSetBuilds, SampledCreaturesBuildReadAndPose) {
    // ASSERT, because the lambda below dereferences the builder for each creature.
    ASSERT_NE(entry->Builder(), nullptr);
    // Created before the first build, so the counts at the end of the test cover the builds and
    // draws of both passes.
    engine::LogCapture log;
    s2d::DrawList list;
    size_t built = 0;
    std::vector<std::string> problems;
    auto check = [&](const mixer::AdultCombo& combo) {
        // Raised before it is used, so the first creature gets false as the last build argument,
        // the second true, and so on in turn.
        ++built;
        Vorpel2dBuilderResult result =
            entry->Builder()->BuildSpineAdultCombo(combo, 5, 0.01F, built % 2 == 0);
        std::string problem = PoseAndDraw(result, 0.7F, list);
        if (!problem.empty()) {
            // Find gives a pointer to an optional. The "body" key must therefore exist, while a
            // key without a name is reported as "?".
            problems.push_back(combo.Find("body")->value_or("?") + ": " + problem);
        }
    };
    // Two passes share one check: the first pairs each sample with each body, the second draws
    // from sampled combos. The problems and the true/false alternation carry on from one pass to
    // the next.
    samples::ForEachAllowedCombo(*set, samples::ComboCover::EachSampleWithEachBody, check);
    samples::ForEachSampledCombo(*set, 200, 23, check);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
    // No attachment was skipped and no read failed.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0U);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0U);
}

TEST_F(SampleSetBuilds, EveryCatalogueCreatureIsDrawn) {
    std::ifstream file(std::string(CLANQOR_ASSETS_DIR) + "/catalogue/vorpels.json");
    // Parsing throws if the file could not be opened or is not JSON, and at() throws on a missing
    // key, so a broken catalogue fails the test and does not pass with nothing drawn.
    auto catalogue = nlohmann::ordered_json::parse(file);
    s2d::DrawList list;
    for (const auto& group : catalogue.at("VorpelsByRace")) {
        for (const auto& vorpel : group.at("Vorpel")) {
            // Adds the creature's name to a failure, which otherwise shows only the problem text.
            SCOPED_TRACE(vorpel.at("Name").get<std::string>());
            Vorpel2dBuilderResult result = entry->Builder()->BuildSpineFromGene(
                vorpel.at("TessikId").get<std::string>(), vorpel.at("Gene").get<std::string>(), 0.01F, true);
            // Compared with the empty text, not tested as a flag, so that a failure prints which
            // problem PoseAndDraw found.
            EXPECT_EQ(PoseAndDraw(result, 1.3F, list), "");
        }
    }
}

TEST_F(SampleSetBuilds, GenesTheTablesCannotServeGiveTheFailedResult) {
    engine::LogCapture log;
    GenesEncoder e;
    // The other fields stay zero, which leaves the horn as the part the tables have no sample for.
    e.Part(3, 9, 0);  // a horn of class none
    Vorpel2dBuilderResult result =
        entry->Builder()->BuildSpineFromGene(std::string("77"), e.Genes().ToHex(), 0.01F, true);
    EXPECT_EQ(result.error, "GenerateAsset Failed");
    EXPECT_EQ(result.skeletonDataAsset, nullptr);
    EXPECT_EQ(result.sharedGraphicMaterial, nullptr);
    // A failed result still carries its combo. The id is padded with leading spaces to four
    // characters, so "77" becomes "  77".
    EXPECT_EQ(*result.adultCombo.Find("body-id"), "  77");
    EXPECT_TRUE(log.Contains("the combo has no sample for \"horn\""));

    Vorpel2dBuilderResult noId =
        entry->Builder()->BuildSpineFromGene(std::nullopt, e.Genes().ToHex(), 0.01F, true);
    // A missing id also gives an error, yet the combo decoded from the genes still comes back with
    // its body key.
    EXPECT_TRUE(noId.error.has_value());
    EXPECT_NE(noId.adultCombo.Find("body"), nullptr);
}

TEST_F(SampleSetBuilds, MaterialsAndPagesOfTheSet) {
    const auto* stuff = entry->Builder()->vorpelMixerMaterials->GetStuff(VorpelFormType::Normal);
    ASSERT_NE(stuff, nullptr);
    const auto& atlas = *stuff->singleSplatAtlasAsset;
    // pageMaterials runs parallel to the atlas pages: the loop below uses one index for both, so
    // their sizes must match first.
    ASSERT_EQ(atlas.pageMaterials.size(), atlas.atlas.Pages().size());
    // Two pages are needed because the swap texture check after the loop compares materials 0 and
    // 1.
    ASSERT_GE(atlas.atlas.Pages().size(), 2U);
    for (size_t i = 0; i < atlas.pageMaterials.size(); ++i) {
        const Material& m = *atlas.pageMaterials[i];
        EXPECT_EQ(m.shaderName, "Vorpel/Splat");
        EXPECT_EQ(m.MainTexture()->name, atlas.atlas.Pages()[i]->name);
        for (const char* property : {"_LineTex", "_Splat0Tex", "_Splat1Tex", "_SwapTex"}) {
            // The key must be present before at() reads it, as at() throws otherwise. A present
            // key can still hold a null texture, hence the second check.
            ASSERT_TRUE(m.textures.count(property)) << property;
            EXPECT_NE(m.textures.at(property), nullptr) << property;
        }
        // The graphic materials follow the page order too, one for each page index.
        EXPECT_EQ(stuff->sampleGraphicMaterials[i]->shaderName, "Vorpel/SplatGraphic");
    }
    // Every page shares the one swap texture.
    EXPECT_EQ(atlas.pageMaterials[0]->textures.at("_SwapTex"),
              atlas.pageMaterials[1]->textures.at("_SwapTex"));
    // The single atlas is also the full one.
    EXPECT_EQ(stuff->fullSplatAtlasAsset, stuff->singleSplatAtlasAsset);
}

TEST_F(SampleSetBuilds, TheShiftMaskGivesEachPartItsShift) {
    const auto& genes = *entry->Builder()->vorpelMixerMaterials->GetGenesStuff(VorpelFormType::Normal);
    // A colour row whose mask is 1000001: the body and the mouth are shifted.
    int32_t variant = -1;
    // Stops at the first row with the mask; variant stays -1 if the table has none.
    for (size_t i = 0; i < genes.vorpelSkinColors().size() && variant < 0; ++i) {
        if (genes.vorpelSkinColors()[i].partColorShift == 0b1000001) {
            variant = static_cast<int32_t>(i);
        }
    }
    // Row 0 is refused along with "not found": red is expected to be variant / 255, and for row 0
    // that is 0, the same as a channel nobody wrote.
    ASSERT_GT(variant, 0);
    GenesEncoder e;
    // Gives each of the six part blocks class 0 and value 1, leaving the body and the part skins
    // at zero.
    for (int block = 0; block < 6; ++block) {
        e.Part(block, 0, 1);
    }
    auto combo = genes.GetAdultCombo(genes.GetVorpelBodyStructure512(e.Genes()));
    // The row travels as a byte, so it has to be 255 or less to arrive unchanged.
    auto result = entry->Builder()->BuildSpineAdultCombo(combo, static_cast<uint8_t>(variant), 0.01F, false);
    ASSERT_TRUE(result.Ok());
    for (const auto& slot : result.skeletonDataAsset->skeletonData->slots) {
        // rfind with position 0 is a starts-with test, so each slot whose name begins with "mouth"
        // counts.
        bool shifted = slot.name.rfind("mouth", 0) == 0 || mixer::SplatSkeletonMixer::IsBodySample(slot.name);
        // The vertex colour carries numbers, not a tint: red holds the colour row, so row 5 is
        // stored as 5 / 255, and green holds the shift, 2 / 255 for shifted parts and 0 for the
        // others.
        EXPECT_FLOAT_EQ(slot.color.r, static_cast<float>(variant) / 255) << slot.name;
        EXPECT_FLOAT_EQ(slot.color.g, shifted ? 2.0F / 255 : 0.0F) << slot.name;
    }
}

TEST_F(SampleSetBuilds, SampleColourVariants) {
    const auto* builder = entry->Builder();
    const auto& colors =
        builder->vorpelMixerMaterials->GetGenesStuff(VorpelFormType::Normal)->vorpelSkinColors();
    // Values past the last colour wrap round by 8 for this class: 7 stays 7, 8 gives 0, and 1001
    // gives 1 because 8 * 125 is 1000.
    for (int32_t value : {0, 7, 8, 1001}) {
        auto row = builder->GetSampleColorVariant(static_cast<int32_t>(mixer::CharacterClass::bug), value);
        ASSERT_TRUE(row.has_value());
        // The returned number indexes the whole colour table, not just the rows of the class, so
        // it is looked up there to check class, skin and colour.
        EXPECT_EQ(colors[static_cast<size_t>(*row)].class_, mixer::CharacterClass::bug);
        EXPECT_EQ(colors[static_cast<size_t>(*row)].skin, 0);
        EXPECT_EQ(colors[static_cast<size_t>(*row)].colorValue, value % 8);
    }
    // A negative value is refused and not wrapped; in C++ -1 % 8 is -1, which would match no
    // colour from 0 to 7.
    EXPECT_EQ(builder->GetSampleColorVariant(static_cast<int32_t>(mixer::CharacterClass::bug), -1),
              std::nullopt);
    EXPECT_EQ(builder->GetSampleColorVariant(42, 0), std::nullopt);  // a class without rows
}

TEST_F(SampleSetBuilds, SpawningIntoComponents) {
    // Mixer is configured through static calls, and Init comes after Configure; the builder is
    // available only once both have run.
    Mixer::Configure(ResourceFolder(CREATURE_SAMPLES_ROOT), *shaders);
    Mixer::Init();
    ASSERT_NE(Mixer::Builder(), nullptr);
    engine::ManualClock clock;
    engine::World world(clock, 3);
    GenesEncoder mystic;
    for (int block = 0; block < 6; ++block) {
        // Only block 0 gets skin 1. One such part is enough to make the body mystic, and that is
        // what brings in the MysticIdController expected below.
        mystic.Part(block, 1, 2, block == 0 ? 1 : 0);
    }
    auto& worldObject = world.CreateGameObject("creature");
    auto& animation = worldObject.AddComponent<SkeletonAnimation>();
    auto result = Mixer::SpawnSkeletonAnimation(animation, "42", mystic.Genes().ToHex(), 0.01F);
    ASSERT_TRUE(result.Ok());
    EXPECT_NE(worldObject.GetComponent<MysticIdController>(), nullptr);
    // The controller holds the padded four-character id, not the "42" that was passed in.
    EXPECT_EQ(worldObject.GetComponent<MysticIdController>()->bodyId, "  42");
    EXPECT_EQ(worldObject.GetComponent<AutoBlendAnimController>(), nullptr);  // world space: no blending

    auto& uiObject = world.CreateGameObject("button");
    auto& graphic = uiObject.AddComponent<SkeletonGraphic>();
    // Untouched genes have no part with skin 1, so the body is not mystic and no mystic controller
    // is added for it.
    GenesEncoder plain;
    ASSERT_TRUE(Mixer::SpawnSkeletonAnimation(graphic, "7", plain.Genes().ToHex(), 0.01F).Ok());
    EXPECT_NE(uiObject.GetComponent<AutoBlendAnimGraphicController>(), nullptr);
    EXPECT_EQ(uiObject.GetComponent<MysticIdGraphicController>(), nullptr);
    EXPECT_NE(graphic.material, nullptr);
    // The main animation takes track 0. Track 1 is left alone here, so finding an entry on it
    // after the world has run shows that the blend controller filled it.
    graphic.AnimationState()->SetAnimation(0, "action/idle/normal", true);
    world.RunFor(0.1);
    // The interface creature's idle overlays run on the part tracks, and it is drawn.
    EXPECT_NE(graphic.AnimationState()->GetCurrent(1), nullptr);
    EXPECT_GT(graphic.Drawables().TriangleCount(), 0U);
    // The mystic marks were chosen in the first frames.
    world.RunFor(0.1);
    const auto& slots = animation.Skeleton()->Slots();
    int f = animation.Skeleton()->FindSlot("body-id-f");
    // A missing slot gives a negative index, which the cast below would turn into a huge one.
    ASSERT_GE(f, 0);
    EXPECT_EQ(slots[static_cast<size_t>(f)].attachment, nullptr);  // a space of "  42"
    int d = animation.Skeleton()->FindSlot("body-id-d");
    ASSERT_NE(slots[static_cast<size_t>(d)].attachment, nullptr);
    // The digit 4 of the id becomes "04" in the attachment name. The double asterisk goes through
    // Find's pointer and then the optional, so the combo must have a class name.
    EXPECT_EQ(slots[static_cast<size_t>(d)].attachment->Name(),
              "body-id-04-" + **result.adultCombo.Find("body-class"));

    // A build that fails spawns nothing and leaves the component as it was.
    GenesEncoder broken;
    // Class value 9 belongs to no class, so this block gets no sample and the build fails.
    broken.Part(2, 9, 0);
    auto& empty = world.CreateGameObject("empty").AddComponent<SkeletonAnimation>();
    engine::LogCapture log;
    EXPECT_EQ(Mixer::SpawnSkeletonAnimation(empty, "9", broken.Genes().ToHex(), 0.01F).error,
              "GenerateAsset Failed");
    EXPECT_EQ(empty.Skeleton(), nullptr);
}

// Mystic bodies carry their marks (about 1,200 attachments): creatures built on the same body
// share those slots' tables, read once, and see exactly what a reading without sharing gives.
TEST_F(SampleSetBuilds, CreaturesOfOneBodyShareTheMarksTablesAndReadAlike) {
    // Makes creatures with a common mystic body but different parts: genes(0) gives blocks 0 to 5
    // the values 0 to 5, genes(1) gives them 1 to 6. Skin 1 on block 5 alone turns the body
    // mystic.
    auto genes = [](uint32_t value) {
        GenesEncoder e;
        for (int block = 0; block < 6; ++block) {
            e.Part(block, 1, value + static_cast<uint32_t>(block), block == 5 ? 1 : 0);
        }
        return e.Genes().ToHex();
    };
    const auto* builder = entry->Builder();
    auto first = builder->BuildSpineFromGene(std::string("12"), genes(0), 0.01F, false);
    auto second = builder->BuildSpineFromGene(std::string("345"), genes(1), 0.01F, false);
    ASSERT_TRUE(first.Ok());
    ASSERT_TRUE(second.Ok());
    const s2d::SkeletonData& a = *first.skeletonDataAsset->skeletonData;
    const s2d::SkeletonData& b = *second.skeletonDataAsset->skeletonData;
    // Each skeleton looks up its own slot index, so the check does not depend on both having the
    // slots in the same order.
    for (const char* slot : {"body-class", "body-id-a", "body-id-f"}) {
        SCOPED_TRACE(slot);
        auto table = a.defaultSkin->SlotTable(a.FindSlot(slot));
        ASSERT_NE(table, nullptr);
        EXPECT_GT(table->Size(), 5U);
        // Compares pointers: equal contents in two separate tables would not show that the reading
        // was shared.
        EXPECT_EQ(b.defaultSkin->SlotTable(b.FindSlot(slot)), table);
    }

    // The same creature read without any sharing: every slot holds the same attachments.
    const auto* store = builder->vorpelMixerMaterials->GetMixerStuff(VorpelFormType::Normal);
    // Starts from the combo of the second creature, the one built after the tables had already
    // been read for the first.
    mixer::MixedSkeletonData mixed = store->GenerateAssetLite(second.adultCombo, "");
    const auto& atlas = builder->vorpelMixerMaterials->GetSingleSplatAtlasAsset(VorpelFormType::Normal)->atlas;
    SkeletonMixed plainReader({&atlas});
    plainReader.Scale = 0.01F;
    auto alone = plainReader.ReadSkeletonData(&mixed, true);
    // Slot indexes found in alone are used on b as well, so the loop needs both skeletons to have
    // the same number of slots.
    ASSERT_EQ(alone->slots.size(), b.slots.size());
    size_t compared = 0;
    for (const auto& sampleSkin : mixed.skins) {
        for (const auto& [slotName, attachments] : sampleSkin->attachments) {
            const int slot = alone->FindSlot(slotName);
            for (const auto& [name, record] : attachments) {
                const s2d::Attachment* want = alone->defaultSkin->GetAttachment(slot, name);
                const s2d::Attachment* got = b.defaultSkin->GetAttachment(slot, name);
                // An attachment must be there in both readings or in neither; one that neither
                // reader made is skipped and not counted.
                ASSERT_EQ(want == nullptr, got == nullptr) << slotName << " " << name;
                if (want == nullptr) continue;
                EXPECT_EQ(want->Name(), got->Name());
                EXPECT_EQ(want->Type(), got->Type());
                ++compared;
            }
        }
    }
    // Shows that the loop reached each attachment of the separate reading. The size check after it
    // then rules out extra ones in the shared reading.
    EXPECT_EQ(compared, alone->defaultSkin->Size());
    EXPECT_EQ(b.defaultSkin->Size(), alone->defaultSkin->Size());
}

}  // namespace
}  // namespace creature
