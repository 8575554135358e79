/*
 * Pins which strings HexToColor turns into a colour and which ones give kFallbackColor.
 */
#include <gtest/gtest.h>

#include <string>

#include "creature/core/test.h"

namespace creature {
namespace {

TEST(HexToColor, SixOrEightDigitsElseTheFallback) {
    struct Case {
        std::string text;
        Color32 expected;
    };
    const Color32 fallback = creature::Test::kFallbackColor;
    // Six digits leave alpha at 255; eight end with it, so FF800080 gives alpha 128. The NUL
    // literal is split so that \0 does not absorb the zeros after it.
    Case cases[] = {
        {"FF8000", {255, 128, 0, 255}},
        {"FF800080", {255, 128, 0, 128}},
        {"f3eded", {0xF3, 0xED, 0xED, 255}},
        {"00000000", {0, 0, 0, 0}},
        {"", fallback},
        {"FF80", fallback},
        {"FF8000F", fallback},
        {"#FF8000", fallback},
        {"FF800G", fallback},
        {"FF8000FF00", fallback},
        {" FF8000", fallback},
        {std::string("FF\0"
                     "000",
                     6),
         fallback},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(creature::Test::HexToColor(c.text), c.expected) << "\"" << c.text << "\"";
    }
}

}  // namespace
}  // namespace creature
