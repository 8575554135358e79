/*
 * Runs the client's main loop around one window and one world. Start opens the window, loads the
 * content, wires the controls and queues the first scene; Run then alternates Frame and Pace until
 * a stop is requested or the user quits. Within a frame, events come first, then the world's
 * update, then the UI and the drawing, so input acts on the same frame's update. Handlers and
 * hooks run in the order they were added, the client's own controls first.
 */
#include "app/game_client.h"

#include <SDL2/SDL.h>

#include <thread>

#include "engine/core/log.h"
#include "engine/platform/app_paths.h"
#include "engine/render/gl.h"
#include "engine/ui/ui_draw.h"
#include "mech/movement_controller.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// A minimised window draws nothing; the world still runs, at this pace.
constexpr double kMinimisedFrameSeconds = 1.0 / 20.0;

}  // namespace

GameClient::GameClient(uint64_t seed, ClientOptions options) : _options(std::move(options)), _world(_clock, seed) {
    _screen.Background = false;
    _screen.Size = engine::ui::kReferenceSize;
}

GameClient::~GameClient() = default;

bool GameClient::Start() {
    engine::Log::Info("=== Client Build ===");
    engine::render::WindowSettings settings;
    settings.Width = _options.Width;
    settings.Height = _options.Height;
    // With a frame cap set, vsync is off so that Pace alone does the waiting.
    settings.SwapInterval = _options.MaxFps > 0 ? 0 : 1;
    settings.Hidden = _options.HiddenWindow;
    _window = std::make_unique<engine::render::Window>(settings);
    if (!_window->Ok()) {
        engine::Log::Error(_window->Error());
        return false;
    }
    engine::Log::Info("Video driver " + _window->DriverName() + ", OpenGL " + _window->GlVersion() +
                      (_window->VsyncOn() ? ", vsync on" : ", vsync off"));
    std::string error;
    _content = frontend::FirstSceneContent::Load(_options.AssetsFolder, &error);
    if (!_content) {
        engine::Log::Error("Game content not loaded from " + _options.AssetsFolder.string() + ": " + error);
        return false;
    }
    _ui = std::make_unique<engine::ui::UiContext>(*_window, engine::ui::DefaultFontFile(_options.AssetsFolder));
    _settings = std::make_unique<frontend::SettingsOverlay>(_screen);
    // The sounds and the language table come from the same content.
    engine::SetResourcesDir(_options.AssetsFolder);
    _controls.Start(_world, *_settings);
    AddEventHandler([this](const SDL_Event& event) { _controls.HandleEvent(event); });
    AddUiHook([this] { _controls.DrawSticks(); });

    engine::SceneManager& scenes = engine::SceneManager::Of(_world);
    frontend::FirstScene::Register(_world, scenes, *_content, &_keyboard);
    _firstLoad = scenes.LoadScene(frontend::FirstScene::SceneName(frontend::FirstScene::kStartMap));
    // Pace counts from here, so the time spent loading above is not treated as lateness.
    _nextFrame = Clock::now();
    return true;
}

void GameClient::SetMoveSource(const frontend::MoveAxesSource* source) {
    // Reaches only objects that exist now; a MoveAxesInput added later keeps its own source until
    // this is called again.
    for (size_t i = 0; i < _world.ObjectCount(); ++i)
        if (auto* input = _world.ObjectAt(i).GetComponent<frontend::MoveAxesInput>()) input->Source = source;
}

void GameClient::HandleEvents() {
    // The sticks are placed for the current window size before any event is handled.
    _controls.BeginFrame(_window->Width(), _window->Height());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            // The queue is still drained and the current frame completes; Frame reports the quit
            // at its end.
            _quit = true;
            continue;
        }
        if (_window->HandleEvent(event)) {
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine::Log::Info("Window lost the focus");
        }
        // An event the UI takes goes no further, so it neither toggles the settings nor reaches
        // the handlers.
        if (_ui && _ui->ProcessEvent(event)) continue;
        // Key repeats are ignored, so holding Escape toggles once. The handlers below still
        // receive the key.
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE && !event.key.repeat && _settings)
            _settings->ToggleOpen();
        for (auto& handler : _eventHandlers) handler(event);
    }
}

bool GameClient::Frame() {
    if (!_window) return false;
    const Clock::time_point t0 = Clock::now();
    HandleEvents();
    const Clock::time_point t1 = Clock::now();
    _world.Frame();
    // Compared before and after AfterWorldFrame to catch the one frame in which a controller
    // appears; walking then switches from the keyboard to the controls.
    const bool hadController = _controls.Controller() != nullptr;
    _controls.AfterWorldFrame(_world);
    if (!hadController && _controls.Controller()) SetMoveSource(&_controls);
    const Clock::time_point t2 = Clock::now();
    // Both start at t2, so a minimised frame reports zero for UI and drawing.
    Clock::time_point t3 = t2, t4 = t2;
    if (!_window->Minimised()) {
        _ui->BeginFrame();
        engine::ui::DrawScreen(_screen, _world.Time());
        for (auto& hook : _uiHooks) hook();
        t3 = Clock::now();
        // The world is rendered after the widgets are described but before EndFrame submits them,
        // which puts the UI on top.
        _renderer.Render(_world, _window->Width(), _window->Height());
        // The UI gets the whole window, whatever viewport the renderer left set.
        glViewport(0, 0, _window->Width(), _window->Height());
        _ui->EndFrame();
        for (auto& hook : _drawnHooks) hook();
        _window->Swap();
        t4 = Clock::now();
    }
    _timings = {Seconds(t0, t1), Seconds(t1, t2), Seconds(t2, t3), Seconds(t3, t4)};
    return !_quit;
}

// Sleeps until the next frame is due, measured from a running schedule rather than from the end of
// the work. With MaxFps 100 the step is 10 ms, so 4 ms of work leaves about 6 ms of sleep. A 15 ms
// frame ends 5 ms late and the schedule is kept, so following frames make it up; a 35 ms frame is
// 25 ms late and the schedule restarts from now.
void GameClient::Pace() {
    double frame = 0.0;
    if (_window->Minimised()) frame = kMinimisedFrameSeconds;
    else if (_options.MaxFps > 0) frame = 1.0 / _options.MaxFps;
    else if (!_window->VsyncOn()) frame = 1.0 / 60.0;  // the driver refused vsync: cap by hand
    // With vsync the swap does the pacing and _nextFrame is left to go stale; the check below
    // resets it when pacing by hand resumes, such as after minimising.
    if (frame <= 0.0) return;
    _nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frame));
    const Clock::time_point now = Clock::now();
    // Behind by more than a frame (a stall): start counting afresh rather than racing to catch up.
    if (_nextFrame < now - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frame)))
        _nextFrame = now;
    std::this_thread::sleep_until(_nextFrame);
}

void GameClient::Run(const std::atomic<bool>& stopRequested) {
    while (!stopRequested.load()) {
        // Leaves before Pace, so quitting does not wait out another frame.
        if (!Frame()) break;
        Pace();
    }
    engine::Log::Info("=== Client stopped ===");
}

}  // namespace app
