/*
 * Holds the current state of keyboard, mouse and game controllers and tells the action sets when
 * it changes. HandleEvent translates SDL events into the setters, which drop invalid or unchanged
 * input, store the rest and call Changed. That makes each registered set evaluate its actions, and
 * those come back through Read for their values. Pointer events take a separate path straight to
 * their listeners, and touches leave no state behind. BeginFrame has to run before the frame's
 * events are handled, or it would wipe the flags they set.
 */
#include "engine/input/input_system.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/input/input_actions.h"

namespace engine {
namespace {

// The 16-bit range is lopsided, so each side has its own divisor: 32767 gives exactly 1 and -32768
// exactly -1. A vertical stick axis pushed fully up arrives as -32768 and leaves as 1.
float AxisFromSdl(SDL_GameControllerAxis axis, int16_t raw) {
    float v = raw >= 0 ? raw / 32767.f : raw / 32768.f;
    // SDL's sticks grow downwards; ours grow upwards like every other 2D value here.
    if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) {
        v = -v;
    }
    return v;
}

// The range checks here guard the bitset and array lookups below. bitset::test throws on a bad
// index, and indexing an array out of range is undefined.
bool ValidButton(int button) {
    return button >= 0 && button < SDL_CONTROLLER_BUTTON_MAX;
}
bool ValidAxis(int axis) {
    return axis >= 0 && axis < SDL_CONTROLLER_AXIS_MAX;
}
// SDL_SCANCODE_UNKNOWN is refused as well, so a composite's key slot left at its default 0 reads
// as not pressed.
bool ValidKey(int key) {
    return key > SDL_SCANCODE_UNKNOWN && key < SDL_NUM_SCANCODES;
}

}  // namespace

// A composite is made of keys and so belongs to the keyboard. Kind::None has no device of its own
// and gives the same answer.
InputDeviceKind InputControl::DeviceKind() const {
    switch (ControlKind) {
        case Kind::Key:
        case Kind::Composite2D:
        case Kind::None:
            return InputDeviceKind::Keyboard;
        case Kind::MouseButton:
            return InputDeviceKind::Mouse;
        case Kind::GamepadButton:
        case Kind::GamepadAxis:
        case Kind::GamepadStick:
            return InputDeviceKind::Gamepad;
    }
    return InputDeviceKind::Keyboard;
}

InputSystem::InputSystem() {
    _devices.push_back({kKeyboardId, InputDeviceKind::Keyboard, "Keyboard"});
    _devices.push_back({kMouseId, InputDeviceKind::Mouse, "Mouse"});
}

InputSystem::~InputSystem() = default;

// Walks _sets directly, which works because ResetFrame raises no events and so cannot run a
// handler that changes the list.
void InputSystem::BeginFrame() {
    for (InputActionSet* set : _sets) {
        set->ResetFrame();
    }
}

