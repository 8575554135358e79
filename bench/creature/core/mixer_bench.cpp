// Genes to mixed asset for one creature, and the one-time load of the sample store.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "creature/core/genes512.h"
#include "creature/core/vorpel_genes_stuff.h"
#include "creature/core/vorpel_mixer_stuff.h"
#include "tests/creature/core/genes_test_encoder.h"
#include "tools/creature_samples/sample_set.h"

namespace {

using namespace creature::VorpelCore::VorpelMixer;
namespace samples = creature::samples;

// The full contents of the three sample files, kept in memory so that the benchmarks time parsing
// and not the disk.
struct Texts {
    std::string genes;
    std::string samplesFile;
    std::string animations;
};

// The files are read on the first call only. Both benchmarks make that call before their timed
// loop.
const Texts& SetTexts() {
    static const Texts texts = {samples::ReadFile(samples::GenesFile(CREATURE_SAMPLES_DIR)),
                                samples::ReadFile(samples::SamplesFile(CREATURE_SAMPLES_DIR)),
                                samples::ReadFile(samples::AnimationsFile(CREATURE_SAMPLES_DIR))};
    return texts;
}

// Genes texts of creatures the sample set can draw: parts of its two classes, any body, colours and
// skins, a quarter of them mystic.
std::vector<std::string> CreatureGenes(size_t count) {
    // The fixed seed gives the same creatures in each run, so timings can be compared. Adding or
    // removing a draw below changes every creature after it.
    std::mt19937 random(20261230);
    std::vector<std::string> out;
    for (size_t i = 0; i < count; ++i) {
        creature::VorpelCore::VorpelMixer::testing::GenesEncoder e;
        e.Class(random() % 19).BodySkin(random() % 2).Body(0, random() % 4).Primary(0, random() % 64);
        bool mystic = random() % 4 == 0;
        for (int block = 0; block < 6; ++block) {
            // The mystic mark goes on block 0 alone; the other five parts stay plain even for a
            // mystic creature.
            e.Part(block, random() % 2, 0, mystic && block == 0 ? 1 : 0);
        }
        out.push_back("0x" + e.Genes().ToHex());
    }
    return out;
}

void BM_GenesToMixedAsset(benchmark::State& state) {
    VorpelGenesStuff genes;
    VorpelMixerStuff store;
    genes.Load(SetTexts().genes);
    // Loading is done before the loop and is not part of the time per creature; BM_StoreLoad
    // measures it.
    store.Load(SetTexts().samplesFile, SetTexts().animations);
    std::vector<std::string> creatures = CreatureGenes(256);
    size_t next = 0;
    for (auto _ : state) {
        // Walks the 256 texts in a circle, so the result averages over varied creatures instead of
        // one.
        const std::string& text = creatures[next++ % creatures.size()];
        VorpelBodyStructure body = genes.GetVorpelBodyStructure512(Genes512::FromGenesText(text));
        AdultCombo combo = genes.GetAdultCombo(body);
        int32_t variant = genes.GetVorpelColorVariant(body);
        int32_t mask = genes.GetVorpelColorPartShift(variant);
        std::vector<ColorVariant> variants;
        for (int k = 0; k < 7; ++k) {
            // Bit 6 of the mask belongs to k = 0 and bit 0 to k = 6. A mask of 65 (binary 1000001)
            // gives 2 to the first and last entries and 0 to the five between.
            variants.push_back({static_cast<BoneComboType>(k), static_cast<uint8_t>(variant),
                                static_cast<uint8_t>((mask >> (6 - k)) & 1 ? 2 : 0)});
        }
        MixedSkeletonData mixed = store.GenerateAssetLite(combo, variants, "");
        benchmark::DoNotOptimize(mixed);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GenesToMixedAsset)->Unit(benchmark::kMicrosecond);

void BM_StoreLoad(benchmark::State& state) {
    const Texts& texts = SetTexts();
    for (auto _ : state) {
        // Created inside the loop so that each pass loads into empty stores; their construction
        // and destruction are timed as well.
        VorpelGenesStuff genes;
        VorpelMixerStuff store;
        genes.Load(texts.genes);
        store.Load(texts.samplesFile, texts.animations);
        benchmark::DoNotOptimize(store);
    }
    // Each pass takes in all three texts, so the rate reported is bytes of sample text per second.
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations()) *
        static_cast<int64_t>(texts.genes.size() + texts.samplesFile.size() + texts.animations.size()));
}
BENCHMARK(BM_StoreLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
