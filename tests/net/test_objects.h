/*
 * Provides the objects that network tests replicate and the rig that holds the worlds they live
 * in. A public call method on TestPlayer sends through a static call object, which names the
 * private handler to run on receipt; the handlers change synced fields or note what arrived in
 * plain members that a test can read. The server's player factory and the clients' spawn handlers
 * use the same build functions, so both sides get objects with the same components. The template
 * ids set by those functions tie the two sides together. Stop hooks write to one journal shared by
 * the whole process.
 */
#pragma once
// Networked test objects and a rig that runs one server world and several
// client worlds over any transport, on manual clocks.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/scene/world.h"
#include "records/match.h"
#include "mech/generated_network_code.h"
#include "net/argument_check.h"
#include "net/network_client.h"
#include "net/network_identity.h"
#include "net/network_server.h"
#include "net/remote_call.h"
#include "net/synced.h"
#include "tests/support/net_rig.h"

namespace net::test {

// What happened, in order, across every object of a test.
inline std::vector<std::string>& Journal() {
    // A static local of an inline function is one object for the whole program, and nothing here
    // empties it. A test that compares the full journal has to clear it first.
    static std::vector<std::string> journal;
    return journal;
}

class TestPlayer : public NetworkedComponent {
public:
    // Its calls share names with the lobby's player; the name keeps their ids apart.
    static constexpr std::string_view kNetworkName = "TestPlayer";
    // Enforced in HandleCmdSetLabel and not in CmdSetLabel, so a test can still send a label that
    // is too long.
    static constexpr size_t kMaxLabelBytes = 64;

    // Score is the one field here with a change callback; the others are observed by reading their
    // value.
    Synced<int32_t> Score{this, "Score", &TestPlayer::OnScoreChanged};
    Synced<std::string> Label{this, "Label"};
    Synced<std::shared_ptr<mech::VorpelInfo>> Pilot{this, "Pilot"};
    Synced<std::shared_ptr<lobby::MirrorLobby::Match>> CurrentMatch{this, "CurrentMatch"};

    std::vector<std::pair<int32_t, int32_t>> ScoreChanges;
    std::vector<std::string> Pings;
    std::vector<int16_t> Hellos;
    // Counts runs of HandleCmdAdd alone; label commands do not raise it.
    int CommandsRun = 0;

    void CmdAdd(int32_t amount) { kCmdAdd.Send(*this, amount); }
    void CmdSetLabel(std::string label) { kCmdSetLabel.Send(*this, label); }
    void RpcPing(std::string text) { kRpcPing.Send(*this, text); }
    void TargetHello(int16_t value) { kTargetHello.Send(*this, value); }
    void TargetJoinGameResult(lobby::MatchResult result, std::string matchId, int16_t index, bool publicId) {
        kTargetJoinGameResult.Send(*this, result, matchId, index, publicId);
    }

    void ServerReward() {
        // Without an active server the score stays as it was; with one, a score of 5 becomes 105.
        if (!ServerActive("ServerReward")) return;
        Score.Set(Score.Get() + 100);
    }

    // The label contains the net id, so the id must be assigned before this hook runs.
    void OnStartServer() override { Label.Set("player " + std::to_string(NetId())); }
    void OnStopServer() override { Journal().push_back("stop player " + std::to_string(NetId())); }
    void OnStopClient() override { Journal().push_back("client stop player " + std::to_string(NetId())); }

