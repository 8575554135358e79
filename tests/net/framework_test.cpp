/*
 * Runs a server and its clients inside one process over an in-memory network and checks what each
 * side holds after a few frames. The first tests look at synchronised variables alone. Those on
 * the Framework fixture share a network and a rig, connect clients, act on server objects or
 * client copies, and call Step before they look, since messages move only as frames run. Batch,
 * forgery and object state tests build their own network, because they need other settings or a
 * fresh server for a case. Several expectations spell out wire bytes, so a change of format shows
 * up here first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include <unistd.h>

#include "engine/scene/component_factory.h"
#include "engine/scene/template_registry.h"
#include "net/argument_check.h"
#include "net/net_components.h"
#include "net/network_match.h"

#include "engine/core/log.h"
#include "records/match_extensions.h"
#include "net/memory_transport.h"
#include "net/messages.h"
#include "tests/net/test_objects.h"
#include "tests/net/wire_test.h"

namespace net {
namespace {

using test::Hex;
using test::Rig;
using test::TestMech;
using test::TestPlayer;
using test::BuildMech;
using test::BuildPlayer;

// ---------------------------------------------------------------- synchronised variables

class LevelBase : public NetworkedComponent {
public:
    // Members are constructed in declaration order, and that order gives A bit 0 and B bit 1 and
    // fixes their place on the wire. Swapping these two lines changes the protocol.
    Synced<int16_t> A{this, "A"};
    Synced<int16_t> B{this, "B"};
};

// Adds a second class level. C gets bit 0 again although A and B come before it in the object, so
// a change block of this type holds two masks, the base's first.
class LevelDerived : public LevelBase {
public:
    Synced<std::string> C{this, "C"};
};

// Declares one variable more than a level's 64 mask bits can hold, so the constructor is expected
// to throw while adding the 65th.
class TooMany : public NetworkedComponent {
public:
    TooMany() {
        for (int i = 0; i < 65; ++i) Vars.push_back(std::make_unique<Synced<uint8_t>>(this, "v"));
    }
    // Held by pointer so that growth of the vector moves the pointers and leaves the variables at
    // the addresses they were built at.
    std::vector<std::unique_ptr<Synced<uint8_t>>> Vars;
};

// Gives the pending change block as hex text. It leaves the change bits alone, so a second call
// without ClearSyncChanges in between would show the same changes again.
std::string Changes(const NetworkedComponent& behaviour) {
    NetworkWriter writer;
    behaviour.WriteSyncChanges(writer);
    return Hex(writer.Data());
}

TEST(SyncedVariables, ChangeBitsFollowDeclarationOrderPerClassLevel) {
    LevelDerived d;
    EXPECT_EQ(d.A.Bit(), 0);
    EXPECT_EQ(d.B.Bit(), 1);
    EXPECT_EQ(d.C.Bit(), 0) << "a derived class starts its own mask";
    EXPECT_FALSE(d.HasSyncChanges());

    d.A.Set(0);  // same value: no bit
    d.B.Raw() = 9;  // plain write: no bit
    EXPECT_FALSE(d.HasSyncChanges());

    d.B.Set(-2);
    d.C.Set("x");
    // Base level: mask 02 is bit 1, B, then fe ff is -2 as a little-endian int16. Derived level:
    // mask 01 is C, then the string with a 16-bit length that counts one more than its bytes, so
    // "x" is 02 00 78.
    EXPECT_EQ(Changes(d), "02 fe ff 01 02 00 78");

    NetworkWriter full;
    d.WriteSyncFull(full);
    // A full block has no masks: both sides know the variables and their order, so A (00 00), B
    // (fe ff) and C (02 00 78) simply follow each other, changed or not.
    EXPECT_EQ(Hex(full.Data()), "00 00 fe ff 02 00 78");

    d.ClearSyncChanges();
    d.A.Set(5);
    EXPECT_EQ(Changes(d), "01 05 00 00") << "unchanged levels send an empty mask";
}

// Reading only stages values. CommitSync puts them in place and DiscardSync drops them, so the
// caller has to check the reader between the two steps.
TEST(SyncedVariables, ReadingIsAllOrNothing) {
    LevelDerived source;
    source.A.Set(1);
    source.C.Set("abc");
    NetworkWriter writer;
    source.WriteSyncChanges(writer);

    LevelDerived target;
    target.B.Raw() = 7;
    auto bytes = std::vector<uint8_t>(writer.Data().begin(), writer.Data().end());
    // The block is 01 01 00 for A, then 01 04 00 61 62 63 for C. Leaving out the last byte cuts
    // C's string after A was read whole, which is the case where a reader that applied values at
    // once would leave A changed.
    NetworkReader cut(std::span<const uint8_t>(bytes).first(bytes.size() - 1));
    target.ReadSyncChanges(cut);
    EXPECT_FALSE(cut.Ok());
    target.DiscardSync();
    EXPECT_EQ(target.A.Get(), 0) << "a short block changes nothing";

    NetworkReader whole(bytes);
    target.ReadSyncChanges(whole);
    ASSERT_TRUE(whole.Ok());
    target.CommitSync(true);
    EXPECT_EQ(target.A.Get(), 1);
    EXPECT_EQ(target.B.Get(), 7) << "variables without their bit keep their value";
    EXPECT_EQ(target.C.Get(), "abc");

    // A mask bit past the last variable of its level is not a block of ours.
    auto bad = test::Bytes("04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    // Mask 04 is bit 2, while the base level has only bits 0 and 1. The zeros behind it are
    // plenty, so the refusal comes from the mask and not from running out of bytes.
    NetworkReader badReader(bad);
    target.ReadSyncChanges(badReader);
    EXPECT_FALSE(badReader.Ok());
}

TEST(SyncedVariables, AtMost64PerClassLevel) { EXPECT_THROW(TooMany(), std::length_error); }

// Ids count upwards and step over two values: after the one just below the reserved id comes the
// one just above it, and after UINT32_MAX the wrap to 0 is skipped and gives 1.
TEST(NetIds, NeverZeroNorTheBotPlayerId) {
    EXPECT_EQ(NextNetIdAfter(0), 1u);
    EXPECT_EQ(NextNetIdAfter(kReservedNetId - 1), kReservedNetId + 1);
    EXPECT_EQ(NextNetIdAfter(UINT32_MAX), 1u);
}

// ---------------------------------------------------------------- framework over memory

class Framework : public testing::Test {
protected:
    // The journal is shared by the tests of the process, so it is emptied before the server
    // starts. EXPECT is used since googletest's ASSERT macros cannot be used in a constructor.
    explicit Framework(ServerSettings settings = {}) : _rig(_network.CreateServer(), settings) {
        test::Journal().clear();
        EXPECT_TRUE(_rig.Server->Start(0));
    }

    // Only begins the connection: the player object and its copies exist after some frames, so
    // tests call Step before they use them. The reference must stay good while further clients are
    // added, as tests hold the first one across a second Connect.
    NetworkClient& Connect() {
        auto& client = _rig.AddClient(_network.CreateClient());
        EXPECT_TRUE(client.Connect("", _rig.Server->Port()));
        return client;
    }

    // Player object of client i, on the server.
    TestPlayer* ServerPlayer(size_t i) {
        // The index counts connections that are still open. It matches the index in _rig.Clients
        // until one leaves: after client 0 has gone, index 0 means the former client 1. An index
        // past the end gives nullptr here.
        auto ids = _rig.Server->Connections();
        return i < ids.size() ? Rig::On<TestPlayer>(_rig.Server->PlayerOf(ids[i])) : nullptr;
    }
    // Uses at(), so an index past the end throws instead of handing back a made-up id.
    ConnectionId ConnectionOf(size_t i) { return _rig.Server->Connections().at(i); }
    // A bare transport in place of a client, to see the bytes; what its connecting brought is
    // already taken.
    std::unique_ptr<ClientTransport> RawClient() {
        // The server treats this transport like another client and gives it a player object, so
        // ServerPlayer(0) works with it. It is not in _rig.Clients, and the test has to poll it
        // itself to see what arrived.
        auto raw = _network.CreateClient();
        raw->Connect("", _rig.Server->Port());
        _rig.Step(2);
        std::vector<TransportEvent> events;
        raw->Poll(events);
        return raw;
    }
    // The copy on client `viewer` of a server object.
    template <typename T>
    T* Copy(size_t viewer, const NetworkedComponent* original) {
        // An object has the same net id on the server and on the clients, which is what links
        // original and copy. The viewer index is not checked and must be below the number of
        // clients.
        return original ? Rig::On<T>(_rig.Clients[viewer]->Find(original->NetId())) : nullptr;
    }

    // Must be declared before _rig: the rig's initialiser takes a transport from it, and members
    // are destroyed in reverse order, so the network outlives the server and clients using it.
    MemoryNetwork _network;
    Rig _rig;
};

TEST_F(Framework, SpawnsAPlayerObjectPerConnectionWithItsFullState) {
    auto& first = Connect();
    auto& second = Connect();
    _rig.Step(3);

    ASSERT_EQ(_rig.Server->Connections().size(), 2u);
    ASSERT_NE(ServerPlayer(0), nullptr);
    EXPECT_NE(ServerPlayer(0)->NetId(), 0u);
    EXPECT_NE(ServerPlayer(0)->NetId(), ServerPlayer(1)->NetId());
    // Neither player has a match key, so both clients see both players: two objects on each side,
    // one of them owned.
    EXPECT_EQ(first.SpawnedCount(), 2u);
    EXPECT_EQ(second.SpawnedCount(), 2u);

    ASSERT_NE(first.LocalPlayer(), nullptr);
    EXPECT_EQ(first.LocalPlayer()->NetId(), ServerPlayer(0)->NetId());
    EXPECT_EQ(second.LocalPlayer()->NetId(), ServerPlayer(1)->NetId());
    auto* otherOnFirst = Copy<TestPlayer>(0, ServerPlayer(1));
    ASSERT_NE(otherOnFirst, nullptr);
    EXPECT_FALSE(otherOnFirst->IsOwned());
    EXPECT_TRUE(Copy<TestPlayer>(0, ServerPlayer(0))->IsOwned());
    EXPECT_EQ(otherOnFirst->Label.Get(), "player " + std::to_string(ServerPlayer(1)->NetId()))
        << "what the server set on start travels with the spawn";
}

TEST_F(Framework, CommandsRunOnlyForTheOwner) {
    Connect();
    Connect();
    _rig.Step(3);
    engine::LogCapture log;

    Copy<TestPlayer>(0, ServerPlayer(0))->CmdAdd(5);
    // The client does send this call on a copy it does not own; it is the server that compares
    // owner and sender. Hence one refusal is counted, and the handler, which would raise
    // CommandsRun, is not entered.
    Copy<TestPlayer>(0, ServerPlayer(1))->CmdAdd(7);  // another's object
    _rig.Step(2);

    EXPECT_EQ(ServerPlayer(0)->Score.Get(), 5);
    EXPECT_EQ(ServerPlayer(1)->Score.Get(), 0);
    EXPECT_EQ(ServerPlayer(1)->CommandsRun, 0);
    EXPECT_EQ(_rig.Server->Counters().Refused, 1u);
    EXPECT_TRUE(log.Contains("Command CmdAdd refused"));
}

// Pins the layout of a call: type byte, net id, component index, 32-bit call id, then the
// arguments with nothing between them.
TEST_F(Framework, CallArgumentsTravelInOrderAfterTheCallHeader) {
    auto raw = RawClient();
    std::vector<TransportEvent> events;
    auto* player = ServerPlayer(0);
    ASSERT_NE(player, nullptr);
    player->TargetJoinGameResult(static_cast<lobby::MatchResult>(9), "ABC12", -2, true);
    _rig.Step(1);
    events.clear();
    raw->Poll(events);
    // A message that is alone in its flush goes out bare, so the data starts with the call's own
    // type and not with the batch type.
    ASSERT_EQ(events.size(), 1u);
    NetworkWriter header;
    header.WriteByte(static_cast<uint8_t>(MessageType::TargetCall));
    header.WriteVarUInt(player->NetId());
    header.WriteByte(0);
    header.WriteUInt32(TestPlayer::kTargetJoinGameResult.Id());
    // The enumeration takes four bytes, 09 00 00 00; "ABC12" has five letters, so its length reads
    // 06 00; -2 as int16 is fe ff; true is 01.
    EXPECT_EQ(Hex(events[0].Data), Hex(header.Data()) + " 09 00 00 00 06 00 41 42 43 31 32 fe ff 01");
}

// The header of a call on component 0 of `netId`.
std::string CallHeader(MessageType type, uint32_t netId, uint32_t callId) {
    // Returns hex text without a space at the end, so callers add their arguments with a leading
    // one, as in " 01 00".
    NetworkWriter w;
    w.WriteByte(static_cast<uint8_t>(type));
    w.WriteVarUInt(netId);
    w.WriteByte(0);
    w.WriteUInt32(callId);
    return Hex(w.Data());
}

// A message of a batch: its length (below 128 here), then its bytes; `extra` is added to
// the length to make it lie.
std::string Framed(const std::string& hex, int extra = 0) {
    // The length is counted from the hex text, so "63" becomes "01 63". With extra set to 1 the
    // prefix claims one byte more than follows. The buffer has room for two hex digits and the
    // terminator.
    const int length = static_cast<int>(test::Bytes(hex).size()) + extra;
    char text[4];
    std::snprintf(text, sizeof text, "%02x", length);
    return std::string(text) + " " + hex;
}

TEST_F(Framework, AFramesReliableMessagesToAPeerTravelAsOneBatchInOrder) {
    auto raw = RawClient();
    std::vector<TransportEvent> events;
    auto* player = ServerPlayer(0);
    ASSERT_NE(player, nullptr);
    player->TargetHello(1);
    // A call to observers stands between two calls to the owner, so the test would notice if the
    // two kinds were queued apart and lost their order.
    player->RpcPing("x");
    player->TargetHello(2);
    _rig.Step(1);
    events.clear();
    raw->Poll(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Channel, Channel::Reliable);
    const std::string hello =
        CallHeader(MessageType::TargetCall, player->NetId(), TestPlayer::kTargetHello.Id());
    const std::string ping = CallHeader(MessageType::ClientCall, player->NetId(), TestPlayer::kRpcPing.Id());
    // 08 is the batch type, then each message follows behind its length. With a one-byte net id a
    // header has 7 bytes, so TargetHello with its int16 is 9 bytes (prefix 09) and RpcPing with
    // "x" is 10 (prefix 0a).
    EXPECT_EQ(Hex(events[0].Data), "08 " + Framed(hello + " 01 00") + " " + Framed(ping + " 02 00 78") + " " +
                                       Framed(hello + " 02 00"));
}

// A host that runs a match world after the lobby's flushes once after both: what the two
// worlds had for a peer in one frame leaves as one message.
TEST(Batches, AHostThatFlushesAtTheFrameEndSendsWhatEveryWorldSaidAsOne) {
    MemoryNetwork network;
    ServerSettings settings;
    // With this off, a server frame only queues, and messages leave when the test calls Flush.
    settings.FlushInNetworkSend = false;
    Rig rig(network.CreateServer(), settings);
    ASSERT_TRUE(rig.Server->Start(0));
    auto raw = network.CreateClient();
    raw->Connect("", rig.Server->Port());
    rig.Step(2);
    // Sends what connecting queued, the player's spawn among it, so that it does not end up in the
    // batch this test looks at.
    rig.Server->Flush();
    std::vector<TransportEvent> events;
    raw->Poll(events);
    auto* player = Rig::On<TestPlayer>(rig.Server->PlayerOf(rig.Server->Connections().at(0)));
    ASSERT_NE(player, nullptr);

    engine::ManualClock matchClock;
    engine::World matchWorld(matchClock, 2);
    auto& mech = BuildMech(matchWorld);
    player->Score.Set(5);
    // One step of 0.2 seconds is longer than the sync interval, so a single frame is enough to
    // publish the new score.
    rig.Step(1, 0.2);                      // the lobby's frame, which publishes the change
    ASSERT_TRUE(rig.Server->Spawn(mech));  // the match's frame
    events.clear();
    raw->Poll(events);
    EXPECT_TRUE(events.empty()) << "nothing leaves before the host flushes";

    rig.Server->Flush();
    raw->Poll(events);
    ASSERT_EQ(events.size(), 1u);
    NetworkReader reader(events[0].Data);
    EXPECT_EQ(reader.ReadByte(), static_cast<uint8_t>(MessageType::Batch));
    std::vector<uint8_t> types;
    while (reader.Ok() && !reader.AtEnd()) {
        // A length running past the end makes the reader fail, which ends the loop and is caught
        // by the Ok check below it. The test for empty keeps message[0] from reading an empty
        // span.
        const auto message = reader.ReadBytes(reader.ReadVarUInt());
        if (!message.empty())
            types.push_back(message[0]);
    }
    EXPECT_TRUE(reader.Ok());
    // The order is that of the two worlds' work: the lobby's change was queued before the match's
    // spawn, and the batch keeps it so.
    EXPECT_EQ(types, (std::vector<uint8_t>{static_cast<uint8_t>(MessageType::Sync),
                                           static_cast<uint8_t>(MessageType::Spawn)}));
}

// With a reliable interval, a connection's reliable messages wait for the flush that carries
// its poses (here any unreliable message), at most an interval after its last batch; with
// nothing unreliable going there they leave an interval after they were queued. Target calls
// and spawns go at the next flush and take what waits along, in order.
TEST(Batches, WaitForTheConnectionsNetworkTickUnlessTheClientMustActAtOnce) {
    enum class Send { ClientCall, TargetCall, Spawn };
    struct Case {
        const char* Name;
        int FramesSinceLastBatch;     // before the message's frame 0
        Send What;
        std::vector<int> Unreliable;  // frames whose flush also carries an unreliable message
        int TargetCallAt;             // a target call queued behind, -1 for none
        int ArrivesAt;                // frame whose flush hands the message over
    };
    // The interval is four frames. In the first case the call waits from frame 0 to frame 4
    // although the last batch is five frames old, as no poses go out. In the third the last batch
    // was one frame before frame 0, so the interval ends at frame 3: the poses of frames 0 and 1
    // come too soon and those of frame 3 take the call. In the last, the target call of frame 2
    // pulls the waiting call out with it.
    const Case cases[] = {
        {"a client call with nothing unreliable going there", 5, Send::ClientCall, {}, -1, 4},
        {"a client call with the poses, an interval after the last batch", 5, Send::ClientCall, {0}, -1, 0},
        {"poses sooner than an interval after the last batch do not take it", 1, Send::ClientCall, {0, 1, 3}, -1, 3},
        {"a target call", 1, Send::TargetCall, {}, -1, 0},
        {"a spawn", 1, Send::Spawn, {}, -1, 0},
        {"a client call a target call comes behind", 1, Send::ClientCall, {}, 2, 2},
    };
    constexpr double kFrame = 0.02;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MemoryNetwork network;
        ServerSettings settings;
        settings.FlushInNetworkSend = false;
        settings.ReliableInterval = 4 * kFrame;
        Rig rig(network.CreateServer(), settings);
        ASSERT_TRUE(rig.Server->Start(0));
        auto raw = network.CreateClient();
        raw->Connect("", rig.Server->Port());
        std::vector<TransportEvent> events;
        // Ten frames of 0.02 seconds are 0.2, well past the interval of 0.08, so nothing from
        // connecting is still queued when the measuring starts.
        for (int i = 0; i < 10; ++i) {  // connected, and the player's spawn has gone
            rig.Step(1, kFrame);
            rig.Server->Flush();
            raw->Poll(events);
        }
        const ConnectionId id = rig.Server->Connections().at(0);
        auto* player = Rig::On<TestPlayer>(rig.Server->PlayerOf(id));
        ASSERT_NE(player, nullptr);
        // A target call leaves at the next flush, so this fixes the moment from which
        // FramesSinceLastBatch is counted.
        player->TargetHello(0);  // the last batch
        rig.Server->Flush();
        for (int i = 0; i < c.FramesSinceLastBatch; ++i) {
            rig.Step(1, kFrame);
            rig.Server->Flush();
        }
        events.clear();
        raw->Poll(events);
        // Exactly the TargetHello(0) message: the frames since then have sent nothing of their own
        // that would have moved the last batch.
        ASSERT_EQ(events.size(), 1u);

        // Stands in for poses. The raw transport does not interpret it, and what counts is that
        // something unreliable goes to this connection in the flush.
        const std::vector<uint8_t> pose{static_cast<uint8_t>(MessageType::Poses), 0, 0, 0, 0, 0};
        int arrived = -1;
        std::vector<uint8_t> first;
        // Ends at the first reliable arrival or after ten frames. If nothing arrives, arrived
        // stays at -1 and the comparison below fails.
        for (int frame = 0; frame < 10 && arrived < 0; ++frame) {
            if (frame == 0) {
                switch (c.What) {
                case Send::ClientCall: player->RpcPing("x"); break;
                case Send::TargetCall: player->TargetHello(1); break;
                case Send::Spawn: ASSERT_TRUE(rig.Server->Spawn(BuildMech(rig.ServerWorld()))); break;
                }
            }
            // Queued before this frame's flush, so the target call can leave in the same frame,
            // behind a call that has been waiting since frame 0.
            if (frame == c.TargetCallAt)
                player->TargetHello(2);
            if (std::find(c.Unreliable.begin(), c.Unreliable.end(), frame) != c.Unreliable.end())
                rig.Server->SendTo(id, Channel::Unreliable, pose);
            rig.Server->Flush();
            events.clear();
            raw->Poll(events);
            for (const TransportEvent& event : events)
                if (event.Channel == Channel::Reliable && arrived < 0) {
                    arrived = frame;
                    first = event.Data;
                }
            // The clock moves after the flush, so a message queued in frame 0 meets its first
            // flush with no time passed.
            rig.Step(1, kFrame);
        }
        EXPECT_EQ(arrived, c.ArrivesAt);
        if (c.TargetCallAt >= 0) {
            ASSERT_FALSE(first.empty());
            // Only a batch can hold two messages, so this type byte shows that the waiting call
            // did not go out alone or stay behind.
            EXPECT_EQ(first[0], static_cast<uint8_t>(MessageType::Batch)) << "the waiting call and the target call";
        }
    }
}

TEST(Batches, NeverOutgrowTheTransportsLimitAndKeepTheirOrder) {
    TransportSettings small;
    // Small enough that one frame's calls cannot fit: a TargetHello takes 9 bytes plus 1 for its
    // length, so nine fit behind the batch type byte and thirty need at least four batches.
    small.MaxPacketBytes = 100;
    MemoryNetwork network(1, small);
    Rig rig(network.CreateServer());
    ASSERT_TRUE(rig.Server->Start(0));
    auto& client = rig.AddClient(network.CreateClient());
    ASSERT_TRUE(client.Connect("", rig.Server->Port()));
    rig.Step(3);
    auto* player = Rig::On<TestPlayer>(rig.Server->PlayerOf(rig.Server->Connections().at(0)));
    ASSERT_NE(player, nullptr);
    // Thirty calls of about ten bytes each: several messages of a hundred bytes at most.
    std::vector<int16_t> sent;
    for (int16_t i = 0; i < 30; ++i) {
        player->TargetHello(i);
        sent.push_back(i);
    }
    rig.Step(2);
    ASSERT_TRUE(client.IsConnected());
    auto* copy = Rig::On<TestPlayer>(client.Find(player->NetId()));
    ASSERT_NE(copy, nullptr);
    // Compares the whole list, so a lost, doubled or reordered call at the border between two
    // batches fails. The malformed count below shows that no batch was cut inside a message.
    EXPECT_EQ(copy->Hellos, sent);
    EXPECT_EQ(client.Counters().Malformed, 0u);
}

TEST_F(Framework, BrokenBatchesAreCountedAndStopAtTheirFirstBadMessage) {
    Connect();
    _rig.Step(3);
    auto* player = ServerPlayer(0);
    ASSERT_NE(player, nullptr);
    // 07 00 is the int16 argument 7, so a copy that ran the call once has exactly {7} in Hellos.
    const std::string hello =
        CallHeader(MessageType::TargetCall, player->NetId(), TestPlayer::kTargetHello.Id()) + " 07 00";
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int16_t> hellos;  // what the copy has run afterwards
    };
    // The cases differ in where reading stops. A length that is too long, an empty message and a
    // nested batch run nothing. In the fifth, the first call runs, type 63 stops the batch, and
    // the good call behind it is not run, hence a single 7. In the last, substr drops three
    // characters, a space and one byte, and Framed counts again, so the framing is right and only
    // the call inside is short.
    const Case cases[] = {
        {"no message", "08", {}},
        {"a length past the end", "08 " + Framed(hello, 1), {}},
        {"an empty message", "08 00", {}},
        {"a batch in a batch", "08 " + Framed("08 " + Framed(hello)), {}},
        {"a good message, then an unknown one", "08 " + Framed(hello) + " 01 63 " + Framed(hello), {7}},
        {"a good message, then a cut one",
         "08 " + Framed(hello) + " " + Framed(hello.substr(0, hello.size() - 3)),
         {7}},
    };
    for (const Case& c : cases) {
        auto* copy = Copy<TestPlayer>(0, player);
        ASSERT_NE(copy, nullptr) << c.name;
        copy->Hellos.clear();
        const uint64_t before = _rig.Clients[0]->Counters().Malformed;
        engine::LogCapture log;
        _rig.Server->SendTo(ConnectionOf(0), Channel::Reliable, test::Bytes(c.bytes));
        _rig.Step(2);
        // One fault for the whole batch, however many messages it held or left unread.
        EXPECT_EQ(_rig.Clients[0]->Counters().Malformed, before + 1) << c.name;
        EXPECT_EQ(copy->Hellos, c.hellos) << c.name;
    }
}

TEST_F(Framework, ClientCallsReachEveryObserverAndTargetedCallsTheOwnerOnly) {
    Connect();
    Connect();
    _rig.Step(3);

    // Neither player has a match key, so the second client observes the first one's object too and
    // gets the ping, while the targeted call goes to the connection that owns the object.
    ServerPlayer(0)->RpcPing("hi");
    ServerPlayer(0)->TargetHello(42);
    _rig.Step(2);

    for (size_t viewer = 0; viewer < 2; ++viewer)
        EXPECT_EQ(Copy<TestPlayer>(viewer, ServerPlayer(0))->Pings, std::vector<std::string>{"hi"}) << viewer;
    EXPECT_EQ(Copy<TestPlayer>(0, ServerPlayer(0))->Hellos, std::vector<int16_t>{42});
    EXPECT_TRUE(Copy<TestPlayer>(1, ServerPlayer(0))->Hellos.empty());
}

TEST_F(Framework, ChangesGoOutAtTheSyncIntervalWithOnlyTheChangedVariables) {
    Connect();
    _rig.Step(3);
    auto* copy = Copy<TestPlayer>(0, ServerPlayer(0));
    ASSERT_NE(copy, nullptr);
    copy->Label.Raw() = "local";  // a variable the server does not change must stay as it is

    ServerPlayer(0)->Score.Set(3);
    _rig.Step(1, 0.01);
    _rig.Step(1, 0.01);
    // Two steps of 0.01 make 0.02 seconds, still inside the interval. The change is kept and goes
    // out in the frames that follow.
    EXPECT_EQ(copy->Score.Get(), 0) << "not before the sync interval";
    _rig.Step(6);
    EXPECT_EQ(copy->Score.Get(), 3);
    EXPECT_EQ(copy->Label.Get(), "local");
    EXPECT_EQ(copy->ScoreChanges, (std::vector<std::pair<int32_t, int32_t>>{{0, 3}}));

    ServerPlayer(0)->Score.Set(4);
    ServerPlayer(0)->Score.Set(9);
    ServerPlayer(0)->Score.Raw() = 11;  // published with the next change only
    // The value is read when the block is written, not when Set is called. Two calls of Set leave
    // one bit, and the later plain write rides along, so the client goes from 3 to 11 in one step
    // and does not see 4 or 9.
    _rig.Step(6);
    EXPECT_EQ(copy->Score.Get(), 11);
    EXPECT_EQ(copy->ScoreChanges.back(), (std::pair<int32_t, int32_t>{3, 11}));
    EXPECT_EQ(copy->ScoreChanges.size(), 2u) << "one hook per arriving change";
}

TEST_F(Framework, RecordsAndComponentReferencesTravelInVariables) {
    Connect();
    Connect();
    _rig.Step(3);
    auto match = std::make_shared<lobby::MirrorLobby::Match>("ABC12", ServerPlayer(0), lobby::MatchMode::TRAINING,
                                                             lobby::MatchTeamMode::ALONE, true, 1, true, false, 2);
    // The constructor already put the first player in the list, so this makes two, in this order.
    match->Players->push_back(ServerPlayer(1));
    // An absent list is not the same as an empty one, and the difference has to survive the trip.
    match->Spectators.reset();
    ServerPlayer(0)->CurrentMatch.Set(match);
    ServerPlayer(0)->Pilot.Set(std::make_shared<mech::VorpelInfo>("7", "Rex", "0x1", 10, 11, 12, 13, "Beast"));
    _rig.Step(6);

    auto* copy = Copy<TestPlayer>(1, ServerPlayer(0));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->CurrentMatch.Get(), nullptr);
    const auto& arrived = *copy->CurrentMatch.Get();
    EXPECT_EQ(arrived.MatchId, "ABC12");
    // Nothing in this test sets the bot count: the 7 is what the constructor made of its
    // arguments, and it travels like the other fields.
    EXPECT_EQ(arrived.BotCount, 7);
    EXPECT_EQ(arrived.MapIndex, 2);
    ASSERT_TRUE(arrived.Players.has_value());
    ASSERT_EQ(arrived.Players->size(), 2u);
    // References resolve to the receiving side's own copies.
    EXPECT_EQ(arrived.Players->at(0).Get(), Copy<TestPlayer>(1, ServerPlayer(0)));
    EXPECT_EQ(arrived.Players->at(1).Get(), Copy<TestPlayer>(1, ServerPlayer(1)));
    EXPECT_FALSE(arrived.Spectators.has_value());
    EXPECT_EQ(arrived.Admin.Get(), nullptr);
    ASSERT_NE(copy->Pilot.Get(), nullptr);
    EXPECT_EQ(copy->Pilot.Get()->Class, "Beast");
    EXPECT_EQ(copy->Pilot.Get()->Stats->Morale, 13);
}

TEST_F(Framework, MatchRecordBytes) {
    Connect();
    _rig.Step(3);
    lobby::MirrorLobby::Match match("AB", ServerPlayer(0), lobby::MatchMode::QUORL_COLLECTION,
                                    lobby::MatchTeamMode::THREE_PLAYERS_TEAM, true, 6, true, true, 1);
    match.Spectators.reset();
    match.MatchFull = true;
    NetworkWriter writer;
    WriteRecord(writer, &match);
    // Keeps the low byte of the net id, which is the whole id as long as it is below 256; the
    // expected text relies on this with the zeros that follow it.
    uint8_t id = static_cast<uint8_t>(ServerPlayer(0)->NetId());
    char player[16];
    std::snprintf(player, sizeof player, "%02x 00 00 00 00", id);
    // The leading 01 marks a record that is present, and 03 00 41 42 is "AB". The reset Spectators
    // list shows as ff ff ff ff right behind the single entry in Players.
    EXPECT_EQ(Hex(writer.Data()), std::string("01 03 00 41 42 01 00 00 00 02 00 00 00 06 00 01 01 00 00 01 00 00 "
                                              "01 00 00 00 ") +
                                      player + " ff ff ff ff 00 00 00 00 01 00");
    // A field added to or taken from the layout changes the bytes for both sides, so the count is
    // pinned along with them.
    EXPECT_EQ(RecordLayout<lobby::MirrorLobby::Match>().size(), 14u);

    // A fresh record: both lists empty, not absent.
    lobby::MirrorLobby::Match empty;
    EXPECT_TRUE(empty.Players.has_value() && empty.Players->empty());
    EXPECT_TRUE(empty.Spectators.has_value() && empty.Spectators->empty());
    lobby::MirrorLobby::Match admin("X", ServerPlayer(0), lobby::MatchMode::LAST_STANDING,
                                    lobby::MatchTeamMode::ALONE, false, 4, false, false, 0);
    EXPECT_TRUE(admin.Players->empty());
    EXPECT_EQ(admin.Admin.Get(), ServerPlayer(0));
    EXPECT_EQ(admin.BotCount, 0);
}

TEST_F(Framework, MatchKeysDecideWhoSeesWhatAtTheEndOfTheTick) {
    auto& first = Connect();
    auto& second = Connect();
    _rig.Step(3);
    const Guid keyA = lobby::MatchExtensions::ToGuid("AAAAA");
    const Guid keyB = lobby::MatchExtensions::ToGuid("BBBBB");

    ServerPlayer(0)->Identity()->SetMatchKey(keyA);
    auto& mech = BuildMech(_rig.ServerWorld());
    mech.GetComponent<NetworkIdentity>()->SetMatchKey(keyA);
    ASSERT_TRUE(_rig.Server->Spawn(mech, ConnectionOf(0)));
    auto* serverMech = mech.GetComponent<TestMech>();
    // Who sees an object is worked out again at the end of the tick, so a change of key has no
    // effect on clients until frames have run. The same holds for the steps after the later key
    // changes.
    _rig.Step(2);
    EXPECT_NE(first.Find(serverMech->NetId()), nullptr);
    EXPECT_EQ(second.Find(serverMech->NetId()), nullptr) << "second has no key A";
    // Sight depends on matching keys, and a connection without one does not see objects that have
    // one, not even a player it saw before.
    EXPECT_EQ(second.Find(ServerPlayer(0)->NetId()), nullptr) << "nor sees the keyed player";

    ServerPlayer(1)->Identity()->SetMatchKey(keyA);
    _rig.Step(2);
    EXPECT_NE(second.Find(serverMech->NetId()), nullptr);
    EXPECT_NE(second.Find(ServerPlayer(0)->NetId()), nullptr);

    ServerPlayer(1)->Identity()->SetMatchKey(keyB);
    _rig.Step(2);
    EXPECT_EQ(second.Find(serverMech->NetId()), nullptr);
    // Sight is lost in both directions: the second client drops the objects with key A, and the
    // first drops the player that moved to key B.
    EXPECT_EQ(first.Find(ServerPlayer(1)->NetId()), nullptr);
    EXPECT_NE(second.LocalPlayer(), nullptr) << "a player always sees itself";
}

TEST_F(Framework, DisconnectDestroysTheOwnersObjectsEverywhereStartingWithThePlayer) {
    Connect();
    auto& second = Connect();
    _rig.Step(3);
    auto& mech = BuildMech(_rig.ServerWorld());
    ASSERT_TRUE(_rig.Server->Spawn(mech, ConnectionOf(0)));
    // Both ids are read now because the objects are gone after the disconnect and can no longer be
    // asked.
    uint32_t mechId = mech.GetComponent<NetworkIdentity>()->NetId();
    uint32_t playerId = ServerPlayer(0)->NetId();
    _rig.Step(2);
    ASSERT_NE(second.Find(mechId), nullptr);
    test::Journal().clear();

    _rig.Clients[0]->Disconnect();
    _rig.Step(3);
    EXPECT_EQ(_rig.Server->Connections().size(), 1u);
    EXPECT_EQ(_rig.Server->Find(mechId), nullptr);
    EXPECT_EQ(_rig.Server->Find(playerId), nullptr);
    EXPECT_EQ(second.Find(mechId), nullptr);
    EXPECT_EQ(second.Find(playerId), nullptr);
    EXPECT_EQ(_rig.Clients[0]->SpawnedCount(), 0u);
    auto& journal = test::Journal();
    // Gives the position of a line in the journal, or the journal's size if it is not there. A
    // missing line for the player therefore fails the comparison below.
    auto at = [&](const std::string& line) { return std::find(journal.begin(), journal.end(), line) - journal.begin(); };
    EXPECT_LT(at("stop player " + std::to_string(playerId)), at("stop mech " + std::to_string(mechId)));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "stop player " + std::to_string(playerId)), 1);
}

TEST_F(Framework, CallsInTheWrongRoleAreRefusedWithTheirLine) {
    Connect();
    _rig.Step(3);
    auto* player = ServerPlayer(0);
    // Same layout as CallHeader, but as bytes, so that arguments can be appended and the message
    // sent from the wrong side.
    auto header = [&](MessageType type, uint32_t callId) {
        NetworkWriter w;
        w.WriteByte(static_cast<uint8_t>(type));
        w.WriteVarUInt(player->NetId());
        w.WriteByte(0);
        w.WriteUInt32(callId);
        return std::vector<uint8_t>(w.Data().begin(), w.Data().end());
    };
    engine::LogCapture log;
    auto rpc = header(MessageType::ClientCall, TestPlayer::kRpcPing.Id());
    // "hi" as a valid string argument. The arguments are well formed in all three messages, so
    // that the direction is the one thing wrong with them.
    auto rpcArgs = test::Bytes("03 00 68 69");
    rpc.insert(rpc.end(), rpcArgs.begin(), rpcArgs.end());
    _rig.Clients[0]->Send(Channel::Reliable, rpc);
    auto target = header(MessageType::TargetCall, TestPlayer::kTargetHello.Id());
    target.push_back(1);
    target.push_back(0);
    _rig.Clients[0]->Send(Channel::Reliable, target);
    auto command = header(MessageType::Command, TestPlayer::kCmdAdd.Id());
    for (int i = 0; i < 4; ++i) command.push_back(1);
    _rig.Server->SendTo(ConnectionOf(0), Channel::Reliable, command);
    _rig.Step(2);

    auto lines = log.Lines();
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("RPC RpcPing called on server."));
    EXPECT_TRUE(has("TargetRPC TargetHello called on server."));
    EXPECT_TRUE(has("Command CmdAdd called on client."));
    // The log lines alone would not show that the handlers stayed out of it, so the state they
    // would have changed is checked on both sides.
    EXPECT_TRUE(player->Pings.empty());
    EXPECT_EQ(Copy<TestPlayer>(0, player)->Score.Get(), 0);
}

TEST_F(Framework, ServerOperationsAndSendsNeedTheirRole) {
    engine::LogCapture log;
    // Built in the server's world but not spawned, so it has no role on the network although the
    // rig's server is running. Its server method and its sends must do nothing beyond logging.
    auto& loose = BuildPlayer(_rig.ServerWorld());
    auto* player = loose.GetComponent<TestPlayer>();
    player->ServerReward();
    EXPECT_EQ(player->Score.Get(), 0);
    EXPECT_TRUE(log.Contains("ServerReward"));
    player->RpcPing("x");
    player->CmdAdd(1);
    EXPECT_TRUE(log.Contains("RPC RpcPing sent without an active server."));
    EXPECT_TRUE(log.Contains("Command CmdAdd sent without an active client."));
}

TEST_F(Framework, ACallWithAnUnwritableArgumentIsNotSent) {
    Connect();
    _rig.Step(3);
    engine::LogCapture log;
    Copy<TestPlayer>(0, ServerPlayer(0))->CmdSetLabel(std::string(40000, 'x'));
    // A valid call right after the failed one shows that nothing half-written was left behind: it
    // arrives whole, and the server counts no malformed message.
    Copy<TestPlayer>(0, ServerPlayer(0))->CmdSetLabel("ok");
    _rig.Step(2);
    EXPECT_TRUE(log.Contains("Command CmdSetLabel not sent"));
    EXPECT_EQ(ServerPlayer(0)->Label.Get(), "ok");
    EXPECT_EQ(_rig.Server->Counters().Malformed, 0u);
}

TEST_F(Framework, MalformedMessagesAreDroppedCountedAndEndTheConnection) {
    Connect();
    _rig.Step(3);
    uint32_t netId = ServerPlayer(0)->NetId();
    auto command = [&](const std::string& args) {
        NetworkWriter w;
        w.WriteByte(static_cast<uint8_t>(MessageType::Command));
        w.WriteVarUInt(netId);
        w.WriteByte(0);
        w.WriteUInt32(TestPlayer::kCmdAdd.Id());
        auto bytes = test::Bytes(args);
        w.WriteBytes(bytes);
        return std::vector<uint8_t>(w.Data().begin(), w.Data().end());
    };
    // CmdAdd takes an int32 of four bytes, so two bytes are too few and five leave one over. An
    // argument list has to be used up exactly.
    const std::vector<std::vector<uint8_t>> bad = {
        {},                                           // nothing
        {0x63},                                       // unknown type
        {static_cast<uint8_t>(MessageType::Command)}, // header cut short
        command("01 02"),                             // argument cut short
        command("01 02 03 04 05"),                    // bytes left over
        {static_cast<uint8_t>(MessageType::Spawn), 1, 0, 0, 0},  // not a client's message
    };
    engine::LogCapture log;
    for (const auto& message : bad) _rig.Clients[0]->Send(Channel::Reliable, message);
    _rig.Step(2);
    EXPECT_EQ(_rig.Server->Counters().Malformed, bad.size());
    EXPECT_EQ(ServerPlayer(0)->CommandsRun, 0);
    EXPECT_EQ(_rig.Server->Connections().size(), 1u) << "a few faults are tolerated";

    // Together with the six above this makes eight faults: six are tolerated, eight are not.
    for (int i = 0; i < 2; ++i) _rig.Clients[0]->Send(Channel::Reliable, std::vector<uint8_t>{0x63});
    _rig.Step(3);
    EXPECT_TRUE(_rig.Server->Connections().empty());
    EXPECT_TRUE(log.Contains("too many malformed or refused messages"));
}

TEST_F(Framework, TemplatesBuildTheSameObjectOnBothSides) {
    RegisterNetComponents();
    // The name has to match the type in the JSON below, and the factory must know it before the
    // template is built. The registration is not tied to the fixture, so the test removes it again
    // at its end.
    engine::ComponentFactory::Register("TestMech", [](engine::GameObject& o, const nlohmann::ordered_json&) {
        o.AddComponent<TestMech>();
    });
    // The process id keeps test processes that run at the same time out of each other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("net_templates_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "test");
    // The stream is a temporary, so it is closed, and the file complete, at the end of this
    // statement and before LoadFolder reads it.
    std::ofstream(folder / "test" / "beacon.json") << R"({"root": {"name": "beacon",
        "components": [{"type": "NetworkIdentity"}, {"type": "NetworkMatch"}],
        "children": [{"name": "head", "components": [{"type": "TestMech"}]}]}})";
    engine::TemplateRegistry templates;
    ASSERT_TRUE(templates.LoadFolder(folder)) << (templates.Errors().empty() ? "" : templates.Errors()[0]);
    // The folder can go already here: objects are later built from what the registry loaded, not
    // from the files.
    std::filesystem::remove_all(folder);

    auto& client = Connect();
    // Both worlds need the registry, as a spawn carries the template's id and the client builds
    // its own object from it.
    _rig.ClientWorld(0).SetTemplateRegistry(&templates);
    _rig.ServerWorld().SetTemplateRegistry(&templates);
    _rig.Step(3);
    auto& parent = _rig.ServerWorld().CreateGameObject("match");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    auto* beacon = _rig.ServerWorld().Instantiate("test/beacon", &parent.GetTransform());
    ASSERT_NE(beacon, nullptr);
    beacon->GetTransform().SetLocalPosition({1, 2, 3});
    auto* head = beacon->GetComponentInChildren<TestMech>();
    ASSERT_NE(head, nullptr);
    head->MatchName.Set("beacon");
    ASSERT_TRUE(_rig.Server->Spawn(*beacon));
    EXPECT_EQ(head->NetId(), beacon->GetComponent<NetworkIdentity>()->NetId()) << "children's behaviours share it";
    _rig.Step(2);

    auto* copy = client.Find(head->NetId());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetGameObject().Name(), "beacon");
    // The beacon sits at (1, 2, 3) under a parent at (10, 0, 0), which is (11, 2, 3) in the world.
    // The spawn carries the world position, and the client needs no copy of the parent.
    EXPECT_EQ(copy->GetTransform().Position(), engine::Vector3(11, 2, 3)) << "placed where the server has it";
    EXPECT_EQ(copy->GetGameObject().GetComponentInChildren<TestMech>()->MatchName.Get(), "beacon");

    // The match component moves the object out of a keyless connection's sight.
    beacon->GetComponent<NetworkMatch>()->SetMatchId(lobby::MatchExtensions::ToGuid("ZZZZZ"));
    EXPECT_TRUE(beacon->GetComponent<NetworkMatch>()->MatchId().has_value());
    _rig.Step(2);
    EXPECT_EQ(client.Find(head->NetId()), nullptr);

    // Read before Destroy, since head belongs to the object that is about to go.
    uint32_t netId = head->NetId();
    _rig.Server->Destroy(*beacon);
    _rig.Step(2);
    EXPECT_EQ(_rig.Server->Find(netId), nullptr);
    engine::ComponentFactory::Unregister("TestMech");
}

TEST_F(Framework, ObjectsDestroyedThroughTheWorldLeaveEveryObserver) {
    auto& client = Connect();
    _rig.Step(3);
    auto& mech = BuildMech(_rig.ServerWorld());
    ASSERT_TRUE(_rig.Server->Spawn(mech));
    uint32_t netId = mech.GetComponent<NetworkIdentity>()->NetId();
    _rig.Step(2);
    ASSERT_NE(client.Find(netId), nullptr);
    EXPECT_FALSE(client.Find(netId)->IsOwned()) << "server-owned";
    // Goes past the server's own Destroy. The server must still notice at once, or it would keep
    // an entry for a dead object; the clients hear of it in the next frames.
    _rig.ServerWorld().Destroy(&mech);
    EXPECT_EQ(_rig.Server->Find(netId), nullptr) << "gone at once";
    _rig.Step(2);
    EXPECT_EQ(client.Find(netId), nullptr);
}

// What a spawn names its template with: its number on the connection, 0 and the id the
// first time.
std::string SpawnedTemplate(std::span<const uint8_t> spawn) {
    // Reads as far into a spawn as the template: type byte, net id, then a number. 0 is followed
    // by the id as a string, giving "0 test/mech"; another number stands alone, giving "2".
    // Batches come out as "not a spawn".
    NetworkReader reader(spawn);
    if (reader.ReadByte() != static_cast<uint8_t>(MessageType::Spawn))
        return "not a spawn";
    reader.ReadVarUInt32();
    const uint64_t number = reader.ReadVarUInt();
    if (number != 0)
        return std::to_string(number);
    return "0 " + reader.ReadString().value_or("?");
}

TEST_F(Framework, ATemplateTravelsByNameOnceAConnectionThenByItsNumber) {
    // Its own connecting counts too: the player's spawn names the first template.
    auto raw = _network.CreateClient();
    raw->Connect("", _rig.Server->Port());
    _rig.Step(2);
    std::vector<TransportEvent> events;
    raw->Poll(events);
    std::vector<std::string> named;
    // Takes data events only, as connecting also brings events of other kinds, and empties the
    // list for the next poll.
    auto collect = [&] {
        for (const TransportEvent& event : events)
            if (event.Kind == TransportEvent::Type::Data)
                named.push_back(SpawnedTemplate(event.Data));
        events.clear();
    };
    collect();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(_rig.Server->Spawn(BuildMech(_rig.ServerWorld())));
        // One step for each spawn, so that each travels as a message of its own. Two in one frame
        // would share a batch, which SpawnedTemplate does not open.
        _rig.Step(1);
        raw->Poll(events);
        collect();
    }
    // On this connection the player's template was named first and the mech's second, so the
    // second mech is sent with just the number 2.
    EXPECT_EQ(named, (std::vector<std::string>{"0 test/player", "0 test/mech", "2"}));

    // A client that comes later numbers them in the order it meets them, and builds them all.
    auto& late = Connect();
    _rig.Step(3);
    EXPECT_EQ(late.SpawnedCount(), 4u) << "the other connection's player, the two mechs and its own player";
    EXPECT_EQ(late.Counters().Malformed, 0u);
}

TEST_F(Framework, ASpawnNamingATemplateNumberNeverGivenIsMalformed) {
    auto& client = Connect();
    _rig.Step(3);
    const uint64_t before = client.Counters().Malformed;
    // netId 99, template number 5 of a table that holds one.
    _rig.Server->SendTo(ConnectionOf(0), Channel::Reliable, test::Bytes("01 63 05 04"));
    _rig.Step(2);
    // The client counts a fault and builds nothing: with an unknown number it cannot tell what
    // object is meant.
    EXPECT_EQ(client.Counters().Malformed, before + 1);
    EXPECT_EQ(client.Find(99), nullptr);
}

TEST_F(Framework, SpawnsPlaceObjectsWithTheirScaleWhichUnscaledOnesLeaveOut) {
    auto& client = Connect();
    _rig.Step(3);
    struct Case {
        const char* name;
        glm::vec3 scale;
    };
    // The third case is close to one without being equal to it. The scale may be left out only for
    // exactly one on all axes, and the comparison below is exact, so rounding it away would fail.
    const Case cases[] = {
        {"unscaled", glm::vec3(1.0f)},
        {"scaled", glm::vec3(2.0f, 1.0f, 0.5f)},
        {"one axis off by a hair", glm::vec3(1.0f, 1.0f, 1.0001f)},
    };
    for (const Case& c : cases) {
        auto& mech = BuildMech(_rig.ServerWorld());
        mech.GetTransform().SetLocalPosition({3.0f, 1.0f, -4.0f});
        mech.GetTransform().SetLocalScale(c.scale);
        ASSERT_TRUE(_rig.Server->Spawn(mech)) << c.name;
        _rig.Step(2);
        const NetworkIdentity* copy = client.Find(mech.GetComponent<NetworkIdentity>()->NetId());
        ASSERT_NE(copy, nullptr) << c.name;
        EXPECT_EQ(copy->GetTransform().LossyScale(), c.scale) << c.name;
        EXPECT_EQ(copy->GetTransform().Position(), glm::vec3(3.0f, 1.0f, -4.0f)) << c.name;
    }
    EXPECT_EQ(client.Counters().Malformed, 0u);
}

TEST_F(Framework, ObjectsOfAnotherWorldAreServedToo) {
    // A match may run in a world of its own while the server sits in the lobby's.
    engine::ManualClock matchClock;
    // Held by pointer so that the test can end this world while the server and its clients go on.
    auto matchWorld = std::make_unique<engine::World>(matchClock, 2);
    auto& client = Connect();
    _rig.Step(3);
    auto& mech = BuildMech(*matchWorld);
    mech.GetComponent<TestMech>()->MatchName.Set("far");
    ASSERT_TRUE(_rig.Server->Spawn(mech, ConnectionOf(0)));
    uint32_t netId = mech.GetComponent<NetworkIdentity>()->NetId();
    _rig.Step(2);
    ASSERT_NE(client.Find(netId), nullptr);
    EXPECT_EQ(client.Find(netId)->GetGameObject().GetComponent<TestMech>()->MatchName.Get(), "far");

    matchWorld->Destroy(&mech);
    // The rig does not drive this world, so its clock and its frame are run by hand. The rig's
    // steps afterwards only carry the news to the client.
    matchClock.Advance(0.02);
    matchWorld->Frame();
    EXPECT_EQ(_rig.Server->Find(netId), nullptr);
    _rig.Step(2);
    EXPECT_EQ(client.Find(netId), nullptr);

    // A whole world going away takes its networked objects with it.
    auto& other = BuildMech(*matchWorld);
    ASSERT_TRUE(_rig.Server->Spawn(other));
    uint32_t otherId = other.GetComponent<NetworkIdentity>()->NetId();
    matchWorld.reset();
    EXPECT_EQ(_rig.Server->Find(otherId), nullptr);
    _rig.Step(2);
    EXPECT_EQ(client.Find(otherId), nullptr);
}

TEST_F(Framework, AComponentDestroyedOnItsOwnLeavesAnEmptySlot) {
    auto& client = Connect();
    _rig.Step(3);
    // Used on both sides, so that the components get the same slots: TestMech 0 and TestPlayer 1.
    // Calls and changes name a component by its slot, so another order on one side would send them
    // to the wrong one.
    auto build = [](engine::World& world) {
        auto& o = BuildMech(world);
        o.GetComponent<NetworkIdentity>()->SetTemplateId("test/mech with extra");
        o.AddComponent<TestPlayer>();
        return &o;
    };
    client.RegisterSpawnHandler("test/mech with extra", build);
    auto& object = *build(_rig.ServerWorld());
    auto& extra = *object.GetComponent<TestPlayer>();
    ASSERT_TRUE(_rig.Server->Spawn(object, ConnectionOf(0)));
    uint32_t netId = object.GetComponent<NetworkIdentity>()->NetId();
    _rig.Step(2);
    auto* copy = client.Find(netId);
    ASSERT_NE(copy, nullptr);
    auto* extraCopy = copy->GetGameObject().GetComponent<TestPlayer>();
    ASSERT_NE(extraCopy, nullptr);

    _rig.ServerWorld().Destroy(&extra);
    _rig.Step(2);
    // The slot stays empty and the others keep their numbers. If they moved up, later changes
    // would reach the wrong component on the client.
    EXPECT_EQ(_rig.Server->FindBehaviour(netId, 1), nullptr);
    extraCopy->CmdAdd(1);  // aimed at the gone slot: dropped, nothing breaks
    object.GetComponent<TestMech>()->MatchName.Set("still here");
    _rig.Step(6);
    EXPECT_EQ(copy->GetGameObject().GetComponent<TestMech>()->MatchName.Get(), "still here");
}

class RateLimited : public Framework {
protected:
    // Twenty commands may come at once, then fifty a second, figures small enough to reach within
    // a few frames.
    RateLimited() : Framework(ServerSettings{.CommandsPerSecond = 50, .CommandBurst = 20}) {}
};

TEST_F(RateLimited, CommandsOverTheRateAreDropped) {
    Connect();
    _rig.Step(3);
    auto* copy = Copy<TestPlayer>(0, ServerPlayer(0));
    // Thirty in a single frame: the burst lets 20 through and the other 10 are dropped, not kept
    // for later.
    for (int i = 0; i < 30; ++i) copy->CmdAdd(1);
    _rig.Step(1);
    EXPECT_EQ(ServerPlayer(0)->CommandsRun, 20);
    EXPECT_EQ(_rig.Server->Counters().RateLimited, 10u);
    // Ten frames of 0.02 seconds at 50 a second allow 10 more, so of the next thirty about ten run
    // and the total comes near 30. The tolerance of 1 covers the frames around it.
    _rig.Step(10);  // about 0.2 s: some 10 more
    for (int i = 0; i < 30; ++i) copy->CmdAdd(1);
    _rig.Step(1);
    EXPECT_NEAR(ServerPlayer(0)->CommandsRun, 30, 1);
}

// Checks that nothing crashes or hangs while messages are lost, doubled and cut. Final values are
// not compared, as they depend on what got through.
TEST_F(Framework, SurvivesAFaultyNetwork) {
    for (int i = 0; i < 3; ++i) Connect();
    _rig.Step(3);
    engine::LogCapture quiet;
    // Switched on after connecting, so that the faults hit running connections and not the first
    // exchange.
    _network.SetFaults({.DropChance = 0.1, .DuplicateChance = 0.1, .TruncateChance = 0.3});
    for (int round = 0; round < 200; ++round) {
        for (size_t i = 0; i < _rig.Clients.size(); ++i)
            if (auto* local = _rig.Clients[i]->LocalPlayer()) local->GetGameObject().GetComponent<TestPlayer>()->CmdAdd(1);
        if (auto* p = ServerPlayer(0)) {
            p->Score.Set(round);
            p->RpcPing("r");
        }
        _rig.Step();
    }
    EXPECT_GT(_network.FaultsApplied(), 0u);
    EXPECT_GT(_rig.Server->Counters().Malformed, 0u);
}


// ---------------------------------------------------------------- what a forged client may try

// A command header for the object `netId`, component 0, and the given call.
std::vector<uint8_t> CommandBytes(uint32_t netId, uint32_t callId, const std::vector<uint8_t>& args = {}) {
    // Builds the bytes by hand, past the checks of the client's own call path, so a test can name
    // a foreign object, an id that does not exist or arguments that do not fit.
    NetworkWriter w;
    w.WriteByte(static_cast<uint8_t>(MessageType::Command));
    w.WriteVarUInt(netId);
    w.WriteByte(0);
    w.WriteUInt32(callId);
    w.WriteBytes(args);
    return std::vector<uint8_t>(w.Data().begin(), w.Data().end());
}

class Forged : public Framework {
protected:
    // Loose is static because its result is needed as a default argument before there is an object
    // to call it on.
    explicit Forged(ServerSettings settings = Loose()) : Framework(settings) {}
    // Room enough that only the limit a test is about can cut the sender off.
    static ServerSettings Loose() {
        return ServerSettings{.CommandsPerSecond = 1e6, .CommandBurst = 1e6, .MaxMalformedMessages = 1 << 30};
    }
    void SetUp() override {
        Connect();
        Connect();
        _rig.Step(3);
    }
    // Lines of the log that name client i's connection.
    size_t LinesAbout(const engine::LogCapture& log, size_t i) {
        // Left without its first letter to match both "Connection" and "connection". The space or
        // colon required after the number keeps connection 1 from matching lines about connection
        // 10.
        std::string name = "onnection " + std::to_string(ConnectionOf(i));
        auto lines = log.Lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(name + " ") != std::string::npos || l.find(name + ":") != std::string::npos;
        });
    }
};

TEST_F(Forged, RepeatedRefusalsLogOneLineAndThenACount) {
    engine::LogCapture log;
    const uint32_t othersPlayer = ServerPlayer(1)->NetId();
    // The server's receive budget per frame may leave part of a flood for the next frames (a slow build).
    auto flood = [&](int count) {
        // The goal is relative to the count so far, so the second flood waits for its own hundred.
        // The limit of 50 frames keeps a server that stops counting from hanging the test.
        const uint64_t target = _rig.Server->Counters().Refused + static_cast<uint64_t>(count);
        for (int i = 0; i < count; ++i)
            _rig.Clients[0]->Send(Channel::Reliable, CommandBytes(othersPlayer, TestPlayer::kCmdAdd.Id(), {1, 0, 0, 0}));
        for (int frame = 0; frame < 50 && _rig.Server->Counters().Refused < target; ++frame) _rig.Step(1);
    };
    flood(500);
    EXPECT_EQ(_rig.Server->Counters().Refused, 500u);
    EXPECT_EQ(LinesAbout(log, 0), 1u);
    EXPECT_EQ(ServerPlayer(1)->CommandsRun, 0);
    // Once the window is over the count goes out as one line, and the next refusal opens a new window.
    _rig.Step(static_cast<int>(ServerSettings{}.LogWindowSeconds / 0.02) + 1);
    EXPECT_TRUE(log.Contains("Connection " + std::to_string(ConnectionOf(0)) + ": 499 more lines"));
    flood(100);
    // The first refusal of the first window, the line with the count (500 refusals less the one
    // logged makes 499), and the first refusal of the new window.
    EXPECT_EQ(LinesAbout(log, 0), 3u);
    EXPECT_EQ(LinesAbout(log, 1), 0u);
}

// A server and two clients over memory; client 0 is the forger.
struct TwoClients {
    explicit TwoClients(ServerSettings settings) : rig(network.CreateServer(), settings) {
        EXPECT_TRUE(rig.Server->Start(0));
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(rig.AddClient(network.CreateClient()).Connect("", rig.Server->Port()));
        rig.Step(3);
    }
    TestPlayer* Player(size_t i) { return Rig::On<TestPlayer>(rig.Server->PlayerOf(rig.Server->Connections().at(i))); }
    TestPlayer* Own(size_t i) { return Rig::On<TestPlayer>(rig.Clients[i]->LocalPlayer()); }
    // The honest client connected last, so it is the last connection whether or not the forger was
    // cut off. It expects a score of exactly 2, so it works once for a server, and only if nothing
    // else has changed that score.
    bool HonestStillServed() {
        Own(1)->CmdAdd(2);
        rig.Step(2);
        return rig.Server->Connections().size() >= 1 && Player(rig.Server->Connections().size() - 1)->Score.Get() == 2;
    }

    // Declared before rig for the same reason as in Framework: the constructor takes the server's
    // transport from it, and it must be destroyed last.
    MemoryNetwork network;
    Rig rig;
};

std::vector<uint8_t> Int32Bytes(int32_t v) {
    NetworkWriter w;
    w.WriteInt32(v);
    return std::vector<uint8_t>(w.Data().begin(), w.Data().end());
}

TEST(ForgedCommands, EveryKindOfBadCommandCostsItsSenderAndOnlyItsSender) {
    NetworkWriter longLabel;
    longLabel.WriteString(std::string(TestPlayer::kMaxLabelBytes + 1, 'x'));
    const std::vector<uint8_t> longLabelBytes(longLabel.Data().begin(), longLabel.Data().end());
    struct Case {
        const char* What;
        Channel Via;
        bool OwnObject;
        uint32_t CallId;
        std::vector<uint8_t> Args;
        bool IsFault;  // an honest client never sends it
        // A pointer to a member, so that a row of the table can name the counter its fault is
        // expected to raise.
        uint64_t ServerCounters::*Counter;
        const char* Line;  // logged once, or nullptr
    };
    const std::vector<Case> cases = {
        {"another's object", Channel::Reliable, false, TestPlayer::kCmdAdd.Id(), Int32Bytes(1), true,
         &ServerCounters::Refused, "does not own object"},
        {"a reliable command sent unreliably", Channel::Unreliable, true, TestPlayer::kCmdAdd.Id(), Int32Bytes(1), true,
         &ServerCounters::WrongChannel, "sent it unreliably"},
        {"arguments the handler refuses", Channel::Reliable, true, TestPlayer::kCmdSetLabel.Id(), longLabelBytes, true,
         &ServerCounters::RefusedArguments, "refused: label has 65 bytes, more than 64"},
        {"a broken message", Channel::Reliable, true, TestPlayer::kCmdAdd.Id(), {1}, true, &ServerCounters::Malformed,
         nullptr},
        {"an object destroyed a moment ago", Channel::Reliable, false, TestPlayer::kCmdAdd.Id(), Int32Bytes(1), false,
         &ServerCounters::UnknownObject, nullptr},
    };
    // Taken from the default settings, so the test follows if the limit is changed.
    const int faultsAllowed = ServerSettings{}.MaxMalformedMessages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TwoClients t(ServerSettings{});
        uint32_t target = c.OwnObject ? t.Player(0)->NetId() : t.Player(1)->NetId();
        // An id far past those given out, as a command would carry whose object has just been
        // destroyed.
        if (c.Counter == &ServerCounters::UnknownObject) target += 1000;
        engine::LogCapture log;
        const auto message = CommandBytes(target, c.CallId, c.Args);
        // One message below the limit: each is counted, but the sender stays connected and no
        // handler runs.
        for (int i = 0; i < faultsAllowed - 1; ++i) t.rig.Clients[0]->Send(c.Via, message);
        t.rig.Step(1);
        EXPECT_EQ(t.rig.Server->Counters().*c.Counter, static_cast<uint64_t>(faultsAllowed - 1));
        EXPECT_EQ(t.Player(0)->CommandsRun + t.Player(1)->CommandsRun, 0);
        EXPECT_EQ(t.Player(0)->Label.Get(), "player " + std::to_string(t.Player(0)->NetId()));
        EXPECT_EQ(t.rig.Server->Connections().size(), 2u);
        t.rig.Clients[0]->Send(c.Via, message);
        t.rig.Step(2);
        // A fault more than allowed cuts the sender off; a command for a gone object is what honest clients send.
        EXPECT_EQ(t.rig.Server->Connections().size(), c.IsFault ? 1u : 2u);
        EXPECT_EQ(t.rig.Clients[0]->IsConnected(), !c.IsFault);
        if (c.Line) {
            auto lines = log.Lines();
            // However often the fault was repeated, its line stands in the log once.
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(c.Line) != std::string::npos; }),
                      1);
        }
        EXPECT_TRUE(t.HonestStillServed());
    }
}

TEST(ForgedCommands, AFloodPaysTheRateFirstAndEndsTheConnection) {
    TwoClients t(ServerSettings{.CommandsPerSecond = 50, .CommandBurst = 20, .MaxFloodMessages = 40});
    engine::LogCapture log;
    // Commands for objects that do not exist cost nothing else, so only the rate can stop them.
    const auto message = CommandBytes(t.Player(1)->NetId() + 1000, TestPlayer::kCmdAdd.Id(), Int32Bytes(1));
    // The burst lets 20 through to the object lookup, and the other 15 are stopped by the rate
    // before it. That is under the 40 allowed over the rate, so the connection lives.
    for (int i = 0; i < 35; ++i) t.rig.Clients[0]->Send(Channel::Reliable, message);
    t.rig.Step(1);
    EXPECT_EQ(t.rig.Server->Counters().UnknownObject, 20u);
    EXPECT_EQ(t.rig.Server->Counters().RateLimited, 15u);
    EXPECT_EQ(t.rig.Server->Connections().size(), 2u) << "a burst over the rate alone is tolerated";
    // Even with what the rate lets through in the meantime, 200 more take the count far past 40.
    for (int i = 0; i < 200; ++i) t.rig.Clients[0]->Send(Channel::Reliable, message);
    t.rig.Step(2);
    EXPECT_EQ(t.rig.Server->Connections().size(), 1u);
    EXPECT_FALSE(t.rig.Clients[0]->IsConnected());
    EXPECT_TRUE(log.Contains("disconnected: it kept sending over its message rate"));
    // The log must not grow with the flood: 235 messages may leave three lines at most.
    EXPECT_LE(log.Lines().size(), 3u);
    EXPECT_TRUE(t.HonestStillServed());
}

TEST(ForgedCommands, WhatArrivedInAFloodIsWorkedThroughAFewThousandAFrame) {
    ServerSettings settings;
    // Takes the command rate out of play, so that the events taken per frame are the one limit
    // that shows.
    settings.CommandsPerSecond = settings.CommandBurst = 1e6;
    settings.ReceiveEventsPerFrame = 50;
    TwoClients t(settings);
    auto* own = t.Own(0);
    for (int i = 0; i < 120; ++i) own->CmdAdd(1);
    t.rig.Step(1);
    // Of 120 commands, 50 run in the first frame, and the two frames after it take 50 and 20. What
    // is over the budget waits and is not dropped.
    EXPECT_EQ(t.Player(0)->CommandsRun, 50);
    t.rig.Step(2);
    EXPECT_EQ(t.Player(0)->CommandsRun, 120);
}

TEST(CommandArguments, OneCheckForEveryHandler) {
    enum class Mode : int32_t { First = 0, Last = 3 };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* What;
        ArgumentCheck Check;
        std::string Problem;  // empty: accepted
    };
    // Checks are chained, and the first failure is the one reported, as the last row shows. The
    // rotation of 3e38 has finite parts whose squares overflow a float, yet it must pass, so its
    // length cannot simply be taken in float. The value 4000000000 must be printed unsigned, since
    // as an int32 it would turn negative. An absent string passes even with a limit of 0.
    const std::vector<Case> cases = {
        {"finite values pass", ArgumentCheck().Finite("f", 1.5f).Finite("v", glm::vec3(1, 2, 3)), ""},
        {"not a number", ArgumentCheck().Finite("speed", nan), "speed is not a finite number"},
        {"an infinite vector", ArgumentCheck().Finite("at", glm::vec3(0, inf, 0)), "at is not a finite vector"},
        {"a rotation", ArgumentCheck().Rotation("turn", glm::quat(1, 0, 0, 0)), ""},
        {"a zero rotation", ArgumentCheck().Rotation("turn", glm::quat(0, 0, 0, 0)), "turn is too short to be a rotation"},
        {"a rotation too large to square", ArgumentCheck().Rotation("turn", glm::quat(3e38f, 3e38f, 0, 0)), ""},
        {"a rotation with NaN", ArgumentCheck().Rotation("turn", glm::quat(nan, 0, 0, 1)),
         "turn is not a finite rotation"},
        {"an enumeration in range", ArgumentCheck().Enum("mode", Mode::Last, Mode::First, Mode::Last), ""},
        {"an enumeration past its last", ArgumentCheck().Enum("mode", static_cast<Mode>(4), Mode::First, Mode::Last),
         "mode is 4, outside 0..3"},
        {"an enumeration below its first", ArgumentCheck().Enum("mode", static_cast<Mode>(-1), Mode::First, Mode::Last),
         "mode is -1, outside 0..3"},
        {"an unsigned value over the range", ArgumentCheck().Range("n", uint32_t{4000000000u}, 0, 10),
         "n is 4000000000, outside 0..10"},
        {"a float range refuses NaN", ArgumentCheck().Range("t", nan, 0.0, 1.0), "t is nan, outside 0.000000..1.000000"},
        {"a length at the limit", ArgumentCheck().Length("name", std::string(4, 'x'), 4), ""},
        {"a length over the limit", ArgumentCheck().Length("name", std::string(5, 'x'), 4),
         "name has 5 bytes, more than 4"},
        {"an absent string", ArgumentCheck().Length("name", std::optional<std::string>(), 0), ""},
        {"a list over its count", ArgumentCheck().Count("ids", std::optional<std::vector<int>>(std::vector<int>(3)), 2),
         "ids has 3 items, more than 2"},
        {"an index", ArgumentCheck().Index("slot", 2, 3), ""},
        {"an index at the size", ArgumentCheck().Index("slot", 3, 3), "slot is 3, not an index below 3"},
        {"a negative index", ArgumentCheck().Index("slot", int16_t{-1}, 3), "slot is -1, not an index below 3"},
        {"the first failure is kept", ArgumentCheck().Index("a", 9, 3).Finite("b", nan), "a is 9, not an index below 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(c.Check.Ok(), c.Problem.empty());
        EXPECT_EQ(c.Check.Problem(), c.Problem);
    }
}

TEST(CallIds, ComeFromSignaturesSpelledInOurCode) {
    // Fixed forever: a changed id is a changed protocol, whatever the compiler or library.
    EXPECT_EQ((CallSignature<TestPlayer, int32_t>("CmdAdd")), "TestPlayer::CmdAdd(int32)");
    EXPECT_EQ(TestPlayer::kCmdAdd.Id(), 0x9959589au);
    EXPECT_EQ(TestPlayer::kTargetJoinGameResult.Id(), 0xe502725eu);
    EXPECT_EQ(CallRegistry::IdOf("CmdMove(vector,quaternion,uint32)"), 0x7491a80fu);
    EXPECT_EQ(CallRegistry::IdOf("CmdPlayerReady()"), 0x5ad4e6a6u);
    EXPECT_EQ(CallRegistry::Find(TestPlayer::kCmdAdd.Id())->Signature, "TestPlayer::CmdAdd(int32)");
    EXPECT_TRUE(CallRegistry::Problems().empty());
}

TEST(ObjectState, AnObserverThatCannotGetAnObjectsStateIsCutOffNeverLeftStale) {
    TransportSettings small;
    small.MaxPacketBytes = 1024;
    MemoryNetwork network(1, small);
    Rig rig(network.CreateServer());
    ASSERT_TRUE(rig.Server->Start(0));
    auto connect = [&] {
        auto& client = rig.AddClient(network.CreateClient());
        // EXPECT and not ASSERT, because this lambda returns a value and ASSERT can only leave a
        // function that returns void.
        EXPECT_TRUE(client.Connect("", rig.Server->Port()));
        rig.Step(3);
        return &client;
    };
    NetworkClient* first = connect();
    NetworkClient* second = connect();
    auto& mech = BuildMech(rig.ServerWorld());
    ASSERT_TRUE(rig.Server->Spawn(mech));  // the server's own: it outlives every connection
    auto* state = mech.GetComponent<TestMech>();
    const uint32_t netId = mech.GetComponent<NetworkIdentity>()->NetId();
    rig.Step(6);
    ASSERT_NE(second->Find(netId), nullptr);

    engine::LogCapture log;
    // A change block larger than a message may be: neither observer may keep the old value.
    state->MatchName.Set(std::string(2000, 'm'));
    rig.Step(6);
    EXPECT_FALSE(first->IsConnected());
    EXPECT_FALSE(second->IsConnected());
    EXPECT_TRUE(log.Contains("disconnected: the changes of object " + std::to_string(netId) +
                             " could not be sent (2009 bytes, the limit is 1024)"));
    // A newcomer cannot be given the object's spawn either.
    NetworkClient* third = connect();
    rig.Step(3);
    EXPECT_FALSE(third->IsConnected());
    EXPECT_TRUE(log.Contains("disconnected: the spawn of object " + std::to_string(netId)));
    // The first two clients were cut off over the change and the third over the spawn: three
    // observers, three counts.
    EXPECT_EQ(rig.Server->Counters().StateNotSent, 3u);

    // Once the state fits again, observers get it whole.
    state->MatchName.Set("fits");
    NetworkClient* fourth = connect();
    rig.Step(3);
    ASSERT_TRUE(fourth->IsConnected());
    ASSERT_NE(fourth->Find(netId), nullptr);
    EXPECT_EQ(fourth->Find(netId)->GetGameObject().GetComponent<TestMech>()->MatchName.Get(), "fits");
}

}  // namespace
}  // namespace net
