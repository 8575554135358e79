// The on-screen stick's logic: which pointer takes it, its axes while dragged, and letting go.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/on_screen_joystick.h"

namespace engine {
namespace {

using Phase = PointerEvent::Phase;

// Two sticks of radius 50, centred at (100, 500) and (700, 500), too far apart for one press to
// hit both. The control keeps a pointer to the input system, so input is declared first and
// destroyed last.
struct OnScreenJoystickTest : ::testing::Test {
    InputSystem input;
    OnScreenJoystickControl control{&input};
    OnScreenJoystick& left = control.Add("Movement", {100, 500}, 50);
    OnScreenJoystick& right = control.Add("Shooting", {700, 500}, 50);
    std::vector<std::string> heard;

    void SetUp() override {
        for (OnScreenJoystick* s : {&left, &right}) {
            s->Pressed.Add([this](OnScreenJoystick& j) { heard.push_back(j.Name() + " press"); });
            s->Dragged.Add([this](OnScreenJoystick& j) { heard.push_back(j.Name() + " drag"); });
            // Reads the distance inside the handler, so Released has to fire before the stick
            // returns to zero. The value is cut to whole hundredths: 0.6 is written as 60.
            s->Released.Add([this](OnScreenJoystick& j) {
                heard.push_back(j.Name() + " release at " + std::to_string(static_cast<int>(j.Distance() * 100)));
            });
        }
    }
};

TEST_F(OnScreenJoystickTest, PressDragAndReleaseGiveDistanceAndAxes) {
    input.Touch(1, Phase::Down, {110, 500});
    EXPECT_TRUE(left.Held());
    // The press itself already sets the axes: 10 pixels right of the centre over a radius of 50 is
    // 0.2.
    EXPECT_NEAR(left.Horizontal(), 0.2f, 1e-5f);
    // Screen y grows downwards; the stick's vertical grows upwards.
    input.Touch(1, Phase::Move, {100, 470});
    EXPECT_NEAR(left.Vertical(), 0.6f, 1e-5f);
    EXPECT_NEAR(left.Distance(), 0.6f, 1e-5f);
    EXPECT_NEAR(left.HandleOffset().x, 0.f, 1e-4f);
    // The handle offset stays in screen pixels with y downwards, so 30 pixels up is -30 here while
    // Vertical gives +0.6.
    EXPECT_NEAR(left.HandleOffset().y, -30.f, 1e-4f);
    // Beyond the rim the handle stays on it.
    input.Touch(1, Phase::Move, {400, 500});
    // 300 pixels over a radius of 50 would be 6; the axes are limited to the rim at 1.
    EXPECT_NEAR(left.Horizontal(), 1.f, 1e-5f);
    EXPECT_NEAR(left.Distance(), 1.f, 1e-5f);
    input.Touch(1, Phase::Up, {400, 500});
    EXPECT_FALSE(left.Held());
    EXPECT_EQ(left.Distance(), 0.f);
    EXPECT_EQ(heard, (std::vector<std::string>{"Movement press", "Movement drag", "Movement drag",
                                               "Movement release at 100"}));
}

TEST_F(OnScreenJoystickTest, EachFingerWorksItsOwnStick) {
    input.Touch(1, Phase::Down, {100, 500});
    input.Touch(2, Phase::Down, {700, 500});
    input.Touch(3, Phase::Down, {105, 505});  // a third finger on a held stick: ignored
    input.Touch(2, Phase::Move, {700, 550});
    input.Touch(3, Phase::Move, {150, 500});
    // The stick follows the finger that took it, so finger 3 moving to the rim changes nothing and
    // its lifting does not let go either.
    EXPECT_EQ(left.Horizontal(), 0.f);
    EXPECT_NEAR(right.Vertical(), -1.f, 1e-5f);
    input.Touch(3, Phase::Up, {150, 500});
    EXPECT_TRUE(left.Held());
    input.Touch(1, Phase::Up, {100, 500});
    EXPECT_FALSE(left.Held());
    EXPECT_TRUE(right.Held());
}

TEST_F(OnScreenJoystickTest, PressesOutsideMissAndAHiddenControlLetsGo) {
    input.Touch(1, Phase::Down, {400, 300});
    // 51 pixels from a centre with radius 50.
    input.SetMouseButton(SDL_BUTTON_LEFT, true, {151, 500});  // just outside
    EXPECT_TRUE(heard.empty());
    input.SetMouseButton(SDL_BUTTON_LEFT, false, {151, 500});
    input.SetMouseButton(SDL_BUTTON_LEFT, true, {140, 500});
    input.SetMousePosition({130, 500});
    EXPECT_TRUE(left.Held());
    // Disabling sends the normal Released event. The pointer was 30 of 50 pixels out at that
    // moment, hence the "release at 60" below, and the later mouse-up and touch add nothing to the
    // list.
    control.SetEnabled(false);
    EXPECT_FALSE(left.Held());
    input.SetMouseButton(SDL_BUTTON_LEFT, false, {130, 500});
    input.Touch(1, Phase::Down, {100, 500});
    EXPECT_FALSE(left.Held());
    EXPECT_EQ(heard.back(), "Movement release at 60");
    EXPECT_THROW(control.Add("Movement", {0, 0}, 10), std::invalid_argument);
    EXPECT_EQ(control.Find("Skill_1"), nullptr);
}

TEST_F(OnScreenJoystickTest, ASizeFromOutsideNeverDividesByZero) {
    // A radius of 0 is raised to 1, because the axes are offsets divided by the radius.
    OnScreenJoystick& tiny = control.Add("tiny", {300, 300}, 0.f);
    EXPECT_EQ(tiny.Radius(), 1.f);
    input.Touch(4, Phase::Down, {300, 300});
    // Press and move lie exactly on the centre, where the offset has no length and no direction to
    // normalise.
    input.Touch(4, Phase::Move, {300, 300});
    EXPECT_EQ(tiny.Distance(), 0.f);
    // NaN in the place or the size is refused, and the stick keeps its old centre.
    tiny.Place({std::nanf(""), 0}, std::nanf(""));
    EXPECT_EQ(tiny.Center(), Vector2(300.f, 300.f));
}

}  // namespace
}  // namespace engine
