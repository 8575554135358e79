// Plays one whole public match with scripted players against a running
// dedicated server, then prints the ranking the web service now holds.
//
//   clanqor-demo sign-up --web URL              makes the demo accounts
//   clanqor-demo play --web URL --port PORT     plays the match
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "arena/map_catalogue.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/physics/physics_components.h"
#include "engine/scene/template_registry.h"
#include "engine/scene/world.h"
#include "mech/mech_catalogue.h"
#include "mech/player_mech_controller.h"
#include "mech/robot_parts.h"
#include "mech/stats_components.h"
#include "net/net_components.h"
#include "arena/buffs_components.h"
#include "services/web_requests_manager.h"
#include "tools/scripted_client/scripted_client.h"
#include "tools/scripted_client/web_accounts.h"

namespace {

// Both subcommands derive the accounts from the index, so play finds what sign-up made as long as
// it is not given more players. Index 0 is demo-pilot-1.
std::string DemoName(int i) { return "demo-pilot-" + std::to_string(i + 1); }
std::string DemoPassword(int i) { return "demo-password-" + std::to_string(i + 1); }

}  // namespace

// Both subcommands share the web set-up. The first only makes accounts and returns; the second
// logs in, connects the clients, steps them until the match is over and prints the ranking.
// Returns 1 if the maps do not load, a login fails, the time runs out or a client misses the end
// of the match.
int main(int argc, char** argv) {
    CLI::App cli{"Plays a whole match of scripted players against a Clanqor server.", "clanqor-demo"};
    cli.require_subcommand(1);
    std::string web = "http://127.0.0.1:8440/";
    std::string host = "127.0.0.1";
    uint16_t port = 7772;
    int players = 6;
    int timeoutSeconds = 240;
    std::string assets = CLANQOR_DEFAULT_ASSETS_DIR;
    auto* signUp = cli.add_subcommand("sign-up", "Make the demo's accounts (the operator confirms them)");
    auto* play = cli.add_subcommand("play", "Play one public match and print its table");
    for (auto* command : {signUp, play}) {
        command->add_option("--web", web, "Base address of the web service");
        // The lower bound matters at the end, where clients.front() needs at least one client.
        command->add_option("--players", players, "How many scripted players")->check(CLI::Range(1, 6));
    }
    play->add_option("--host", host, "The game server's address");
    play->add_option("--port", port, "The game server's port");
    play->add_option("--assets-dir", assets, "Folder of the game's content");
    play->add_option("--timeout", timeoutSeconds, "Seconds before giving up");
    // The macro returns from main on a parse error and for --help, so the code below runs only
    // with options that parsed.
    CLI11_PARSE(cli, argc, argv);

    engine::RealClock clock;
    engine::World world(clock, 1);
    services::WebServiceSettings settings;
    settings.BaseUrl = web;
    auto& manager = world.CreateGameObject("Web").AddComponent<services::WebRequestsManager>(false, "demo", settings);
    world.Frame();
    std::vector<std::unique_ptr<scripted::ScriptedClient>> clients;
    // Captures clients by reference, so when WebAccounts runs it during a later login, the clients
    // already connected are stepped too.
    auto frame = [&] {
        world.Frame();
        for (auto& c : clients) c->Frame();
    };
    scripted::WebAccounts accounts(manager, frame);

    if (*signUp) {
        // An account that is already there is no failure, so sign-up can be repeated.
        for (int i = 0; i < players; ++i)
            std::printf("%s: %s\n", DemoName(i).c_str(), accounts.SignUp(DemoName(i), DemoPassword(i)) ? "made" : "exists");
        return 0;
    }

    // What a client builds: the mech's template, the maps, the catalogue its parts come from.
    net::RegisterNetComponents();
    engine::RegisterPhysicsComponents();
    mech::RegisterPlayerMechComponents();
    mech::RegisterStatsComponents();
    arena::RegisterBuffsComponents();
    engine::TemplateRegistry templates;
    templates.LoadFolder(std::filesystem::path(assets) / "templates");
    // Set before the clients are built, since the catalogue is a static they share.
    mech::RobotParts::SharedCatalogue = mech::MechCatalogue::LoadFromAssets(assets);
    auto maps = arena::MapCatalogue::Load(std::filesystem::path(assets) / "maps");
    if (!maps.Catalogue) {
        for (const auto& error : maps.Errors) std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    for (int i = 0; i < players; ++i) {
        auto account = accounts.LogIn(DemoName(i), DemoPassword(i));
        if (!account) {
            std::fprintf(stderr, "%s cannot log in (not made, or not confirmed)\n", DemoName(i).c_str());
            return 1;
        }
        // Ticket and StoredLoadout take no account, so they are read right after this pilot's
        // LogIn and before the next one. A pilot without a stored loadout gets a default one.
        scripted::ClientPlan plan{account->Name, account->Id, accounts.Ticket(), scripted::ClientRole::PublicPlayer};
        plan.Loadout = accounts.StoredLoadout().value_or(mech::ClientLoadout{});
        // 10 + i gives each client a different number, 10 to 15 for six players.
        clients.push_back(std::make_unique<scripted::ScriptedClient>(clock, 10 + i, templates, maps.Catalogue, plan));
        clients.back()->Connect(host, port);
    }
    // The limit starts once all pilots have logged in, so slow logins do not use it up.
    // steady_clock is not moved by changes to the system time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // A dropped client counts as done, or the loop would wait for it until the timeout. The
    // SawEndPanel test after the loop tells it from one that finished.
    auto allDone = [&] {
        for (auto& c : clients)
            if (c->CurrentPhase() != scripted::Phase::Ended && c->CurrentPhase() != scripted::Phase::Disconnected)
                return false;
        return true;
    };
    while (!allDone()) {
        if (std::chrono::steady_clock::now() > end) {
            std::fprintf(stderr, "The match did not end in %d s\n", timeoutSeconds);
            return 1;
        }
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (auto& c : clients)
        if (!c->SawEndPanel()) {
            std::fprintf(stderr, "%s left without the end of the match\n", c->Plan().UserName.c_str());
            return 1;
        }
    // The scores reach the service through the server's outbox: give it a moment.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    auto ranking = accounts.Ranking();
    std::printf("=== Match %s is over. Ranking at the web service:\n", clients.front()->MatchId().c_str());
    std::printf("  %-6s %-20s %s\n", "Rank", "Player", "Score");
    // Without a ranking only the header is printed, and the result is still 0 because the match
    // itself has ended.
    if (ranking)
        for (const auto& p : ranking->players) std::printf("  %-6d %-20s %d\n", p.rank, p.username.c_str(), p.score);
    return 0;
}
