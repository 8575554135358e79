#include <gtest/gtest.h>

#include <random>

#include "creature/core/data_error.h"
#include "tests/creature/core/genes_test_encoder.h"
#include "tools/creature_samples/sample_set.h"

namespace creature::samples {
namespace {

using namespace VorpelCore::VorpelMixer;
using VorpelCore::VorpelMixer::testing::GenesEncoder;

class GeneratedSet : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        set = new SampleSet();
        LoadSampleSet(CREATURE_SAMPLES_DIR, *set);
    }
    static void TearDownTestSuite() {
        delete set;
        set = nullptr;
    }
    static SampleSet* set;
};

SampleSet* GeneratedSet::set = nullptr;

std::string Joined(const std::vector<std::string>& problems) {
    std::string out;
    for (size_t i = 0; i < problems.size() && i < 20; ++i) {
        out += problems[i] + "\n";
    }
    return out;
}

TEST_F(GeneratedSet, TablesAtlasAndMaterialsAreComplete) {
    EXPECT_TRUE(CheckTables(*set).empty()) << Joined(CheckTables(*set));
    EXPECT_GE(set->pages.size(), 2U);
    std::set<std::string> bodies;
    for (const auto& row : set->genes.bodySamples()) {
        bodies.insert(row.bodyName);
    }
    EXPECT_GE(bodies.size(), 4U);
    EXPECT_TRUE(bodies.count("body-summer") == 1 && bodies.count("body-round-mystic") == 1);
    std::set<CharacterClass> classes;
    for (const auto& row : set->genes.partSamples()) {
        classes.insert(row.class_);
    }
    EXPECT_GE(classes.size(), 2U);
    auto names = set->store.GetAnimatioNames(true);
    for (const char* wanted : {"action/idle/normal", "action/idle/random-01", "action/idle/random-04",
                               "action/mix/eyes-animation", "action/mix/normal-tail-animation"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
    }
}

TEST_F(GeneratedSet, EveryAllowedCombinationMixes) {
    size_t combos = 0;
    std::vector<std::string> problems;
    ForEachAllowedCombo(*set, true, [&](const AdultCombo& combo) {
        ++combos;
        try {
            MixedSkeletonData mixed = set->store.GenerateAssetLite(combo, "");
            if (mixed.bones.empty() || mixed.slots.empty() || !mixed.animations) {
                problems.push_back(combo.Find("body")->value_or("?") + ": empty creature");
            }
        } catch (const DataError& e) {
            problems.push_back(e.what());
        }
    });
    // Six bodies; eyes and tails of two classes with a mystic look each, four other parts of two classes.
    EXPECT_EQ(combos, 6U * 4 * 4 * 2 * 2 * 2 * 2);
    EXPECT_TRUE(problems.empty()) << Joined(problems);

    // The skeleton reader's rules, on a subset that puts every sample with every body.
    ForEachAllowedCombo(*set, false, [&](const AdultCombo& combo) {
        auto found = CheckMixed(set->store.GenerateAssetLite(combo, ""), *set);
        problems.insert(problems.end(), found.begin(), found.end());
    });
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST_F(GeneratedSet, GenesOfTheTablesDrawTheirCreatures) {
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        GenesEncoder e;
        e.Class(random() % 32).BodySkin(random() % 3).Body(0, random() % 4).Primary(0, random() % 64);
        uint32_t mysticPart = random() % 12;  // half of the creatures have one mystic part
        for (int block = 0; block < 6; ++block) {
            e.Part(block, random() % 2, 0, mysticPart == static_cast<uint32_t>(block) ? 1 : random() % 3 * 2);
        }
        VorpelBodyStructure body =
            set->genes.GetVorpelBodyStructure512(Genes512::FromGenesText(e.Genes().ToHex()));
        AdultCombo combo = set->genes.GetAdultCombo(body);
        const std::string bodyName = combo.Find("body")->value();
        bool mystic = mysticPart < 6;
        if (body.bodySkin == 1) {
            EXPECT_EQ(bodyName, "body-summer");
        } else if (body.bodySkin == 0 && body.body[0] != 2) {
            EXPECT_EQ(bodyName.find("mystic") != std::string::npos, mystic) << bodyName;
        }
        if (mystic) {
            // Eyes (block 0) and tails (block 5) have a mystic sample; other parts fall back to plain.
            std::string part = combo.At(std::array<size_t, 6>{3, 5, 2, 4, 0, 6}[mysticPart]).second.value();
            bool hasMysticLook = mysticPart == 0 || mysticPart == 5;
            EXPECT_EQ(part.find("-mystic") != std::string::npos, hasMysticLook) << part;
        }
        std::vector<ColorVariant> variants;
        int32_t variant = set->genes.GetVorpelColorVariant(body);
        ASSERT_LT(static_cast<size_t>(variant), set->genes.vorpelSkinColors().size());
        for (int k = 0; k < 7; ++k) {
            variants.push_back({static_cast<BoneComboType>(k), static_cast<uint8_t>(variant), 0});
        }
        MixedSkeletonData mixed = set->store.GenerateAssetLite(combo, variants, "");
        auto problems = CheckMixed(mixed, *set);
        ASSERT_TRUE(problems.empty()) << e.Genes().ToHex() << "\n" << Joined(problems);
    }
}

TEST_F(GeneratedSet, GenesOutsideTheTablesGiveAClearError) {
    GenesEncoder e;
    e.Part(3, 2, 0);  // a bird horn: the set has none
    AdultCombo combo = set->genes.GetAdultCombo(set->genes.GetVorpelBodyStructure512(e.Genes()));
    EXPECT_EQ(*combo.Find("horn"), std::nullopt);
    try {
        set->store.GenerateAssetLite(combo, "");
        ADD_FAILURE() << "mixed a creature without a horn sample";
    } catch (const DataError& error) {
        EXPECT_STREQ(error.what(), "generate: the combo has no sample for \"horn\"");
    }
}

}  // namespace
}  // namespace creature::samples
