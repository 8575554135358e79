// Genes to a posed creature ready to draw (build, read, first pose and its triangle list), and one
// frame of 50 animated creatures (animation step, pose, world transforms, triangle lists).

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "creature/mixer.h"
#include "engine/skeleton2d/animation_state.h"
#include "engine/skeleton2d/draw_list.h"
#include "engine/skeleton2d/skeleton.h"
#include "tests/creature/core/genes_test_encoder.h"

namespace {

namespace s2d = engine::skeleton2d;
using creature::MixerEntry;

// Both statics are built once and shared by the benchmarks. The registry comes first because the
// entry is constructed from it; statics are destroyed in reverse order, so it also outlives the
// entry.
const creature::Vorpel2dBuilder& Builder() {
    static creature::ShaderRegistry shaders = [] {
        creature::ShaderRegistry s;
        s.Register("Vorpel/Splat");
        s.Register("Vorpel/SplatGraphic");
        return s;
    }();
    static MixerEntry entry(creature::ResourceFolder(CREATURE_SAMPLES_ROOT), shaders);
    entry.Init();
    return *entry.Builder();
}

// Genes of creatures the set draws: any class, part values 0 to 7, bodies, skins, colours; with
// mysticShare 4 a quarter of them with a mystic part, with 1 all of them, with 0 none.
std::vector<std::string> CreatureGenes(size_t count, uint32_t mysticShare = 4) {
    // The class values to draw from, with 6 to 15 left out. The `% 9` in the draws below is this
    // array's length and must change with it.
    const uint32_t classes[] = {0, 1, 2, 3, 4, 5, 16, 17, 18};
    std::mt19937 random(20261230);
    std::vector<std::string> out;
    for (size_t i = 0; i < count; ++i) {
        creature::VorpelCore::VorpelMixer::testing::GenesEncoder e;
        e.Class(classes[random() % 9]).BodySkin(random() % 4).Body(0, random() % 4).Primary(0, random() % 8);
        // The test for 0 comes first to avoid a modulo by zero. It also skips the draw, so with
        // the same seed a share of 0 gives different parts from the other shares, not the same
        // creatures without marks.
        bool mystic = mysticShare != 0 && random() % mysticShare == 0;
        for (int block = 0; block < 6; ++block) {
            e.Part(block, classes[random() % 9], random() % 8, mystic && block == 5 ? 1 : 0);
        }
        out.push_back("0x" + e.Genes().ToHex());
    }
    return out;
}

// One creature with its animation. The asset is declared first because the skeleton and the state
// are built from its data; it is then initialised before them and destroyed after them. The
// initialisers read `asset`, since `a` is empty once moved from.
struct Posed {
    std::shared_ptr<const creature::SkeletonDataAsset> asset;
    std::unique_ptr<s2d::Skeleton> skeleton;
    std::unique_ptr<s2d::AnimationState> state;
    s2d::DrawList list;

    explicit Posed(std::shared_ptr<const creature::SkeletonDataAsset> a)
        : asset(std::move(a)),
          skeleton(std::make_unique<s2d::Skeleton>(asset->skeletonData)),
          state(std::make_unique<s2d::AnimationState>(asset->stateData)) {
        state->SetAnimation(0, "action/idle/normal", true);
    }
    // The order matters: advance the time, write the animation into the bones, compute world
    // transforms from those bones, then build triangles from the transforms. Building the list
    // earlier would draw the previous pose.
    void Frame(float delta) {
        state->Update(delta);
        state->Apply(*skeleton);
        skeleton->UpdateWorldTransform();
        s2d::BuildDrawList(*skeleton, list);
    }
};

// Argument: 0 plain creatures only, 1 mystic ones only (their marks add about 1200 attachments),
// 4 a quarter mystic.
void BM_GenesToPosedCreature(benchmark::State& state) {
    // Fetched before the loop, so setting up the builder is not timed.
    const auto& builder = Builder();
    std::vector<std::string> genes = CreatureGenes(256, static_cast<uint32_t>(state.range(0)));
    size_t next = 0;
    for (auto _ : state) {
        // The id keeps counting while the genes repeat after 256: pass 257 builds genes[0] again
        // under the id "256".
        auto result =
            builder.BuildSpineFromGene(std::to_string(next), genes[next % genes.size()], 0.01F, true);
        ++next;
        // Tested before the asset is used. SkipWithError does not leave the loop by itself, hence
        // the break.
        if (!result.Ok()) {
            state.SkipWithError("a creature did not build");
            break;
        }
        Posed posed(result.skeletonDataAsset);
        // A step of 0 seconds poses the creature at the start of its idle animation.
        posed.Frame(0.0F);
        benchmark::DoNotOptimize(posed.list.TriangleCount());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GenesToPosedCreature)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_FrameOf50Creatures(benchmark::State& state) {
    const auto& builder = Builder();
    // Uses the default share, so about a quarter of the 50 are mystic and their heavier
    // attachments weigh on the frame.
    std::vector<std::string> genes = CreatureGenes(50);
    std::vector<std::unique_ptr<Posed>> creatures;
    for (size_t i = 0; i < genes.size(); ++i) {
        creatures.push_back(std::make_unique<Posed>(
            builder.BuildSpineFromGene(std::to_string(i), genes[i], 0.01F, false).skeletonDataAsset));
    }
    size_t triangles = 0;
    for (auto _ : state) {
        for (auto& c : creatures) {
            // Each pass advances all the creatures by one frame at 60 per second. The animation
            // loops, so the work goes on however many passes are run.
            c->Frame(1.0F / 60.0F);
            // Overwritten by each creature in turn, so the counter reports the last creature's
            // triangles and not the sum of the 50.
            triangles = c->list.TriangleCount();
        }
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles_last"] = static_cast<double>(triangles);
}
BENCHMARK(BM_FrameOf50Creatures)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
