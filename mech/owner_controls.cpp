/*
 * Adds the aim, weapon and input components to a mech and links them, then passes each arm or tail
 * use to the shooter through one shared check.
 */
#include "mech/owner_controls.h"

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "mech/shoot_direction.h"
#include "mech/shooter_controller.h"

namespace mech {

void ShooterAttacks::Awake() {
    // A shooter or aim assigned beforehand is kept; the search only fills a gap.
    if (!Shooter) Shooter = GetGameObject().GetComponentInChildren<ShooterController>(true);
    if (!Aim) Aim = GetGameObject().GetComponentInChildren<ShootDirection>(true);
}

// Null means the use is dropped, so each caller tests the result before touching the shooter.
ShooterController* ShooterAttacks::Ready(bool aiming) {
    if (!Shooter) return nullptr;
    // The server takes every shot; a mech no server serves has nobody to send it to.
    if (!Shooter->IsClient()) {
        // The flag limits this message to once per component, however often a weapon is tried.
        if (!_toldUnserved) engine::Log::Info("Weapons fire only in a served match");
        _toldUnserved = true;
        return nullptr;
    }
    // Aim is optional: without it the stick is not followed, but the weapon use still goes ahead.
    if (aiming && Aim) Aim->FollowStick();
    return Shooter;
}

void ShooterAttacks::UseRightArm(bool aiming) {
    if (ShooterController* s = Ready(aiming)) s->UseRightArm(aiming);
}

void ShooterAttacks::UseLeftArm(bool aiming) {
    if (ShooterController* s = Ready(aiming)) s->UseLeftArm(aiming);
}

void ShooterAttacks::UseTail(bool aiming) {
    if (ShooterController* s = Ready(aiming)) s->UseTail(aiming);
}

OwnerControls AttachOwnerControls(engine::GameObject& mech, engine::InputSystem* input,
                                  engine::OnScreenJoystickControl* sticks, ControlsLayout* layout) {
    OwnerControls controls;
    controls.Aim = &mech.AddComponent<ShootDirection>();
    controls.Attacks = &mech.AddComponent<ShooterAttacks>();
    controls.Input = &mech.AddComponent<InputController>();
    controls.Attacks->Aim = controls.Aim;
    controls.Aim->Input = controls.Input;
    controls.Input->Input = input;
    controls.Input->Joysticks = sticks;
    controls.Input->Layout = layout;
    controls.Input->Weapons = controls.Attacks;
    controls.Input->Marker = controls.Aim;
    // Must stay last, after the references above are filled in.
    controls.Input->SetupInput();
    return controls;
}

}  // namespace mech
