// A client frame in the first scene at 1280x720 on Mesa's software renderer
// (SDL's offscreen driver): CPU time per frame split into update (events and
// the world's frame), UI and draw, and the draw calls of a frame. Run:
//   build/bench/app/client_frame_bench

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/game_client.h"
#include "engine/platform/app_paths.h"

namespace {

// Walks the mech in a slow circle so the camera and the mover work every frame.
class Circling : public frontend::MoveAxesSource {
public:
    double Time = 0.0;
    glm::vec2 MoveAxes() const override {
        return {static_cast<float>(std::cos(Time * 0.7)), static_cast<float>(std::sin(Time * 0.7))};
    }
};

void BM_ClientFrameFirstScene(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The settings store preferences: in a folder of the run, never the user's.
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "clanqor_client_frame_bench";
    engine::SetAppDataDir(data);
    app::ClientOptions options;
    options.AssetsFolder = CLANQOR_ASSETS_DIR;
    options.Width = 1280;
    options.Height = 720;
    options.MaxFps = 1000;  // no vsync wait inside the measured frame
    app::GameClient client(11, options);
    if (!client.Start()) {
        state.SkipWithError("the client did not start");
        return;
    }
    for (int i = 0; i < 60 && !client.FirstSceneLoad()->IsDone(); ++i) client.Frame();
    Circling circling;
    client.SetMoveSource(&circling);
    for (int i = 0; i < 10; ++i) client.Frame();

    double update = 0.0, ui = 0.0, draw = 0.0, drawCalls = 0.0, uiDrawCalls = 0.0;
    for (auto _ : state) {
        circling.Time = client.World().Time();
        client.Frame();
        const app::FrameTimings& t = client.LastTimings();
        update += t.Events + t.Update;
        ui += t.Ui;
        draw += t.Draw;
        drawCalls += client.LastRenderStats().DrawCalls;
        uiDrawCalls += client.LastUiDrawCalls();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["update_us"] = update / n * 1e6;
    state.counters["ui_us"] = ui / n * 1e6;
    state.counters["draw_us"] = draw / n * 1e6;
    state.counters["scene_draw_calls"] = drawCalls / n;
    state.counters["ui_draw_calls"] = uiDrawCalls / n;
    state.counters["fps"] = n / (update + ui + draw);
}
BENCHMARK(BM_ClientFrameFirstScene)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
