#pragma once
// The client role: the window, the world on the real clock with its frame
// order, and input before and drawing after it each frame:
//   events (window, UI, input handlers) -> World::Frame -> UI -> draw -> swap.
// Loading happens a step per frame (engine/scene/scene_manager.h); nothing in
// a frame waits on the network or a file.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_context.h"
#include "engine/ui/widgets.h"
#include "frontend/first_scene/first_scene.h"
#include "frontend/first_scene/move_axes.h"
#include "frontend/first_scene/settings_overlay.h"
#include "app/client_controls.h"

union SDL_Event;

namespace app {

struct ClientOptions {
    std::filesystem::path AssetsFolder;
    int Width = 1280;
    int Height = 720;
    // 0: pace by the display's refresh (vsync); otherwise at most this many
    // frames per second, and vsync off.
    int MaxFps = 0;
    bool HiddenWindow = false;
};

// CPU seconds of the last frame, by part.
struct FrameTimings {
    double Events = 0.0;
    double Update = 0.0;
    double Ui = 0.0;
    double Draw = 0.0;
    double Total() const { return Events + Update + Ui + Draw; }
};

class GameClient {
public:
    GameClient(uint64_t seed, ClientOptions options);
    ~GameClient();

    // Opens the window and queues the first scene; false (logged) when the
    // window or the content cannot be had.
    bool Start();
    // Frames until asked to stop (the window closed, or stopRequested).
    void Run(const std::atomic<bool>& stopRequested);
    // One whole frame; false once the user has asked to quit.
    bool Frame();

    // Called with every event the window and the UI did not take, before the
    // world's frame: the input system hooks in here.
    void AddEventHandler(std::function<void(const SDL_Event&)> handler) { _eventHandlers.push_back(std::move(handler)); }
    // Called each frame between the UI's begin and end, after the screen's
    // widgets, for screens drawn by hand.
    void AddUiHook(std::function<void()> hook) { _uiHooks.push_back(std::move(hook)); }
    // Called when the frame is drawn, before it is shown (screenshots read it here).
    void AddDrawnHook(std::function<void()> hook) { _drawnHooks.push_back(std::move(hook)); }

    engine::World& World() { return _world; }
    engine::render::Window* Window() { return _window.get(); }
    engine::render::Renderer& Renderer() { return _renderer; }
    engine::ui::Panel& Screen() { return _screen; }
    frontend::SettingsOverlay* Settings() { return _settings.get(); }
    ClientControls& Controls() { return _controls; }
    engine::SceneLoadHandle FirstSceneLoad() const { return _firstLoad; }
    const FrameTimings& LastTimings() const { return _timings; }
    const engine::render::RenderStats& LastRenderStats() const { return _renderer.LastStats(); }
    int LastUiDrawCalls() const { return _ui ? _ui->LastDrawCalls() : 0; }
    // Replaces the keyboard as the source of the first scene's walking.
    void SetMoveSource(const frontend::MoveAxesSource* source);

private:
    void HandleEvents();
    void Pace();

    // In this order so that everything holding GL objects (the renderer's
    // shaders, the content's models, the world's meshes, the UI) goes before
    // the window and its context, and the world before the content it uses.
    ClientOptions _options;
    engine::RealClock _clock;
    frontend::KeyboardMoveAxes _keyboard;
    std::unique_ptr<engine::render::Window> _window;
    engine::render::Renderer _renderer;
    std::unique_ptr<frontend::FirstSceneContent> _content;
    // Before the world: the mech's input controller and the sound components point into it.
    ClientControls _controls;
    engine::World _world;
    std::unique_ptr<engine::ui::UiContext> _ui;
    engine::ui::Panel _screen;
    std::unique_ptr<frontend::SettingsOverlay> _settings;
    engine::SceneLoadHandle _firstLoad;
    std::vector<std::function<void(const SDL_Event&)>> _eventHandlers;
    std::vector<std::function<void()>> _uiHooks;
    std::vector<std::function<void()>> _drawnHooks;
    FrameTimings _timings;
    std::chrono::steady_clock::time_point _nextFrame;
    bool _quit = false;
};

}  // namespace app
