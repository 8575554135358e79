/*
 * Checks the colour tag converters, the scoped capture of log lines and the exception barrier that
 * reports through the log. Tagged strings go straight through the two static converters, while
 * logged lines are read back from a LogCapture that has to be alive before the logging happens.
 * The guard test relies on the same capture to see what a thrown exception left in the log.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/guard.h"

namespace engine {
namespace {

TEST(LogTags, StripRemovesOnlyRecognisedColourTags) {
    struct Case {
        const char* In;
        const char* Out;
    };
    const Case cases[] = {
        {"<color=green>ready</color>", "ready"},
        {"a <color=red>b</color> c <color=yellow>d</color>", "a b c d"},
        {"<color=#FF8800>hex</color> and <color=#abc>short</color>", "hex and short"},
        {"<color=\"blue\">quoted</color>", "quoted"},
        {"nested <color=red>x <color=green>y</color> z</color>", "nested x y z"},
        // Not tags: stay as written.
        {"a < b and c > d", "a < b and c > d"},
        {"<color=notacolour>x", "<color=notacolour>x"},
        {"<color=green unterminated", "<color=green unterminated"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Log::StripTags(c.In), c.Out) << c.In;
    }
}

TEST(LogTags, AnsiMapsColoursAndRestoresOuterColourOnClose) {
    // Closing the outermost tag writes a plain reset, because there is no outer colour to return
    // to.
    EXPECT_EQ(Log::ToAnsi("<color=red>x</color>"), "\x1b[91mx\x1b[0m");
    // Green (0,128,0) is nearest to the dim ANSI green.
    EXPECT_EQ(Log::ToAnsi("<color=green>ok</color>"), "\x1b[32mok\x1b[0m");
    EXPECT_EQ(Log::ToAnsi("<color=yellow>w</color>"), "\x1b[93mw\x1b[0m");
    // The inner close writes 91 again instead of a reset; a reset there would print c in the
    // terminal's default colour.
    EXPECT_EQ(Log::ToAnsi("<color=red>a<color=#00FF00>b</color>c</color>"),
              "\x1b[91ma\x1b[92mb\x1b[91mc\x1b[0m");
    // An unclosed tag must not leave the terminal coloured.
    EXPECT_EQ(Log::ToAnsi("<color=red>open"), "\x1b[91mopen\x1b[0m");
    // A close tag with nothing open is dropped without writing an escape code, and the spaces on
    // both sides of it stay.
    EXPECT_EQ(Log::ToAnsi("plain </color> text"), "plain  text");
}

TEST(LogCapture, RecordsStrippedLinesWithLevelsUntilDestroyed) {
    {
        LogCapture capture;
        Log::Info("<color=green>Server started</color>");
        Log::Warning("slow frame");
        Log::Error("bad packet");
        EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"Server started", "slow frame", "bad packet"}));
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
        EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(capture.Contains("started"));
        {
            // Captures nest: a line logged while two are alive reaches both, so the inner one
            // holds one line and the outer one gets it as its fourth.
            LogCapture inner;
            Log::Info("both");
            EXPECT_EQ(inner.Lines(), std::vector<std::string>{"both"});
        }
        EXPECT_EQ(capture.Lines().back(), "both");
        capture.Clear();
        EXPECT_TRUE(capture.Lines().empty());
    }
    LogCapture later;
    EXPECT_TRUE(later.Lines().empty());
}

TEST(Guard, ContainsExceptionsAndLogsContext) {
    LogCapture capture;
    EXPECT_FALSE(Guard("Update of Thing", [] { throw std::runtime_error("boom"); }));
    // An int has no what() to print, so the log line falls back to "unknown exception".
    EXPECT_FALSE(Guard("handler", [] { throw 42; }));
    bool ran = false;
    EXPECT_TRUE(Guard("fine", [&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"Exception in Update of Thing: boom",
                                                         "Exception in handler: unknown exception"}));
    EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
}

}  // namespace
}  // namespace engine
