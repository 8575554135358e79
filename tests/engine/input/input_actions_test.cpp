// Action maps over the input system's state: phases and this-frame flags, dead zones, the
// keyboard composite, binding masks and device lists, and what SDL's events turn into.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/input_actions.h"

namespace engine {
namespace {

// Device id of the pad that SetUp connects. Other pads in these tests use 7 and 9, so their state
// cannot be mixed up with this one's.
constexpr int32_t kPad = 3;

// Fixture with one map, a Vector2 value action and a button action. The members depend on each
// other in declaration order: the set refers to the input system, the map comes from the set and
// the actions come from the map, so reordering them would use objects before they exist.
struct InputActionsTest : ::testing::Test {
    InputSystem input;
    InputActionSet set{input};
    InputActionMap& map = set.AddMap("Player");
    InputAction& move = map.AddAction("Move", InputActionType::Value, InputControlType::Vector2, true);
    InputAction& fire = map.AddAction("Fire", InputActionType::Button, InputControlType::Button, false);
    std::vector<std::string> heard;

    // Binds both actions in two groups, "Pad" and "Keys", so that masks have something to choose
    // between. The map is left disabled, because some tests need to set input state before they
    // call Enable.
    void SetUp() override {
        set.AddBinding({InputControl::GamepadStick(InputControl::LeftStick), "Pad", StickDeadZone{0.2f}, "Move"});
        set.AddBinding({InputControl::Composite2D(SDL_SCANCODE_W, SDL_SCANCODE_S, SDL_SCANCODE_A, SDL_SCANCODE_D),
                        "Keys", std::nullopt, "Move"});
        set.AddBinding({InputControl::GamepadButton(SDL_CONTROLLER_BUTTON_A), "Pad", std::nullopt, "Fire"});
        set.AddBinding({InputControl::GamepadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), "Pad", std::nullopt, "Fire"});
        set.AddBinding({InputControl::Key(SDL_SCANCODE_SPACE), "Keys", std::nullopt, "Fire"});
        set.AddBinding({InputControl::Mouse(SDL_BUTTON_LEFT), "Keys", std::nullopt, "Fire"});
        // Listening on the map catches both actions in one list, in the order their phases fire.
        // Whatever is neither started nor performed is written as cancelled.
        map.ActionTriggered.Add([this](const InputCallbackContext& c) {
            const char* phase = c.Started() ? "started" : c.Performed() ? "performed" : "cancelled";
            heard.push_back(c.Action->Name() + " " + phase);
        });
        // The pad has to be known before its buttons and axes count, since state sent for an
        // unknown controller is ignored.
        input.AddGamepad(kPad, "Pad");
    }
};

TEST_F(InputActionsTest, AButtonReportsItsPhasesAndThisFrameFlags) {
    map.Enable();
    input.BeginFrame();
    input.SetKey(SDL_SCANCODE_SPACE, true);
    EXPECT_TRUE(fire.IsPressed());
    EXPECT_TRUE(fire.WasPressedThisFrame());
    EXPECT_FALSE(fire.WasReleasedThisFrame());
    // A new frame clears the this-frame flags but leaves the held state alone, so the button is
    // still pressed without having been pressed now.
    input.BeginFrame();
    EXPECT_FALSE(fire.WasPressedThisFrame());
    EXPECT_TRUE(fire.IsPressed());
    // A second control of the same action held as well changes nothing.
    input.SetGamepadButton(kPad, SDL_CONTROLLER_BUTTON_A, true);
    // The action stays pressed while at least one of its controls is held; the cancel comes with
    // the last release, on the pad.
    input.SetKey(SDL_SCANCODE_SPACE, false);
    EXPECT_TRUE(fire.IsPressed());
    input.SetGamepadButton(kPad, SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_TRUE(fire.WasReleasedThisFrame());
    // Two controls were pressed and released, yet there is one started, one performed and one
    // cancelled, because phases follow the action and not its single controls.
    EXPECT_EQ(heard, (std::vector<std::string>{"Fire started", "Fire performed", "Fire cancelled"}));
    // Both inside one frame.
    input.BeginFrame();
    input.SetMouseButton(SDL_BUTTON_LEFT, true, {0, 0});
    input.SetMouseButton(SDL_BUTTON_LEFT, false, {0, 0});
    // The flags remember that a press and a release happened during the frame, so a click shorter
    // than a frame is still seen although IsPressed is already false.
    EXPECT_TRUE(fire.WasPressedThisFrame());
    EXPECT_TRUE(fire.WasReleasedThisFrame());
    EXPECT_FALSE(fire.IsPressed());
}

TEST_F(InputActionsTest, ATriggerPressesFromHalfWayAndLetsGoBelowTheReleasePoint) {
    map.Enable();
    // The order of the steps matters, because the press point and the release point differ. 0.5
    // presses, 0.45 keeps it pressed and 0.39 lets go; 0.49 then does not press again, although
    // the lower 0.45 was enough to hold. The gap keeps a trigger resting near half way from
    // flickering.
    const struct {
        float Trigger;
        bool Pressed;
    } steps[] = {{0.3f, false}, {0.5f, true}, {0.45f, true}, {0.39f, false}, {0.49f, false}, {1.f, true}, {0.f, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Trigger);
        input.SetGamepadAxis(kPad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, s.Trigger);
        EXPECT_EQ(fire.IsPressed(), s.Pressed);
    }
}

TEST_F(InputActionsTest, StickDeadZoneZeroesTheCentreAndRescalesTheRest) {
    const StickDeadZone zone{0.2f};
    // The zone works on the length of the stick vector and keeps its direction: (length - 0.2) /
    // (1 - 0.2). So 0.6 gives 0.4 / 0.8 = 0.5, and (-0.36, -0.48), also of length 0.6, gives half
    // of its direction (-0.6, -0.8). A corner such as (1, 1) has length 1.41 and is limited to 1,
    // while (0.1, 0.1) has length 0.14 and reads as zero.
    const struct {
        Vector2 In;
        Vector2 Out;
    } cases[] = {
        {{0.f, 0.f}, {0.f, 0.f}},       {{0.1f, 0.1f}, {0.f, 0.f}},  {{0.2f, 0.f}, {0.f, 0.f}},
        {{0.6f, 0.f}, {0.5f, 0.f}},     {{0.f, -1.f}, {0.f, -1.f}},  {{1.f, 1.f}, {0.70711f, 0.70711f}},
        {{-0.36f, -0.48f}, {-0.3f, -0.4f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.In.x << "," << c.In.y);
        Vector2 out = zone.Apply(c.In);
        EXPECT_NEAR(out.x, c.Out.x, 1e-4f);
        EXPECT_NEAR(out.y, c.Out.y, 1e-4f);
    }
}

TEST_F(InputActionsTest, TheKeyCompositeGivesUnitDirections) {
    map.Enable();
    // Opposite keys cancel before the direction is scaled to length 1, so A, D and S together give
    // straight down. W with D gives 1/√2 on both axes, which keeps diagonal movement from being
    // faster than straight movement.
    const struct {
        std::vector<SDL_Scancode> Keys;
        Vector2 Value;
    } cases[] = {
        {{SDL_SCANCODE_W}, {0.f, 1.f}},
        {{SDL_SCANCODE_S}, {0.f, -1.f}},
        {{SDL_SCANCODE_A}, {-1.f, 0.f}},
        {{SDL_SCANCODE_W, SDL_SCANCODE_D}, {0.70711f, 0.70711f}},
        {{SDL_SCANCODE_W, SDL_SCANCODE_S}, {0.f, 0.f}},
        {{SDL_SCANCODE_A, SDL_SCANCODE_D, SDL_SCANCODE_S}, {0.f, -1.f}},
    };
    for (const auto& c : cases) {
        for (SDL_Scancode k : c.Keys) input.SetKey(k, true);
        EXPECT_NEAR(move.ReadValue().x, c.Value.x, 1e-4f);
        EXPECT_NEAR(move.ReadValue().y, c.Value.y, 1e-4f);
        // Letting go of the keys again starts the next case from rest. The value must then be
        // exactly zero, with no remainder from the scaling.
        for (SDL_Scancode k : c.Keys) input.SetKey(k, false);
        EXPECT_EQ(move.ReadValue(), Vector2(0.f));
    }
}

TEST_F(InputActionsTest, AValueActionPerformsOnEveryChangeAndCancelsAtZero) {
    map.Enable();
    // The raw 0.1 is below the zone's 0.2, so the action's value stays zero and no phase fires.
    input.SetGamepadAxis(kPad, SDL_CONTROLLER_AXIS_LEFTX, 0.1f);  // inside the dead zone
    EXPECT_TRUE(heard.empty());
    // Leaving zero fires started and performed together. The move from 0.6 to 1 adds a second
    // performed without a new started, and the return to zero cancels.
    input.SetGamepadAxis(kPad, SDL_CONTROLLER_AXIS_LEFTX, 0.6f);
    input.SetGamepadAxis(kPad, SDL_CONTROLLER_AXIS_LEFTX, 1.f);
    input.SetGamepadAxis(kPad, SDL_CONTROLLER_AXIS_LEFTX, 0.f);
    EXPECT_EQ(heard, (std::vector<std::string>{"Move started", "Move performed", "Move performed", "Move cancelled"}));
}

TEST_F(InputActionsTest, EnablingReadsHeldSticksButNotHeldButtons) {
    // Both keys go down while the map is still disabled, so Enable meets a held direction and a
    // held button.
    input.SetKey(SDL_SCANCODE_D, true);
    input.SetKey(SDL_SCANCODE_SPACE, true);
    map.Enable();
    EXPECT_TRUE(move.IsPressed());
    EXPECT_EQ(move.ReadValue(), Vector2(1.f, 0.f));
    // The button counts once it was let go and pressed again.
    EXPECT_FALSE(fire.IsPressed());
    // The press from before Enable was not taken, so letting go of the key is no release of the
    // action either.
    input.SetKey(SDL_SCANCODE_SPACE, false);
    EXPECT_FALSE(fire.WasReleasedThisFrame());
    input.SetKey(SDL_SCANCODE_SPACE, true);
    EXPECT_TRUE(fire.WasPressedThisFrame());
    // Disabling cancels what is held, and a disabled map hears nothing.
    heard.clear();
    map.Disable();
    // D is still down from the start of the test and Space was pressed again, so both actions have
    // something to cancel, in the order they were added.
    EXPECT_EQ(heard, (std::vector<std::string>{"Move cancelled", "Fire cancelled"}));
    input.SetKey(SDL_SCANCODE_SPACE, false);
    input.SetKey(SDL_SCANCODE_SPACE, true);
    EXPECT_FALSE(fire.IsPressed());
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(InputActionsTest, BindingMaskAndDeviceListChooseWhatCounts) {
    map.Enable();
    const int32_t kOtherPad = 9;
    // A second pad in the same "Pad" group tells the two filters apart: the mask chooses by group
    // and lets both pads through, the device list chooses by id and can pick one.
    input.AddGamepad(kOtherPad, "Other");
    // No mask means that all groups count, and an empty device list means that all devices do.
    const struct {
        const char* Name;
        std::optional<std::string> Mask;
        std::vector<int32_t> Devices;
        bool KeyCounts, PadCounts, OtherPadCounts;
    } cases[] = {
        {"everything", std::nullopt, {}, true, true, true},
        {"keys only", "Keys", {}, true, false, false},
        {"pads only", "Pad", {}, false, true, true},
        {"one pad", std::nullopt, {kPad}, false, true, false},
        {"keyboard device", std::nullopt, {InputSystem::kKeyboardId}, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The filters change while the map is enabled. The controls of the previous case have been
        // let go by then, so nothing held carries over, and the values set here replace the
        // earlier ones.
        set.SetBindingMask(c.Mask);
        set.SetDevices(c.Devices);
        input.SetKey(SDL_SCANCODE_SPACE, true);
        EXPECT_EQ(fire.IsPressed(), c.KeyCounts);
        input.SetKey(SDL_SCANCODE_SPACE, false);
        input.SetGamepadButton(kPad, SDL_CONTROLLER_BUTTON_A, true);
        EXPECT_EQ(fire.IsPressed(), c.PadCounts);
        input.SetGamepadButton(kPad, SDL_CONTROLLER_BUTTON_A, false);
        input.SetGamepadButton(kOtherPad, SDL_CONTROLLER_BUTTON_A, true);
        EXPECT_EQ(fire.IsPressed(), c.OtherPadCounts);
        input.SetGamepadButton(kOtherPad, SDL_CONTROLLER_BUTTON_A, false);
    }
}

TEST_F(InputActionsTest, ActionsAreFoundByNameMapAndIdAndBindingsByGroup) {
    EXPECT_EQ(set.FindAction("Fire"), &fire);
    // A slash separates the map's name from the action's, and a leading # asks for the numeric id
    // instead of a name.
    EXPECT_EQ(set.FindAction("Player/Move"), &move);
    EXPECT_EQ(set.FindAction("#" + std::to_string(fire.Id())), &fire);
    EXPECT_EQ(set.FindAction(fire.Id()), &fire);
    // These miss in different ways: an unknown name, a known action under an unknown map, an empty
    // action name, a # without digits, a # with a letter and an id that is not in use. All give
    // null and none throws.
    for (const char* missing : {"Jump", "Other/Fire", "Player/", "#", "#x", "#999"}) {
        EXPECT_EQ(set.FindAction(missing), nullptr) << missing;
    }
    // The second argument turns a miss into an exception, for callers that cannot go on without
    // the action.
    EXPECT_THROW(set.FindAction("Jump", true), std::out_of_range);
    // A binding has to name an action that exists already, so actions are added before their
    // bindings. A second action of the same name in one map is refused too, as lookup by name
    // could not tell them apart.
    EXPECT_THROW(set.AddBinding({InputControl::Key(SDL_SCANCODE_J), "Keys", std::nullopt, "Jump"}),
                 std::invalid_argument);
    EXPECT_THROW(map.AddAction("Fire", InputActionType::Button, InputControlType::Button, false),
                 std::invalid_argument);
    InputAction* action = nullptr;
    // Move's keyboard composite was added after its stick binding, hence index 1. Fire has "Keys"
    // bindings as well, but Move comes first.
    EXPECT_EQ(set.FindBinding("Keys", &action), 1);
    EXPECT_EQ(action, &move);
    // A miss also sets the out parameter to null, so the action found by the previous call does
    // not linger in it.
    EXPECT_EQ(set.FindBinding("Touch", &action), -1);
    EXPECT_EQ(action, nullptr);
    EXPECT_EQ(set.AllActions(), (std::vector<InputAction*>{&move, &fire}));
}

// ---------------------------------------------------------------- devices and SDL events

TEST_F(InputActionsTest, RemovingAControllerReportsItAndLetsGoOfItsButtons) {
    map.Enable();
    std::vector<std::string> changes;
    input.DeviceChanged.Add([&](const InputDevice& d, InputDeviceChange c) {
        changes.push_back(d.Name + (c == InputDeviceChange::Added ? " added" : " removed"));
    });
    input.SetGamepadButton(kPad, SDL_CONTROLLER_BUTTON_A, true);
    ASSERT_TRUE(fire.IsPressed());
    // Taking the pad away counts as letting go of its buttons; otherwise Fire would stay pressed
    // with no device left to release it.
    input.RemoveGamepad(kPad);
    EXPECT_FALSE(fire.IsPressed());
    EXPECT_TRUE(fire.WasReleasedThisFrame());
    input.RemoveGamepad(kPad);      // gone already
    input.AddGamepad(7, "Second");
    input.AddGamepad(7, "Second");  // known already
    // The repeated removal and the repeated add report nothing, so listeners hear about real
    // changes.
    EXPECT_EQ(changes, (std::vector<std::string>{"Pad removed", "Second added"}));
    EXPECT_EQ(input.Devices().size(), 3u);  // keyboard, mouse, the second pad
    // State for a controller that is not there is ignored.
    input.SetGamepadButton(kPad, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_FALSE(fire.IsPressed());
}

TEST_F(InputActionsTest, SdlEventsBecomeStateAndPointers) {
    map.Enable();
    // SDL gives finger positions as fractions of the window, and this size turns them into pixels:
    // 0.25 * 800 = 200 and 0.5 * 600 = 300.
    input.SetViewportSize({800, 600});
    std::vector<PointerEvent> pointers;
    input.Pointer.Add([&](const PointerEvent& e) { pointers.push_back(e); });

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_W;
    input.HandleEvent(e);
    EXPECT_TRUE(input.KeyDown(SDL_SCANCODE_W));
    // The same event is sent again as a key-up with the repeat flag set. The flag decides before
    // the type does, so W stays down.
    e.key.repeat = 1;  // held keys repeat; nothing new
    e.type = SDL_KEYUP;
    input.HandleEvent(e);
    EXPECT_TRUE(input.KeyDown(SDL_SCANCODE_W));

    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.which = kPad;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // SDL's stick y grows downwards while the action's y grows upwards, so the full negative end
    // reads as +1.
    axis.caxis.value = -32768;  // pushed away from the player: up
    input.HandleEvent(axis);
    EXPECT_NEAR(move.ReadValue().y, 1.f, 1e-5f);

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 42;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.5f;
    input.HandleEvent(finger);
    SDL_Event copy{};
    copy.type = SDL_MOUSEBUTTONDOWN;
    // The copy must neither add a second pointer event nor set the left button, or one touch would
    // act twice, once as a finger and once as a mouse.
    copy.button.which = SDL_TOUCH_MOUSEID;  // SDL's mouse copy of the same touch
    copy.button.button = SDL_BUTTON_LEFT;
    input.HandleEvent(copy);
    ASSERT_EQ(pointers.size(), 1u);
    EXPECT_EQ(pointers[0].PointerId, 42);
    EXPECT_EQ(pointers[0].Position, Vector2(200.f, 300.f));
    EXPECT_FALSE(input.MouseButtonDown(SDL_BUTTON_LEFT));

    // Values from outside stay in range.
    input.SetGamepadAxis(kPad, SDL_CONTROLLER_AXIS_LEFTX, std::nanf(""));
    input.SetGamepadAxis(kPad, SDL_CONTROLLER_AXIS_RIGHTX, 40.f);
    // A NaN fails every comparison, so it can slip through a plain clamp; it must not reach the
    // value that game code reads.
    EXPECT_TRUE(std::isfinite(move.ReadValue().x));
    // Codes far outside SDL's enums must be harmless to pass in, and a touch at a NaN position
    // sends no pointer event, so the count stays at 1.
    input.SetGamepadButton(kPad, static_cast<SDL_GameControllerButton>(500), true);
    input.SetKey(static_cast<SDL_Scancode>(100000), true);
    input.Touch(1, PointerEvent::Phase::Down, {std::nanf(""), 0.f});
    EXPECT_EQ(pointers.size(), 1u);
}

}  // namespace
}  // namespace engine
