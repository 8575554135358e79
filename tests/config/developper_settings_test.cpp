/*
 * Checks that DevelopperSettings falls back to release values when it starts, whatever was set on
 * it before. The table test places it after an AppConfiguration on one object, runs a frame and
 * compares its switches with the row. Only isInternalTesting in the file can turn the internal
 * switch on, and a missing or malformed value marks the start as failed. The last two tests cover
 * a start without configuration and a second instance.
 */
#include "config/developper_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/log.h"
#include "config/app_configuration.h"
#include "tests/config/config_test_support.h"

namespace config {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

struct SettingsCase {
    const char* Name;
    std::optional<std::string> InternalTestingLine;  // the whole line, or no line at all
    bool Headless;
    bool ExpectedStartFailed;
    bool ExpectedInternalApk;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.Name;
}

class DevelopperSettingsTable : public ::testing::TestWithParam<SettingsCase> {};

// Whatever the file says, the release switches hold; only a well-formed
// truth value turns the internal-test switch on.
TEST_P(DevelopperSettingsTable, ReleaseValuesHoldWhateverTheKeySays) {
    const SettingsCase& c = GetParam();
    testing::TempFolder folder;
    // Without a value only the serverPort line is written, so the file still reads correctly and
    // the key alone is missing.
    folder.Write("application.config", "serverPort=7772\n" + c.InternalTestingLine.value_or("") +
                                           (c.InternalTestingLine ? "\n" : ""));
    engine::LogCapture capture;
    testing::TestWorld world;
    engine::GameObject& shell = world.World.CreateGameObject("Application");
    // Components start in the order they were added, so the configuration has read its file by the
    // time the settings ask for the key.
    shell.AddComponent<AppConfiguration>(folder.Path());
    DevelopperSettings& settings = shell.AddComponent<DevelopperSettings>(c.Headless);
    // Values of a developer set-up, all of which the start must override.
    settings.IsInternalApk = true;
    settings.IsLocalClient = true;
    // Set to the opposite of what is expected below, so a start that left it alone would fail the
    // test.
    settings.IsLocalServer = !c.Headless;
    settings.HideFinalAreaDamage = true;
    settings.OnlyOneUserPerAccount = false;

    world.StartComponents();
    EXPECT_EQ(settings.StartFailed(), c.ExpectedStartFailed);
    // The instance is set even when the start failed.
    EXPECT_EQ(DevelopperSettings::Instance(), &settings);
    EXPECT_EQ(settings.IsInternalApk, c.ExpectedInternalApk);
    EXPECT_FALSE(settings.IsLocalClient);
    EXPECT_EQ(settings.IsLocalServer, c.Headless);
    EXPECT_FALSE(settings.HideFinalAreaDamage);
    EXPECT_TRUE(settings.OnlyOneUserPerAccount);
    if (c.ExpectedStartFailed) {
        EXPECT_THAT(capture.Lines(), Contains(HasSubstr("\"isInternalTesting\"")));
    }
}

// "yes" and an empty value count as malformed, while TRUE passes in any case. The two rows without
// the key differ only in Headless, showing that it does not affect the failure. The names become
// part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DevelopperSettingsTable,
    ::testing::Values(SettingsCase{"Missing", std::nullopt, true, true, false},
                      SettingsCase{"MissingOnClient", std::nullopt, false, true, false},
                      SettingsCase{"Malformed", "isInternalTesting=yes", true, true, false},
                      SettingsCase{"EmptyValue", "isInternalTesting=", true, true, false},
                      SettingsCase{"UpperCaseTrue", "isInternalTesting=TRUE", true, false, true},
                      SettingsCase{"LowerCaseFalse", "isInternalTesting=false", false, false, false}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.Name); });

// With no AppConfiguration in the world the start fails, yet it still clears the internal switch,
// and the headless argument still decides IsLocalServer.
TEST(DevelopperSettings, WithoutConfigurationStaysInRelease) {
    engine::LogCapture capture;
    testing::TestWorld world;
    DevelopperSettings& settings =
        world.World.CreateGameObject("Settings").AddComponent<DevelopperSettings>(true);
    settings.IsInternalApk = true;
    world.StartComponents();
    EXPECT_TRUE(settings.StartFailed());
    EXPECT_FALSE(settings.IsInternalApk);
    EXPECT_TRUE(settings.IsLocalServer);
}

TEST(DevelopperSettings, SecondInstanceChangesNothing) {
    testing::TempFolder folder;
    folder.Write("application.config", "isInternalTesting=True\n");
    engine::LogCapture capture;
    testing::TestWorld world;
    engine::GameObject& shell = world.World.CreateGameObject("Application");
    shell.AddComponent<AppConfiguration>(folder.Path());
    DevelopperSettings& first = shell.AddComponent<DevelopperSettings>(true);
    world.StartComponents();
    first.HideFinalAreaDamage = true;  // changed at run time; a second start must not reset it

    // Built with the opposite headless value, so taking over from the first would show in
    // IsLocalServer.
    DevelopperSettings& second =
        world.World.CreateGameObject("Later").AddComponent<DevelopperSettings>(false);
    second.IsLocalClient = true;
    world.StartComponents();
    EXPECT_EQ(DevelopperSettings::Instance(), &first);
    EXPECT_TRUE(first.IsInternalApk);
    EXPECT_TRUE(first.IsLocalServer);
    EXPECT_TRUE(first.HideFinalAreaDamage);
    // The value set by hand survives, so the second start applied no release values. Unlike a
    // second AppConfiguration, this component is still there to be read after the frame.
    EXPECT_TRUE(second.IsLocalClient);
    EXPECT_FALSE(second.IsInternalApk);
}

}  // namespace
}  // namespace config
