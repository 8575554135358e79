/*
 * Runs one simulated player in a world of its own, from connecting to disconnecting. Frame
 * advances the world, wires the lobby callbacks once the local player object exists, and then
 * sends whatever the current phase calls for. The callbacks move _phase and store the match id,
 * and Frame reads both, so a command goes out either in answer to a server event or when a timer
 * in Frame runs out. Once a match has begun, LoadMap builds the arena, the player is initialised
 * after a delay, and Steer and Fire play the mech.
 */
#include "tools/scripted_client/scripted_client.h"

#include <algorithm>
#include <cmath>

#include "arena/arena_objects.h"
#include "arena/maps_controller.h"
#include "engine/core/log.h"
#include "mech/movement_controller.h"
#include "mech/player_mech_controller.h"
#include "mech/shooter_controller.h"
#include "mech/stats.h"
#include "net/enet_transport.h"
#include "net/network_identity.h"

namespace scripted {

using lobby::MatchMode;
using lobby::MatchResult;
using lobby::MatchTeamMode;
using lobby::MirrorLobby::Player;

namespace {

// Steers the mech: the client's only input.
// How far from the middle a scripted mech goes round, and how often it shoots.
constexpr float kCircleRadius = 6.0f;
// Compared with the world's clock, so the rate of fire does not depend on the frame rate.
constexpr double kShotInterval = 0.6;

// Steer writes H and V, and the mech's side reads them through the MovementInput getters. The
// component sits on the mech object itself, so a new mech gets a new stick that starts at rest.
class Stick : public engine::Component, public mech::MovementInput {
public:
    float GetHorizontalValue() const override { return H; }
    float GetVerticalValue() const override { return V; }
    float H = 0.0f;
    float V = 0.0f;
};

}  // namespace

// Registers the spawn handlers and the disconnect callback here, before Connect can be called, so
// they are in place when the server's first objects arrive.
ScriptedClient::ScriptedClient(engine::Clock& clock, uint64_t seed, engine::TemplateRegistry& templates,
                               std::shared_ptr<const arena::MapCatalogue> maps, ClientPlan plan)
    : _world(clock, seed), _maps(std::move(maps)), _plan(std::move(plan)) {
    _world.SetTemplateRegistry(&templates);
    _world.CreateGameObject("Camera").SetTag("MainCamera");
    // The world owns the network client; _client only points into it and is valid as long as
    // _world is.
    _client = &_world.AddSystem(std::make_unique<net::NetworkClient>(std::make_unique<net::EnetClientTransport>()));
    _client->RegisterSpawnHandler(Player::kTemplateId,
                                  [](engine::World& w) { return &lobby::MirrorLobby::BuildPlayerObject(w); });
    _client->RegisterSpawnHandler(arena::kBloodMoonTemplate,
                                  [](engine::World& w) { return &arena::BuildBloodMoonObject(w); });
    _client->RegisterSpawnHandler(arena::kBoosterBoxTemplate,
                                  [](engine::World& w) { return &arena::BuildBoosterBoxObject(w); });
    // The end panel tells a finished match from any other loss of the connection: Ended if it was
    // seen, Disconnected if not.
    _client->OnDisconnected = [this] { _phase = _sawEndPanel ? Phase::Ended : Phase::Disconnected; };
}

ScriptedClient::~ScriptedClient() {
    // The members are still alive in the destructor's body, so OnDisconnected can write _phase if
    // this call triggers it.
    if (_client)
        _client->Disconnect();
}

bool ScriptedClient::Connect(const std::string& host, uint16_t port) {
    // Set before the call, so that a phase change made by a callback during Connect is not
    // overwritten.
    _phase = Phase::Connecting;
    return _client->Connect(host, port);
}

// Looks the player up afresh on each call and gives null while there is no local player object,
// which is why the callers test the result instead of keeping the pointer.
Player* ScriptedClient::Lobby() const {
    net::NetworkIdentity* identity = _client->LocalPlayer();
    return identity ? identity->GetComponent<Player>() : nullptr;
}

// Walks all objects for a mech that this connection owns. Destroyed objects can still be listed,
// so they are passed over; null means the mech has not spawned or is gone.
mech::PlayerMechController* ScriptedClient::OwnMech() const {
    for (size_t i = 0; i < _world.ObjectCount(); ++i) {
        engine::GameObject& object = _world.ObjectAt(i);
        auto* identity = object.GetComponent<net::NetworkIdentity>();
        auto* mech = object.GetComponent<mech::PlayerMechController>();
        if (mech && identity && identity->IsOwned() && !object.IsDestroyed())
            return mech;
    }
    return nullptr;
}

// Counts this client's own mech and dead ones too, since only destroyed objects are left out.
size_t ScriptedClient::MechsSeen() const {
    size_t count = 0;
    for (size_t i = 0; i < _world.ObjectCount(); ++i)
        if (_world.ObjectAt(i).GetComponent<mech::PlayerMechController>() && !_world.ObjectAt(i).IsDestroyed())
            ++count;
    return count;
}

// Called once by Frame, as _wired is never cleared. The callbacks capture this and fetch the
// player through Lobby() when they run, so none of them holds on to the reference passed in here.
void ScriptedClient::Wire(Player& player) {
    _wired = true;
    _phase = Phase::Identifying;
    auto& e = player.Events;
    // The version text is ignored; its arrival is the cue to send the identity.
    e.ReturnServerVersion = [this](const std::string&) {
        if (Player* p = Lobby())
            p->CmdSetPlayerInitialInfo(_plan.UserName, _plan.DatabaseId, false, _plan.Ticket);
    };
    e.ConnectedSuccessfully = [this] { OnConnected(); };
    e.PublicGameSelection = [this] {
        if (Player* p = Lobby())
            p->CmdSearchGame(_plan.Mode, MatchTeamMode::ALONE);
    };
    // Hosts with the mode, team and extra value the server named, not with those of the plan.
    e.CreateGame = [this](MatchMode mode, MatchTeamMode team, int32_t extra) {
        if (Player* p = Lobby())
            p->CmdHostGame(true, mode, team, true, true, extra);
    };
    // A refused host request leaves the phase and match id untouched, so Frame sends neither the
    // ready report nor a spawn for it.
    e.HostGame = [this](bool success, const std::string& matchId, int16_t index) {
        if (!success)
            return;
        _matchId = matchId;
        _playerIndex = index;
        _phase = Phase::Lobby;
    };
    e.JoinGameResult = [this](MatchResult result, const std::string& matchId, int16_t index, bool) {
        // Recorded before the early return, so JoinResults holds refusals as well as successes.
        _joinResults.push_back(result);
        if (result != MatchResult::Success)
            return;
        _matchId = matchId;
        _playerIndex = index;
        // The last place of a public match begins it before the join result goes out.
        if (_phase != Phase::InMatch && _phase != Phase::Watching)
            _phase = Phase::Lobby;
    };
    e.PlayerCountUpdated = [this](uint16_t players, uint16_t, uint16_t) { _playerCount = players; };
    e.BeginGame = [this] {
        _sawBegin = true;
        // Does nothing if the match record has not arrived yet; Frame then tries again on each
        // step.
        LoadMap();
        _phase = Phase::InMatch;
        // A begin at time 12.0 sets 13.0, and the first Frame at or after that with the map loaded
        // sends the loadout.
        _spawnAt = _world.Time() + 1.0;  // the map scene loads first
    };
    // Leaves _spawnAt at -1, so a watcher never asks for a mech.
    e.BeginGameSpectatorMode = [this] {
        _sawBegin = true;
        LoadMap();
        _phase = Phase::Watching;
        if (Player* p = Lobby())
            p->CmdInitializeSpectator();
    };
    // Keeps the message for LastMessage and asks to leave. The connection itself is closed by the
    // DisconnectGame handler below.
    e.DisconnectWithMessage = [this](lobby::MirrorMessage message) {
        _lastMessage = message;
        if (Player* p = Lobby())
            p->CmdDisconnectGame();
    };
    e.EndGamePanel = [this] {
        // Must be set before the connection closes, because OnDisconnected reads it to choose
        // between Ended and Disconnected.
        _sawEndPanel = true;
        if (Player* p = Lobby())
            p->CmdDisconnectGame();
    };
    e.ExitSpectateMode = [this] {
        _sawEndPanel = true;
        if (Player* p = Lobby())
            p->CmdDisconnectGame();
    };
    e.DisconnectGame = [this] { _client->Disconnect(); };
}

// Opens the part the plan's role has to play. Whatever is sent here is a first step only; the
// answers come back through the callbacks set in Wire.
void ScriptedClient::OnConnected() {
    _connectedSuccessfully = true;
    _phase = Phase::Lobby;
    Player* p = Lobby();
    if (!p)
        return;
    const mech::ClientLoadout& loadout = _plan.Loadout;
    switch (_plan.Role) {
    case ClientRole::PublicPlayer:
        // The search is not sent from here but from the PublicGameSelection callback.
        p->CmdGetMMR();
        break;
    case ClientRole::PrivateHost:
    case ClientRole::PrivateAdmin:
        // The pilot goes out ahead of the host or join request in each private role.
        p->CmdSetVorpelInfo(loadout.Pilot);
        // Host and admin differ only in the fourth argument: true for the host, who plays, and
        // false for the admin.
        p->CmdHostGame(false, MatchMode::LAST_STANDING, MatchTeamMode::ALONE, _plan.Role == ClientRole::PrivateHost, true, 0);
        break;
    case ClientRole::Trainee:
        p->CmdSetVorpelInfo(loadout.Pilot);
        p->CmdHostGame(false, MatchMode::TRAINING, MatchTeamMode::ALONE, true, true, 0);
        break;
    case ClientRole::PrivateJoiner:
        p->CmdSetVorpelInfo(loadout.Pilot);
        p->CmdJoinToPrivateMatch(_plan.MatchId);
        break;
    case ClientRole::Spectator:
        // Without an identifier nothing is sent here, and Frame searches once a second instead.
        if (!_plan.MatchId.empty())
            p->CmdSearchGameToSpectateById(_plan.MatchId);
        break;
    }
}

// May be called on every frame: it returns at once when the map is loaded or the match record is
// still absent. Without a map catalogue _mapLoaded stays false, and Frame then neither spawns nor
// steers.
void ScriptedClient::LoadMap() {
    Player* p = Lobby();
    if (_mapLoaded || !_maps || !p || !p->CurrentMatch.Get())
        return;
    _mapLoaded = true;
    arena::MapsController::LoadMatchMap(_world, _maps, p->CurrentMatch.Get()->MapIndex);
}

// Shoots at most once per kShotInterval, at the position the target has in this client's world.
void ScriptedClient::Fire(mech::PlayerMechController& own, const engine::Vector3& at) {
    auto* shooter = own.GetComponent<mech::ShooterController>();
    if (!shooter || _world.Time() < _nextShot)
        return;
    // The right arm at the nearest other mech still standing.
    const engine::Vector3* target = nullptr;
    engine::Vector3 nearest{};
    float best = 1e9f;
    for (size_t i = 0; i < _world.ObjectCount(); ++i) {
        engine::GameObject& object = _world.ObjectAt(i);
        auto* other = object.GetComponent<mech::PlayerMechController>();
        if (!other || other == &own || object.IsDestroyed() || (other->Stats && other->Stats->IsDead.Get()))
            continue;
        const engine::Vector3 p = object.GetTransform().Position();
        // Squared ground distance, without height, is enough for comparing: from the middle, a
        // mech at x 3, z 4 gives 25 and beats one at x 6, z 0 with 36.
        const float d = (p.x - at.x) * (p.x - at.x) + (p.z - at.z) * (p.z - at.z);
        if (d < best) {
            best = d;
            nearest = p;
            // Points at the local copy, so later and nearer finds update what it refers to; null
            // still means that nobody was found.
            target = &nearest;
        }
    }
    if (!target)
        return;
    // Moved on only when a shot is sent, so frames without a target do not use up the interval.
    _nextShot = _world.Time() + kShotInterval;
    shooter->CmdUseRightArmToPosition(*target);
}

// Decides the stick for this frame in a fixed order: not in control, dead, trainee, then shooting
// and moving. The early returns before the trainee's and at it set the stick to zero, so no old
// direction lingers.
void ScriptedClient::Steer() {
    mech::PlayerMechController* mech = OwnMech();
    if (!mech)
        return;
    auto* stick = mech->GetComponent<Stick>();
    if (!stick)
        stick = &mech->GetGameObject().AddComponent<Stick>();
    const bool inControl = mech->GameStarted && mech->MovementController &&
                           mech->MovementController->CanControl.Get() && !mech->MovementController->LoseControl.Get();
    // The second half lets a dead mech through even though it has no control, so that the next
    // block can switch its movement off.
    if (!inControl && !(mech->Stats && (mech->Stats->IsDead.Get() || mech->Stats->Life.Get() <= 0))) {
        stick->H = stick->V = 0.0f;  // not in play yet, or knocked out
        return;
    }
    if (mech->Stats && (mech->Stats->IsDead.Get() || mech->Stats->Life.Get() <= 0)) {
        // A dead pilot watches: its mech no longer reports poses.
        stick->H = stick->V = 0.0f;
        if (mech->MovementController && mech->MovementController->Enabled())
            mech->MovementController->SetEnabled(false);
        return;
    }
    // Into the open middle of the arena, then round it at a distance: away
    // from walls, shooting at the nearest mech, and outside the zone's last
    // circle, so the zone ends a match its shots do not.
    if (_plan.Role == ClientRole::Trainee) {
        // Holds still and holds fire: a command's arrival frame depends on the
        // link and the machine's load, and one shot landing a frame later
        // changes the match.
        stick->H = stick->V = 0.0f;
        return;
    }
    const engine::Vector3 at = mech->GetTransform().Position();
    Fire(*mech, at);
    const float distance = std::sqrt(at.x * at.x + at.z * at.z);
    // At the very middle there is no direction to normalise and the division below would be by
    // zero, so any fixed heading will do.
    if (distance < 0.01f) {
        stick->H = 1.0f;
        stick->V = 0.0f;
        return;
    }
    // Unit vector towards the middle. At x 8, z 0 it is (-1, 0), and since 8 is beyond the radius
    // the stick becomes H -1, V 0, straight inwards.
    const float inX = -at.x / distance, inZ = -at.z / distance;
    if (distance > kCircleRadius) {
        stick->H = inX;
        stick->V = inZ;
    } else {
        // Tangential, with a little outwards when too close.
        const float out = distance < kCircleRadius - 1.0f ? 0.5f : 0.0f;
        // The inward vector turned by a quarter gives the tangent. At x 5.5, z 0 the stick is H 0,
        // V -1; at x 4, z 0 the outward share of 0.5 makes it H 0.5, V -1.
        stick->H = -inZ - out * inX;
        stick->V = inX - out * inZ;
    }
}

// Has to be called again and again, as nothing else advances this client. The world goes first so
// that the decisions below use the state after this step's events.
void ScriptedClient::Frame() {
    _world.Frame();
    _mostMechsSeen = std::max(_mostMechsSeen, MechsSeen());
    Player* p = Lobby();
    if (p && !_wired)
        Wire(*p);
    if (!p)
        return;
    const double now = _world.Time();
    // Sent once, and only when a match id is known. Spectators and admins take no place in the
    // match, so they report nothing.
    if (_phase == Phase::Lobby && !_matchId.empty() && !_sentReady && _plan.Role != ClientRole::Spectator &&
        _plan.Role != ClientRole::PrivateAdmin) {
        _sentReady = true;
        p->CmdReadyPlayerCountUpdated(true);
    }
    if (_phase == Phase::Lobby && _plan.StartWithPlayers > 0 && _playerCount >= _plan.StartWithPlayers &&
        now >= _nextSpectateSearch) {
        // Until the server agrees that every player is ready.
        _nextSpectateSearch = now + 1.0;
        p->CmdStartMatchByCommand(_matchId);
    }
    // Repeats until BeginGameSpectatorMode changes the phase to Watching.
    if (_phase == Phase::Lobby && _plan.Role == ClientRole::Spectator && _plan.MatchId.empty() &&
        now >= _nextSpectateSearch) {
        _nextSpectateSearch = now + 1.0;
        p->CmdSearchGameToSpectate();
    }
    if (_phase == Phase::InMatch && _mapLoaded && _spawnAt >= 0.0 && now >= _spawnAt) {
        // Disarms the timer so the loadout goes out once. While the map is missing the timer stays
        // armed, and the spawn waits for it.
        _spawnAt = -1.0;
        const mech::ClientLoadout& loadout = _plan.Loadout;
        p->CmdInitializePlayer(loadout.Body, loadout.Pilot, loadout.LeftArm, loadout.RightArm, loadout.Shoulder,
                               loadout.Tail);
    }
    // The record with the map may come a little after the begin.
    if (_phase == Phase::InMatch || _phase == Phase::Watching)
        LoadMap();
    if (_phase == Phase::InMatch && _mapLoaded)
        Steer();
}

}  // namespace scripted
