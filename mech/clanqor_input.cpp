/*
 * Builds the input actions in code: the map and its five actions first, then bindings that name an
 * action and a control scheme, then the schemes, and last the wrapper that looks the actions up by
 * path. A receiver given to SetCallbacks hears the events of those actions through handles kept in
 * the wrapper, which are removed when the receiver changes or the wrapper is destroyed. The
 * position of a scheme is looked up on first use and remembered.
 */
#include "mech/clanqor_input.h"

#include <stdexcept>

namespace mech {
namespace {

using engine::InputActionType;
using engine::InputBinding;
using engine::InputControl;
using engine::InputControlType;

constexpr const char* kJoystick = "Joystick";
constexpr const char* kKeyboardAndMouse = "KeyboardAndMouse";

// Throws when no scheme has the name, so callers can index with the result without checking it.
int SchemeIndex(const engine::InputActionSet& set, std::string_view name) {
    const auto& schemes = set.ControlSchemes();
    for (size_t i = 0; i < schemes.size(); ++i) {
        if (schemes[i].Name == name) {
            return static_cast<int>(i);
        }
    }
    throw std::out_of_range("No control scheme " + std::string(name));
}

}  // namespace

ClanqorInput::ClanqorInput(engine::InputSystem& input) : _set(input) {
    engine::InputActionMap& map = _set.AddMap("MechController");
    map.AddAction("Move", InputActionType::Value, InputControlType::Vector2, true);
    map.AddAction("Aim", InputActionType::Value, InputControlType::Vector2, true);
    map.AddAction("NormalAttack", InputActionType::Button, InputControlType::Button, false);
    map.AddAction("SkillAttack", InputActionType::Button, InputControlType::Button, false);
    map.AddAction("TailAction", InputActionType::Button, InputControlType::Button, false);

    _set.AddBinding({InputControl::GamepadStick(InputControl::LeftStick), kJoystick,
                     engine::StickDeadZone{kMoveDeadZone}, "Move"});
    _set.AddBinding({InputControl::Composite2D(SDL_SCANCODE_W, SDL_SCANCODE_S, SDL_SCANCODE_A, SDL_SCANCODE_D),
                     kKeyboardAndMouse, std::nullopt, "Move"});
    _set.AddBinding({InputControl::GamepadStick(InputControl::RightStick), kJoystick,
                     engine::StickDeadZone{kAimDeadZone}, "Aim"});
    _set.AddBinding({InputControl::GamepadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), kJoystick, std::nullopt,
                     "NormalAttack"});
    _set.AddBinding({InputControl::GamepadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), kJoystick, std::nullopt,
                     "SkillAttack"});
    _set.AddBinding({InputControl::GamepadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), kJoystick, std::nullopt,
                     "TailAction"});

    _set.AddControlScheme({kKeyboardAndMouse, kKeyboardAndMouse});
    _set.AddControlScheme({kJoystick, kJoystick});
    // Has to come after the map and its actions exist, because the constructor binds references to
    // what the lookups return.
    _mechController = std::make_unique<MechControllerActions>(*this);
}

ClanqorInput::~ClanqorInput() = default;

const engine::InputControlScheme& ClanqorInput::KeyboardAndMouseScheme() {
    // A negative index means not looked up yet. The stored value is a position in the scheme list,
    // so it stays right only while the schemes before it are neither removed nor reordered.
    if (_keyboardAndMouseSchemeIndex < 0) {
        _keyboardAndMouseSchemeIndex = SchemeIndex(_set, kKeyboardAndMouse);
    }
    return _set.ControlSchemes()[static_cast<size_t>(_keyboardAndMouseSchemeIndex)];
}

const engine::InputControlScheme& ClanqorInput::JoystickScheme() {
    if (_joystickSchemeIndex < 0) {
        _joystickSchemeIndex = SchemeIndex(_set, kJoystick);
    }
    return _set.ControlSchemes()[static_cast<size_t>(_joystickSchemeIndex)];
}

ClanqorInput::MechControllerActions::MechControllerActions(ClanqorInput& owner)
    : Move(*owner._set.FindAction("MechController/Move", true)),
      Aim(*owner._set.FindAction("MechController/Aim", true)),
      NormalAttack(*owner._set.FindAction("MechController/NormalAttack", true)),
      SkillAttack(*owner._set.FindAction("MechController/SkillAttack", true)),
      TailAction(*owner._set.FindAction("MechController/TailAction", true)),
      _map(*owner._set.FindMap("MechController")) {}

// The events live in the owner's action set, which must still exist here. The owner declares _set
// before _mechController, so members destroyed in reverse order take the wrapper down first.
ClanqorInput::MechControllerActions::~MechControllerActions() {
    Unsubscribe();
}

void ClanqorInput::MechControllerActions::Unsubscribe() {
    for (auto& [event, handle] : _handles) {
        event->Remove(handle);
    }
    _handles.clear();
    _receiver = nullptr;
}

void ClanqorInput::MechControllerActions::SetCallbacks(IMechControllerActions* receiver) {
    // Removing the old handles first means that setting the same receiver twice does not double
    // its calls.
    Unsubscribe();
    _receiver = receiver;
    if (!receiver) {
        return;
    }
    using Handler = void (IMechControllerActions::*)(const engine::InputCallbackContext&);
    const std::pair<engine::InputAction*, Handler> routes[] = {
        {&Move, &IMechControllerActions::OnMove},
        {&Aim, &IMechControllerActions::OnAim},
        {&NormalAttack, &IMechControllerActions::OnNormalAttack},
        {&SkillAttack, &IMechControllerActions::OnSkillAttack},
        {&TailAction, &IMechControllerActions::OnTailAction},
    };
    for (auto [action, handler] : routes) {
        // The three phases of an action lead to the same method, so one receiver holds 5 x 3 = 15
        // handles.
        for (auto* event : {&action->StartedEvent, &action->PerformedEvent, &action->CanceledEvent}) {
            // The receiver is captured as a plain pointer and must stay alive until it is
            // replaced, cleared with null, or the wrapper is destroyed.
            auto fn = [receiver, handler](const engine::InputCallbackContext& c) { (receiver->*handler)(c); };
            _handles.emplace_back(event, event->Add(fn));
        }
    }
}

}  // namespace mech
