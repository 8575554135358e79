/*
 * Checks how AutoHostClient settles its role and how its start depends on that role. The role
 * comes from two display variables and an explicit headless request, all process-wide state, so a
 * scoped guard changes them and puts them back. The start tests write a configuration file, build
 * a new world around it and compare the captured log lines with the expected ones.
 */
#include "lobby/auto_host_client.h"

#include <stdlib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <locale>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "config/app_configuration.h"
#include "tests/config/config_test_support.h"

namespace lobby {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Sets the display variables for one test and puts them back afterwards.
class DisplayEnvironment {
public:
    // Both values are saved before either is changed. A null argument unsets the variable, while
    // "" leaves it set but empty.
    DisplayEnvironment(const char* display, const char* wayland) {
        Save("DISPLAY", _display);
        Save("WAYLAND_DISPLAY", _wayland);
        Apply("DISPLAY", display);
        Apply("WAYLAND_DISPLAY", wayland);
    }
    // The headless request is cleared outright rather than restored, so a test that sets it cannot
    // turn the next one headless.
    ~DisplayEnvironment() {
        Apply("DISPLAY", _display ? _display->c_str() : nullptr);
        Apply("WAYLAND_DISPLAY", _wayland ? _wayland->c_str() : nullptr);
        AutoHostClient::SetHeadlessRequested(false);
    }

private:
    static void Save(const char* name, std::optional<std::string>& into) {
        // An unset variable leaves the optional empty, so it is later unset again instead of
        // becoming an empty string.
        if (const char* value = getenv(name)) {
            into = value;
        }
    }
    static void Apply(const char* name, const char* value) {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    std::optional<std::string> _display;
    std::optional<std::string> _wayland;
};

TEST(AutoHostClientRole, HeadlessWithoutADisplayOrWhenAsked) {
    {
        DisplayEnvironment environment(nullptr, nullptr);
        EXPECT_TRUE(AutoHostClient::IsHeadless());
    }
    {
        DisplayEnvironment environment("", "");
        EXPECT_TRUE(AutoHostClient::IsHeadless());
    }
    {
        DisplayEnvironment environment(":0", nullptr);
        EXPECT_FALSE(AutoHostClient::IsHeadless());
        AutoHostClient::SetHeadlessRequested(true);
        EXPECT_TRUE(AutoHostClient::IsHeadless());
    }
    {
        DisplayEnvironment environment(nullptr, "wayland-0");
        EXPECT_FALSE(AutoHostClient::IsHeadless());
    }
}

class AutoHostClientStart : public ::testing::Test {
protected:
    // Starts configuration and client in their order; returns whether the client may go on.
    bool StartWith(const std::string& content) {
        folder.Write("application.config", content);
        capture.Clear();
        // Replaces the world of an earlier call, so `client` dangles until it is assigned again
        // below.
        world.emplace();
        engine::GameObject& shell = world->World.CreateGameObject("Application");
        shell.AddComponent<config::AppConfiguration>(folder.Path());
        client = &shell.AddComponent<AutoHostClient>("1.2.3");
        world->StartComponents();
        return !client->StartFailed();
    }

    // With neither variable set, these tests run in the server role even on a desktop. Declared
    // first, it is destroyed last, after the world.
    DisplayEnvironment environment{nullptr, nullptr};
    config::testing::TempFolder folder;
    engine::LogCapture capture;
    std::optional<config::testing::TestWorld> world;
    AutoHostClient* client = nullptr;
};

TEST_F(AutoHostClientStart, LogsTheServerLinesAndReadsThePort) {
    ASSERT_TRUE(StartWith("serverPort=7772\n"));
    EXPECT_EQ(client->TransportPort(), 7772);
    EXPECT_THAT(capture.Lines(), ElementsAre("---Prop: serverPort Value:7772", "=== Server Build ===",
                                             "=== Server version: 1.2.3 ===", "=== Port: 7772 ==="));
}

TEST_F(AutoHostClientStart, MissingOrMalformedPortStopsTheStart) {
    // In turn: key absent, 77720 above the 16-bit limit of 65535, negative, and empty.
    for (const char* content :
         {"isInternalTesting=False\n", "serverPort=77720\n", "serverPort=-1\n", "serverPort=\n"}) {
        EXPECT_FALSE(StartWith(content)) << content;
        EXPECT_THAT(capture.Lines(), Contains(HasSubstr("\"serverPort\""))) << content;
    }
}

TEST_F(AutoHostClientStart, ClientRoleLogsNoServerLines) {
    // Overrides the fixture's guard until the test body ends. The same content fails to start in
    // the server role, so this shows that a client needs no port.
    DisplayEnvironment display(":0", nullptr);
    ASSERT_TRUE(StartWith("isInternalTesting=False\n"));
    EXPECT_THAT(capture.Lines(), ElementsAre("---Prop: isInternalTesting Value:False"));
}

}  // namespace
}  // namespace lobby
