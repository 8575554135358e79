/*
 * Checks layout and widget state by calling the widgets directly, with no window and no drawing.
 * Layout is tested as plain arithmetic on rectangles. Values go through the setters that notify
 * and those that do not, with handlers that count calls. The panel tests build small trees with
 * Add, change a flag on a parent and then click a button below it, since Click reports whether the
 * press was accepted. The order of steps matters where a test keeps one widget or one counter
 * through several cases.
 */
#include "engine/ui/widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace engine::ui;

TEST(LayoutTest, AnchorsPlaceElementsAndTheCanvasScalesWithTheWindow) {
    const PixelRect window{{0, 0}, {1280, 720}};
    struct Case {
        Anchor anchor;
        glm::vec2 offset;
        glm::vec2 expectedMin;
    };
    const glm::vec2 size(100, 50);
    // The offset is added to the anchored position, so moving inwards from the right or bottom
    // takes negative numbers. Center gives (1280 - 100) / 2 = 590 and (720 - 50) / 2 = 335;
    // BottomRight gives 1280 - 100 - 10 = 1170 and 720 - 50 - 10 = 660.
    const Case cases[] = {
        {Anchor::TopLeft, {10, 20}, {10, 20}},
        {Anchor::Center, {0, 0}, {590, 335}},
        {Anchor::BottomRight, {-10, -10}, {1170, 660}},
        {Anchor::Top, {0, 5}, {590, 5}},
        {Anchor::Left, {0, 0}, {0, 335}},
    };
    for (const Case& c : cases) {
        PixelRect r = Place(window, c.anchor, c.offset, size, 1.0f);
        EXPECT_EQ(r.Min, c.expectedMin) << static_cast<int>(c.anchor);
        EXPECT_EQ(r.Size, size);
    }
    // Half the reference size: everything halves; a wide window takes the height's ratio.
    EXPECT_FLOAT_EQ(LayoutScale({640, 360}), 0.5f);
    EXPECT_FLOAT_EQ(LayoutScale({2560, 720}), 1.0f);
    // A window with no area must still give a positive scale.
    EXPECT_GT(LayoutScale({0, 0}), 0.0f);
    // The scale applies to size and offset alike: 640 - 50 - 5 = 585 and 360 - 25 - 5 = 330. The
    // rectangle ends at (635, 355), which leaves the window's corner outside.
    PixelRect half = Place({{0, 0}, {640, 360}}, Anchor::BottomRight, {-10, -10}, size, 0.5f);
    EXPECT_EQ(half.Min, glm::vec2(585, 330));
    EXPECT_TRUE(half.Contains({600, 340}));
    EXPECT_FALSE(half.Contains({640, 360}));
}

TEST(WidgetsTest, ValuesNotifyOnChangeButNotWhenSetWithoutNotify) {
    // One counter serves all four widgets, and each step expects the running total. Adding,
    // removing or moving a step changes the totals of those after it.
    int calls = 0;
    Slider slider;
    slider.OnValueChanged = [&](const float&) { ++calls; };
    Dropdown dropdown;
    dropdown.Options = {"English", "Español", "Tagalog"};
    dropdown.OnValueChanged = [&](const int&) { ++calls; };
    Toggle toggle;
    toggle.OnValueChanged = [&](const bool&) { ++calls; };
    TextField field;
    field.OnValueChanged = [&](const std::string&) { ++calls; };

    struct Step {
        const char* name;
        std::function<void()> act;
        int calls;  // expected after the step
    };
    const Step steps[] = {
        {"slider set", [&] { slider.SetValue(0.5f); }, 1},
        {"slider same value", [&] { slider.SetValue(0.5f); }, 1},
        {"slider without notify", [&] { slider.SetValueWithoutNotify(0.7f); }, 1},
        {"dropdown set", [&] { dropdown.SetValue(2); }, 2},
        {"dropdown without notify", [&] { dropdown.SetValueWithoutNotify(1); }, 2},
        {"toggle on", [&] { toggle.SetIsOn(true); }, 3},
        {"toggle without notify", [&] { toggle.SetIsOnWithoutNotify(false); }, 3},
        {"text", [&] { field.SetText("hola"); }, 4},
        {"text without notify", [&] { field.SetTextWithoutNotify("kumusta"); }, 4},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(calls, s.calls) << s.name;
    }
    // The last write to each widget was a silent one, so these values show that such setters still
    // store what they are given.
    EXPECT_FLOAT_EQ(slider.Value(), 0.7f);
    EXPECT_EQ(dropdown.Value(), 1);
    EXPECT_EQ(*dropdown.Selected(), "Español");
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_EQ(field.Text(), "kumusta");
}

