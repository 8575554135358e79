#pragma once
// The whole game on loopback in one process: the real stand-in of the web
// service, the dedicated server on ENet with its own configuration, and any
// number of scripted clients with accounts made through the web client.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/dedicated_server.h"
#include "engine/platform/app_paths.h"
#include "lobby/match_maker.h"
#include "net/network_server.h"
#include "services/auth_token.h"
#include "tests/services/service_rig.h"
#include "tools/scripted_client/scripted_client.h"
#include "tools/scripted_client/web_accounts.h"

namespace e2e {

// A match that ends within seconds: the zone closes at once and hurts hard.
inline app::ServerOptions QuickMatches() {
    app::ServerOptions options;
    options.AssetsFolder = CLANQOR_ASSETS_DIR;
    options.Zone.FirstPause = 0.5f;
    options.Zone.StartSize = 4.0f;
    options.Zone.StopPositions.clear();
    options.Zone.TimesToWait.clear();
    options.Zone.DamagePercent = 0.5f;
    options.MatchTiming.FirstCheck = 2.0;
    options.MatchTiming.EndCheckInterval = 0.5;
    options.MatchTiming.FallbackInterval = 2.0;
    options.FirstRetrySeconds = 0.05;
    // Every client comes from 127.0.0.1.
    options.Transport.PeersPerAddress = 64;
    options.Transport.ConnectAttemptsPerAddressPerSecond = 1000;
    return options;
}

// How the game's time runs: on the wall clock, or a fixed step per frame of
// the rig, so the server and the clients replay the same frames every run.
enum class GameTime { Real, Stepped };

class MatchRig {
public:
    explicit MatchRig(app::ServerOptions options = QuickMatches(), std::string extraConfig = "",
                      GameTime time = GameTime::Real)
        : Clock(time == GameTime::Stepped ? static_cast<engine::Clock&>(_steppedClock) : _realClock),
          _stepped(time == GameTime::Stepped) {
        if (_stepped)
            options.Clock = &Clock;
        engine::SetAppDataDir(_data.Path());
        // The shipped sample, pointed at this stand-in and a free port.
        std::ifstream sample(std::filesystem::path(CLANQOR_ASSETS_DIR) / "config" / "application.config");
        std::ofstream config(_data.Path() / "application.config");
        for (std::string line; std::getline(sample, line);) {
            const std::string key = line.substr(0, line.find('='));
            if (key == "serverPort") line = "serverPort=0";
            if (key == "serverApiKey") line = std::string("serverApiKey=") + services::testing::ServerKey;
            if (key == "webServiceUrl" || key == "webServiceDevelopmentUrl") line = key + "=" + Service.BaseUrl();
            // Every client of the rig comes from 127.0.0.1: the shipped file's limit would turn the ninth away.
            if (key == "maxPeersPerAddress") line = key + "=" + std::to_string(options.Transport.PeersPerAddress);
            config << line << "\n";
        }
        config << extraConfig;
        // The server registers the template component types.
        Server = std::make_unique<app::DedicatedServer>(1234, std::move(options));
        _templates.LoadFolder(std::filesystem::path(CLANQOR_ASSETS_DIR) / "templates");
        Web = &Service.AddManager(false);
        Accounts = std::make_unique<scripted::WebAccounts>(*Web, [this] { Frame(); });
    }
    ~MatchRig() {
        Clients.clear();
        Server.reset();
        Authentication::AuthToken::AccessToken.clear();
    }

    // Starts the server and waits for its game port (false when it never opens).
    bool StartServer(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        if (!Server->Start()) return false;
        return RunUntil([&] { return Server->Listening() || Server->GaveUp(); }, timeout) && Server->Listening();
    }
    uint16_t Port() const { return Server->Server()->Port(); }

    // Signs up through the web client, confirms by the operator's hand, logs in.
    scripted::Account SignUpAndLogIn(const std::string& name, bool roomManager = false) {
        const std::string password = "pass-" + name + "-9";
        Accounts->SignUp(name, password);
        Service.Api->ConfirmUser(name);
        if (roomManager) Service.Api->GrantRoomManager(name);
        return Accounts->LogIn(name, password).value_or(scripted::Account{});
    }

    // An account, logged in, with a client connected to the server.
    scripted::ScriptedClient& Join(const std::string& name, scripted::ClientRole role, std::string matchId = "",
                                   int startWithPlayers = 0, bool roomManager = false) {
        scripted::ClientPlan plan = PlanOf(SignUpAndLogIn(name, roomManager), role);
        plan.MatchId = std::move(matchId);
        plan.StartWithPlayers = startWithPlayers;
        return Connect(std::move(plan));
    }
    // The plan of the account last logged in: a fresh ticket and its stored mech.
    scripted::ClientPlan PlanOf(const scripted::Account& account, scripted::ClientRole role) {
        scripted::ClientPlan plan{account.Name, account.Id, Accounts->Ticket(), role};
        plan.Loadout = Accounts->StoredLoadout().value_or(mech::ClientLoadout{});
        return plan;
    }
    scripted::ScriptedClient& Connect(scripted::ClientPlan plan) {
        Clients.push_back(std::make_unique<scripted::ScriptedClient>(Clock, 100 + Clients.size(), _templates,
                                                                     Server->Maps(), std::move(plan)));
        Clients.back()->Connect("127.0.0.1", Port());
        return *Clients.back();
    }

    void Frame() {
        if (_stepped)
            _steppedClock.Advance(kStep);
        Server->Frame();
        for (auto& client : Clients) client->Frame();
        Service.World.Frame();
    }
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frame();
            // Stepped time needs no wall time between frames, only a moment for the web service's replies.
            std::this_thread::sleep_for(_stepped ? std::chrono::microseconds(200) : std::chrono::milliseconds(2));
        }
        return true;
    }
    void RunFor(std::chrono::milliseconds time) {
        RunUntil([] { return false; }, time);
    }

    size_t ScoreUploads() const {
        size_t uploads = 0;
        for (const auto& request : Service.Received())
            if (request.Method == "POST" && request.Path == "ranking/score") ++uploads;
        return uploads;
    }

    static constexpr double kStep = 0.02;

    services::testing::ServiceRig Service;

private:
    engine::RealClock _realClock;
    engine::ManualClock _steppedClock;

public:
    engine::Clock& Clock;
    std::unique_ptr<app::DedicatedServer> Server;
    services::WebRequestsManager* Web = nullptr;
    std::unique_ptr<scripted::WebAccounts> Accounts;
    std::vector<std::unique_ptr<scripted::ScriptedClient>> Clients;

private:
    bool _stepped;
    config::testing::TempFolder _data;
    engine::TemplateRegistry _templates;
};

}  // namespace e2e
