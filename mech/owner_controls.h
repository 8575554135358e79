#pragma once
// The owner's controls on a mech: its input controller, whose releases fire
// the mech's weapons, and its aim marker, which the weapons read.

#include "engine/scene/component.h"
#include "mech/input_controller.h"

namespace engine {
class GameObject;
class InputSystem;
class OnScreenJoystickControl;
}  // namespace engine

namespace mech {

class ShootDirection;
class ShooterController;

// A released attack stick, handed to the mech's weapons.
class ShooterAttacks : public engine::Component, public AttackUser {
public:
    ShooterController* Shooter = nullptr;
    // Brought up to the stick's last position before an aimed use reads it.
    ShootDirection* Aim = nullptr;

    void UseRightArm(bool aiming) override;
    void UseLeftArm(bool aiming) override;
    void UseTail(bool aiming) override;

    void Awake() override;

private:
    ShooterController* Ready(bool aiming);

    bool _toldUnserved = false;
};

struct OwnerControls {
    InputController* Input = nullptr;
    ShootDirection* Aim = nullptr;
    ShooterAttacks* Attacks = nullptr;
};

// Gives `mech` its owner's controls and sets them up. Any source may be
// missing; what it would feed then does nothing.
OwnerControls AttachOwnerControls(engine::GameObject& mech, engine::InputSystem* input,
                                  engine::OnScreenJoystickControl* sticks, ControlsLayout* layout);

}  // namespace mech