TEST(WidgetsTest, ValuesStayInTheirRange) {
    Slider slider;
    slider.Min = -1.0f;
    slider.Max = 1.0f;
    slider.SetValue(5.0f);
    EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
    // NaN and infinity are refused, not clamped: the slider keeps 1.0, where clamping minus
    // infinity would have given -1.0.
    slider.SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
    slider.SetValue(-std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
    slider.WholeNumbers = true;
    // Rounds to the nearest whole number, -1, which is also Min and therefore 0 when normalized.
    slider.SetValue(-0.6f);
    EXPECT_FLOAT_EQ(slider.Value(), -1.0f);
    EXPECT_FLOAT_EQ(slider.Normalized(), 0.0f);

    Dropdown dropdown;
    dropdown.SetValue(3);  // no options: nothing to pick
    EXPECT_EQ(dropdown.Selected(), nullptr);
    dropdown.SetOptions({"a", "b", "c"});
    dropdown.SetValue(-4);
    EXPECT_EQ(dropdown.Value(), 0);
    dropdown.SetValue(99);
    EXPECT_EQ(dropdown.Value(), 2);
    // The value was 2; a shorter list pulls it back to the last option left.
    dropdown.SetOptions({"a"});
    EXPECT_EQ(dropdown.Value(), 0);

    // Cut at a character boundary: "ñ" is two bytes.
    TextField field;
    // The limit counts bytes. "a" and "ñ" take three, and the second "ñ" would end at five, so the
    // text stops at three bytes and not four.
    field.MaxLength = 4;
    field.SetText("añña");
    EXPECT_EQ(field.Text(), "añ");
    EXPECT_EQ(TruncateUtf8("abc", 10), "abc");
    // The first character needs three bytes. With room for two nothing is kept, and the "x" behind
    // it is not moved up.
    EXPECT_EQ(TruncateUtf8("\xE2\x80\xA6x", 2), "");
}

TEST(WidgetsTest, PanelsDecideWhatCanBeUsedAndHowOpaqueItIs) {
    Panel screen;
    Panel& outer = screen.Add<Panel>();
    Panel& inner = outer.Add<Panel>();
    int clicks = 0;
    Button& button = inner.Add<Button>("Go");
    button.Name = "go";
    button.OnClick = [&] { ++clicks; };
    EXPECT_EQ(screen.Find("go"), &button);

    struct Case {
        const char* name;
        std::function<void()> set;
        bool clickable;
    };
    const Case cases[] = {
        {"all on", [] {}, true},
        {"outer not interactable", [&] { outer.IsInteractable = false; }, false},
        {"outer not blocking input", [&] { outer.BlocksInput = false; }, false},
        {"inner faded out", [&] { inner.Alpha = 0.0f; }, false},
        {"button hidden", [&] { button.Visible = false; }, false},
        {"outer hidden by SetActive", [&] { outer.SetActive(false); }, false},
    };
    // The cases share one tree, so each round turns both panels on and shows the button again
    // before it applies its own change.
    for (const Case& c : cases) {
        outer.SetActive(true);
        inner.SetActive(true);
        button.Visible = true;
        c.set();
        // The counter is compared with its value before the click, so a refused click must also
        // leave the handler uncalled.
        const int before = clicks;
        EXPECT_EQ(button.Click(), c.clickable) << c.name;
        EXPECT_EQ(clicks - before, c.clickable ? 1 : 0) << c.name;
    }
    outer.SetActive(true);
    inner.SetActive(true);
    outer.Alpha = 0.5f;
    inner.Alpha = 0.5f;
    // Alpha multiplies down the tree: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(button.EffectiveAlpha(), 0.25f);
    inner.Remove(button);
    EXPECT_EQ(screen.Find("go"), nullptr);
}

TEST(WidgetsTest, ScrollListRowsComeFromTheTemplateAndAnswerToThePanelAbove) {
    Panel screen;
    Panel& panel = screen.Add<Panel>();
    ScrollList& list = panel.Add<ScrollList>();
    list.RowHeight = 30.0f;
    std::vector<int> pressed;
    // Runs for each added row with that row's index. The lookups below depend on the label's name
    // and on the label being added before the button.
    list.RowTemplate = [&](Panel& row, size_t index) {
        Label& name = row.Add<Label>("player " + std::to_string(index));
        name.Name = "name";
        // The index is captured by value because the click comes after the template has returned;
        // the list of presses outlives the rows and is captured by reference.
        row.Add<Button>("Join").OnClick = [&pressed, index] { pressed.push_back(static_cast<int>(index)); };
    };
    for (int i = 0; i < 3; ++i) list.AddRow();
    ASSERT_EQ(list.RowCount(), 3u);
    EXPECT_EQ(static_cast<Label*>(list.RowAt(2).Find("name"))->Text, "player 2");
    // Rows are stacked by height: 2 * 30 = 60.
    EXPECT_FLOAT_EQ(list.RowAt(2).Offset.y, 60.0f);
    // The cast is unchecked: child 1 is the button only because the template adds it second.
    auto& join = static_cast<Button&>(list.RowAt(1).ChildAt(1));
    EXPECT_TRUE(join.Click());
    panel.IsInteractable = false;
    EXPECT_FALSE(join.Click());
    EXPECT_EQ(pressed, std::vector<int>{1});
    list.ClearRows();
    EXPECT_EQ(list.RowCount(), 0u);
}

}  // namespace
