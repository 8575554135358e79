// The generated sample set through the whole road: mixer entry, 2D builder, reader, pose, draw list.

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "creature/mixer.h"
#include "engine/core/log.h"
#include "engine/skeleton2d/animation_state.h"
#include "engine/skeleton2d/draw_list.h"
#include "engine/skeleton2d/skeleton.h"
#include "tests/creature/core/genes_test_encoder.h"
#include "tools/creature_samples/sample_set.h"

namespace creature {
namespace {

namespace s2d = engine::skeleton2d;
using mixer::testing::GenesEncoder;

class SampleSetBuilds : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        shaders = new ShaderRegistry();
        shaders->Register("Vorpel/Splat");
        shaders->Register("Vorpel/SplatGraphic");
        entry = new MixerEntry(ResourceFolder(CREATURE_SAMPLES_ROOT), *shaders);
        entry->Init();
        set = new samples::SampleSet();
        samples::LoadSampleSet(std::string(CREATURE_SAMPLES_ROOT) + "/" + MixerEntry::StuffName, *set);
    }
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
        if (!result.Ok()) {
            return result.error.value_or("no asset");
        }
        const auto& asset = *result.skeletonDataAsset;
        s2d::Skeleton skeleton(asset.skeletonData);
        s2d::AnimationState state(asset.stateData);
        try {
            state.SetAnimation(0, "action/idle/normal", true);
        } catch (const std::exception& e) {
            return e.what();
        }
        state.Update(time);
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        s2d::BuildDrawList(skeleton, list);
        if (list.TriangleCount() == 0) {
            return "nothing to draw";
        }
        for (size_t b = 0; b < list.usedBatches; ++b) {
            if (asset.MaterialFor(list.batches[b].page) == nullptr) {
                return "a batch without a page material";
            }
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
    ASSERT_NE(entry->Builder(), nullptr);
    engine::LogCapture log;
    s2d::DrawList list;
    size_t built = 0;
    std::vector<std::string> problems;
    auto check = [&](const mixer::AdultCombo& combo) {
        ++built;
        Vorpel2dBuilderResult result = entry->Builder()->BuildSpineAdultCombo(combo, 5, 0.01F, built % 2 == 0);
        std::string problem = PoseAndDraw(result, 0.7F, list);
        if (!problem.empty()) {
            problems.push_back(combo.Find("body")->value_or("?") + ": " + problem);
        }
    };
    samples::ForEachAllowedCombo(*set, samples::ComboCover::EachSampleWithEachBody, check);
    samples::ForEachSampledCombo(*set, 200, 23, check);
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
    // No attachment was skipped and no read failed.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0U);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0U);
}

TEST_F(SampleSetBuilds, EveryCatalogueCreatureIsDrawn) {
    std::ifstream file(std::string(CLANQOR_ASSETS_DIR) + "/catalogue/vorpels.json");
    auto catalogue = nlohmann::ordered_json::parse(file);
    s2d::DrawList list;
    for (const auto& group : catalogue.at("VorpelsByRace")) {
        for (const auto& vorpel : group.at("Vorpel")) {
            SCOPED_TRACE(vorpel.at("Name").get<std::string>());
            Vorpel2dBuilderResult result = entry->Builder()->BuildSpineFromGene(
                vorpel.at("TessikId").get<std::string>(), vorpel.at("Gene").get<std::string>(), 0.01F, true);
            EXPECT_EQ(PoseAndDraw(result, 1.3F, list), "");
        }
    }
}

TEST_F(SampleSetBuilds, GenesTheTablesCannotServeGiveTheFailedResult) {
    engine::LogCapture log;
    GenesEncoder e;
    e.Part(3, 9, 0);  // a horn of class none
    Vorpel2dBuilderResult result =
        entry->Builder()->BuildSpineFromGene(std::string("77"), e.Genes().ToHex(), 0.01F, true);
    EXPECT_EQ(result.error, "GenerateAsset Failed");
    EXPECT_EQ(result.skeletonDataAsset, nullptr);
    EXPECT_EQ(result.sharedGraphicMaterial, nullptr);
    EXPECT_EQ(*result.adultCombo.Find("body-id"), "  77");
    EXPECT_TRUE(log.Contains("the combo has no sample for \"horn\""));

    Vorpel2dBuilderResult noId = entry->Builder()->BuildSpineFromGene(std::nullopt, e.Genes().ToHex(), 0.01F, true);
    EXPECT_TRUE(noId.error.has_value());
    EXPECT_NE(noId.adultCombo.Find("body"), nullptr);
}

TEST_F(SampleSetBuilds, MaterialsAndPagesOfTheSet) {
    const auto* stuff = entry->Builder()->vorpelMixerMaterials->GetStuff(VorpelFormType::Normal);
    ASSERT_NE(stuff, nullptr);
    const auto& atlas = *stuff->singleSplatAtlasAsset;
    ASSERT_EQ(atlas.pageMaterials.size(), atlas.atlas.Pages().size());
    ASSERT_GE(atlas.atlas.Pages().size(), 2U);
    for (size_t i = 0; i < atlas.pageMaterials.size(); ++i) {
        const Material& m = *atlas.pageMaterials[i];
        EXPECT_EQ(m.shaderName, "Vorpel/Splat");
        EXPECT_EQ(m.MainTexture()->name, atlas.atlas.Pages()[i]->name);
        for (const char* property : {"_LineTex", "_Splat0Tex", "_Splat1Tex", "_SwapTex"}) {
            ASSERT_TRUE(m.textures.count(property)) << property;
            EXPECT_NE(m.textures.at(property), nullptr) << property;
        }
        EXPECT_EQ(stuff->sampleGraphicMaterials[i]->shaderName, "Vorpel/SplatGraphic");
    }
    // Every page shares the one swap texture.
    EXPECT_EQ(atlas.pageMaterials[0]->textures.at("_SwapTex"), atlas.pageMaterials[1]->textures.at("_SwapTex"));
    // The single atlas is also the full one.
    EXPECT_EQ(stuff->fullSplatAtlasAsset, stuff->singleSplatAtlasAsset);
}

}  // namespace
}  // namespace creature
