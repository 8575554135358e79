// The owner's input: the attack cycle on the on-screen sticks and on a game controller, the
// per-frame order of the hardware path, device changes and the switch between the two layouts.
// Everything runs headless: the input system is fed the way the window loop feeds it.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/input/input_system.h"
#include "engine/input/on_screen_joystick.h"
#include "engine/scene/world.h"
#include "mech/catalogue_entries.h"
#include "mech/input_controller.h"
#include "mech/player_mech_controller.h"

namespace mech {
namespace {

using engine::InputDeviceChange;
using engine::PointerEvent;
using engine::Vector2;

constexpr int32_t kPad = 0;
// Shared by the four sticks in SetUp. Finger multiplies its offsets by it, so the tests can give
// drags as parts of the radius.
constexpr float kRadius = 100.f;

// Records every weapon use as "R0" / "L1" / "T0" (arm or tail, aimed or not).
struct Weapons : AttackUser {
    std::string Calls;
    void UseRightArm(bool aiming) override { Add('R', aiming); }
    void UseLeftArm(bool aiming) override { Add('L', aiming); }
    void UseTail(bool aiming) override { Add('T', aiming); }
    // Uses are joined with a space, so a weapon fired twice reads "R0 R0" and fails a comparison
    // with "R0". The string checks order and count as well as the weapon.
    void Add(char what, bool aiming) {
        if (!Calls.empty()) Calls += ' ';
        Calls += what;
        Calls += aiming ? '1' : '0';
    }
};

// Keeps the last values it was given. Area starts at -1, so the 0 expected after a release has to
// come from the controller.
struct Marker : AimMarker {
    int32_t Index = -1;
    float Area = -1.f;
    void SetMarkerIndex(int32_t index) override { Index = index; }
    void SetAttackArea(float distance) override { Area = distance; }
};

// Records each call instead of the last state, so a test can also see a repeated or missing
// switch.
struct Layout : ControlsLayout {
    std::vector<bool> Shown;
    void ActiveRealJoystick(bool active) override { Shown.push_back(active); }
};

template <class T>
std::shared_ptr<T> Weapon(MarkerForm form, float distance) {
    // Sets just the two values the controller hands to the marker: the form becomes the marker's
    // index and the distance its attack area.
    auto w = std::make_shared<T>();
    w->MarkerForm = form;
    w->Distance = distance;
    return w;
}

// The three weapons have different forms, so the marker's index alone tells which weapon is being
// shown.
const int32_t kRightForm = static_cast<int32_t>(MarkerForm::BULLET_STRAIGHT);
const int32_t kLeftForm = static_cast<int32_t>(MarkerForm::AREAL);
const int32_t kTailForm = static_cast<int32_t>(MarkerForm::MELEE);

struct InputControllerTest : ::testing::Test {
    engine::ManualClock clock;
    // Declared before the sticks, which hold a pointer to it and so must be destroyed first.
    engine::InputSystem input;
    engine::OnScreenJoystickControl sticks{&input};
    Weapons weapons;
    Marker marker;
    Layout layout;
    // Last, so the mech goes before what its controller points at.
    engine::World world{clock, 7};
    InputController* controller = nullptr;

    void SetUp() override {
        sticks.Add(InputController::kMovementStick, {200, 600}, kRadius);
        sticks.Add(InputController::kShootingStick, {1000, 600}, kRadius);
        sticks.Add(InputController::kSkillStick, {1000, 350}, kRadius);
        sticks.Add(InputController::kTailStick, {800, 450}, kRadius);
        engine::GameObject& mech = world.CreateGameObject("mech");
        auto* hub = &mech.AddComponent<PlayerMechController>();
        // The loadout is on the hub before the input controller is added, and the pointers below
        // are filled before SetupInput runs. Put a new dependency above that call too.
        ResolvedLoadout loadout;
        loadout.RightArm = Weapon<RightArm>(MarkerForm::BULLET_STRAIGHT, 10.f);
        loadout.LeftArm = Weapon<LeftArm>(MarkerForm::AREAL, 8.f);
        loadout.Tail = Weapon<Tail>(MarkerForm::MELEE, 5.f);
        hub->Loadout = loadout;
        controller = &mech.AddComponent<InputController>();
        // Measured against the drag as a part of the stick's radius: in the cases below 0.2 lies
        // inside the zone and 0.8 outside.
        controller->CancelZone = 0.3f;
        controller->Input = &input;
        controller->Joysticks = &sticks;
        controller->Weapons = &weapons;
        controller->Marker = &marker;
        controller->Layout = &layout;
        controller->SetupInput();
    }

