// One server and three clients on real ENet over 127.0.0.1, ephemeral port:
// two clients play match A, one plays match B.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "engine/core/log.h"
#include "records/match_extensions.h"
#include "net/enet_transport.h"
#include "net/messages.h"
#include "tests/net/test_objects.h"

namespace net {
namespace {

using test::Rig;
using test::TestMech;
using test::TestPlayer;

// Every test here gets its own rig whose server listens on a real socket. Messages move only while
// the rig is stepped, so a test changes something and then pumps until the effect shows on the
// other side.
class Loopback : public testing::Test {
protected:
    Loopback() : _rig(std::make_unique<EnetServerTransport>(TransportSettings{}, "127.0.0.1")) {}

    // Steps the rig until `done` holds, with 3000 as the limit, and callers assert on the result.
    // The one millisecond sleep gives packets time to cross the socket between steps. `done` is
    // called again and again, so whatever it does besides checking is repeated too.
    bool Pump(const std::function<bool()>& done) {
        return _rig.StepUntil(done, 3000, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    }

    // Names of the matches whose mechs client i has ever held.
    std::vector<std::set<std::string>> _seenMechs{3};
    Rig _rig;
};

TEST_F(Loopback, MatchesStayApartCommandsNeedOwnershipChangesAreSparseAndLeaversVanish) {
    ASSERT_TRUE(_rig.Server->Start(0));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(_rig.AddClient(std::make_unique<EnetClientTransport>()).Connect("127.0.0.1", _rig.Server->Port()));
    // The setup below dereferences LocalPlayer() of every client, so all three must have received
    // their player object first.
    ASSERT_TRUE(Pump([&] {
        for (auto* client : _rig.Clients)
            if (!client->LocalPlayer()) return false;
        return true;
    }));
    // Collecting names after frames, not once at the end, also catches a mech that reached the
    // wrong client for a moment and was then removed.
    _rig.AfterFrame = [&] {
        for (size_t i = 0; i < 3; ++i)
            for (size_t k = 0; k < _rig.ClientWorld(i).ObjectCount(); ++k)
                if (auto* mech = _rig.ClientWorld(i).ObjectAt(k).GetComponent<TestMech>())
                    if (!mech->MatchName.Get().empty()) _seenMechs[i].insert(mech->MatchName.Get());
    };

    // Put the players in their matches and give each a mech of its match.
    const char* matchOf[] = {"A", "A", "B"};
    std::vector<TestPlayer*> players;
    std::vector<uint32_t> mechIds;
    for (size_t i = 0; i < 3; ++i) {
        // An object has the same net id on both sides, so the client's player leads to the
        // server's copy of it.
        auto* identity = _rig.Server->Find(_rig.Clients[i]->LocalPlayer()->NetId());
        ASSERT_NE(identity, nullptr);
        players.push_back(Rig::On<TestPlayer>(identity));
        Guid key = lobby::MatchExtensions::ToGuid(matchOf[i]);
        identity->SetMatchKey(key);
        auto& mech = test::BuildMech(_rig.ServerWorld());
        // The key is set before Spawn, so the mech already belongs to its match when the server
        // picks who gets to see it.
        mech.GetComponent<NetworkIdentity>()->SetMatchKey(key);
        mech.GetComponent<TestMech>()->MatchName.Set(matchOf[i]);
        // Passing the connection makes this client the mech's owner, which is why the mech goes
        // when the client leaves further down.
        ASSERT_TRUE(_rig.Server->Spawn(mech, identity->ConnectionToClient()));
        mechIds.push_back(mech.GetComponent<NetworkIdentity>()->NetId());
    }
    auto sees = [&](size_t viewer, uint32_t netId) { return _rig.Clients[viewer]->Find(netId) != nullptr; };
    // Waits for removals as well as arrivals: the players were spawned before they had match keys,
    // so copies from the other match may still have to go.
    ASSERT_TRUE(Pump([&] {
        return sees(0, mechIds[1]) && sees(1, mechIds[0]) && sees(2, mechIds[2]) && !sees(2, players[0]->NetId()) &&
               !sees(0, players[2]->NetId());
    }));
    // Match A has two players and two mechs, so 4 objects; the client in B holds its own player
    // and mech, so 2.
    EXPECT_EQ(_rig.Clients[0]->SpawnedCount(), 4u);
    EXPECT_EQ(_rig.Clients[2]->SpawnedCount(), 2u);

    // A command on another player's object is refused; one's own goes through.
    engine::LogCapture log;
    auto* otherOnFirst = Rig::On<TestPlayer>(_rig.Clients[0]->Find(players[1]->NetId()));
    ASSERT_NE(otherOnFirst, nullptr);
    // Sent ahead of the permitted command: once the 5 has landed below, the 7 has had its turn,
    // and the zero score of the second player means it was refused rather than late.
    otherOnFirst->CmdAdd(7);
    Rig::On<TestPlayer>(_rig.Clients[0]->LocalPlayer())->CmdAdd(5);
    ASSERT_TRUE(Pump([&] { return players[0]->Score.Get() == 5; }));
    EXPECT_EQ(players[1]->Score.Get(), 0);
    EXPECT_EQ(_rig.Server->Counters().Refused, 1u);
    EXPECT_TRUE(log.Contains("Command CmdAdd refused"));

    // A change block carries the changed variable only: a value the client set
    // locally on another variable survives it.
    auto* firstOnSecond = Rig::On<TestPlayer>(_rig.Clients[1]->Find(players[0]->NetId()));
    ASSERT_NE(firstOnSecond, nullptr);
    // The 5 has to arrive before the 6 is set. Otherwise one change could cover both, and the last
    // recorded pair would not be 5 to 6.
    ASSERT_TRUE(Pump([&] { return firstOnSecond->Score.Get() == 5; }));
    firstOnSecond->Label.Raw() = "local";
    players[0]->Score.Set(6);
    ASSERT_TRUE(Pump([&] { return firstOnSecond->Score.Get() == 6; }));
    EXPECT_EQ(firstOnSecond->Label.Get(), "local");
    EXPECT_EQ(firstOnSecond->ScoreChanges.back(), (std::pair<int32_t, int32_t>{5, 6}));
    EXPECT_GT(_rig.Clients[1]->RoundTripMilliseconds(), 0.0);
    EXPECT_GT(_rig.Server->RoundTripMilliseconds(players[0]->ConnectionToClient()), 0.0);

    // The second player leaves: its objects go on every observer and on the server.
    uint32_t leaver = players[1]->NetId();
    // From here on only the saved id is used for the leaver, because players[1] points into an
    // object that the server destroys on disconnect.
    bool disconnected = false;
    _rig.Clients[1]->OnDisconnected = [&] { disconnected = true; };
    _rig.Clients[1]->Disconnect();
    ASSERT_TRUE(Pump([&] { return !sees(0, leaver) && !sees(0, mechIds[1]) && disconnected; }));
    EXPECT_EQ(_rig.Server->Find(leaver), nullptr);
    EXPECT_EQ(_rig.Server->Find(mechIds[1]), nullptr);
    EXPECT_EQ(_rig.Clients[1]->SpawnedCount(), 0u);
    // Four objects less the leaver's player and mech leave 2, while the client in match B keeps
    // the 2 it had.
    EXPECT_EQ(_rig.Clients[0]->SpawnedCount(), 2u);
    EXPECT_EQ(_rig.Clients[2]->SpawnedCount(), 2u);
    EXPECT_EQ(_rig.Server->Connections().size(), 2u);

    // Exact sets prove two things at once: each client did see a mech of its own match, and at no
    // recorded frame one of the other.
    EXPECT_EQ(_seenMechs[0], (std::set<std::string>{"A"}));
    EXPECT_EQ(_seenMechs[1], (std::set<std::string>{"A"}));
    EXPECT_EQ(_seenMechs[2], (std::set<std::string>{"B"}));
    // The refused command was well formed, so it counts under Refused and not here.
    EXPECT_EQ(_rig.Server->Counters().Malformed, 0u);
}

// A match in a World of its own, stepped with the rig, and its clients.
class LoopbackMatch : public Loopback {
protected:
    void SetUp() override {
        ASSERT_TRUE(_rig.Server->Start(0));
        // The match's World is not the rig's, so it gets its clock advance and its frame from this
        // hook.
        _rig.AfterFrame = [&] {
            _matchClock.Advance(0.02);
            _match->Frame();
        };
    }
    // Connects `count` more clients and waits for their player objects.
    void Join(size_t count) {
        // Remembers where the new clients begin, so that the wait covers only those added by this
        // call.
        size_t first = _rig.Clients.size();
        for (size_t i = 0; i < count; ++i)
            ASSERT_TRUE(
                _rig.AddClient(std::make_unique<EnetClientTransport>()).Connect("127.0.0.1", _rig.Server->Port()));
        ASSERT_TRUE(Pump([&] {
            for (size_t i = first; i < _rig.Clients.size(); ++i)
                if (!_rig.Clients[i]->LocalPlayer()) return false;
            return true;
        }));
    }
    // Goes through the client's player on the server, so it works only between Join and that
    // client's disconnect. Take the id beforehand if it is needed later.
    ConnectionId ConnectionOf(size_t client) {
        return _rig.Server->Find(_rig.Clients[client]->LocalPlayer()->NetId())->ConnectionToClient();
    }
    // A mech of the match, owned by the client, living in the match's World.
    uint32_t MechFor(size_t client) {
        // Built in the match's World but spawned through the rig's server. Neither mech nor
        // players get a match key here, so the clients see each other's mechs.
        auto& mech = test::BuildMech(*_match);
        mech.GetComponent<TestMech>()->MatchName.Set("A");
        EXPECT_TRUE(_rig.Server->Spawn(mech, ConnectionOf(client)));
        return mech.GetComponent<NetworkIdentity>()->NetId();
    }
    // Counts what the World itself holds, which shows that an object is really gone and not just
    // unknown to the server.
    size_t MatchObjects() const { return _match->ObjectCount(); }