void InputSystem::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (event.key.repeat == 0) {
                SetKey(event.key.keysym.scancode, event.type == SDL_KEYDOWN);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches reach us as finger events; SDL's mouse copies of them would count twice.
            if (event.button.which != SDL_TOUCH_MOUSEID) {
                SetMouseButton(event.button.button, event.type == SDL_MOUSEBUTTONDOWN,
                               {static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                SetMousePosition({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
            }
            break;
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is a device index here; the controller's instance id names it from now on.
            SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
            // A controller that fails to open is never added, and later events carrying its id
            // find no gamepad and are ignored.
            if (!controller) {
                Log::Warning(std::string("Game controller could not be opened: ") + SDL_GetError());
                break;
            }
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            const char* name = SDL_GameControllerName(controller);
            // SDL may return a null name, and a std::string must not be built from null.
            AddGamepad(id, name ? name : "Game controller");
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            // On removal `which` is already the instance id, unlike on arrival. The handle opened
            // on arrival is closed here, and the lookup gives null if the controller was not open.
            if (SDL_GameController* controller = SDL_GameControllerFromInstanceID(event.cdevice.which)) {
                SDL_GameControllerClose(controller);
            }
            RemoveGamepad(event.cdevice.which);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            SetGamepadButton(event.cbutton.which, static_cast<SDL_GameControllerButton>(event.cbutton.button),
                             event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            auto axis = static_cast<SDL_GameControllerAxis>(event.caxis.axis);
            SetGamepadAxis(event.caxis.which, axis, AxisFromSdl(axis, event.caxis.value));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // With the default viewport of 1280 by 720, a finger at (0.5, 0.25) is reported at
            // (640, 180). The viewport must follow the window's size for these to be window
            // pixels.
            PointerEvent::Phase phase = event.type == SDL_FINGERDOWN   ? PointerEvent::Phase::Down
                                        : event.type == SDL_FINGERUP ? PointerEvent::Phase::Up
                                                                     : PointerEvent::Phase::Move;
            // Finger positions come normalised to the window.
            Touch(static_cast<int64_t>(event.tfinger.fingerId), phase,
                  {event.tfinger.x * _viewport.x, event.tfinger.y * _viewport.y});
            break;
        }
        default:
            break;
    }
}

void InputSystem::SetKey(SDL_Scancode key, bool down) {
    // The range check comes first because the bitset lookup throws on a bad index. An unchanged
    // key returns early, sparing the sets a needless evaluation.
    if (!ValidKey(key) || _keys.test(key) == down) {
        return;
    }
    _keys.set(key, down);
    Changed();
}

void InputSystem::SetMouseButton(int button, bool down, Vector2 position) {
    if (button < 0 || button >= static_cast<int>(_mouseButtons.size())) {
        return;
    }
    // The position is kept even when the button's state turns out to be unchanged.
    _mousePosition = position;
    if (_mouseButtons.test(button) == down) {
        return;
    }
    _mouseButtons.set(button, down);
    // Actions are evaluated before the pointer event goes out, so a pointer listener already sees
    // them pressed or released.
    Changed();
    if (button == SDL_BUTTON_LEFT) {
        PointerEvent e{PointerEvent::kMousePointer, down ? PointerEvent::Phase::Down : PointerEvent::Phase::Up,
                       position};
        Pointer.Raise("Pointer", e);
    }
}

// No InputControl reads the mouse position, so moving does not re-evaluate the action sets.
// Listeners hear of movement only during a drag with the left button; hovering just updates the
// stored position.
void InputSystem::SetMousePosition(Vector2 position) {
    _mousePosition = position;
    if (_mouseButtons.test(SDL_BUTTON_LEFT)) {
        Pointer.Raise("Pointer", PointerEvent{PointerEvent::kMousePointer, PointerEvent::Phase::Move, position});
    }
}

void InputSystem::AddGamepad(int32_t instanceId, std::string name) {
    // Negative ids are refused because kNoDevice, the keyboard and the mouse use them.
    if (instanceId < 0 || FindGamepad(instanceId)) {
        return;
    }
    // A new gamepad starts with every button up and every axis at zero, so no action can change
    // and Changed is not called.
    _gamepads.push_back({instanceId, {}, {}});
    _devices.push_back({instanceId, InputDeviceKind::Gamepad, std::move(name)});
    Log::Info("Input device added: " + _devices.back().Name);
    // Passed on as a copy, since a handler that adds or removes a gamepad could move or erase the
    // element in _devices.
    InputDevice device = _devices.back();
    DeviceChanged.Raise("DeviceChanged", device, InputDeviceChange::Added);
}

// The kind is checked along with the id, so the fixed keyboard and mouse entries cannot be removed
// this way.
void InputSystem::RemoveGamepad(int32_t instanceId) {
    auto it = std::find_if(_devices.begin(), _devices.end(), [&](const InputDevice& d) {
        return d.Id == instanceId && d.Kind == InputDeviceKind::Gamepad;
    });
    if (it == _devices.end()) {
        return;
    }
    // Copied before the erase, because the log line and the event still need it. The gamepad's
    // state must also be gone before Changed runs, or Read would still find its buttons held.
    // Listeners of DeviceChanged come last and see the actions already cancelled.
    InputDevice device = *it;
    _devices.erase(it);
    std::erase_if(_gamepads, [&](const Gamepad& g) { return g.Id == instanceId; });
    Log::Info("Input device removed: " + device.Name);
    // Its buttons and sticks are gone: held actions let go.
    Changed();
    DeviceChanged.Raise("DeviceChanged", device, InputDeviceChange::Removed);
}

void InputSystem::SetGamepadButton(int32_t instanceId, SDL_GameControllerButton button, bool down) {
    Gamepad* pad = FindGamepad(instanceId);
    // The order of these tests matters: the pad must exist and the button be in range before its
    // bit is read.
    if (!pad || !ValidButton(button) || pad->Buttons.test(button) == down) {
        return;
    }
    pad->Buttons.set(button, down);
    Changed();
}

void InputSystem::SetGamepadAxis(int32_t instanceId, SDL_GameControllerAxis axis, float value) {
    Gamepad* pad = FindGamepad(instanceId);
    if (!pad || !ValidAxis(axis)) {
        return;
    }
    // Clamping alone would let NaN through, and since NaN never equals itself, the check below
    // would then treat each repeat as a change. Infinity becomes 0 as well, not 1.
    value = std::isfinite(value) ? std::clamp(value, -1.f, 1.f) : 0.f;
    if (pad->Axes[axis] == value) {
        return;
    }
    pad->Axes[axis] = value;
    Changed();
}

// Raises only the pointer event: touches move neither the stored mouse position nor any action.
void InputSystem::Touch(int64_t fingerId, PointerEvent::Phase phase, Vector2 position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
        return;
    }
    Pointer.Raise("Pointer", PointerEvent{fingerId, phase, position});
}

// The pointer leads into _devices, so it should not be kept across adding or removing a gamepad.
const InputDevice* InputSystem::FindDevice(int32_t id) const {
    for (const auto& d : _devices) {
        if (d.Id == id) {
            return &d;
        }
    }
    return nullptr;
}

bool InputSystem::KeyDown(SDL_Scancode key) const {
    return ValidKey(key) && _keys.test(key);
}

bool InputSystem::MouseButtonDown(int button) const {
    return button >= 0 && button < static_cast<int>(_mouseButtons.size()) && _mouseButtons.test(button);
}

const InputSystem::Gamepad* InputSystem::FindGamepad(int32_t id) const {
    for (const auto& g : _gamepads) {
        if (g.Id == id) {
            return &g;
        }
    }
    return nullptr;
}

InputSystem::Gamepad* InputSystem::FindGamepad(int32_t id) {
    // Casting const away is valid because this overload is called on a non-const system, whose
    // gamepads are themselves not const.
    return const_cast<Gamepad*>(static_cast<const InputSystem*>(this)->FindGamepad(id));
}

// Scalar controls use x and leave y at zero, so callers can treat every control as a 2D value and
// compare lengths.
Vector2 InputSystem::Read(const InputControl& control, const std::vector<int32_t>& devices,
                          int32_t* fromDevice) const {
    auto allowed = [&](int32_t id) {
        return devices.empty() || std::find(devices.begin(), devices.end(), id) != devices.end();
    };
    auto key = [&](int code) { return ValidKey(code) && _keys.test(code) ? 1.f : 0.f; };
    Vector2 best{0.f};
    int32_t bestDevice = kNoDevice;
    auto offer = [&](Vector2 v, int32_t device) {
        // Compares squared lengths, so an axis at -0.8 beats one at 0.5 and keeps its sign. A
        // control at rest never wins, which leaves the device at kNoDevice, and on a tie the
        // gamepad connected first is kept.
        if (glm::dot(v, v) > glm::dot(best, best)) {
            best = v;
            bestDevice = device;
        }
    };
    switch (control.ControlKind) {
        case InputControl::Kind::None:
            break;
        case InputControl::Kind::Key:
            if (allowed(kKeyboardId)) {
                offer({key(control.Code), 0.f}, kKeyboardId);
            }
            break;
        case InputControl::Kind::Composite2D:
            if (allowed(kKeyboardId)) {
                // Opposite keys cancel out. Up and right together give (1, 1) with length 1.414,
                // which is scaled to about (0.707, 0.707); a single key keeps its length of 1.
                Vector2 v{key(control.Keys[3]) - key(control.Keys[2]), key(control.Keys[0]) - key(control.Keys[1])};
                // Diagonals are as fast as straight lines.
                float length = glm::length(v);
                offer(length > 1.f ? v / length : v, kKeyboardId);
            }
            break;
        case InputControl::Kind::MouseButton:
            if (allowed(kMouseId)) {
                offer({MouseButtonDown(control.Code) ? 1.f : 0.f, 0.f}, kMouseId);
            }
            break;
        case InputControl::Kind::GamepadButton:
        case InputControl::Kind::GamepadAxis:
        case InputControl::Kind::GamepadStick:
            // All allowed gamepads are offered in turn, so one binding serves several controllers
            // and the strongest reading wins.
            for (const auto& pad : _gamepads) {
                if (!allowed(pad.Id)) {
                    continue;
                }
                if (control.ControlKind == InputControl::Kind::GamepadButton) {
                    offer({ValidButton(control.Code) && pad.Buttons.test(control.Code) ? 1.f : 0.f, 0.f}, pad.Id);
                } else if (control.ControlKind == InputControl::Kind::GamepadAxis) {
                    offer({ValidAxis(control.Code) ? pad.Axes[control.Code] : 0.f, 0.f}, pad.Id);
                } else if (control.Code == InputControl::LeftStick) {
                    offer({pad.Axes[SDL_CONTROLLER_AXIS_LEFTX], pad.Axes[SDL_CONTROLLER_AXIS_LEFTY]}, pad.Id);
                } else {
                    // Any stick code other than LeftStick reads the right stick.
                    offer({pad.Axes[SDL_CONTROLLER_AXIS_RIGHTX], pad.Axes[SDL_CONTROLLER_AXIS_RIGHTY]}, pad.Id);
                }
            }
            break;
    }
    if (fromDevice) {
        *fromDevice = bestDevice;
    }
    return best;
}

// Called from the InputActionSet constructor. Only the address is stored, and a set already listed
// is not added again, so it is evaluated once per change.
void InputSystem::Register(InputActionSet& set) {
    if (std::find(_sets.begin(), _sets.end(), &set) == _sets.end()) {
        _sets.push_back(&set);
    }
}

void InputSystem::Unregister(InputActionSet& set) {
    std::erase(_sets, &set);
}

void InputSystem::Changed() {
    // A handler may create or drop a set; walk a copy.
    std::vector<InputActionSet*> sets = _sets;
    for (InputActionSet* set : sets) {
        // A set destroyed by an earlier handler has unregistered itself, so its copied pointer is
        // compared here but not followed. A set registered during the walk is not in the copy and
        // waits for the next change.
        if (std::find(_sets.begin(), _sets.end(), set) != _sets.end()) {
            set->Evaluate();
        }
    }
}

}  // namespace engine
