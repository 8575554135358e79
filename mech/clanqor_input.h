#pragma once
// The mech's input actions: one map "MechController" with the move and aim sticks and the three
// attack buttons, bound to a game controller, and to the keyboard for moving.

#include <memory>
#include <string_view>

#include "engine/input/input_actions.h"

namespace mech {

// Receives the phases of the five actions (see ClanqorInput::MechControllerActions::SetCallbacks).
class IMechControllerActions {
public:
    virtual ~IMechControllerActions() = default;
    virtual void OnMove(const engine::InputCallbackContext& context) = 0;
    virtual void OnAim(const engine::InputCallbackContext& context) = 0;
    virtual void OnNormalAttack(const engine::InputCallbackContext& context) = 0;
    virtual void OnSkillAttack(const engine::InputCallbackContext& context) = 0;
    virtual void OnTailAction(const engine::InputCallbackContext& context) = 0;
};

class ClanqorInput {
public:
    static constexpr float kMoveDeadZone = 0.2f;
    static constexpr float kAimDeadZone = 0.25f;

    // Built from its definition at once; the maps start disabled.
    explicit ClanqorInput(engine::InputSystem& input);
    ~ClanqorInput();
    ClanqorInput(const ClanqorInput&) = delete;
    ClanqorInput& operator=(const ClanqorInput&) = delete;

    engine::InputActionSet& Asset() { return _set; }
    const std::optional<std::string>& BindingMask() const { return _set.BindingMask(); }
    void SetBindingMask(std::optional<std::string> mask) { _set.SetBindingMask(std::move(mask)); }
    const std::vector<int32_t>& Devices() const { return _set.Devices(); }
    void SetDevices(std::vector<int32_t> devices) { _set.SetDevices(std::move(devices)); }
    const std::vector<engine::InputControlScheme>& ControlSchemes() const { return _set.ControlSchemes(); }
    bool Contains(const engine::InputAction& action) const { return _set.Contains(action); }
    std::vector<engine::InputAction*> Actions() const { return _set.AllActions(); }
    void Enable() { _set.Enable(); }
    void Disable() { _set.Disable(); }
    const std::vector<engine::InputBinding>& Bindings() const { return _set.Bindings(); }
    engine::InputAction* FindAction(std::string_view nameOrId, bool throwIfMissing = false) const {
        return _set.FindAction(nameOrId, throwIfMissing);
    }
    int FindBinding(std::string_view mask, engine::InputAction** action) const {
        return _set.FindBinding(mask, action);
    }

    const engine::InputControlScheme& KeyboardAndMouseScheme();
    const engine::InputControlScheme& JoystickScheme();

    class MechControllerActions {
    public:
        explicit MechControllerActions(ClanqorInput& owner);
        ~MechControllerActions();
        engine::InputAction& Move;
        engine::InputAction& Aim;
        engine::InputAction& NormalAttack;
        engine::InputAction& SkillAttack;
        engine::InputAction& TailAction;
        engine::InputActionMap& Get() { return _map; }
        void Enable() { _map.Enable(); }
        void Disable() { _map.Disable(); }
        bool enabled() const { return _map.Enabled(); }
        // Takes the previous receiver off the started, performed and cancelled events of all
        // five actions and puts `receiver` (may be null) on the same.
        void SetCallbacks(IMechControllerActions* receiver);

    private:
        void Unsubscribe();
        engine::InputActionMap& _map;
        IMechControllerActions* _receiver = nullptr;
        std::vector<std::pair<engine::Event<const engine::InputCallbackContext&>*, engine::EventHandle>> _handles;
    };
    MechControllerActions& MechController() { return *_mechController; }

private:
    engine::InputActionSet _set;
    std::unique_ptr<MechControllerActions> _mechController;
    int _keyboardAndMouseSchemeIndex = -1;
    int _joystickSchemeIndex = -1;
};

}  // namespace mech