    static const Command<TestPlayer, int32_t> kCmdAdd;
    static const Command<TestPlayer, std::string> kCmdSetLabel;
    static const ClientCall<TestPlayer, std::string> kRpcPing;
    static const TargetCall<TestPlayer, int16_t> kTargetHello;
    static const TargetCall<TestPlayer, lobby::MatchResult, std::string, int16_t, bool> kTargetJoinGameResult;

private:
    // The sum is made in uint32, where wrapping is defined: 2147483647 plus 1 becomes -2147483648,
    // while the same sum in int32 would be undefined behaviour.
    void HandleCmdAdd(int32_t amount) {
        ++CommandsRun;
        // Any int32 may arrive: add without overflow.
        Score.Set(static_cast<int32_t>(static_cast<uint32_t>(Score.Get()) + static_cast<uint32_t>(amount)));
    }
    void HandleCmdSetLabel(std::string label) {
        // The check comes before the move, and a refused label leaves the old one in place.
        if (!AcceptArguments(ArgumentCheck().Length("label", label, kMaxLabelBytes))) return;
        Label.Set(std::move(label));
    }
    void HandleRpcPing(std::string text) { Pings.push_back(std::move(text)); }
    void HandleTargetHello(int16_t value) { Hellos.push_back(value); }
    void HandleTargetJoinGameResult(lobby::MatchResult, std::string, int16_t, bool) {}
    void OnScoreChanged(const int32_t& oldValue, const int32_t& newValue) {
        ScoreChanges.emplace_back(oldValue, newValue);
    }
};

// The call objects are defined after the class because an initialiser inside it could not yet see
// handlers declared further down. The inline keyword lets several test files include this header
// without duplicate definitions.
inline const Command<TestPlayer, int32_t> TestPlayer::kCmdAdd{"CmdAdd", &TestPlayer::HandleCmdAdd};
inline const Command<TestPlayer, std::string> TestPlayer::kCmdSetLabel{"CmdSetLabel", &TestPlayer::HandleCmdSetLabel};
inline const ClientCall<TestPlayer, std::string> TestPlayer::kRpcPing{"RpcPing", &TestPlayer::HandleRpcPing};
inline const TargetCall<TestPlayer, int16_t> TestPlayer::kTargetHello{"TargetHello", &TestPlayer::HandleTargetHello};
inline const TargetCall<TestPlayer, lobby::MatchResult, std::string, int16_t, bool> TestPlayer::kTargetJoinGameResult{
    "TargetJoinGameResult", &TestPlayer::HandleTargetJoinGameResult};

// An object a player owns besides its player object.
class TestMech : public NetworkedComponent {
public:
    Synced<std::string> MatchName{this, "MatchName"};
    Synced<glm::vec3> Aim{this, "Aim"};

    // Unlike the player, a mech adds no journal entry when it stops on a client.
    void OnStopServer() override { Journal().push_back("stop mech " + std::to_string(NetId())); }
};

inline engine::GameObject& BuildPlayer(engine::World& world) {
    auto& object = world.CreateGameObject("player");
    // Must equal the id that Rig::AddClient registers, since that string is what links a spawn to
    // its builder. The same holds for the mech below.
    object.AddComponent<NetworkIdentity>().SetTemplateId("test/player");
    object.AddComponent<TestPlayer>();
    return object;
}

inline engine::GameObject& BuildMech(engine::World& world) {
    auto& object = world.CreateGameObject("mech");
    object.AddComponent<NetworkIdentity>().SetTemplateId("test/mech");
    object.AddComponent<TestMech>();
    return object;
}

// Clock stands before World because members are built in declaration order and World is
// constructed from Clock. Destruction runs in reverse, so World goes while its clock still exists.
struct Side {
    engine::ManualClock Clock;
    std::unique_ptr<engine::World> World;
    Side() : World(std::make_unique<engine::World>(Clock, 1)) {}
};

class Rig : public testsupport::NetRig<Side> {
public:
    Rig(std::unique_ptr<ServerTransport> serverTransport, ServerSettings settings = {}) {
        // The world takes ownership of the server, and the rig keeps a plain pointer to it.
        Server = &_server.World->AddSystem(std::make_unique<NetworkServer>(std::move(serverTransport), settings));
        // The factory captures this, so the rig must stay at its address for as long as the server
        // may call it.
        Server->PlayerFactory = [this](ConnectionId) { return &BuildPlayer(*_server.World); };
    }

    NetworkClient& AddClient(std::unique_ptr<ClientTransport> transport) {
        auto& client = AddClientSide(std::move(transport));
        client.RegisterSpawnHandler("test/player", [](engine::World& w) { return &BuildPlayer(w); });
        client.RegisterSpawnHandler("test/mech", [](engine::World& w) { return &BuildMech(w); });
        return client;
    }


    template <typename T>
    static T* On(NetworkIdentity* identity) {
        // A null identity gives null, so the result of a failed lookup can be passed straight in.
        return identity ? identity->GetGameObject().GetComponent<T>() : nullptr;
    }
};

}  // namespace net::test