    // One client frame: input first, then the world's frame.
    template <class Fn>
    void Frame(Fn&& feed) {
        // Whatever is fed between here and world.Frame() belongs to one frame, so a test can place
        // a press and its release in the same one.
        input.BeginFrame();
        feed();
        clock.Advance(0.02);
        world.Frame();
    }
    void Frame() {
        Frame([] {});
    }

    Vector2 CenterOf(const char* stick) const { return sticks.Find(stick)->Center(); }
    // The same finger id serves down, move and up, which ties them into one gesture. The offset is
    // in radii from the stick's centre, with y growing downward as on screen.
    void Finger(PointerEvent::Phase phase, const char* stick, Vector2 offset) {
        input.Touch(5, phase, CenterOf(stick) + offset * kRadius);
    }
};

// ---------------------------------------------------------------- on-screen sticks

struct StickCase {
    std::string Name;
    const char* Stick;
    std::vector<float> Drags;  // handle distances dragged to, as parts of the radius
    // The expected Weapons::Calls after the release; a cancelled attack leaves no call.
    std::string Fired;
};

TEST_F(InputControllerTest, OnScreenAttackCycleFiresOnReleaseUnlessInsideTheCancelZone) {
    // The last drag decides: 0.8 then 0.1 ends inside the 0.3 zone and cancels, while 0.2 then 0.9
    // ends outside and fires aimed. A tap also rests at the centre, but without a drag it counts
    // as an unaimed shot, not a cancel. A drag to 3.0, far past the rim, still aims.
    const std::vector<StickCase> cases = {
        {"a tap on the right arm fires once without aiming", InputController::kShootingStick, {}, "R0"},
        {"a drag beyond the zone aims", InputController::kShootingStick, {0.8f}, "R1"},
        {"a drag that stays inside the zone fires nothing", InputController::kShootingStick, {0.2f}, ""},
        {"the skill dragged out and back in fires nothing", InputController::kSkillStick, {0.8f, 0.1f}, ""},
        {"the skill dragged out fires aimed", InputController::kSkillStick, {0.2f, 0.9f}, "L1"},
        {"a tap on the tail fires without aiming", InputController::kTailStick, {}, "T0"},
        {"the tail dragged to the rim fires aimed", InputController::kTailStick, {3.0f}, "T1"},
    };
    for (const StickCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one controller, so only the record is cleared. State left over from one
        // attack would show up in the next case.
        weapons.Calls.clear();
        Frame([&] { Finger(PointerEvent::Phase::Down, c.Stick, {0, 0}); });
        EXPECT_TRUE(controller->JoystickButtonOn);
        for (float d : c.Drags) {
            Frame([&] { Finger(PointerEvent::Phase::Move, c.Stick, {0, -d}); });
        }
        // The finger is lifted at the centre, yet a drag to 0.8 still fires aimed: the position of
        // the release must not count as dragging back into the zone.
        Frame([&] { Finger(PointerEvent::Phase::Up, c.Stick, {0, 0}); });
        EXPECT_EQ(weapons.Calls, c.Fired);
        // Every release ends the attack and shows the right arm's marker again.
        EXPECT_FALSE(controller->JoystickButtonOn);
        EXPECT_FALSE(controller->Aiming);
        EXPECT_FALSE(controller->Cancelled());
        EXPECT_EQ(controller->JoystickAiming, InputController::kRightArm);
        EXPECT_EQ(marker.Index, kRightForm);
        EXPECT_EQ(marker.Area, 0.f);
    }
}

TEST_F(InputControllerTest, APressShowsTheWeaponsMarkerAndReachAndTheAimStickFollowsIt) {
    const struct {
        const char* Stick;
        int16_t Attack;
        int32_t Form;
        float Reach;
    } cases[] = {
        {InputController::kShootingStick, InputController::kRightArm, kRightForm, 10.f},
        {InputController::kSkillStick, InputController::kLeftArm, kLeftForm, 8.f},
        {InputController::kTailStick, InputController::kTail, kTailForm, 5.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stick);
        Frame([&] { Finger(PointerEvent::Phase::Down, c.Stick, {0, 0}); });
        // The press alone has to choose the weapon and its marker, before there is a drag.
        EXPECT_EQ(controller->JoystickAiming, c.Attack);
        EXPECT_EQ(marker.Index, c.Form);
        EXPECT_EQ(marker.Area, c.Reach);
        // Dragged right and up on screen: positive horizontal and vertical aim.
        Frame([&] { Finger(PointerEvent::Phase::Move, c.Stick, {0.6f, -0.8f}); });
        EXPECT_TRUE(controller->Aiming);
        // The offset (0.6, -0.8) has length 1, exactly on the rim, so it comes through without
        // being shortened. The vertical sign is turned round.
        EXPECT_NEAR(controller->GetHorizontal2Value(), 0.6f, 1e-5f);
        EXPECT_NEAR(controller->GetVertical2Value(), 0.8f, 1e-5f);
        Frame([&] { Finger(PointerEvent::Phase::Up, c.Stick, {0, 0}); });
    }
}

TEST_F(InputControllerTest, TheMouseWorksTheSticksLikeAFinger) {
    Vector2 at = CenterOf(InputController::kShootingStick);
    Frame([&] { input.SetMouseButton(SDL_BUTTON_LEFT, true, at); });
    // A full radius to the right is well past the cancel zone, so the release gives an aimed shot.
    Frame([&] { input.SetMousePosition(at + Vector2{kRadius, 0}); });
    Frame([&] { input.SetMouseButton(SDL_BUTTON_LEFT, false, at + Vector2{kRadius, 0}); });
    EXPECT_EQ(weapons.Calls, "R1");
}

TEST_F(InputControllerTest, TheMovementStickGivesTheMoveValues) {
    Frame([&] { Finger(PointerEvent::Phase::Down, InputController::kMovementStick, {0, 0}); });
    Frame([&] { Finger(PointerEvent::Phase::Move, InputController::kMovementStick, {-0.5f, 0.25f}); });
    // The values are the plain offset in radii, with no dead zone taken off. A drag downward gives
    // a negative vertical value.
    EXPECT_NEAR(controller->GetHorizontalValue(), -0.5f, 1e-5f);
    EXPECT_NEAR(controller->GetVerticalValue(), -0.25f, 1e-5f);
    // The movement stick shares the touch path with the attack sticks but must not start an
    // attack.
    EXPECT_EQ(weapons.Calls, "");
}

TEST_F(InputControllerTest, DisabledItNoLongerHearsTheSticks) {
    // The input system and the sticks keep running, so a handler that was still attached would set
    // JoystickButtonOn in the first frame below.
    controller->SetEnabled(false);
    EXPECT_FALSE(controller->Active);
    Frame([&] { Finger(PointerEvent::Phase::Down, InputController::kShootingStick, {0, 0}); });
    Frame([&] { Finger(PointerEvent::Phase::Up, InputController::kShootingStick, {0, 0}); });
    EXPECT_FALSE(controller->JoystickButtonOn);
    EXPECT_EQ(weapons.Calls, "");
    // The map stays enabled.
    EXPECT_TRUE(controller->ClanqorInput->MechController().enabled());
}

// ---------------------------------------------------------------- game controller

// One frame per step: "RB+" / "RB-" right shoulder, "LB+" / "LB-" left shoulder, "LT+" / "LT-"
// left trigger, "RB+-" press and release in the same frame, "AIM x y" the right stick.
void Feed(engine::InputSystem& input, const std::string& step) {
    std::istringstream in(step);
    std::string what;
    in >> what;
    // Handled before the two-character split below, which would read "AIM" as a control named
    // "AI".
    if (what == "AIM") {
        float x = 0, y = 0;
        in >> x >> y;
        // An axis keeps its value until it is fed again, so a test has to send "AIM 0 0" to let go
        // of the stick. A positive y gives a positive vertical aim here, unlike the offsets given
        // to Finger.
        input.SetGamepadAxis(kPad, SDL_CONTROLLER_AXIS_RIGHTX, x);
        input.SetGamepadAxis(kPad, SDL_CONTROLLER_AXIS_RIGHTY, y);
        return;
    }
    const std::string control = what.substr(0, 2);
    const std::string change = what.substr(2);
    // "RB+-" splits into control "RB" and changes "+-", so the press and the release are both sent
    // before the world's frame runs.
    for (char c : change) {
        bool down = c == '+';
        // The trigger is an axis and not a button, so full travel stands for pressed and 0 for
        // released.
        if (control == "LT") {
            input.SetGamepadAxis(kPad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, down ? 1.f : 0.f);
        } else {
            input.SetGamepadButton(kPad,
                                   control == "RB" ? SDL_CONTROLLER_BUTTON_RIGHTSHOULDER
                                                   : SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                   down);
        }
    }
}

struct PadCase {
    std::string Name;
    std::vector<std::string> Steps;
    std::string Fired;
};

TEST_F(InputControllerTest, GamepadAttackCycleFollowsTheHardwareFrameOrder) {
    // On the pad an attack is cancelled by letting go of the stick while the button is held. A
    // stick at 0.2 stays below the 0.25 dead zone, so aiming does not begin and the release still
    // gives "R0". In the last case the trigger goes up first, so "T1" has been fired before the
    // stick returns and there is nothing left to cancel.
    const std::vector<PadCase> cases = {
        {"right shoulder plus right stick aims the normal attack", {"RB+", "AIM 0.9 0", "RB-"}, "R1"},
        {"releasing the right stick before the button cancels", {"RB+", "AIM 0.9 0", "AIM 0 0", "RB-"}, ""},
        {"the button alone fires without aiming", {"RB+", "RB-"}, "R0"},
        {"a press and release inside one frame still fires", {"RB+-"}, "R0"},
        {"the stick inside its dead zone does not aim", {"RB+", "AIM 0.2 0", "RB-"}, "R0"},
        {"the stick without a button aims nothing", {"AIM 0.9 0", "AIM 0 0"}, ""},
        {"left shoulder plus stick aims the skill", {"LB+", "AIM 0 0.9", "LB-"}, "L1"},
        {"the left trigger uses the tail", {"LT+", "LT-"}, "T0"},
        {"the tail aimed with the stick", {"LT+", "AIM -0.7 -0.7", "LT-", "AIM 0 0"}, "T1"},
    };
    // Adding the pad also puts the controller on the hardware path, so the first step is read from
    // the pad.
    input.AddGamepad(kPad, "Pad");
    for (const PadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        weapons.Calls.clear();
        bool aimedWithoutButton = false;
        for (const std::string& step : c.Steps) {
            Frame([&] { Feed(input, step); });
            // Gathered after each step, since a wrong aim could last a single frame and be gone by
            // the end of the case.
            aimedWithoutButton |= controller->Aiming && !controller->JoystickButtonOn;
        }
        EXPECT_EQ(weapons.Calls, c.Fired);
        EXPECT_FALSE(aimedWithoutButton);
        EXPECT_FALSE(controller->JoystickButtonOn);
        EXPECT_EQ(marker.Index, kRightForm);
        // Some cases end with the stick still held over. Centring it keeps the next case from
        // starting with an aim.
        Frame([&] { Feed(input, "AIM 0 0"); });
    }
}

TEST_F(InputControllerTest, TheStickReleasedFirstCancelsAndShowsTheRightArmMarker) {
    input.AddGamepad(kPad, "Pad");
    Frame([&] { Feed(input, "RB+"); });
    Frame([&] { Feed(input, "AIM 0 0.9"); });
    EXPECT_TRUE(controller->Aiming);
    // Past the dead zone the stick is rescaled: (0.9 - 0.25) / 0.75.
    EXPECT_NEAR(controller->GetVertical2Value(), 0.65f / 0.75f, 1e-5f);
    Frame([&] { Feed(input, "AIM 0 0"); });
    // The cancel takes effect in the frame the stick returns, with the shoulder button still down:
    // the attack is already over for JoystickButtonOn.
    EXPECT_FALSE(controller->Aiming);
    EXPECT_TRUE(controller->Cancelled());
    EXPECT_FALSE(controller->JoystickButtonOn);
    // The late button release fires nothing, and it clears the cancelled state so that the next
    // press can start a new attack.
    Frame([&] { Feed(input, "RB-"); });
    EXPECT_EQ(weapons.Calls, "");
    EXPECT_FALSE(controller->Cancelled());
}

TEST_F(InputControllerTest, KeyboardAndLeftStickMoveWithTheirDeadZone) {
    Frame([&] { input.SetKey(SDL_SCANCODE_W, true); });
    EXPECT_TRUE(controller->UseJoystick);  // a key is a hardware action too
    EXPECT_EQ(controller->GetVerticalValue(), 1.f);
    EXPECT_EQ(controller->GetHorizontalValue(), 0.f);
    Frame([&] { input.SetKey(SDL_SCANCODE_W, false); });
    input.AddGamepad(kPad, "Pad");
    // Inside the left stick's dead zone, so it must read as exactly 0. Full deflection must still
    // reach exactly 1 after the rescaling.
    Frame([&] { input.SetGamepadAxis(kPad, SDL_CONTROLLER_AXIS_LEFTX, 0.15f); });
    EXPECT_EQ(controller->GetHorizontalValue(), 0.f);
    Frame([&] { input.SetGamepadAxis(kPad, SDL_CONTROLLER_AXIS_LEFTX, 1.f); });
    EXPECT_EQ(controller->GetHorizontalValue(), 1.f);
}

// ---------------------------------------------------------------- devices and layouts

TEST_F(InputControllerTest, DeviceChangesChooseThePathAndTheLayoutFollowsIt) {
    // Handed straight to DeviceChange and not added to the input system, so the handler is tested
    // alone.
    const engine::InputDevice pad{kPad, engine::InputDeviceKind::Gamepad, "Pad"};
    // Added turns the hardware path on and Removed turns it off, whatever it was before. The other
    // changes leave it as it was: a pad that is Disconnected keeps its path until it is Removed.
    const struct {
        InputDeviceChange Change;
        bool Before;
        bool After;
    } cases[] = {
        {InputDeviceChange::Added, false, true},
        {InputDeviceChange::Added, true, true},
        {InputDeviceChange::Removed, true, false},
        {InputDeviceChange::Removed, false, false},
        {InputDeviceChange::Disconnected, true, true},
        {InputDeviceChange::Reconnected, false, false},
        {InputDeviceChange::Enabled, false, false},
        {InputDeviceChange::Disabled, true, true},
        {InputDeviceChange::UsageChanged, true, true},
        {InputDeviceChange::ConfigurationChanged, false, false},
        {InputDeviceChange::SoftReset, true, true},
        {InputDeviceChange::HardReset, false, false},
        {InputDeviceChange::Destroyed, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Change));
        controller->UseJoystick = c.Before;
        layout.Shown.clear();
        controller->DeviceChange(pad, c.Change);
        EXPECT_EQ(controller->UseJoystick, c.After);
        // The layout is told exactly once per change, even when the path stays the same.
        EXPECT_EQ(layout.Shown, std::vector<bool>{c.After});
    }
    // A value outside the enum has to throw std::out_of_range, with the argument's name in the
    // message. Another exception type would pass this catch and fail the test.
    try {
        controller->DeviceChange(pad, static_cast<InputDeviceChange>(99));
        FAIL() << "no error for an unknown change";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("inputDeviceChange"), std::string::npos);
    }
}

