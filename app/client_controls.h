#pragma once
// The client's input, sound and settings, wired to the first scene: the input system fed with
// the window's events, the on-screen sticks (drawn here, worked by touch or the mouse), the
// mech's input controller once the scene has a mech, the sound device, and the settings,
// sound and language components behind the settings overlay.

#include <memory>

#include <glm/vec2.hpp>

#include "engine/core/event.h"
#include "engine/input/input_system.h"
#include "engine/input/on_screen_joystick.h"
#include "engine/scene/ref.h"
#include "frontend/first_scene/move_axes.h"
#include "frontend/frontend_services.h"
#include "mech/input_controller.h"

union SDL_Event;

namespace engine {
class World;
}
namespace frontend {
class SettingsMenu;
class SettingsOverlay;
}  // namespace frontend

namespace app {

class ClientControls : public frontend::MoveAxesSource, public mech::ControlsLayout, public frontend::SceneChanger {
public:
    ClientControls();
    ~ClientControls() override;
    ClientControls(const ClientControls&) = delete;
    ClientControls& operator=(const ClientControls&) = delete;

    // Opens the sound device and builds the settings objects in `world`, bound to `overlay`.
    void Start(engine::World& world, frontend::SettingsOverlay& overlay);
    // Start of a frame, before the window's events: the sticks follow the window's size.
    void BeginFrame(int width, int height);
    void HandleEvent(const SDL_Event& event);
    // After the world's frame: gives the scene's mech its input controller once it is there,
    // and keeps the overlay and the settings rules in step.
    void AfterWorldFrame(engine::World& world);
    // Draws the on-screen sticks while their layout is shown (inside the UI's frame).
    void DrawSticks() const;

    engine::InputSystem& Input() { return _input; }
    engine::OnScreenJoystickControl& Sticks() { return _sticks; }
    mech::InputController* Controller() const { return _controller.Get(); }

    // The mech's walking comes from its input controller.
    glm::vec2 MoveAxes() const override;
    void ActiveRealJoystick(bool active) override;
    void LoadScene(std::string_view name) override;
    void KeepAcrossScenes(engine::GameObject& object) override;

private:
    void ShowStoredSettings();
    void Relocalize();

    engine::InputSystem _input;
    engine::OnScreenJoystickControl _sticks{&_input};
    engine::World* _world = nullptr;
    frontend::SettingsOverlay* _overlay = nullptr;
    engine::Ref<mech::InputController> _controller;
    engine::Ref<frontend::SettingsMenu> _menu;
    engine::EventHandle _languageChanged;
    bool _audioOpen = false;
    bool _settingsShown = false;
};

}  // namespace app
