/*
 * Parses the command line, then runs either the windowed client or the dedicated server until it
 * ends or a stop is asked for. SIGINT and SIGTERM set one atomic flag, which is handed to the Run
 * of whichever role was chosen. Options are read first, since the headless flag, the data folder
 * and the content folder must be settled before either role is constructed.
 */
#include <csignal>
#include <cstdio>

#include <CLI/CLI.hpp>
#include <atomic>
#include <random>
#include <string>

#include "app/dedicated_server.h"
#ifdef CLANQOR_WITH_CLIENT
#include "app/game_client.h"
#endif
#include "app/version.h"
#include "engine/core/log.h"
#include "engine/platform/app_paths.h"
#include "lobby/auto_host_client.h"

namespace {

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler may only touch a lock-free flag");

// Does no more than store to the flag, because a signal can land in the middle of a lock or an
// allocation; the work of stopping is left to the code that reads it.
extern "C" void RequestStop(int) {
    stopRequested.store(true);
}

void InstallStopHandlers() {
    // The empty braces zero sa_flags, so SA_RESTART is off and a blocking call can return with
    // EINTR instead of sleeping through the stop request.
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A log reader that goes away (a closed pipe) must not end the server on its next line.
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Clanqor, an online mech arena game, and its dedicated server.", "clanqor"};
    cli.set_version_flag("--version", "Clanqor " + std::string(app::Version));
    bool headless = false;
    cli.add_flag("--headless", headless,
                 "Run the dedicated server (also chosen when no display is available)");
    std::string dataDir;
    cli.add_option("--data-dir", dataDir,
                   "Folder holding application.config and the preferences "
                   "(default: $XDG_DATA_HOME/clanqor or ~/.local/share/clanqor)");
    // One content folder for either role.
    std::string assetsDir = app::DedicatedServer::DefaultAssetsFolder().string();
    cli.add_option("--assets-dir", assetsDir, "Folder of the game's content: catalogue, templates, models")
        ->capture_default_str();
#ifdef CLANQOR_WITH_CLIENT
    app::ClientOptions client;
    cli.add_option("--width", client.Width, "Window width in pixels (client)")->check(CLI::Range(320, 7680));
    cli.add_option("--height", client.Height, "Window height in pixels (client)")->check(CLI::Range(200, 4320));
    cli.add_option("--max-fps", client.MaxFps, "Frame cap; 0 follows the display's refresh (client)")
        ->check(CLI::Range(0, 1000));
#endif
    // Returns from main here on --help, --version or a bad value such as --width 319, so nothing
    // below runs for them.
    CLI11_PARSE(cli, argc, argv);

    lobby::AutoHostClient::SetHeadlessRequested(headless);
    // Before anything else, so a stop request during start-up is not lost.
    InstallStopHandlers();
    std::random_device entropy;
    // One call gives an unsigned int, so two calls fill the high and low 32 bits of the seed.
    const std::uint64_t seed = (static_cast<std::uint64_t>(entropy()) << 32) | entropy();
    if (!dataDir.empty()) {
        engine::SetAppDataDir(dataDir);
    }

    if (!lobby::AutoHostClient::IsHeadless()) {
#ifdef CLANQOR_WITH_CLIENT
        client.AssetsFolder = assetsDir;
        app::GameClient game(seed, client);
        if (!game.Start()) {
            return 1;
        }
        game.Run(stopRequested);
        return 0;
#else
        std::puts("This build has no game client; start the dedicated server with --headless.");
        return 0;
#endif
    }
    app::ServerOptions options;
    options.AssetsFolder = assetsDir;
    app::DedicatedServer server(seed, options);
    if (!server.Start()) {
        return 1;
    }
    const int exitCode = server.Run(stopRequested);
    engine::Log::Info("=== Server stopped ===");
    return exitCode;
}
