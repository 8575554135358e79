/*
 * Loads the sample set from CREATURE_SAMPLES_DIR once and checks that its tables are complete and
 * that creatures built from it mix without problems. Creatures come from walks over allowed
 * combinations, from random genes, from the catalogue and from genes outside the tables. Genes
 * pass through GetVorpelBodyStructure512 and GetAdultCombo to a combo, which GenerateAssetLite
 * mixes and CheckMixed then inspects. All tests read the same loaded set, so none may change it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "creature/core/data_error.h"
#include "tests/creature/core/genes_test_encoder.h"
#include "tools/creature_samples/sample_set.h"

namespace creature::samples {
namespace {

using namespace VorpelCore::VorpelMixer;
using VorpelCore::VorpelMixer::testing::GenesEncoder;

// The set is loaded before the first test of the suite and deleted after the last. It is static
// because these suite-wide hooks run without a fixture object.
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

// Gene values of the nine classes a creature can have.
constexpr uint32_t kClassValues[] = {0, 1, 2, 3, 4, 5, 16, 17, 18};

std::string Joined(const std::vector<std::string>& problems) {
    std::string out;
    // Shows at most the first 20 problems, since one bad sample can spoil many combinations and
    // flood the output.
    for (size_t i = 0; i < problems.size() && i < 20; ++i) {
        out += problems[i] + "\n";
    }
    return out;
}

TEST_F(GeneratedSet, TablesAtlasAndMaterialsAreComplete) {
    // The check runs a second time only on failure, because the streamed message is not evaluated
    // when the expectation holds.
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

TEST_F(GeneratedSet, AllowedCombinationsMix) {
    // Every sample and accessory once, then a seeded draw from the pairwise walk that the build's
    // validator runs whole.
    std::vector<std::string> problems;
    // Collects problems instead of asserting, so one bad combination does not hide the others. A
    // DataError from the mixer is added to the same list, and the test fails once at the end.
    auto check = [&](const AdultCombo& combo) {
        try {
            MixedSkeletonData mixed = set->store.GenerateAssetLite(combo, "");
            auto found = CheckMixed(mixed, *set);
            problems.insert(problems.end(), found.begin(), found.end());
        } catch (const DataError& e) {
            problems.push_back(e.what());
        }
    };
    size_t combos = 0;
    std::set<std::string> bodies;
    ForEachAllowedCombo(*set, ComboCover::EachSample, [&](const AdultCombo& combo) {
        ++combos;
        // Find returns a pointer to an optional text, hence the two stars. Both the entry and its
        // value must exist here.
        bodies.insert(**combo.Find("body"));
        check(combo);
    });
    // 6 * 72 is 432, where 72 is nine classes times eight values. The lower bound, with the count
    // of bodies, keeps the test from passing on a walk that visits little or nothing.
    EXPECT_GT(combos, 6U * 72);
    EXPECT_EQ(bodies.size(), 9U);
    ForEachSampledCombo(*set, 300, 11, check);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST_F(GeneratedSet, PairwiseWalkMeetsEveryPairOfChoices) {
    // The validator's claim rests on this: any two parts' samples occur together at least once.
    std::set<std::pair<std::string, std::string>> eyesWithTail;
    std::set<std::pair<std::string, std::string>> bodyWithHorn;
    std::set<std::string> eyes, tails, bodies, horns;
    ForEachAllowedCombo(*set, ComboCover::EveryPair, [&](const AdultCombo& combo) {
        eyes.insert(**combo.Find("eyes"));
        tails.insert(**combo.Find("tail"));
        bodies.insert(**combo.Find("body"));
        horns.insert(**combo.Find("horn"));
        eyesWithTail.emplace(**combo.Find("eyes"), **combo.Find("tail"));
        bodyWithHorn.emplace(**combo.Find("body"), **combo.Find("horn"));
    });
    // The number of distinct pairs equals the product of the two counts only if every combination
    // occurred. With 81 eyes and 81 tails that takes 6561 pairs, and a single missed one makes the
    // check fail.
    EXPECT_EQ(eyesWithTail.size(), eyes.size() * tails.size());
    EXPECT_EQ(bodyWithHorn.size(), bodies.size() * horns.size());
    EXPECT_EQ(eyes.size(), 9U * 8 + 9);  // eight values per class and one mystic look per class
}

TEST_F(GeneratedSet, GenesOfTheTablesDrawTheirCreatures) {
    // The fixed seed repeats the same 300 creatures on each run of one build, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        GenesEncoder e;
        e.Class(random() % 32).BodySkin(random() % 4).Body(0, random() % 4).Primary(0, random() % 64);
        // Values 0 to 5 choose the block that turns mystic; 6 to 11 match no block and leave the
        // creature plain.
        uint32_t mysticPart = random() % 12;  // half of the creatures have one mystic part
        for (int block = 0; block < 6; ++block) {
            // The last argument is 1 only for the chosen block. The others get random() % 3 * 2,
            // which is 0, 2 or 4 and so can't make a second mystic part by accident.
            e.Part(block, kClassValues[random() % 9], random() % 8,
                   mysticPart == static_cast<uint32_t>(block) ? 1 : random() % 3 * 2);
        }
        // Goes through the hex text and back, so the text reader is exercised along with the
        // tables.
        VorpelBodyStructure body =
            set->genes.GetVorpelBodyStructure512(Genes512::FromGenesText(e.Genes().ToHex()));
        AdultCombo combo = set->genes.GetAdultCombo(body);
        const std::string bodyName = combo.Find("body")->value();
        bool mystic = mysticPart < 6;
        // Body skin 1 decides the body by itself: the name is "body-summer" even when a part is
        // mystic. For the other skins, one mystic part is enough to give a mystic body.
        if (body.bodySkin == 1) {
            EXPECT_EQ(bodyName, "body-summer");
        } else {
            EXPECT_EQ(bodyName.find("mystic") != std::string::npos, mystic) << bodyName;
        }
        // The array below turns a gene block into a position in the combo: block 0 is at 3, block
        // 5 at 6. It depends on the order in which GetAdultCombo fills the combo, and has only six
        // entries, so it may be indexed only when a block was chosen.
        if (mystic) {
            // Eyes (block 0) and tails (block 5) have a mystic sample; other parts fall back to plain.
            std::string part = combo.At(std::array<size_t, 6>{3, 5, 2, 4, 0, 6}[mysticPart]).second.value();
            bool hasMysticLook = mysticPart == 0 || mysticPart == 5;
            EXPECT_EQ(part.find("-mystic") != std::string::npos, hasMysticLook) << part;
        }
        std::vector<ColorVariant> variants;
        int32_t variant = set->genes.GetVorpelColorVariant(body);
        // The cast turns a negative variant into a huge number, so this one comparison checks both
        // ends of the range before the variant is used.
        ASSERT_LT(static_cast<size_t>(variant), set->genes.vorpelSkinColors().size());
        for (int k = 0; k < 7; ++k) {
            variants.push_back({static_cast<BoneComboType>(k), static_cast<uint8_t>(variant), 0});
        }
        MixedSkeletonData mixed = set->store.GenerateAssetLite(combo, variants, "");
        auto problems = CheckMixed(mixed, *set);
        // Stops at the first bad creature and prints its genes as hex, enough to rebuild it alone.
        ASSERT_TRUE(problems.empty()) << e.Genes().ToHex() << "\n" << Joined(problems);
    }
}

TEST_F(GeneratedSet, EveryCatalogueCreatureMixes) {
    std::ifstream file(std::string(CLANQOR_ASSETS_DIR) + "/catalogue/vorpels.json");
    ASSERT_TRUE(file.good());
    auto catalogue = nlohmann::ordered_json::parse(file);
    size_t creatures = 0;
    for (const auto& group : catalogue.at("VorpelsByRace")) {
        for (const auto& vorpel : group.at("Vorpel")) {
            ++creatures;
            const std::string genes = vorpel.at("Gene");
            SCOPED_TRACE(vorpel.at("Name").get<std::string>());
            VorpelBodyStructure body = set->genes.GetVorpelBodyStructure512(Genes512::FromGenesText(genes));
            AdultCombo combo = set->genes.GetAdultCombo(body);
            for (const auto& [key, value] : combo) {
                EXPECT_TRUE(value.has_value()) << key;
            }
            MixedSkeletonData mixed;
            // The assignment sits inside the macro, so mixed is declared before it to remain
            // visible to the check that follows.
            ASSERT_NO_THROW(mixed = set->store.GenerateAssetLite(combo, ""));
            auto problems = CheckMixed(mixed, *set);
            EXPECT_TRUE(problems.empty()) << Joined(problems);
            // The class text of the genes names the creature's own part samples.
            EXPECT_EQ(combo.Find("eyes")->value().rfind(std::string(ToString(body.class_)) + "-", 0), 0U);
        }
    }
    // An exact count makes an empty or shortened catalogue fail; the loops alone would pass
    // without checking anything.
    EXPECT_EQ(creatures, 18U);
}

TEST_F(GeneratedSet, GenesOutsideTheTablesMixOrGiveAClearError) {
    struct Case {
        const char* what;
        uint32_t cls;
        uint32_t value;
        uint32_t primary;
        uint32_t skin;
        bool mixes;
    };
    // A part without a table row has no substitute and stops the mix, whereas an unknown colour or
    // body skin uses row 0 and still mixes.
    const Case cases[] = {
        {"a part of class none", 9, 0, 0, 0, false},
        {"a part value past the table", 0, 8, 0, 0, false},
        {"a part value of 255", 4, 255, 0, 0, false},
        {"a colour without a row falls back to row 0", 0, 1, 63, 0, true},
        {"a body skin without a row falls back to row 0", 0, 1, 0, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GenesEncoder e;
        e.BodySkin(c.skin).Primary(0, c.primary);
        for (int block = 0; block < 6; ++block) {
            // Gives all six blocks a valid class and value first, so the horn set afterwards is
            // the only part that can fail.
            e.Part(block, 0, 0);
        }
        e.Part(3, c.cls, c.value);  // the horn
        VorpelBodyStructure body = set->genes.GetVorpelBodyStructure512(e.Genes());
        AdultCombo combo = set->genes.GetAdultCombo(body);
        if (c.mixes) {
            EXPECT_TRUE(CheckMixed(set->store.GenerateAssetLite(combo, ""), *set).empty());
            continue;
        }
        // The "horn" entry stays in the combo with an empty value. Were the key left out, Find
        // would return null and this dereference would be invalid.
        EXPECT_EQ(*combo.Find("horn"), std::nullopt);
        try {
            set->store.GenerateAssetLite(combo, "");
            // Reached only if the mixer did not throw. It records a failure and lets the loop go
            // on to the next case.
            ADD_FAILURE() << "mixed a creature without a horn sample";
        } catch (const DataError& error) {
            EXPECT_STREQ(error.what(), "generate: the combo has no sample for \"horn\"");
        }
    }
}

}  // namespace
}  // namespace creature::samples
