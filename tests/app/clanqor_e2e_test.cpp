/*
 * Runs the built executable as a separate process and judges it from outside, by the lines it
 * prints and its exit status. The tests that need a configuration or data folder write it into a
 * temporary folder and pass that by argument or environment. Those that stop a running process
 * first wait for a line showing it has started, then send the signal and check the exit. The last
 * tests depend on whether the build includes the client.
 */
#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/app/child_process.h"
#include "tests/config/config_test_support.h"

namespace app {
namespace {

using std::chrono::seconds;
using ::testing::HasSubstr;
using ::testing::Not;

// Generous: the tests wait for lines, they do not judge speed.
constexpr seconds timeout{60};
// Kept in one constant because the tests also search the output for it: the server must not print
// its key.
constexpr const char* apiKey = "e2e-secret-api-key-value";

// A configuration the server accepts. The lines end in \r\n here, while the cases for missing keys
// use \n, so both endings get parsed. The port must agree with the "=== Port: 7790 ===" line the
// tests wait for.
std::string ServerConfig() {
    return std::string("serverPort=7790\r\nisInternalTesting=False\r\nserverApiKey=") + apiKey + "\r\n";
}

TEST(ClanqorProcess, HeadlessServerStartsAndStopsCleanlyOnSigterm) {
    config::testing::TempFolder folder;
    folder.Write("application.config", ServerConfig());
    testing::ChildProcess server(CLANQOR_EXECUTABLE, {"--headless", "--data-dir", folder.Path().string()});

    ASSERT_TRUE(server.WaitForLine("=== Server Build ===", timeout)) << server.Output();
    // Waits continue after the last matched line, so this also checks that the port is printed
    // after the build line.
    ASSERT_TRUE(server.WaitForLine("=== Port: 7790 ===", timeout)) << server.Output();
    server.Signal(SIGTERM);
    // An empty optional does not equal 0, so a timeout or a death by the signal itself fails here
    // as well as a non-zero status.
    EXPECT_EQ(server.WaitForExit(timeout), 0) << server.Output();
    EXPECT_THAT(server.Output(), HasSubstr("=== Server stopped ==="));
    EXPECT_THAT(server.Output(), Not(HasSubstr(apiKey)));
}

// Also the default data folder: $XDG_DATA_HOME/clanqor when no --data-dir is given.
TEST(ClanqorProcess, NoDisplayMeansServerAndSigintStopsIt) {
    config::testing::TempFolder dataHome;
    std::filesystem::create_directory(dataHome.Path() / "clanqor");
    dataHome.Write("clanqor/application.config", ServerConfig());
    // Both display variables are removed because a developer's desktop session would otherwise
    // pass them on and the executable would not choose the server by itself.
    testing::ChildProcess server(CLANQOR_EXECUTABLE, {},
                                 {{"DISPLAY", std::nullopt},
                                  {"WAYLAND_DISPLAY", std::nullopt},
                                  {"XDG_DATA_HOME", dataHome.Path().string()}});

    ASSERT_TRUE(server.WaitForLine("=== Port: 7790 ===", timeout)) << server.Output();
    server.Signal(SIGINT);
    EXPECT_EQ(server.WaitForExit(timeout), 0) << server.Output();
}

TEST(ClanqorProcess, ServerWithoutAKeyItNeedsExitsNamingTheKey) {
    struct Case {
        const char* Key;
        std::string Config;
    };
    // The cases cover a port that is absent or not a number, a flag that is neither True nor
    // False, and an API key that is absent or empty. Apart from the key named first, each
    // configuration is valid, so the message can only be about that one.
    const Case cases[] = {
        {"serverPort", std::string("isInternalTesting=False\nserverApiKey=") + apiKey + "\n"},
        {"serverPort",
         std::string("serverPort=port\nisInternalTesting=False\nserverApiKey=") + apiKey + "\n"},
        {"isInternalTesting",
         std::string("serverPort=7790\nisInternalTesting=maybe\nserverApiKey=") + apiKey + "\n"},
        {"serverApiKey", "serverPort=7790\nisInternalTesting=True\n"},
        {"serverApiKey", "serverPort=7790\nisInternalTesting=True\nserverApiKey=\n"},
    };
    for (const Case& c : cases) {
        config::testing::TempFolder folder;
        folder.Write("application.config", c.Config);
        testing::ChildProcess server(CLANQOR_EXECUTABLE,
                                     {"--headless", "--data-dir", folder.Path().string()});
        const std::optional<int> status = server.WaitForExit(timeout);
        // WaitForExit gives no value for a hang or a death by signal, so this separates a crash
        // from an orderly refusal and must come before the dereference below.
        ASSERT_TRUE(status.has_value()) << c.Config << server.Output();
        EXPECT_NE(*status, 0) << c.Config;
        // The quotes are part of the search. This check also rules out a child that never ran the
        // program, whose status 127 would pass as non-zero.
        EXPECT_THAT(server.Output(), HasSubstr("\"" + std::string(c.Key) + "\"")) << c.Config;
        EXPECT_THAT(server.Output(), Not(HasSubstr(apiKey)));
    }
}

TEST(ClanqorProcess, ABadWeaponTemplateStopsTheServerNamingFileAndField) {
    config::testing::TempFolder folder;
    folder.Write("application.config", ServerConfig());
    config::testing::TempFolder assets;
    // The assets are copied so that the broken template replaces a file in the temporary folder
    // and leaves the real assets untouched.
    for (const char* part : {"catalogue", "templates"})
        std::filesystem::copy(std::filesystem::path(CLANQOR_ASSETS_DIR) / part, assets.Path() / part,
                              std::filesystem::copy_options::recursive);
    // Zero is the largest speed that has to be refused. NormalBullet is the second component,
    // hence the index 1 in the expected path root.components[1].
    assets.Write("templates/projectiles/blaster_bolt.json",
                 R"({"root": {"name": "blaster_bolt", "components": [{"type": "NetworkIdentity"},
                     {"type": "NormalBullet", "ProjectileSpeed": 0}]}})");
    testing::ChildProcess server(CLANQOR_EXECUTABLE, {"--headless", "--data-dir", folder.Path().string(),
                                                      "--assets-dir", assets.Path().string()});
    const std::optional<int> status = server.WaitForExit(timeout);
    ASSERT_TRUE(status.has_value()) << server.Output();
    EXPECT_NE(*status, 0);
    EXPECT_THAT(server.Output(), HasSubstr("blaster_bolt.json: root.components[1].ProjectileSpeed: must be greater than 0"));
    EXPECT_THAT(server.Output(), HasSubstr("Server not started"));
}

