#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/match_hosting.h"
#include "net/transport.h"

#include "engine/core/clock.h"
#include "engine/scene/world.h"

namespace config {
class AppConfiguration;
class DevelopperSettings;
}  // namespace config
namespace lobby {
class AutoHostClient;
class MatchMaker;
class MirrorPlayersController;
}  // namespace lobby
namespace net {
class EnetServerTransport;
class NetworkServer;
}
namespace mech {
class MechCatalogue;
}
namespace arena {
class MapCatalogue;
}
namespace engine {
class TemplateRegistry;
}
namespace services {
class MMRController;
class WebRequestsManager;
}

namespace app {

class MatchHosting;

struct ServerOptions {
    // The blood moon's schedule and the referee's check times of every match.
    ZoneSettings Zone;
    arena::MatchManager::Timing MatchTiming;
    // When a Quorl match is won.
    arena::QuorlRules Quorl;
    // Limits of the game port (many local clients need more peers per address).
    net::TransportSettings Transport;
    // Catalogue, maps and templates.
    std::filesystem::path AssetsFolder;
    // Attempts at the part catalogue's upload before the server gives up.
    int UploadAttempts = 5;
    double FirstRetrySeconds = 1.0;
    // The time of the lobby and every match; unset, the real clock. A caller
    // that steps the server with its own clock replays a match frame by frame.
    engine::Clock* Clock = nullptr;
};

// The headless role: one world on the real clock holding the application's
// start-up components, stepped at a fixed rate until asked to stop.
class DedicatedServer {
public:
    static constexpr double FrameRate = 50.0;
    // Optional: connections one address may hold (the transport's default otherwise).
    static constexpr std::string_view PeersPerAddressProperty = "maxPeersPerAddress";

    // The content shipped with the build: catalogue, maps and templates.
    static std::filesystem::path DefaultAssetsFolder();

    // The configuration comes from the application's data folder (engine::AppDataDir()).
    explicit DedicatedServer(std::uint64_t seed, ServerOptions options = {});
    ~DedicatedServer();

    // Runs the first frame, in which the components start in their order,
    // loads the content and starts the part catalogue's upload; false when the
    // server cannot run.
    bool Start();
    // Runs frames, sleeping until each is due, until stopRequested turns true
    // or the server gives up; the process's exit code.
    int Run(const std::atomic<bool>& stopRequested);
    // One frame of the lobby and of every match, for a caller with its own loop.
    void Frame();
    // The game port is open.
    bool Listening() const;
    // The server could not start listening and will not.
    bool GaveUp() const { return _gaveUp; }
    net::NetworkServer* Server() const { return _server; }
    // The game port's transport, for its traffic counters.
    net::EnetServerTransport* Transport() const { return _transport; }
    MatchHosting* Hosting() const { return _hosting.get(); }
    lobby::MatchMaker* Matches() const { return _matchMaker; }
    const std::shared_ptr<const arena::MapCatalogue>& Maps() const { return _maps; }

private:
    // Loads the object templates and checks the weapons' among them; false
    // (each fault logged with its file and field) when any is refused.
    bool LoadTemplates();

    engine::RealClock _realClock;
    engine::Clock& _clock;
    engine::World _world;
    config::AppConfiguration* _configuration;
    config::DevelopperSettings* _developperSettings;
    lobby::AutoHostClient* _autoHostClient;
    services::WebRequestsManager* _webRequestsManager;

    // The game port opens only once the part catalogue reached the web service.
    void UploadPartsDB();
    void StartServer();

    ServerOptions _options;
    net::NetworkServer* _server = nullptr;
    net::EnetServerTransport* _transport = nullptr;
    services::MMRController* _ratings = nullptr;
    lobby::MatchMaker* _matchMaker = nullptr;
    lobby::MirrorPlayersController* _players = nullptr;
    std::unique_ptr<MatchHosting> _hosting;
    std::shared_ptr<const mech::MechCatalogue> _catalogue;
    std::shared_ptr<const arena::MapCatalogue> _maps;
    int _uploadAttempt = 0;
    bool _gaveUp = false;
};

}  // namespace app
