#pragma once
// A headless client that speaks the game's real protocol: it connects,
// identifies itself with a ticket from the web service, searches, hosts, joins
// or watches a match, reports ready, has its mech spawned, walks it about,
// shoots, and leaves when the end-of-match panel comes. Tests
// and the demo drive many of them in one process.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/math.h"
#include "engine/scene/template_registry.h"
#include "engine/scene/world.h"
#include "lobby/player.h"
#include "mech/loadout_validation.h"
#include "net/network_client.h"

namespace arena {
class MapCatalogue;
}
namespace mech {
class PlayerMechController;
}

namespace scripted {

enum class ClientRole {
    PublicPlayer,   // searches a public free-for-all
    PrivateHost,    // hosts a private match and plays in it
    PrivateAdmin,   // hosts a private match without playing (room manager)
    PrivateJoiner,  // joins a private match by its identifier
    Spectator,      // watches a begun public match (by identifier when one is given)
    // Hosts a training match against bots and stands at its start point
    // without firing: it sends nothing once its mech is in, so a seeded server
    // plays the same match every time.
    Trainee,
};

struct ClientPlan {
    std::string UserName;
    std::string DatabaseId;
    std::string Ticket;  // single use: redeemed by the server
    ClientRole Role = ClientRole::PublicPlayer;
    std::string MatchId;  // for a joiner, or a spectator watching one match
    // Host or admin: sends the start command once this many players are listed and ready.
    int StartWithPlayers = 0;
    // The mode a public player searches.
    lobby::MatchMode Mode = lobby::MatchMode::LAST_STANDING;
    // The account's stored mech, sent when the match begins (WebAccounts::StoredLoadout).
    mech::ClientLoadout Loadout;
};

enum class Phase { Connecting, Identifying, Lobby, InMatch, Watching, Ended, Disconnected };

class ScriptedClient {
public:
    // The maps are the server's: a begun match's map is built here as on the server.
    ScriptedClient(engine::Clock& clock, uint64_t seed, engine::TemplateRegistry& templates,
                   std::shared_ptr<const arena::MapCatalogue> maps, ClientPlan plan);
    ~ScriptedClient();

    bool Connect(const std::string& host, uint16_t port);
    void Frame();

    Phase CurrentPhase() const { return _phase; }
    const ClientPlan& Plan() const { return _plan; }
    const std::string& MatchId() const { return _matchId; }
    int16_t PlayerIndex() const { return _playerIndex; }
    uint16_t PlayerCount() const { return _playerCount; }
    bool SawEndPanel() const { return _sawEndPanel; }
    bool SawBegin() const { return _sawBegin; }
    bool ConnectedSuccessfully() const { return _connectedSuccessfully; }
    lobby::MirrorMessage LastMessage() const { return _lastMessage; }
    std::vector<lobby::MatchResult> JoinResults() const { return _joinResults; }
    lobby::MirrorLobby::Player* Lobby() const;
    mech::PlayerMechController* OwnMech() const;
    // Mechs of the match this client sees, now and at most at once.
    size_t MechsSeen() const;
    size_t MostMechsSeen() const { return _mostMechsSeen; }
    net::NetworkClient& Network() { return *_client; }
    engine::World& World() { return _world; }

private:
    void Wire(lobby::MirrorLobby::Player& player);
    void OnConnected();
    void Steer();
    void Fire(mech::PlayerMechController& own, const engine::Vector3& at);
    void LoadMap();

    engine::World _world;
    std::shared_ptr<const arena::MapCatalogue> _maps;
    ClientPlan _plan;
    size_t _mostMechsSeen = 0;
    bool _mapLoaded = false;
    net::NetworkClient* _client = nullptr;
    Phase _phase = Phase::Connecting;
    bool _wired = false;
    std::string _matchId;
    int16_t _playerIndex = -1;
    uint16_t _playerCount = 0;
    bool _sawEndPanel = false;
    bool _sawBegin = false;
    bool _connectedSuccessfully = false;
    bool _sentReady = false;
    lobby::MirrorMessage _lastMessage = lobby::MirrorMessage::SERVER_NOT_FOUND;
    std::vector<lobby::MatchResult> _joinResults;
    double _spawnAt = -1.0;
    double _nextShot = 0.0;
    double _nextSpectateSearch = 0.0;
};

}  // namespace scripted
