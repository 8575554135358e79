// One client frame of 50 animated creatures drawn by the renderer with Mesa's software renderer on
// SDL's offscreen driver: the animation step, pose and mesh of every creature (the world's frame),
// then their drawing, waited for until the pixels are done.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "creature/mixer.h"
#include "creature/skeleton_components.h"
#include "creature/view/creature_renderer.h"
#include "creature/view/creature_shaders.h"
#include "engine/core/clock.h"
#include "engine/render/camera.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_library.h"
#include "engine/render/window.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace {

// Ten columns by five rows give the 50 creatures in the benchmark's name. The camera's centre and
// size are worked out from the same two constants.
constexpr int kColumns = 10;
constexpr int kRows = 5;

// Flattens the catalogue's race groups into pairs of id and gene, in file order. A missing key
// throws from at(), and a file that can't be opened throws from parse, so a bad catalogue ends the
// run instead of giving an empty list.
std::vector<std::pair<std::string, std::string>> CatalogueGenes() {
    std::ifstream file(std::string(CLANQOR_ASSETS_DIR) + "/catalogue/vorpels.json");
    auto catalogue = nlohmann::json::parse(file);
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& group : catalogue.at("VorpelsByRace"))
        for (const auto& vorpel : group.at("Vorpel"))
            out.emplace_back(vorpel.at("TessikId").get<std::string>(), vorpel.at("Gene").get<std::string>());
    return out;
}

void BM_DrawFrameOf50Creatures(benchmark::State& state) {
    // This must be set before the window is made, because SDL picks its video driver when it
    // starts video. The final 1 replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::render::WindowSettings settings;
    // Argument: the window's width (16:9); a small window shows what the draws cost beyond filling.
    settings.Width = static_cast<int>(state.range(0));
    // Multiplying first keeps the integer division exact for the registered widths: 1280 gives 720
    // and 320 gives 180.
    settings.Height = settings.Width * 9 / 16;
    settings.Hidden = true;
    settings.SwapInterval = 0;
    engine::render::Window window(settings);
    if (!window.Ok()) {
        state.SkipWithError(window.Error().c_str());
        return;
    }
    {
        // Locals are destroyed in reverse order, so the world and its creatures go before the
        // materials and the renderer, and all of them go while the window still exists.
        engine::render::Renderer renderer;
        creature::ShaderRegistry names;
        // The shader registration works on the names first, and the mixer is then configured with
        // that same registry, so these steps can't be swapped.
        creature::view::RegisterCreatureShaders(renderer.Shaders(), names);
        creature::Mixer::Configure(creature::ResourceFolder(CREATURE_SAMPLES_ROOT), names);
        creature::Mixer::Init();
        engine::render::TextureLibrary textures(CREATURE_SAMPLES_ROOT);
        creature::view::CreatureMaterials materials(textures);

        engine::ManualClock clock;
        engine::World world(clock, 1);
        auto& eye = world.CreateGameObject("camera");
        eye.GetTransform().SetPosition({kColumns * 0.5f, kRows * 0.5f, -10.0f});
        auto& camera = eye.AddComponent<engine::render::Camera>();
        camera.Projection = engine::render::Projection::Orthographic;
        camera.OrthographicSize = kRows * 0.5f;

        const auto genes = CatalogueGenes();
        for (int i = 0; i < kColumns * kRows; ++i) {
            // A catalogue with fewer than 50 entries starts over from its first, and the remainder
            // needs at least one entry.
            const auto& [id, gene] = genes[static_cast<size_t>(i) % genes.size()];
            auto& object = world.CreateGameObject(id);
            // The remainder gives the column and the integer division the row: creature 23 stands
            // in column 3 of row 2, at (3.4, 2.15).
            object.GetTransform().SetPosition({i % kColumns + 0.4f, i / kColumns + 0.15f, 0.0f});
            auto& creature = object.AddComponent<creature::SkeletonAnimation>();
            if (!creature::Mixer::SpawnSkeletonAnimation(creature, id, gene, 0.004f).Ok()) {
                state.SkipWithError("a creature did not build");
                return;
            }
            // Looping keeps the creature moving however many iterations the benchmark runs.
            creature.AnimationState()->SetAnimation(0, "action/idle/normal", true);
            creature::view::AddCreatureRenderer(object, materials);
        }

        using Clock = std::chrono::steady_clock;
        double pose = 0, draw = 0;
        int64_t triangles = 0, drawCalls = 0;
        for (auto _ : state) {
            const auto start = Clock::now();
            // The step is fixed at a 60th of a second, so the animation advances equally on a slow
            // and a fast machine.
            clock.Advance(1.0 / 60.0);
            world.Frame();
            const auto posed = Clock::now();
            const engine::render::RenderStats stats = renderer.Render(world, window.Width(), window.Height());
            // Without this wait, drawing still in the queue would be left out of the draw time and
            // could slow the next frame's pose time.
            glFinish();
            const auto drawn = Clock::now();
            pose += std::chrono::duration<double>(posed - start).count();
            draw += std::chrono::duration<double>(drawn - posed).count();
            // These two are overwritten, so the counters report the last frame and not a sum.
            triangles = stats.Triangles;
            drawCalls = stats.DrawCalls;
        }
        const double n = static_cast<double>(state.iterations());
        // The sums are in seconds: 0.5 s of posing over 100 frames gives 5000 microseconds each.
        // With another 1.5 s of drawing, fps is 100 / 2.0 = 50.
        state.counters["pose_us"] = pose / n * 1e6;
        state.counters["draw_us"] = draw / n * 1e6;
        state.counters["fps"] = n / (pose + draw);
        state.counters["triangles"] = static_cast<double>(triangles);
        state.counters["draw_calls"] = static_cast<double>(drawCalls);
    }
}
BENCHMARK(BM_DrawFrameOf50Creatures)->Arg(1280)->Arg(320)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
