/*
 * Feeds two input sources into one attack cycle. On-screen sticks arrive as events that SetupInput
 * registers, while hardware buttons are polled in Update; both end in Press, Drag and Release.
 * Those three share JoystickAiming (the attack being aimed), Aiming, JoystickButtonOn and _cancel,
 * and Release reads them to decide whether a weapon is used. StickValue answers the movement and
 * aim getters from whichever source UseJoystick selects. OnDisable drops the registrations, and
 * SetupInput must run again before events are handled.
 */
#include "mech/input_controller.h"

#include <stdexcept>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "mech/catalogue_entries.h"
#include "mech/player_mech_controller.h"
#include "mech/robot_parts.h"

namespace mech {

// A controller assigned beforehand is kept. If none is found either, Weapon returns null and the
// markers fall back to NO_MARKER.
void InputController::Awake() {
    if (!PlayerMechController) {
        PlayerMechController = GetGameObject().GetComponentInParent<mech::PlayerMechController>(true);
    }
}

engine::OnScreenJoystick* InputController::Stick(const char* name) const {
    return Joysticks ? Joysticks->Find(name) : nullptr;
}

void InputController::SetupInput() {
    // Setting up twice without this would leave the earlier handlers in place, and one press would
    // run them twice. It must also come before ClanqorInput is replaced below, because _triggered
    // belongs to the old object.
    if (Active) {
        RemoveRegistrations();
    }
    Active = true;
    struct Route {
        const char* Name;
        void (InputController::*Down)();
        void (InputController::*Drag)();
        void (InputController::*Up)();
    };
    // The position in this table is also the slot in _sticks, so both must keep three entries.
    const Route routes[3] = {
        {kShootingStick, &InputController::ShootJoystickDown, &InputController::ShootJoystickDrag,
         &InputController::ShootJoystickUp},
        {kSkillStick, &InputController::Skill_1JoystickDown, &InputController::Skill_1JoystickDrag,
         &InputController::Skill_1JoystickUp},
        {kTailStick, &InputController::Skill_TailJoystickDown, &InputController::Skill_TailJoystickDrag,
         &InputController::Skill_TailJoystickUp},
    };
    for (int i = 0; i < 3; ++i) {
        engine::OnScreenJoystick* stick = Stick(routes[i].Name);
        // Cleared before the null check, so a stick that is not found leaves a null Stick, which
        // RemoveRegistrations passes over.
        _sticks[i] = {};
        if (!stick) {
            engine::Log::Warning(std::string("InputController: no on-screen joystick ") + routes[i].Name);
            continue;
        }
        // The handlers outlive the local table, so each captures its own copy of the route. They
        // also hold a bare this and have to be removed while the component still exists.
        Route r = routes[i];
        _sticks[i].Stick = stick;
        _sticks[i].Released = stick->Released.Add([this, r](engine::OnScreenJoystick&) { (this->*r.Up)(); });
        _sticks[i].Dragged = stick->Dragged.Add([this, r](engine::OnScreenJoystick&) { (this->*r.Drag)(); });
        _sticks[i].Pressed = stick->Pressed.Add([this, r](engine::OnScreenJoystick&) { (this->*r.Down)(); });
    }
    if (Input) {
        ClanqorInput = std::make_unique<mech::ClanqorInput>(*Input);
        ClanqorInput->MechController().Enable();
        _deviceChange = Input->DeviceChanged.Add(
            [this](const engine::InputDevice& device, engine::InputDeviceChange change) {
                DeviceChange(device, change);
            });
        _triggered = ClanqorInput->MechController().Get().ActionTriggered.Add(
            [this](const engine::InputCallbackContext& context) { DeviceTrigger(context); });
    } else {
        engine::Log::Warning("InputController: no input system; only the on-screen sticks work");
    }
    // The right arm is the resting attack: it is what aim input applies to when no other attack
    // has been pressed.
    JoystickAiming = kRightArm;
    ShowRightArmMarker();
}

// Removes handles from the stored stick pointers, but from whatever Input and ClanqorInput are set
// now. Neither may be exchanged between SetupInput and this call, or the handles would be taken to
// the wrong object.
void InputController::RemoveRegistrations() {
    for (auto& s : _sticks) {
        if (s.Stick) {
            s.Stick->Pressed.Remove(s.Pressed);
            s.Stick->Dragged.Remove(s.Dragged);
            s.Stick->Released.Remove(s.Released);
        }
        s = {};
    }
    if (Input) {
        Input->DeviceChanged.Remove(_deviceChange);
    }
    if (ClanqorInput) {
        ClanqorInput->MechController().Get().ActionTriggered.Remove(_triggered);
    }
}

void InputController::OnDisable() {
    if (Active) {
        // The map stays enabled: a match screen shown again picks up where it was.
        RemoveRegistrations();
        Active = false;
    }
}

void InputController::Update() {
    // On-screen sticks need no polling, as their events call the same handlers directly.
    if (!UseJoystick || !ClanqorInput) {
        return;
    }
    auto& m = ClanqorInput->MechController();
    // Presses come first, then the drag, then releases, so a button tapped within one frame still
    // passes through Press before Release. When two buttons go down in the same frame the later
    // line wins: NormalAttack with TailAction leaves JoystickAiming at kTail.
    if (m.NormalAttack.WasPressedThisFrame()) ShootJoystickDown();
    if (m.SkillAttack.WasPressedThisFrame()) Skill_1JoystickDown();
    if (m.TailAction.WasPressedThisFrame()) Skill_TailJoystickDown();
    if (m.Aim.IsPressed()) {
        // The hardware has one Aim action for three attacks, so the attack pressed last decides
        // which drag it drives.
        switch (JoystickAiming) {
            case kTail: Skill_TailJoystickDrag(); break;
            case kLeftArm: Skill_1JoystickDrag(); break;
            case kRightArm: ShootJoystickDrag(); break;
            default: break;
        }
    }
    if (m.NormalAttack.WasReleasedThisFrame()) ShootJoystickUp();
    if (m.SkillAttack.WasReleasedThisFrame()) Skill_1JoystickUp();
    if (m.TailAction.WasReleasedThisFrame()) Skill_TailJoystickUp();
    // Comes after the button releases: a button and the aim let go in the same frame still fire
    // with the aim that was held.
    if (m.Aim.WasReleasedThisFrame()) AimingJoystickUp();
}

// ---- weapons and marker ----

const WeaponPart* InputController::Weapon(int16_t attack) const {
    // The returned pointer is borrowed from the loadout or the assembled parts, so use it at once
    // and do not store it. A Loadout that is set decides alone: an empty slot in it gives null
    // without trying RobotParts.
    if (!PlayerMechController) {
        return nullptr;
    }
    // The server's set-up keeps the loadout; an owner's client has only the parts it assembled.
    const ResolvedLoadout* l = PlayerMechController->Loadout ? &*PlayerMechController->Loadout : nullptr;
    const RobotParts* parts = PlayerMechController->RobotParts;
    switch (attack) {
        case kRightArm: return l ? l->RightArm.get() : parts ? parts->RightArm.get() : nullptr;
        case kLeftArm: return l ? l->LeftArm.get() : parts ? parts->LeftArm.get() : nullptr;
        case kTail: return l ? l->Tail.get() : parts ? parts->Tail.get() : nullptr;
        default: return nullptr;
    }
}

int32_t InputController::MarkerFormOf(int16_t attack) const {
    const WeaponPart* w = Weapon(attack);
    return static_cast<int32_t>(w ? w->MarkerForm : MarkerForm::NO_MARKER);
}

void InputController::ShowRightArmMarker() {
    if (Marker) {
        Marker->SetMarkerIndex(MarkerFormOf(kRightArm));
    }
}

// ---- the attack cycle ----

void InputController::Press(int16_t attack) {
    // Clears a cancel left by AimingJoystickUp, which would otherwise swallow this attack.
    _cancel = false;
    JoystickAiming = attack;
    if (Marker) {
        const WeaponPart* w = Weapon(attack);
        Marker->SetMarkerIndex(MarkerFormOf(attack));
        Marker->SetAttackArea(w ? w->Distance : 0.f);
    }
    JoystickButtonOn = true;
}

void InputController::Drag(int16_t attack, const char* stick) {
    float d = 0.f;
    if (UseJoystick) {
        // The right stick also moves with no button held; only a held button aims the right arm.
        if (attack == kRightArm && !JoystickButtonOn) {
            return;
        }
        if (ClanqorInput) {
            // The length of both axes together is compared: 0.2 and 0.3 give about 0.36, which
            // aims at the default CancelZone of 0.3 although neither axis alone would.
            d = glm::length(ClanqorInput->MechController().Aim.ReadValue());
        }
    } else if (engine::OnScreenJoystick* s = Stick(stick)) {
        d = s->Distance();
    }
    // Evaluated anew on each drag, so pulling the stick back cancels and pushing it out again
    // revives the attack. With a zone of 0.3, a distance of 0.5 aims while exactly 0.3 cancels. A
    // missing stick or action set leaves d at 0.
    Aiming = d > CancelZone;
    _cancel = !Aiming;
}

void InputController::Release(int16_t attack) {
    // The weapon is called before the state below is reset, so it can still read which attack is
    // being released.
    if (!_cancel && Weapons) {
        switch (attack) {
            case kRightArm: Weapons->UseRightArm(Aiming); break;
            case kLeftArm: Weapons->UseLeftArm(Aiming); break;
            case kTail: Weapons->UseTail(Aiming); break;
            default: break;
        }
    }
    Aiming = false;
    _cancel = false;
    JoystickButtonOn = false;
    if (Marker) {
        Marker->SetAttackArea(0.f);
    }
    // Releasing the right arm leaves JoystickAiming alone, so a left arm or tail pressed in the
    // meantime keeps the aim.
    if (attack != kRightArm) {
        // After the weapon has read the marker of the released attack.
        JoystickAiming = kRightArm;
        ShowRightArmMarker();
    }
}

void InputController::ShootJoystickDown() { Press(kRightArm); }
void InputController::Skill_1JoystickDown() { Press(kLeftArm); }
void InputController::Skill_TailJoystickDown() { Press(kTail); }
void InputController::ShootJoystickDrag() { Drag(kRightArm, kShootingStick); }
void InputController::Skill_1JoystickDrag() { Drag(kLeftArm, kSkillStick); }
void InputController::Skill_TailJoystickDrag() { Drag(kTail, kTailStick); }
void InputController::ShootJoystickUp() { Release(kRightArm); }
void InputController::Skill_1JoystickUp() { Release(kLeftArm); }
void InputController::Skill_TailJoystickUp() { Release(kTail); }

// Letting go of the aim cancels the held attack: its later button release finds _cancel set and
// fires nothing. Clearing JoystickButtonOn also makes Drag ignore the right arm until the next
// press.
void InputController::AimingJoystickUp() {
    Aiming = false;
    _cancel = true;
    ShowRightArmMarker();
    JoystickButtonOn = false;
}

// ---- stick values ----

namespace {
const char* AimStickName(int16_t attack) {
    switch (attack) {
        case InputController::kRightArm: return InputController::kShootingStick;
        case InputController::kLeftArm: return InputController::kSkillStick;
        case InputController::kTail: return InputController::kTailStick;
        default: return nullptr;
    }
}
}  // namespace

// A missing stick, an unknown attack or an absent action set reads as zero, so callers see a
// centred stick. On screen the aim comes from the current attack's own stick.
engine::Vector2 InputController::StickValue(bool aim) const {
    if (UseJoystick) {
        if (!ClanqorInput) {
            return engine::Vector2{0.f};
        }
        auto& m = ClanqorInput->MechController();
        return (aim ? m.Aim : m.Move).ReadValue();
    }
    const char* name = aim ? AimStickName(JoystickAiming) : kMovementStick;
    engine::OnScreenJoystick* s = name ? Stick(name) : nullptr;
    return s ? engine::Vector2{s->Horizontal(), s->Vertical()} : engine::Vector2{0.f};
}

float InputController::GetHorizontalValue() const { return StickValue(false).x; }
float InputController::GetVerticalValue() const { return StickValue(false).y; }
float InputController::GetHorizontal2Value() const { return StickValue(true).x; }
float InputController::GetVertical2Value() const { return StickValue(true).y; }

// ---- devices ----

void InputController::DeviceChange(const engine::InputDevice& device, engine::InputDeviceChange change) {
    (void)device;
    using C = engine::InputDeviceChange;
    // The changes without effect are listed one by one so that an unknown value reaches the throw,
    // which leaves before Layout is touched.
    switch (change) {
        case C::Added:
            UseJoystick = true;
            break;
        case C::Removed:
            // This happens even if another device remains; the next hardware action brings the
            // path back through DeviceTrigger.
            UseJoystick = false;
            // The device's buttons are gone without a release this path would see: let go of a
            // held attack without firing it, so no marker stays up.
            if (JoystickButtonOn || Aiming) {
                // Must be set before Release, which uses the weapon whenever _cancel is false.
                _cancel = true;
                Release(JoystickAiming);
            }
            break;
        case C::Disconnected:
        case C::Reconnected:
        case C::Enabled:
        case C::Disabled:
        case C::UsageChanged:
        case C::ConfigurationChanged:
        case C::SoftReset:
        case C::HardReset:
        case C::Destroyed:
            break;
        default:
            throw std::out_of_range("inputDeviceChange: " + std::to_string(static_cast<int32_t>(change)));
    }
    // The layout shown is always the one of the path in use.
    if (Layout) {
        Layout->ActiveRealJoystick(UseJoystick);
    }
}

void InputController::DeviceTrigger(const engine::InputCallbackContext& context) {
    (void)context;
    // Actions arrive constantly during play, so the layout is told only at the moment of
    // switching.
    if (!UseJoystick) {
        UseJoystick = true;
        if (Layout) {
            Layout->ActiveRealJoystick(true);
        }
    }
}

}  // namespace mech
