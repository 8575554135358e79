/*
 * Turns raw control readings into named actions that start, perform and cancel. A state change in
 * the input system calls the set's Evaluate, which passes through its maps to the actions of those
 * that are enabled. Each action then scans the set's shared binding list, keeps the strongest
 * reading and compares it with its own pressed state to decide which events to raise. The
 * per-frame pressed and released flags pile up over these calls until ResetFrame clears them. A
 * binding can be added only after the action it names, because the action is looked up at that
 * moment and kept as a pointer.
 */
#include "engine/input/input_actions.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include <glm/geometric.hpp>

namespace engine {

// With Min 0.2 a stick at length 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, so output grows from zero at
// the zone's edge instead of jumping to 0.2. The direction is kept, and lengths past 1, such as a
// corner reading of (1, 1), come out at length 1.
Vector2 StickDeadZone::Apply(Vector2 value) const {
    float length = glm::length(value);
    // Written as a negated comparison so that a NaN length also reads as zero. The second test
    // keeps a zero length out of the division below when Min is negative.
    if (!(length > Min) || length <= 0.f) {
        return Vector2{0.f};
    }
    // Rescaled so the stick still reaches 1 at its rim.
    float scaled = std::min(1.f, (length - Min) / (1.f - Min));
    return value / length * scaled;
}

// Compares whole segments, case-sensitively and without trimming spaces: "Joy" does not match
// "Joystick;KeyboardAndMouse". A binding with no groups matches nothing.
bool InputBinding::InGroup(std::string_view group) const {
    std::string_view groups = Groups;
    while (!groups.empty()) {
        size_t end = groups.find(';');
        if (groups.substr(0, end) == group) {
            return true;
        }
        // The last segment has no ';' after it. Without this exit, npos + 1 would wrap to 0,
        // nothing would be removed and the loop would not end.
        if (end == std::string_view::npos) {
            break;
        }
        groups.remove_prefix(end + 1);
    }
    return false;
}

// ---- InputAction ----

InputAction::InputAction(InputActionMap& map, uint32_t id, std::string name, InputActionType type,
                         InputControlType controlType, bool initialStateCheck)
    : _map(map), _id(id), _name(std::move(name)), _type(type), _controlType(controlType),
      _initialStateCheck(initialStateCheck) {}

bool InputAction::Enabled() const {
    return _map.Enabled();
}

// Runs on each state change as well as on enable, so it must raise events only for transitions. It
// compares the new reading with _pressed and _value, and a repeated call with the same reading
// stays silent.
void InputAction::Evaluate(const InputSystem& input, bool fromEnable) {
    if (!Enabled()) {
        return;
    }
    const InputActionSet& set = _map.Set();
    Vector2 value{0.f};
    int32_t device = InputSystem::kNoDevice;
    for (size_t i = 0; i < set._bindings.size(); ++i) {
        const InputBinding& binding = set._bindings[i];
        if (set._bindingActions[i] != this || !set.BindingActive(binding)) {
            continue;
        }
        int32_t from = InputSystem::kNoDevice;
        Vector2 v = input.Read(binding.Control, set.Devices(), &from);
        if (binding.DeadZone) {
            v = binding.DeadZone->Apply(v);
        }
        // Bindings compete and are not added up. The strict comparison lets the earlier binding
        // win a tie and keeps a zero reading from claiming the device, which then stays kNoDevice.
        if (glm::dot(v, v) > glm::dot(value, value)) {
            value = v;
            device = from;
        }
    }
    float actuation = glm::length(value);
    // The length ignores sign, so an axis at -0.6 presses a button action too. For a button the
    // readings 0.45, 0.5, 0.45, 0.39 mean idle, pressed, still held, released.
    bool acting = _type == InputActionType::Button ? actuation >= (_pressed ? kReleasePoint : kPressPoint)
                                                   : actuation > 0.f;
    if (fromEnable && !_initialStateCheck && acting) {
        _waitForRelease = true;
    }
    // While waiting, no value is stored and no event is raised, and the call that sees the release
    // returns as well. _pressed is still false here, so a button counts as let go once it drops
    // below kPressPoint.
    if (_waitForRelease) {
        if (!acting) {
            _waitForRelease = false;
        }
        return;
    }
    Vector2 old = _value;
    // Stored before any event is raised, so a handler calling ReadValue sees the same value as its
    // context.
    _value = value;
    if (acting && !_pressed) {
        _pressed = true;
        _pressedThisFrame = true;
        Raise(InputActionPhase::Started, device);
        Raise(InputActionPhase::Performed, device);
    } else if (acting && _type == InputActionType::Value && value != old) {
        // A value action moving from 0.5 to 0.7 performs again. A button action performs once per
        // press, however its actuation changes while held.
        Raise(InputActionPhase::Performed, device);
    } else if (!acting && _pressed) {
        _pressed = false;
        _releasedThisFrame = true;
        // A button released at 0.39 would otherwise report that remainder, so Canceled carries
        // zero.
        _value = Vector2{0.f};
        Raise(InputActionPhase::Canceled, device);
    }
}

// Handlers get the real phase in the context, while the action itself goes back to Waiting after a
// cancel. The action's own event fires before the map-wide one.
void InputAction::Raise(InputActionPhase phase, int32_t device) {
    _phase = phase == InputActionPhase::Canceled ? InputActionPhase::Waiting : phase;
    InputCallbackContext context{this, phase, _value, device};
    Event<const InputCallbackContext&>& event = phase == InputActionPhase::Started     ? StartedEvent
                                                : phase == InputActionPhase::Performed ? PerformedEvent
                                                                                       : CanceledEvent;
    event.Raise(_name, context);
    _map.ActionTriggered.Raise(_name, context);
}

void InputAction::ResetFrame() {
    _pressedThisFrame = false;
    _releasedThisFrame = false;
}

// Only a pressed action raises Canceled, with no device since no control caused it. _phase must be
// set after that, because Raise leaves it at Waiting.
void InputAction::Reset() {
    if (_pressed) {
        _pressed = false;
        _value = Vector2{0.f};
        Raise(InputActionPhase::Canceled, InputSystem::kNoDevice);
    }
    _value = Vector2{0.f};
    _waitForRelease = false;
    _phase = InputActionPhase::Disabled;
    ResetFrame();
}

// ---- InputActionMap ----

InputActionMap::InputActionMap(InputActionSet& set, std::string name) : _set(set), _name(std::move(name)) {}

InputAction& InputActionMap::AddAction(std::string name, InputActionType type, InputControlType controlType,
                                       bool initialStateCheck) {
    if (FindAction(name)) {
        throw std::invalid_argument("Action " + name + " already exists in map " + _name);
    }
    // Ids come from the set's counter and so are unique across its maps, whereas names are unique
    // only within one map. Holding actions by unique_ptr keeps their addresses stable as the
    // vector grows, which the set's binding pointers depend on.
    _actions.push_back(std::make_unique<InputAction>(*this, _set._nextActionId++, std::move(name), type, controlType,
                                                     initialStateCheck));
    return *_actions.back();
}

InputAction* InputActionMap::FindAction(std::string_view name) const {
    for (const auto& a : _actions) {
        if (a->Name() == name) {
            return a.get();
        }
    }
    return nullptr;
}

void InputActionMap::Enable() {
    if (_enabled) {
        return;
    }
    // Must be set before the loop, since an action's Evaluate returns at once while its map is
    // disabled.
    _enabled = true;
    for (const auto& a : _actions) {
        a->Evaluate(_set.Input(), true);
    }
}

void InputActionMap::Disable() {
    if (!_enabled) {
        return;
    }
    // Held actions are cancelled while the map still counts as enabled, so their handlers hear it.
    for (const auto& a : _actions) {
        a->Reset();
    }
    _enabled = false;
}

void InputActionMap::Evaluate(const InputSystem& input) {
    if (!_enabled) {
        return;
    }
    for (const auto& a : _actions) {
        a->Evaluate(input, false);
    }
}

void InputActionMap::ResetFrame() {
    for (const auto& a : _actions) {
        a->ResetFrame();
    }
}

// ---- InputActionSet ----

InputActionSet::InputActionSet(InputSystem& input) : _input(input) {
    _input.Register(*this);
}

// The input system keeps a plain pointer to the set, so the set has to leave the list before it
// dies, and the input system must outlive it.
InputActionSet::~InputActionSet() {
    _input.Unregister(*this);
}

InputActionMap& InputActionSet::AddMap(std::string name) {
    if (FindMap(name)) {
        throw std::invalid_argument("Action map " + name + " already exists");
    }
    _maps.push_back(std::make_unique<InputActionMap>(*this, std::move(name)));
    return *_maps.back();
}

// _bindings and _bindingActions run in parallel: index i in one belongs to index i in the other.
// Both grow only here, after the lookup has succeeded, so a refused binding leaves them unchanged.
void InputActionSet::AddBinding(InputBinding binding) {
    InputAction* action = FindAction(binding.Action);
    if (!action) {
        throw std::invalid_argument("Binding names no action of this set: " + binding.Action);
    }
    _bindings.push_back(std::move(binding));
    _bindingActions.push_back(action);
}

void InputActionSet::AddControlScheme(InputControlScheme scheme) {
    _schemes.push_back(std::move(scheme));
}

InputActionMap* InputActionSet::FindMap(std::string_view name) const {
    for (const auto& m : _maps) {
        if (m->Name() == name) {
            return m.get();
        }
    }
    return nullptr;
}

const InputControlScheme* InputActionSet::FindControlScheme(std::string_view name) const {
    for (const auto& s : _schemes) {
        if (s.Name == name) {
            return &s;
        }
    }
    return nullptr;
}

// Evaluating at once cancels a held action whose only active binding the new mask excludes,
// without waiting for the next input.
void InputActionSet::SetBindingMask(std::optional<std::string> group) {
    _bindingMask = std::move(group);
    Evaluate();
}

void InputActionSet::SetDevices(std::vector<int32_t> devices) {
    _devices = std::move(devices);
    Evaluate();
}

// "#12" looks up id 12, while "#12x" and "#" find nothing and are not retried as names.
// "Player/Jump" is split at its first slash. A bare name returns the first match in the order the
// maps were added, so use the map form when two maps share an action name.
InputAction* InputActionSet::FindAction(std::string_view nameOrId, bool throwIfMissing) const {
    InputAction* found = nullptr;
    if (!nameOrId.empty() && nameOrId.front() == '#') {
        uint32_t id = 0;
        auto [end, ec] = std::from_chars(nameOrId.data() + 1, nameOrId.data() + nameOrId.size(), id);
        if (ec == std::errc() && end == nameOrId.data() + nameOrId.size()) {
            found = FindAction(id);
        }
    } else if (size_t slash = nameOrId.find('/'); slash != std::string_view::npos) {
        if (InputActionMap* map = FindMap(nameOrId.substr(0, slash))) {
            found = map->FindAction(nameOrId.substr(slash + 1));
        }
    } else {
        for (const auto& m : _maps) {
            if ((found = m->FindAction(nameOrId))) {
                break;
            }
        }
    }
    if (!found && throwIfMissing) {
        throw std::out_of_range("Cannot find action '" + std::string(nameOrId) + "'");
    }
    return found;
}

InputAction* InputActionSet::FindAction(uint32_t id) const {
    for (const auto& m : _maps) {
        for (const auto& a : m->Actions()) {
            if (a->Id() == id) {
                return a.get();
            }
        }
    }
    return nullptr;
}

bool InputActionSet::Contains(const InputAction& action) const {
    return &action.Map().Set() == this;
}

std::vector<InputAction*> InputActionSet::AllActions() const {
    std::vector<InputAction*> all;
    for (const auto& m : _maps) {
        for (const auto& a : m->Actions()) {
            all.push_back(a.get());
        }
    }
    return all;
}

// Searches regardless of the current binding mask and devices. When `action` is given it is
// written in both outcomes, so the caller need not clear it first.
int InputActionSet::FindBinding(std::string_view mask, InputAction** action) const {
    for (size_t i = 0; i < _bindings.size(); ++i) {
        if (_bindings[i].InGroup(mask)) {
            if (action) {
                *action = _bindingActions[i];
            }
            return static_cast<int>(i);
        }
    }
    if (action) {
        *action = nullptr;
    }
    return -1;
}

void InputActionSet::Enable() {
    for (const auto& m : _maps) {
        m->Enable();
    }
}

void InputActionSet::Disable() {
    for (const auto& m : _maps) {
        m->Disable();
    }
}

// Checks the group only. The device restriction is applied later, when InputSystem::Read is given
// the set's Devices().
bool InputActionSet::BindingActive(const InputBinding& binding) const {
    return !_bindingMask || binding.InGroup(*_bindingMask);
}

void InputActionSet::Evaluate() {
    for (const auto& m : _maps) {
        m->Evaluate(_input);
    }
}

// Covers disabled maps too, unlike Evaluate.
void InputActionSet::ResetFrame() {
    for (const auto& m : _maps) {
        m->ResetFrame();
    }
}

}  // namespace engine