    // Declared before _match, whose initializer uses it, and so destroyed after it. Both go before
    // the base class's _rig, so the server still exists when the World is torn down.
    engine::ManualClock _matchClock;
    std::unique_ptr<engine::World> _match = std::make_unique<engine::World>(_matchClock, 7);
};

TEST_F(LoopbackMatch, AMechInAMatchWorldGoesEverywhereWhenItsOwnerLeavesOrItIsDestroyed) {
    Join(2);
    uint32_t leaversMech = MechFor(0);
    uint32_t stayersMech = MechFor(1);
    ASSERT_TRUE(Pump([&] { return _rig.Clients[1]->Find(leaversMech) && _rig.Clients[0]->Find(stayersMech); }));
    ASSERT_EQ(MatchObjects(), 2u);

    _rig.Clients[0]->Disconnect();
    ASSERT_TRUE(Pump([&] { return !_rig.Clients[1]->Find(leaversMech) && _rig.Server->Connections().size() == 1; }));
    // Gives the match's World further frames before its objects are counted.
    _rig.Step(2);
    EXPECT_EQ(_rig.Server->Find(leaversMech), nullptr);
    EXPECT_EQ(MatchObjects(), 1u) << "nothing of the leaver's mech remains in the match";

    // Destroyed by game code through the server: the same, in the match's World.
    _rig.Server->Destroy(_rig.Server->Find(stayersMech)->GetGameObject());
    ASSERT_TRUE(Pump([&] { return !_rig.Clients[1]->Find(stayersMech); }));
    EXPECT_EQ(MatchObjects(), 0u);

    // The match ending takes what is left with it, on every client.
    uint32_t last = MechFor(1);
    ASSERT_TRUE(Pump([&] { return _rig.Clients[1]->Find(last) != nullptr; }));
    // The hook dereferences _match, so it must be cleared before the reset or the next Pump would
    // step a null World.
    _rig.AfterFrame = {};
    _match.reset();
    // Checked without a step in between: destroying the World takes its objects off the server at
    // once, and only the client has to wait for the news.
    EXPECT_EQ(_rig.Server->Find(last), nullptr);
    ASSERT_TRUE(Pump([&] { return !_rig.Clients[1]->Find(last); }));
}

TEST_F(LoopbackMatch, AForgedClientFloodingRefusedCommandsIsCutOffWhileTheMatchCarriesOn) {
    Join(3);
    const size_t forger = 2;
    uint32_t victimsMech = MechFor(0);
    MechFor(1);
    ASSERT_TRUE(Pump([&] { return _rig.Clients[forger]->Find(victimsMech) != nullptr; }));
    // Kept now because the forger's player, through which the id is found, is gone by the time the
    // log is checked.
    const ConnectionId forgerId = ConnectionOf(forger);
    auto* honest = Rig::On<TestPlayer>(_rig.Clients[0]->LocalPlayer());
    auto* honestOnServer = Rig::On<TestPlayer>(_rig.Server->Find(honest->NetId()));

    engine::LogCapture log;
    // Commands on the victim's player, as fast as the forger can write them.
    NetworkWriter w;
    // Written by hand in the layout of a real command: type, net id, behaviour index, call id,
    // argument. It names an object the forger does not own.
    w.WriteByte(static_cast<uint8_t>(MessageType::Command));
    w.WriteVarUInt(honest->NetId());
    w.WriteByte(0);
    w.WriteUInt32(TestPlayer::kCmdAdd.Id());
    w.WriteInt32(1000);
    std::vector<uint8_t> forged(w.Data().begin(), w.Data().end());
    int sent = 0;
    // The condition also drives the traffic: each call sends 200 forged commands while the forger
    // is connected, and one honest command throughout. It ends when both the client and the server
    // regard the forger as gone.
    bool cutOff = Pump([&] {
        if (_rig.Clients[forger]->IsConnected())
            for (int i = 0; i < 200; ++i, ++sent) _rig.Clients[forger]->Send(Channel::Reliable, forged);
        honest->CmdAdd(1);
        return !_rig.Clients[forger]->IsConnected() && _rig.Server->Connections().size() == 2;
    });
    ASSERT_TRUE(cutOff);
    // Counts from the moment of the cut-off, so at least six more commands must run afterwards to
    // show that the honest player is still served.
    const int honestSent = honestOnServer->CommandsRun;
    ASSERT_TRUE(Pump([&] {
        honest->CmdAdd(1);
        return honestOnServer->CommandsRun > honestSent + 5;
    }));

    EXPECT_GT(sent, ServerSettings{}.MaxMalformedMessages);
    // Each honest command adds 1, so score and run count stay equal. A single forged one would add
    // 1000 for one run.
    EXPECT_EQ(honestOnServer->Score.Get(), honestOnServer->CommandsRun) << "no forged command ran";
    EXPECT_LE(log.Lines().size(), 4u) << "the log stays bounded whatever the forger sends";
    EXPECT_TRUE(log.Contains("Connection " + std::to_string(forgerId) + " disconnected"));
    // Only clients 0 and 1 were given mechs, so losing the forger must leave both.
    EXPECT_EQ(MatchObjects(), 2u) << "the match keeps its mechs";
    EXPECT_TRUE(_rig.Clients[0]->IsConnected());
    EXPECT_TRUE(_rig.Clients[1]->IsConnected());
}

}  // namespace
}  // namespace net
