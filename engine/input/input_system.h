#pragma once
// The client's input devices and their current state: keyboard, mouse, game controllers and
// touch. The window loop hands every SDL event to HandleEvent(); tests and tools drive the same
// state through the plain setters, so everything above this runs headless.
//
// Action sets registered here are re-evaluated after every change of state, so a press and a
// release inside one frame are both seen ("pressed this frame" and "released this frame").

#include <SDL.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/event.h"

namespace engine {

using Vector2 = glm::vec2;

class InputActionSet;

enum class InputDeviceKind : uint8_t { Keyboard, Mouse, Gamepad };

struct InputDevice {
    int32_t Id = 0;
    InputDeviceKind Kind = InputDeviceKind::Keyboard;
    std::string Name;
};

// What happened to a device. Every value is reported as it stands; listeners decide which ones
// matter to them.
enum class InputDeviceChange : int32_t {
    Added,
    Removed,
    Disconnected,
    Reconnected,
    Enabled,
    Disabled,
    UsageChanged,
    ConfigurationChanged,
    SoftReset,
    HardReset,
    Destroyed,
};

// One physical control, or a composite of keys read as one 2D value.
struct InputControl {
    enum class Kind : uint8_t { None, Key, MouseButton, GamepadButton, GamepadAxis, GamepadStick, Composite2D };
    enum Stick : int { LeftStick = 0, RightStick = 1 };

    Kind ControlKind = Kind::None;
    int Code = 0;                    // scancode, mouse button, controller button or axis, stick
    std::array<int, 4> Keys{};       // Composite2D: up, down, left, right scancodes

    static InputControl Key(SDL_Scancode key) { return {Kind::Key, key, {}}; }
    static InputControl Mouse(int button) { return {Kind::MouseButton, button, {}}; }
    static InputControl GamepadButton(SDL_GameControllerButton button) { return {Kind::GamepadButton, button, {}}; }
    // Triggers read 0..1, stick axes -1..1 with up positive.
    static InputControl GamepadAxis(SDL_GameControllerAxis axis) { return {Kind::GamepadAxis, axis, {}}; }
    static InputControl GamepadStick(Stick stick) { return {Kind::GamepadStick, stick, {}}; }
    static InputControl Composite2D(SDL_Scancode up, SDL_Scancode down, SDL_Scancode left, SDL_Scancode right) {
        return {Kind::Composite2D, 0, {up, down, left, right}};
    }
    // The kind of device this control is read from.
    InputDeviceKind DeviceKind() const;
};

// A press, drag or release of the mouse's left button or of one finger, in window pixels with
// y growing downwards.
struct PointerEvent {
    enum class Phase : uint8_t { Down, Move, Up };
    static constexpr int64_t kMousePointer = -1;

    int64_t PointerId = kMousePointer;  // a finger's id for touch
    Phase EventPhase = Phase::Down;
    Vector2 Position{0.f};
};

class InputSystem {
public:
    // Game controllers keep SDL's joystick instance ids (0 and up).
    static constexpr int32_t kNoDevice = -1;
    static constexpr int32_t kKeyboardId = -2;
    static constexpr int32_t kMouseId = -3;

    InputSystem();
    // Action sets registered here must be gone first.
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // Start of a client frame: "this frame" flags of every action go back to false.
    void BeginFrame();
    // Translates one SDL event into the calls below. Events of no interest are ignored.
    void HandleEvent(const SDL_Event& event);
    // Size of the window the touch positions are scaled to.
    void SetViewportSize(Vector2 size) { _viewport = size; }

    // ---- state, as the events report it ----
    void SetKey(SDL_Scancode key, bool down);
    void SetMouseButton(int button, bool down, Vector2 position);
    void SetMousePosition(Vector2 position);
    // A game controller appeared (with its SDL joystick instance id) or went away. Removing an
    // unknown id is ignored, as is adding one twice.
    void AddGamepad(int32_t instanceId, std::string name);
    void RemoveGamepad(int32_t instanceId);
    void SetGamepadButton(int32_t instanceId, SDL_GameControllerButton button, bool down);
    // value in -1..1 for sticks (up positive), 0..1 for triggers; clamped, non-finite reads 0.
    void SetGamepadAxis(int32_t instanceId, SDL_GameControllerAxis axis, float value);
    void Touch(int64_t fingerId, PointerEvent::Phase phase, Vector2 position);

    // ---- reading ----
    // Keyboard and mouse are always present; game controllers while connected.
    const std::vector<InputDevice>& Devices() const { return _devices; }
    const InputDevice* FindDevice(int32_t id) const;
    bool KeyDown(SDL_Scancode key) const;
    bool MouseButtonDown(int button) const;
    Vector2 MousePosition() const { return _mousePosition; }
    // The control's current value from the devices allowed (all when `devices` is empty), the
    // strongest one when several give a value; `fromDevice` gets the device that gave it.
    Vector2 Read(const InputControl& control, const std::vector<int32_t>& devices, int32_t* fromDevice) const;

    Event<const InputDevice&, InputDeviceChange> DeviceChanged;
    Event<const PointerEvent&> Pointer;

    // Action sets re-evaluated on every change of state; sets register themselves.
    void Register(InputActionSet& set);
    void Unregister(InputActionSet& set);

private:
    struct Gamepad {
        int32_t Id = 0;
        std::bitset<SDL_CONTROLLER_BUTTON_MAX> Buttons;
        std::array<float, SDL_CONTROLLER_AXIS_MAX> Axes{};
    };
    const Gamepad* FindGamepad(int32_t id) const;
    Gamepad* FindGamepad(int32_t id);
    void Changed();

    std::vector<InputDevice> _devices;
    std::vector<Gamepad> _gamepads;
    std::bitset<SDL_NUM_SCANCODES> _keys;
    std::bitset<8> _mouseButtons;
    Vector2 _mousePosition{0.f};
    Vector2 _viewport{1280.f, 720.f};
    std::vector<InputActionSet*> _sets;
};

}  // namespace engine