TEST_F(InputControllerTest, AControllerPluggedInMidMatchSwitchesAtOnceAndUnpluggedDropsTheHeldAttack) {
    input.AddGamepad(kPad, "Pad");
    // No frame has run since the pad was added: the switch happens inside the device notification.
    EXPECT_TRUE(controller->UseJoystick);
    EXPECT_EQ(layout.Shown, std::vector<bool>{true});
    Frame([&] { Feed(input, "LB+"); });
    Frame([&] { Feed(input, "AIM 0.9 0"); });
    EXPECT_TRUE(controller->Aiming);
    // The shoulder button and the stick are still held here. No release was fed for them, so the
    // controller has to end the attack itself, without firing.
    Frame([&] { input.RemoveGamepad(kPad); });
    EXPECT_FALSE(controller->UseJoystick);
    EXPECT_EQ(layout.Shown, (std::vector<bool>{true, false}));
    EXPECT_FALSE(controller->Aiming);
    EXPECT_FALSE(controller->JoystickButtonOn);
    EXPECT_EQ(marker.Index, kRightForm);
    EXPECT_EQ(weapons.Calls, "");
}

TEST_F(InputControllerTest, TheFirstHardwareActionSwitchesTheLayoutAndIsUsedInTheSameFrame) {
    // Connected before the match started: no device change was heard.
    controller->UseJoystick = false;
    ASSERT_TRUE(input.Devices().size() == 2);
    input.AddGamepad(kPad, "Pad");
    // Adding the pad was heard and switched the path. Setting it back and clearing the record
    // leaves a connected pad that the controller has not yet reacted to.
    controller->UseJoystick = false;
    layout.Shown.clear();
    Frame([&] { Feed(input, "RB+"); });
    EXPECT_TRUE(controller->UseJoystick);
    EXPECT_EQ(layout.Shown, std::vector<bool>{true});
    // The press that switches the path must also start the attack. If the switch used it up, the
    // release in the next frame would have nothing to fire.
    EXPECT_TRUE(controller->JoystickButtonOn);
    Frame([&] { Feed(input, "RB-"); });
    EXPECT_EQ(weapons.Calls, "R0");
    // Later actions change nothing more.
    EXPECT_EQ(layout.Shown, std::vector<bool>{true});
}

}  // namespace
}  // namespace mech
