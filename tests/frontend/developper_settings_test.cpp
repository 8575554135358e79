/*
 * Checks which switches hold after a DevelopperSettings start, for different configuration files
 * and for headless and client runs. Each test writes a file into a temporary folder, starts an
 * AppConfiguration on it, and then starts the settings, which find the configuration without being
 * handed it. Start returns whether the truth value could be read, but the release values are
 * applied either way. The first instance started becomes the shared one, and a later one must
 * leave it alone.
 */
#include "frontend/developper_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "frontend/app_configuration.h"
#include "frontend/startup_log.h"
#include "tests/frontend/config_test_support.h"

namespace frontend {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

struct SettingsCase {
    const char* Name;
    std::optional<std::string> InternalTestingLine;  // the whole line, or no line at all
    bool Headless;
    bool StartSucceeds;
    bool ExpectedInternalApk;
};

// gtest finds this by name and prints the case's name in failures in place of its raw bytes.
void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.Name;
}

class DevelopperSettingsTable : public ::testing::TestWithParam<SettingsCase> {};

// Whatever the file says, the release switches hold; only a well-formed
// truth value turns the internal-test switch on.
TEST_P(DevelopperSettingsTable, ReleaseValuesHoldWhateverTheKeySays) {
    const SettingsCase& c = GetParam();
    testing::TempFolder folder;
    // The line break is added only with a line, so a missing key leaves no blank line behind.
    folder.Write("application.config", "serverPort=7772\n" + c.InternalTestingLine.value_or("") +
                                           (c.InternalTestingLine ? "\n" : ""));
    StartupLogCapture capture;
    // Has to be started before the settings, which read the key during their own Start.
    AppConfiguration configuration(folder.Path());
    configuration.Start();

    DevelopperSettings settings(c.Headless);
    // Scene values of a developer set-up, all of which the start must override.
    settings.IsInternalApk = true;
    settings.IsLocalClient = true;
    // Set to the opposite of the expected value, so the check fails unless Start writes it.
    settings.IsLocalServer = !c.Headless;
    settings.HideFinalAreaDamage = true;
    settings.OnlyOneUserPerAccount = false;

    EXPECT_EQ(settings.Start(), c.StartSucceeds);
    // Holds for failed starts too: a bad key does not stop the object from becoming the shared
    // instance.
    EXPECT_EQ(DevelopperSettings::Instance(), &settings);
    EXPECT_EQ(settings.IsInternalApk, c.ExpectedInternalApk);
    EXPECT_FALSE(settings.IsLocalClient);
    EXPECT_EQ(settings.IsLocalServer, c.Headless);
    EXPECT_FALSE(settings.HideFinalAreaDamage);
    EXPECT_TRUE(settings.OnlyOneUserPerAccount);
    if (!c.StartSucceeds) {
        // The log must name the key in quotes, so that whoever runs the program can find the line
        // to mend.
        EXPECT_THAT(capture.Lines(), Contains(HasSubstr("\"isInternalTesting\"")));
    }
}

// A missing, empty or unknown value fails the start and leaves the switch off, while "false" also
// leaves it off but succeeds. Letter case does not matter for "TRUE". The names become part of the
// test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DevelopperSettingsTable,
    ::testing::Values(SettingsCase{"Missing", std::nullopt, true, false, false},
                      SettingsCase{"MissingOnClient", std::nullopt, false, false, false},
                      SettingsCase{"Malformed", "isInternalTesting=yes", true, false, false},
                      SettingsCase{"EmptyValue", "isInternalTesting=", true, false, false},
                      SettingsCase{"UpperCaseTrue", "isInternalTesting=TRUE", true, true, true},
                      SettingsCase{"LowerCaseFalse", "isInternalTesting=false", false, true, false}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.Name); });

TEST(DevelopperSettings, WithoutConfigurationStaysInRelease) {
    StartupLogCapture capture;
    // Headless, so the local server is on even though Start fails.
    DevelopperSettings settings(true);
    settings.IsInternalApk = true;
    EXPECT_FALSE(settings.Start());
    EXPECT_FALSE(settings.IsInternalApk);
    EXPECT_TRUE(settings.IsLocalServer);
}

TEST(DevelopperSettings, SecondInstanceChangesNothing) {
    testing::TempFolder folder;
    folder.Write("application.config", "isInternalTesting=True\n");
    StartupLogCapture capture;
    AppConfiguration configuration(folder.Path());
    configuration.Start();

    DevelopperSettings first(true);
    ASSERT_TRUE(first.Start());
    first.HideFinalAreaDamage = true;  // changed at run time; a second start must not reset it

    DevelopperSettings second(false);
    // Not a release value: that it is still true after Start shows the second instance left even
    // its own fields alone.
    second.IsLocalClient = true;
    second.Start();
    EXPECT_EQ(DevelopperSettings::Instance(), &first);
    EXPECT_TRUE(first.IsInternalApk);
    EXPECT_TRUE(first.IsLocalServer);
    EXPECT_TRUE(first.HideFinalAreaDamage);
    EXPECT_TRUE(second.IsLocalClient);
    EXPECT_FALSE(second.IsInternalApk);
}

}  // namespace
}  // namespace frontend
