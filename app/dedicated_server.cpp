#include "app/dedicated_server.h"

#include <chrono>
#include <string>
#include <thread>

#include "app/match_hosting.h"
#include "app/version.h"
#include "arena/arena_map_components.h"
#include "arena/arena_mech_components.h"
#include "arena/buffs_controller.h"
#include "arena/weapon_components.h"
#include "engine/core/log.h"
#include "engine/nav/nav_components.h"
#include "engine/physics/physics_components.h"
#include "engine/scene/template_registry.h"
#include "config/app_configuration.h"
#include "config/developper_settings.h"
#include "arena/map_catalogue.h"
#include "engine/scene/template_registry.h"
#include "lobby/auto_host_client.h"
#include "lobby/match_maker.h"
#include "lobby/mirror_players_controller.h"
#include "lobby/player.h"
#include "mech/mech_catalogue.h"
#include "mech/robot_parts.h"
#include "net/enet_transport.h"
#include "net/network_server.h"
#include "mech/mech_catalogue.h"
#include "mech/player_mech_controller.h"
#include "mech/pose_relay.h"
#include "mech/stats.h"
#include "mech/stats_components.h"
#include "net/net_components.h"
#include "services/mmr_controller.h"
#include "services/web_requests_manager.h"

namespace app {
namespace {

// Template component types, before any template is built.
void RegisterComponentTypes() {
    net::RegisterNetComponents();
    engine::RegisterPhysicsComponents();
    engine::RegisterNavComponents();
    arena::RegisterArenaMapComponents();
    mech::RegisterPlayerMechComponents();
    mech::RegisterStatsComponents();
    arena::RegisterArenaMechComponents();
    arena::RegisterWeaponComponents();
}

// Every mech's stats and buffs start from the template's values, overridden by
// the configuration's keys; a missing or malformed key keeps the template value.
template <class Settings>
void ApplyConfiguration(Settings& settings) {
    if (const auto* config = config::AppConfiguration::Instance()) {
        for (const std::string& error : settings.ReadFrom(*config)) {
            engine::Log::Warning(error);
        }
    }
}

}  // namespace

std::filesystem::path DedicatedServer::DefaultAssetsFolder() { return CLANQOR_DEFAULT_ASSETS_DIR; }

DedicatedServer::DedicatedServer(std::uint64_t seed, ServerOptions options)
    : _clock(options.Clock ? *options.Clock : _realClock),
      _world(_clock, seed),
      _options(std::move(options)) {
    if (_options.AssetsFolder.empty()) _options.AssetsFolder = DefaultAssetsFolder();
    RegisterComponentTypes();
    mech::Stats::ApplyConfiguration = [](mech::StatsSettings& s) { ApplyConfiguration(s); };
    arena::BuffsController::ApplyConfiguration = [](arena::BuffSettings& s) { ApplyConfiguration(s); };

    // Added in start order: the world starts components in the order they were added.
    engine::GameObject& shell = _world.CreateGameObject("Application");
    _configuration = &shell.AddComponent<config::AppConfiguration>();
    _developperSettings = &shell.AddComponent<config::DevelopperSettings>(true);
    _autoHostClient = &shell.AddComponent<lobby::AutoHostClient>(std::string(Version));
    // Driven by this world's frames: replies are handled between frames, on this thread.
    _webRequestsManager = &shell.AddComponent<services::WebRequestsManager>(true, std::string(Version));
    // A missing or malformed "maxMmrDifToMatch" is logged and the default window kept.
    _ratings = &shell.AddComponent<services::MMRController>();
    _matchMaker = &shell.AddComponent<lobby::MatchMaker>();
    _players = &shell.AddComponent<lobby::MirrorPlayersController>();
}

DedicatedServer::~DedicatedServer() {
    lobby::MirrorLobby::Player::Services = nullptr;
    lobby::MirrorLobby::Player::Host = nullptr;
    // The matches' objects go before the server system they are spawned on.
    _hosting.reset();
}

bool DedicatedServer::Start() {
    _world.Frame();

    // Each component reports its own missing or malformed key, so an operator
    // sees all of them at once; the server runs only when none failed.
    // The web client needs the server key and the outbox in the data folder.
    const bool ready = !_developperSettings->StartFailed() && !_autoHostClient->StartFailed() &&
                       !_webRequestsManager->StartFailed();
    if (!ready) {
        engine::Log::Error("Server not started: fix " + _configuration->FilePath().string());
        return false;
    }

    // The content every match uses, checked once.
    try {
        _catalogue = mech::MechCatalogue::LoadFromAssets(_options.AssetsFolder);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Part catalogue: ") + e.what());
        engine::Log::Error("Server not started: fix the content under " + _options.AssetsFolder.string());
        return false;
    }
    if (!LoadTemplates())
        return false;
    lobby::MatchMakerSettings& lobbySettings = _matchMaker->Settings;
    arena::MatchCapacities capacities;
    capacities.Alone = lobbySettings.AloneMaxPlayers;
    capacities.TwoPlayersTeam = lobbySettings.TwoPlayersTeamMaxPlayers;
    capacities.ThreePlayersTeam = lobbySettings.ThreePlayersTeamMaxPlayers;
    auto maps = arena::MapCatalogue::Load(_options.AssetsFolder / "maps", capacities);
    if (!maps.Catalogue) {
        for (const std::string& error : maps.Errors) engine::Log::Error(error);
        engine::Log::Error("Server not started: fix the content under " + _options.AssetsFolder.string());
        return false;
    }
    _maps = maps.Catalogue;
    mech::RobotParts::SharedCatalogue = _catalogue;

    // Players behind one address (a home network, a carrier's NAT, a local demo).
    if (_configuration->GetProperty(PeersPerAddressProperty)) {
        std::vector<std::string> errors;
        int16_t peers = 0;
        _configuration->GetInt16(PeersPerAddressProperty).TakeInto(peers, errors);
        for (const std::string& error : errors) engine::Log::Warning(error);
        if (peers > 0) _options.Transport.PeersPerAddress = static_cast<size_t>(peers);
    }
    auto transport = std::make_unique<net::EnetServerTransport>(_options.Transport);
    _transport = transport.get();
    // The match worlds run after the lobby's; Frame flushes once after all of them.
    net::ServerSettings serverSettings;
    serverSettings.FlushInNetworkSend = false;
    // Reliable messages ride with the poses, so each client acknowledges one datagram a pose tick.
    serverSettings.ReliableInterval = mech::PoseRelay::kInterval;
    _server = &_world.AddSystem(std::make_unique<net::NetworkServer>(std::move(transport), serverSettings));
    _server->PlayerFactory = [this](net::ConnectionId) { return &lobby::MirrorLobby::BuildPlayerObject(_world); };
    lobbySettings.MaxMmrDifToMatch = _ratings->Settings().MaxMmrDifToMatch;
    _hosting = std::make_unique<MatchHosting>(_clock, _world, *_server, _webRequestsManager, _catalogue, _maps,
                                              engine::TemplateRegistry::Global(), *_matchMaker);
    _hosting->Ratings = _ratings->Settings();
    _hosting->Zone = _options.Zone;
    _hosting->MatchTiming = _options.MatchTiming;
    _hosting->Quorl = _options.Quorl;
    _matchMaker->SelectMap = [this](lobby::MatchMode mode, lobby::MatchTeamMode team) -> int16_t {
        return static_cast<int16_t>(
            _maps->SelectRandomMap(mode, team, [this](int n) { return _world.Rng().Range(0, n); }));
    };
    _matchMaker->OnBeginMatch = [this](const auto& match) { _hosting->Begin(match); };
    _players->OnlyOneUserPerAccount = [this] { return _developperSettings->OnlyOneUserPerAccount; };
    _players->RequestDisableAccount = [this](lobby::MirrorLobby::Player& player) {
        _hosting->DisableAccount(player.PlayerDatabaseId.Get(), player.PlayerName.Get());
    };
    lobby::MirrorLobby::Player::ServerVersion = std::string(Version);
    lobby::MirrorLobby::Player::Services = _hosting.get();
    lobby::MirrorLobby::Player::Host = _hosting.get();
    lobby::MirrorLobby::Player::MaxMmrDifToMatch = lobbySettings.MaxMmrDifToMatch;

    UploadPartsDB();
    return true;
}

bool DedicatedServer::LoadTemplates() {
    engine::TemplateRegistry& templates = engine::TemplateRegistry::Global();
    templates.Clear();
    // The registry logs each refused file itself, with its file and field.
    bool ready = templates.LoadFolder(_options.AssetsFolder / "templates");
    if (ready) {
        std::vector<std::string> problems;
        try {
            problems = arena::CheckWeaponTemplates(templates, *_catalogue);
        } catch (const std::exception& e) {
            problems.push_back(e.what());
        }
        for (const std::string& problem : problems) engine::Log::Error(problem);
        ready = problems.empty();
    }
    if (!ready) engine::Log::Error("Server not started: fix the content under " + _options.AssetsFolder.string());
    return ready;
}

void DedicatedServer::UploadPartsDB() {
    ++_uploadAttempt;
    _webRequestsManager->SavePartsDB(services::BuildPartsUpdate(*_catalogue), {}, [this](bool uploaded) {
        if (uploaded) {
            StartServer();
            return;
        }
        if (_uploadAttempt >= _options.UploadAttempts) {
            engine::Log::Error("The part catalogue could not be uploaded after " + std::to_string(_uploadAttempt) +
                               " attempts: the server does not start");
            _gaveUp = true;
            return;
        }
        const double wait = _options.FirstRetrySeconds * static_cast<double>(1 << std::min(_uploadAttempt - 1, 6));
        engine::Log::Warning("Part catalogue upload failed; trying again in " + std::to_string(wait) + " s");
        _webRequestsManager->Invoke([this] { UploadPartsDB(); }, wait);
    });
}

void DedicatedServer::StartServer() {
    const std::uint16_t port = _autoHostClient->TransportPort();
    if (!_server->Start(port)) {
        engine::Log::Error("The game port " + std::to_string(port) + " could not be opened");
        _gaveUp = true;
        return;
    }
    engine::Log::Info("=== Server listening on port " + std::to_string(_server->Port()) + " ===");
}

bool DedicatedServer::Listening() const { return _server && _server->Active(); }

void DedicatedServer::Frame() {
    _world.Frame();
    if (_hosting) _hosting->Frame();
    // What the lobby and every match had for a peer this frame, in one datagram.
    if (_server) _server->Flush();
}

int DedicatedServer::Run(const std::atomic<bool>& stopRequested) {
    using Clock = std::chrono::steady_clock;
    const auto framePeriod =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / FrameRate));
    auto nextFrame = Clock::now();
    while (!stopRequested.load() && !_gaveUp) {
        nextFrame += framePeriod;
        const auto now = Clock::now();
        // After a stall (suspended process, overloaded host) start afresh
        // instead of running a burst of frames to catch up.
        if (nextFrame < now - framePeriod) {
            nextFrame = now;
        }
        std::this_thread::sleep_until(nextFrame);
        Frame();
    }
    return _gaveUp ? 1 : 0;
}

}  // namespace app
