#pragma once
// The dedicated server's side of the matches: each begun match gets a World
// of its own (map, referee, mechs, zone and boxes), stepped with the lobby's
// frames; the lobby's questions to the web service go through its client.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "arena/match_manager.h"
#include "arena/match_seams.h"
#include "engine/core/clock.h"
#include "engine/scene/template_registry.h"
#include "engine/scene/world.h"
#include "lobby/lobby_services.h"
#include "mech/mech_catalogue.h"
#include "records/match.h"
#include "services/mmr_controller.h"

namespace arena {
class BloodMoonManager;
class BotsController;
class MapCatalogue;
}
namespace net {
class NetworkServer;
}
namespace services {
class WebRequestsManager;
}

namespace app {

class HostedBots;

// The blood moon's schedule on this server (a template's values).
struct ZoneSettings {
    float FirstPause = 10.0f;
    float StartSize = 30.0f;
    std::vector<int32_t> StopPositions{20, 10};
    std::vector<float> TimesToWait{10.0f, 8.0f};
    float DamagePercent = 0.1f;
};

class MatchHosting : public lobby::MatchHost, public arena::MatchEnvironment, public lobby::LobbyServices {
public:
    MatchHosting(engine::Clock& clock, engine::World& lobbyWorld, net::NetworkServer& server,
                 services::WebRequestsManager* web, std::shared_ptr<const mech::MechCatalogue> catalogue,
                 std::shared_ptr<const arena::MapCatalogue> maps, engine::TemplateRegistry& templates,
                 arena::MatchRegistry& registry);
    ~MatchHosting() override;

    ZoneSettings Zone;
    arena::MatchManager::Timing MatchTiming;
    arena::QuorlRules Quorl;
    services::MMRSettings Ratings;

    // The match maker's begin: the match's World, map and referee.
    void Begin(const std::shared_ptr<lobby::MirrorLobby::Match>& match);
    // One frame of every match World, then the removals that are due.
    void Frame();
    size_t RunningMatches() const { return _running.size(); }
    // Every match World, for counting and benchmarks.
    template <typename Fn>
    void ForEachWorld(Fn&& fn) const {
        for (const auto& m : _running) fn(*m->World);
    }

    // lobby::MatchHost
    engine::GameObject* SpawnPlayerMech(lobby::MirrorLobby::Player& player, const mech::ClientLoadout& loadout) override;
    void DestroyMech(engine::GameObject& mech) override;

    // arena::MatchEnvironment
    void SpawnBoosterBoxes(arena::MatchManager& manager) override;
    void RemoveBoosterBoxes(arena::MatchManager& manager) override;
    void SpawnBloodMoon(arena::MatchManager& manager) override;
    void StartQuorlTokens(arena::MatchManager& manager) override;
    void SpendEnergy(const std::string& playerDatabaseId) override;
    void StealMMR(mech::Stats& killer, mech::Stats& dead) override;
    uint16_t PenalizedMMR() const override { return Ratings.PenalizedMMR; }
    void AssignScores(arena::MatchManager& manager) override;
    void UploadRanking(arena::MatchManager& manager) override;
    void RemoveMatch(arena::MatchManager& manager, double delaySeconds) override;

    // lobby::LobbyServices
    void ConfirmIdentity(const std::string& ticket, Asker asker,
                         std::function<void(std::optional<lobby::ConfirmedPlayer>)> done) override;
    void GetMMR(const std::string& playerDatabaseId, Asker asker,
                std::function<void(std::optional<lobby::PlayerRating>)> done) override;
    void GetStoredData(const std::string& playerDatabaseId, Asker asker,
                       std::function<void(std::optional<mech::StoredData>)> done) override;
    void BanPlayer(const std::string& playerDatabaseId, const std::string& playerName) override;
    void DisableAccount(const std::string& playerDatabaseId, const std::string& playerName) override;

private:
    struct RunningMatch {
        RunningMatch();
        ~RunningMatch();
        std::string MatchId;
        // Outlives the World, whose bots read the match through it until they go.
        std::unique_ptr<HostedBots> Bots;
        std::unique_ptr<engine::World> World;
        engine::Ref<arena::MatchManager> Manager;
        std::vector<engine::Ref<engine::GameObject>> Boxes;
        engine::Ref<arena::BloodMoonManager> Zone;
        double RemoveAt = -1.0;
    };
    RunningMatch* Find(const arena::MatchManager& manager);

    engine::Clock& _clock;
    engine::World& _lobbyWorld;
    net::NetworkServer& _server;
    services::WebRequestsManager* _web;
    std::shared_ptr<const mech::MechCatalogue> _catalogue;
    std::shared_ptr<const arena::MapCatalogue> _maps;
    engine::TemplateRegistry& _templates;
    arena::MatchRegistry& _registry;
    std::vector<std::unique_ptr<RunningMatch>> _running;
    uint64_t _nextSeed = 1;
};

}  // namespace app
