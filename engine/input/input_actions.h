#pragma once
// Action maps: named actions bound to controls, grouped in maps, grouped in a set with its
// control schemes. An action's value comes from its bindings (the strongest active one wins);
// a button action is pressed from half way, a value action acts while its value is not zero.
//
// Each action reports its phases through three events (started, performed, cancelled) and
// remembers whether it was pressed or released since the frame began.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/input/input_system.h"

namespace engine {

class InputAction;
class InputActionMap;

enum class InputActionType : uint8_t { Value, Button };
enum class InputControlType : uint8_t { Vector2, Button };
enum class InputActionPhase : uint8_t { Disabled, Waiting, Started, Performed, Canceled };

// Makes a stick read zero near its centre and rescales the rest so it still reaches 1.
struct StickDeadZone {
    float Min = 0.f;
    Vector2 Apply(Vector2 value) const;
};

struct InputBinding {
    InputControl Control;
    // Binding groups, separated by ';' ("Joystick", "KeyboardAndMouse").
    std::string Groups;
    std::optional<StickDeadZone> DeadZone;
    std::string Action;  // the action's name

    bool InGroup(std::string_view group) const;
};

struct InputControlScheme {
    std::string Name;
    std::string BindingGroup;
};

// What a handler of an action's events is told.
struct InputCallbackContext {
    InputAction* Action = nullptr;
    InputActionPhase Phase = InputActionPhase::Waiting;
    Vector2 Value{0.f};
    int32_t DeviceId = InputSystem::kNoDevice;  // the device whose control gave the value

    bool Started() const { return Phase == InputActionPhase::Started; }
    bool Performed() const { return Phase == InputActionPhase::Performed; }
    bool Canceled() const { return Phase == InputActionPhase::Canceled; }
};

class InputAction {
public:
    // Button actions press at this actuation and release below kReleasePoint, so a trigger
    // resting near the middle does not chatter.
    static constexpr float kPressPoint = 0.5f;
    static constexpr float kReleasePoint = 0.4f;

    InputAction(InputActionMap& map, uint32_t id, std::string name, InputActionType type,
                InputControlType controlType, bool initialStateCheck);

    const std::string& Name() const { return _name; }
    uint32_t Id() const { return _id; }
    InputActionType Type() const { return _type; }
    InputControlType ControlType() const { return _controlType; }
    bool InitialStateCheck() const { return _initialStateCheck; }
    InputActionMap& Map() const { return _map; }
    bool Enabled() const;
    InputActionPhase Phase() const { return _phase; }

    Vector2 ReadValue() const { return _value; }
    // Button: held. Value: its value is not zero.
    bool IsPressed() const { return _pressed; }
    bool WasPressedThisFrame() const { return _pressedThisFrame; }
    bool WasReleasedThisFrame() const { return _releasedThisFrame; }

    Event<const InputCallbackContext&> StartedEvent;
    Event<const InputCallbackContext&> PerformedEvent;
    Event<const InputCallbackContext&> CanceledEvent;

    // ---- driven by the map ----
    void Evaluate(const InputSystem& input, bool fromEnable);
    void ResetFrame();
    void Reset();

private:
    void Raise(InputActionPhase phase, int32_t device);

    InputActionMap& _map;
    uint32_t _id;
    std::string _name;
    InputActionType _type;
    InputControlType _controlType;
    bool _initialStateCheck;
    InputActionPhase _phase = InputActionPhase::Disabled;
    Vector2 _value{0.f};
    bool _pressed = false;
    // A button already held when the map was enabled counts only after it was let go.
    bool _waitForRelease = false;
    bool _pressedThisFrame = false;
    bool _releasedThisFrame = false;
};

class InputActionSet;

class InputActionMap {
public:
    InputActionMap(InputActionSet& set, std::string name);

    const std::string& Name() const { return _name; }
    InputActionSet& Set() const { return _set; }
    InputAction& AddAction(std::string name, InputActionType type, InputControlType controlType,
                           bool initialStateCheck);
    const std::vector<std::unique_ptr<InputAction>>& Actions() const { return _actions; }
    InputAction* FindAction(std::string_view name) const;

    void Enable();
    void Disable();
    bool Enabled() const { return _enabled; }

    // Every started, performed and cancelled phase of any action of the map.
    Event<const InputCallbackContext&> ActionTriggered;

    void Evaluate(const InputSystem& input);
    void ResetFrame();

private:
    InputActionSet& _set;
    std::string _name;
    std::vector<std::unique_ptr<InputAction>> _actions;
    bool _enabled = false;
};

class InputActionSet {
public:
    explicit InputActionSet(InputSystem& input);
    ~InputActionSet();
    InputActionSet(const InputActionSet&) = delete;
    InputActionSet& operator=(const InputActionSet&) = delete;

    InputSystem& Input() const { return _input; }

    InputActionMap& AddMap(std::string name);
    // Refused (std::invalid_argument) for an action this set does not have.
    void AddBinding(InputBinding binding);
    void AddControlScheme(InputControlScheme scheme);

    const std::vector<std::unique_ptr<InputActionMap>>& Maps() const { return _maps; }
    InputActionMap* FindMap(std::string_view name) const;
    const std::vector<InputBinding>& Bindings() const { return _bindings; }
    const std::vector<InputControlScheme>& ControlSchemes() const { return _schemes; }
    const InputControlScheme* FindControlScheme(std::string_view name) const;

    // Only bindings in this group count; none: every binding counts.
    const std::optional<std::string>& BindingMask() const { return _bindingMask; }
    void SetBindingMask(std::optional<std::string> group);
    // Only these devices count; empty: every device.
    const std::vector<int32_t>& Devices() const { return _devices; }
    void SetDevices(std::vector<int32_t> devices);

    // By "Name", "Map/Name", or "#id". Null when missing, unless throwIfMissing (then
    // std::out_of_range naming the action).
    InputAction* FindAction(std::string_view nameOrId, bool throwIfMissing = false) const;
    InputAction* FindAction(uint32_t id) const;
    bool Contains(const InputAction& action) const;
    std::vector<InputAction*> AllActions() const;
    // Index of the first binding in the group `mask`, with its action; -1 when none.
    int FindBinding(std::string_view mask, InputAction** action) const;

    void Enable();
    void Disable();

    // The map asks whether a binding counts now.
    bool BindingActive(const InputBinding& binding) const;
    void Evaluate();
    void ResetFrame();

private:
    InputSystem& _input;
    std::vector<std::unique_ptr<InputActionMap>> _maps;
    std::vector<InputBinding> _bindings;
    std::vector<InputAction*> _bindingActions;  // each binding's action, resolved once
    std::vector<InputControlScheme> _schemes;
    std::optional<std::string> _bindingMask;
    std::vector<int32_t> _devices;
    uint32_t _nextActionId = 1;

    friend class InputActionMap;
    friend class InputAction;
};

}  // namespace engine
