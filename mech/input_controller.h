#pragma once
// Turns the owner's input into what the movement and the weapons act on. Two paths exist side by
// side: the match screen's on-screen sticks, and a game controller or keyboard read through the
// mech's action set. UseJoystick chooses the second; it switches on at the first hardware action
// and follows controllers being added or removed.
//
// Each attack (right arm, left arm, tail) runs press -> drag to aim -> release to fire. A release
// while the stick is inside CancelZone fires nothing; a press and release with no drag at all
// fires without aiming and the weapon picks its own target.
//
// The component holds no drawing: a view reads its state (Aiming, JoystickAiming,
// JoystickButtonOn, UseJoystick) and the sticks of the on-screen control.

#include <cstdint>
#include <memory>

#include "engine/core/event.h"
#include "engine/input/input_system.h"
#include "engine/input/on_screen_joystick.h"
#include "engine/scene/component.h"
#include "mech/clanqor_input.h"
#include "mech/movement_controller.h"
#include "mech/part_enums.h"

namespace mech {

class PlayerMechController;
struct WeaponPart;

// The weapons' side of the attack sticks.
class AttackUser {
public:
    virtual ~AttackUser() = default;
    virtual void UseRightArm(bool aiming) = 0;
    virtual void UseLeftArm(bool aiming) = 0;
    virtual void UseTail(bool aiming) = 0;
};

// The aim marker: which of its markers shows and how far the current weapon reaches.
class AimMarker {
public:
    virtual ~AimMarker() = default;
    virtual void SetMarkerIndex(int32_t index) = 0;
    virtual void SetAttackArea(float distance) = 0;
};

// The match screen's two layouts of attack controls.
class ControlsLayout {
public:
    virtual ~ControlsLayout() = default;
    // true: the hardware-controller layout; false: the on-screen sticks.
    virtual void ActiveRealJoystick(bool active) = 0;
};

class InputController : public engine::Component, public MovementInput {
public:
    static constexpr const char* kMovementStick = "Movement";
    static constexpr const char* kShootingStick = "Shooting";
    static constexpr const char* kSkillStick = "Skill_1";
    static constexpr const char* kTailStick = "Skill_Tail";
    static constexpr int16_t kRightArm = 0;
    static constexpr int16_t kLeftArm = 1;
    static constexpr int16_t kTail = 2;

    bool Active = false;
    bool UseJoystick = false;
    // Stick distance (0..1) beyond which a drag aims.
    float CancelZone = 0.3f;
    bool Aiming = false;
    int16_t JoystickAiming = kRightArm;
    bool JoystickButtonOn = false;
    mech::PlayerMechController* PlayerMechController = nullptr;
    std::unique_ptr<mech::ClanqorInput> ClanqorInput;

    // What the controller reads from and calls; set before SetupInput. Missing ones do nothing.
    engine::InputSystem* Input = nullptr;
    engine::OnScreenJoystickControl* Joysticks = nullptr;
    AttackUser* Weapons = nullptr;
    AimMarker* Marker = nullptr;
    ControlsLayout* Layout = nullptr;

    // At the start of the match on the owner's client.
    void SetupInput();

    float GetHorizontalValue() const override;
    float GetVerticalValue() const override;
    float GetHorizontal2Value() const;
    float GetVertical2Value() const;

    void ShootJoystickDown();
    void Skill_1JoystickDown();
    void Skill_TailJoystickDown();
    void ShootJoystickDrag();
    void Skill_1JoystickDrag();
    void Skill_TailJoystickDrag();
    void ShootJoystickUp();
    void Skill_1JoystickUp();
    void Skill_TailJoystickUp();
    void AimingJoystickUp();
    // Any change value outside InputDeviceChange is std::out_of_range naming "inputDeviceChange".
    void DeviceChange(const engine::InputDevice& device, engine::InputDeviceChange change);
    void DeviceTrigger(const engine::InputCallbackContext& context);

    bool Cancelled() const { return _cancel; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    const WeaponPart* Weapon(int16_t attack) const;
    int32_t MarkerFormOf(int16_t attack) const;
    void Press(int16_t attack);
    void Drag(int16_t attack, const char* stick);
    // Fires the attack unless cancelled, then lets go of it.
    void Release(int16_t attack);
    void ShowRightArmMarker();
    engine::OnScreenJoystick* Stick(const char* name) const;
    // The move stick, or the aim stick of the current attack, on the path in use.
    engine::Vector2 StickValue(bool aim) const;
    void RemoveRegistrations();

    bool _cancel = false;
    struct StickHandles {
        engine::OnScreenJoystick* Stick = nullptr;
        engine::EventHandle Pressed, Dragged, Released;
    };
    StickHandles _sticks[3];
    engine::EventHandle _deviceChange;
    engine::EventHandle _triggered;
};

}  // namespace mech