// The folder stays empty on purpose. The expected text is compared character by character, so it
// has to change together with the program's message.
TEST(ClanqorProcess, MissingConfigFileStopsTheServer) {
    config::testing::TempFolder folder;
    testing::ChildProcess server(CLANQOR_EXECUTABLE, {"--headless", "--data-dir", folder.Path().string()});
    const std::optional<int> status = server.WaitForExit(timeout);
    ASSERT_TRUE(status.has_value()) << server.Output();
    EXPECT_NE(*status, 0);
    EXPECT_THAT(server.Output(), HasSubstr("=== FAIL READING CONFIG FILY ==="));
}

TEST(ClanqorProcess, VersionAndHelp) {
    testing::ChildProcess version(CLANQOR_EXECUTABLE, {"--version"});
    // The two adjacent literals join at compile time, which requires CLANQOR_VERSION to be a
    // string literal. The whole line must match, not just a part.
    ASSERT_TRUE(version.WaitForLine("Clanqor " CLANQOR_VERSION, timeout)) << version.Output();
    EXPECT_EQ(version.WaitForExit(timeout), 0);

    testing::ChildProcess help(CLANQOR_EXECUTABLE, {"--help"});
    // No wait for a line is needed first: WaitForExit reads the remaining output before it
    // returns.
    EXPECT_EQ(help.WaitForExit(timeout), 0);
    EXPECT_THAT(help.Output(), HasSubstr("--headless"));
    EXPECT_THAT(help.Output(), HasSubstr("--data-dir"));
}

#ifdef CLANQOR_WITH_CLIENT
// DISPLAY only has to be set for the client to be chosen; SDL's offscreen driver does the drawing,
// so no display server is needed. The data folder has no application.config, which the client must
// start without.
TEST(ClanqorProcess, WithADisplayTheClientStartsIntoTheFirstSceneAndStopsOnSigterm) {
    config::testing::TempFolder folder;
    testing::ChildProcess client(CLANQOR_EXECUTABLE, {"--data-dir", folder.Path().string(), "--max-fps", "30"},
                                 {{"DISPLAY", ":offscreen"},
                                  {"WAYLAND_DISPLAY", std::nullopt},
                                  {"SDL_VIDEODRIVER", "offscreen"},
                                  {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_TRUE(client.WaitForLine("=== Client Build ===", timeout)) << client.Output();
    ASSERT_TRUE(client.WaitForLine("Scene Map-0 loaded", timeout)) << client.Output();
    client.Signal(SIGTERM);
    EXPECT_EQ(client.WaitForExit(timeout), 0) << client.Output();
    EXPECT_THAT(client.Output(), HasSubstr("=== Client stopped ==="));
    EXPECT_THAT(client.Output(), Not(HasSubstr("=== Server Build ===")));
}

// Forcing the x11 driver makes SDL try display :97, where no server is expected to listen. The
// client must then end with status 1 and must not fall back to running as a server.
TEST(ClanqorProcess, ADisplayThatCannotBeOpenedEndsTheClientWithTheReason) {
    config::testing::TempFolder folder;
    testing::ChildProcess client(CLANQOR_EXECUTABLE, {"--data-dir", folder.Path().string()},
                                 {{"DISPLAY", ":97"},
                                  {"WAYLAND_DISPLAY", std::nullopt},
                                  {"SDL_VIDEODRIVER", "x11"},
                                  {"SDL_AUDIODRIVER", "dummy"}});
    EXPECT_EQ(client.WaitForExit(timeout), 1) << client.Output();
    EXPECT_THAT(client.Output(), HasSubstr("Video could not start"));
    EXPECT_THAT(client.Output(), Not(HasSubstr("=== Server Build ===")));
}
#else
// Unlike a display that fails to open, a build without the client is expected to end with status
// 0, again without turning into a server.
TEST(ClanqorProcess, ABuildWithoutTheClientSaysSoWithADisplay) {
    config::testing::TempFolder folder;
    testing::ChildProcess client(CLANQOR_EXECUTABLE, {"--data-dir", folder.Path().string()},
                                 {{"DISPLAY", ":99"}, {"WAYLAND_DISPLAY", std::nullopt}});
    EXPECT_EQ(client.WaitForExit(timeout), 0);
    EXPECT_THAT(client.Output(), HasSubstr("This build has no game client"));
    EXPECT_THAT(client.Output(), Not(HasSubstr("=== Server Build ===")));
}
#endif

}  // namespace
}  // namespace app
