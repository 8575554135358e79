/*
 * Runs the same expectations against the in-memory transport and the ENet one, then tests what is
 * particular to each. The shared tests obtain a Rig from a table of transport kinds, start its
 * server, add clients and pump all sides until a condition holds or the rounds run out. Events
 * pile up in the rig's lists across polls, so tests count them there and clear a list when they
 * want a fresh start. The ENet tests use real loopback sockets and real time, while the memory
 * tests step through polls without waiting. Connecting is asynchronous throughout: Connect starts
 * it, and events or Connected() tell the outcome.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <functional>
#include <string>
#include <thread>

#include <enet/enet.h>

#include "net/enet_transport.h"
#include "net/memory_transport.h"

namespace net {
namespace {

using Type = TransportEvent::Type;

// Fills the whole message with the low byte of i, so Message(5) is 05 05 05 05. The size must be
// at least 1, as the first byte is written without a check.
std::vector<uint8_t> Message(int i, size_t size = 4) {
    std::vector<uint8_t> data(size, static_cast<uint8_t>(i));
    data[0] = static_cast<uint8_t>(i);
    return data;
}

// One server and its clients on either transport, with a pump that polls
// every side until a condition holds.
struct Rig {
    std::function<std::unique_ptr<ClientTransport>()> NewClient;
    std::function<void()> Wait;
    // With the default of 0, PumpUntil gives up without polling, so a transport kind has to set
    // this.
    int MaxRounds = 0;
    std::unique_ptr<ServerTransport> Server;
    std::vector<std::unique_ptr<ClientTransport>> Clients;
    std::vector<TransportEvent> ServerEvents;
    std::vector<std::vector<TransportEvent>> ClientEvents;

    // The server must be started first, because its port is read here. Clients and ClientEvents
    // grow together, so one index serves both. The returned reference survives later additions,
    // since the vector holds pointers and the clients themselves do not move.
    ClientTransport& AddClient() {
        Clients.push_back(NewClient());
        ClientEvents.emplace_back();
        EXPECT_TRUE(Clients.back()->Connect("127.0.0.1", Server->Port()));
        return *Clients.back();
    }
    // The server goes first in a round, so what a client sends during its own turn reaches the
    // server in the next round at the earliest.
    void PollAll() {
        Server->Poll(ServerEvents);
        Server->Flush();
        for (size_t i = 0; i < Clients.size(); ++i) {
            Clients[i]->Poll(ClientEvents[i]);
            Clients[i]->Flush();
        }
    }
    // The condition is tested after the poll, so at least one round runs even if it already held.
    bool PumpUntil(const std::function<bool()>& done) {
        for (int round = 0; round < MaxRounds; ++round) {
            PollAll();
            if (done()) return true;
            Wait();
        }
        return false;
    }
    static size_t Count(const std::vector<TransportEvent>& events, Type kind) {
        return std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.Kind == kind; });
    }
};

struct TransportKind {
    const char* Name;
    // Builds the server but does not start it; the test calls Start so that it can check the
    // result.
    std::function<Rig(TransportSettings)> Make;
};

MemoryNetwork& SharedMemoryNetwork(TransportSettings settings) {
    // The static list keeps each network alive until the program ends, because rigs hold
    // references to it after this function returns. Growing the list moves the pointers and not
    // the networks. A fresh network per call keeps tests from sharing state.
    static std::vector<std::unique_ptr<MemoryNetwork>> networks;
    networks.push_back(std::make_unique<MemoryNetwork>(7, settings));
    return *networks.back();
}

const TransportKind kKinds[] = {
    {"memory",
     [](TransportSettings settings) {
         Rig rig;
         auto& network = SharedMemoryNetwork(settings);
         rig.NewClient = [&network] { return network.CreateClient(); };
         rig.Wait = [] {};
         rig.MaxRounds = 20;
         rig.Server = network.CreateServer();
         return rig;
     }},
    {"enet",
     [](TransportSettings settings) {
         Rig rig;
         rig.NewClient = [settings] { return std::make_unique<EnetClientTransport>(settings); };
         rig.Wait = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
         // With the 2 ms pause this allows at least 5 seconds before a condition counts as failed.
         rig.MaxRounds = 2500;
         rig.Server = std::make_unique<EnetServerTransport>(settings, "127.0.0.1");
         return rig;
     }},
};

class TransportTest : public testing::TestWithParam<TransportKind> {};

TEST_P(TransportTest, ConnectsExchangesBothChannelsAndDisconnects) {
    Rig rig = GetParam().Make({});
    // Port 0 asks for any free port, so the real number has to be read back through Port().
    ASSERT_TRUE(rig.Server->Start(0));
    ASSERT_NE(rig.Server->Port(), 0);
    auto& client = rig.AddClient();
    // The two sides learn of the connection at different moments, so both are awaited.
    ASSERT_TRUE(rig.PumpUntil([&] { return client.Connected() && rig.Count(rig.ServerEvents, Type::Connected) == 1; }));
    ConnectionId id = rig.ServerEvents[0].Connection;
    EXPECT_NE(id, 0u);
    EXPECT_GT(rig.Server->RoundTripMilliseconds(id), 0.0);
    // An unknown connection reports a round trip of zero, while a live one is above zero.
    EXPECT_EQ(rig.Server->RoundTripMilliseconds(id + 100), 0.0);
    // Just the server's list is cleared. The client's list keeps its Connected event, which shifts
    // the data checked below by one.
    rig.ServerEvents.clear();

    // Reliable messages arrive all and in order, both ways.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(client.Send(Channel::Reliable, Message(i)));
        ASSERT_TRUE(rig.Server->Send(id, Channel::Reliable, Message(i)));
    }
    ASSERT_TRUE(client.Send(Channel::Unreliable, Message(99)));
    // The server expects 50 reliable messages plus the unreliable one, 51 in all; the client
    // expects 50.
    ASSERT_TRUE(rig.PumpUntil([&] {
        return rig.Count(rig.ServerEvents, Type::Data) == 51 && rig.Count(rig.ClientEvents[0], Type::Data) == 50;
    }));
    int next = 0;
    // The unreliable message may land anywhere among the others, so messages are told apart by
    // channel and next advances on reliable ones alone. Its value 99 lies outside the 0 to 49 used
    // for those.
    for (const auto& e : rig.ServerEvents) {
        EXPECT_EQ(e.Connection, id);
        if (e.Channel == Channel::Reliable) EXPECT_EQ(e.Data, Message(next++));
        else EXPECT_EQ(e.Data, Message(99));
    }
    EXPECT_EQ(next, 50);
    // Index 0 is the Connected event, so message i sits at i + 1.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(rig.ClientEvents[0][i + 1].Data, Message(i));

    // A client that leaves is reported once on the server.
    rig.ServerEvents.clear();
    client.Disconnect();
    // Connected() turns false at once, before another poll.
    EXPECT_FALSE(client.Connected());
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Count(rig.ServerEvents, Type::Disconnected) == 1; }));
    EXPECT_EQ(rig.ServerEvents.back().Connection, id);
    EXPECT_EQ(rig.Count(rig.ClientEvents[0], Type::Disconnected), 1u) << "the client-disconnected event";
    EXPECT_FALSE(rig.Server->Send(id, Channel::Reliable, Message(1)));
}

TEST_P(TransportTest, ServerSideDisconnectReachesTheClientAfterWhatWasQueued) {
    Rig rig = GetParam().Make({});
    ASSERT_TRUE(rig.Server->Start(0));
    auto& client = rig.AddClient();
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Count(rig.ServerEvents, Type::Connected) == 1; }));
    ConnectionId id = rig.ServerEvents[0].Connection;
    // The server can report the connection before the client knows of it, so the client is awaited
    // separately before the server closes.
    ASSERT_TRUE(rig.PumpUntil([&] { return client.Connected(); }));

    ASSERT_TRUE(rig.Server->Send(id, Channel::Reliable, Message(5)));
    // No poll lies between Send and Disconnect, so the message is still queued when the connection
    // is told to close and must be delivered first.
    rig.Server->Disconnect(id);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Count(rig.ClientEvents[0], Type::Disconnected) == 1; }));
    EXPECT_EQ(rig.Count(rig.ClientEvents[0], Type::Data), 1u);
    EXPECT_EQ(rig.Count(rig.ServerEvents, Type::Disconnected), 1u);
    // Twenty further rounds give a second Disconnected event the chance to appear.
    for (int i = 0; i < 20; ++i) rig.PollAll();
    EXPECT_EQ(rig.Count(rig.ServerEvents, Type::Disconnected), 1u) << "reported once";
}

TEST_P(TransportTest, RefusesPacketsOverTheLimit) {
    TransportSettings settings;
    settings.MaxPacketBytes = 1024;
    Rig rig = GetParam().Make(settings);
    ASSERT_TRUE(rig.Server->Start(0));
    auto& client = rig.AddClient();
    ASSERT_TRUE(rig.PumpUntil([&] { return client.Connected() && rig.Count(rig.ServerEvents, Type::Connected); }));
    // The limit is inclusive: 1024 bytes pass and 1025 are refused by Send itself, on the client
    // and on the server.
    EXPECT_FALSE(client.Send(Channel::Reliable, Message(1, 1025)));
    EXPECT_TRUE(client.Send(Channel::Reliable, Message(1, 1024)));
    EXPECT_FALSE(rig.Server->Send(rig.ServerEvents[0].Connection, Channel::Reliable, Message(1, 1025)));
}

// The kind's name becomes the end of the test name, as in
// Both/TransportTest.RefusesPacketsOverTheLimit/enet, so it may hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Both, TransportTest, testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(EnetTransport, ConnectingToNothingTimesOut) {
    TransportSettings settings;
    settings.ConnectTimeoutMs = 200;
    uint16_t port;
    {
        // The probe finds a usable port and frees it at the end of this block, which leaves
        // nothing listening there.
        EnetServerTransport probe(settings, "127.0.0.1");
        ASSERT_TRUE(probe.Start(0));
        port = probe.Port();
    }
    EnetClientTransport client(settings);
    // Connect succeeds even though nobody answers, because it merely starts the attempt; the
    // failure comes later as a Disconnected event.
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    std::vector<TransportEvent> events;
    // At least a second of polling, against a timeout of 200 ms.
    for (int i = 0; i < 500 && events.empty(); ++i) {
        client.Poll(events);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Kind, Type::Disconnected);
    EXPECT_FALSE(client.Connected());
}

TEST(EnetTransport, LimitsPeersPerAddress) {
    TransportSettings settings;
    settings.PeersPerAddress = 2;
    settings.ConnectTimeoutMs = 400;
    // Index 1 is the enet entry, so this depends on the order of kKinds.
    Rig rig = kKinds[1].Make(settings);
    ASSERT_TRUE(rig.Server->Start(0));
    for (int i = 0; i < 3; ++i) rig.AddClient();
    // Clients are polled in index order, so the third is the one that finds both places for its
    // address taken.
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Count(rig.ClientEvents[2], Type::Disconnected) == 1; }));
    EXPECT_TRUE(rig.Clients[0]->Connected());
    EXPECT_TRUE(rig.Clients[1]->Connected());
    EXPECT_FALSE(rig.Clients[2]->Connected());
    EXPECT_EQ(rig.Count(rig.ServerEvents, Type::Connected), 2u);
}

TEST(MemoryTransport, InjectsFaultsOnData) {
    struct Case {
        const char* name;
        TransportFaults faults;
        size_t arrived;
        // A size of 0 means that the exact length is not fixed and must merely be below the 8
        // bytes sent.
        size_t size;
    };
    const Case cases[] = {
        {"none", {}, 1, 8},
        {"drop", {.DropChance = 1}, 0, 0},
        {"duplicate", {.DuplicateChance = 1}, 2, 8},
        {"truncate", {.TruncateChance = 1}, 1, 0},
        {"other channel only", {.DropChance = 1, .OnlyChannel = Channel::Unreliable}, 1, 8},
    };
    for (const auto& c : cases) {
        MemoryNetwork network(3);
        auto server = network.CreateServer();
        auto client = network.CreateClient();
        ASSERT_TRUE(server->Start(0));
        client->Connect("", server->Port());
        std::vector<TransportEvent> serverEvents, clientEvents;
        // The connection is settled before the faults are switched on, so they meet nothing but
        // the data message. Chances of 1 make the outcome certain.
        server->Poll(serverEvents);
        client->Poll(clientEvents);
        network.SetFaults(c.faults);
        client->Send(Channel::Reliable, Message(1, 8));
        serverEvents.clear();
        server->Poll(serverEvents);
        ASSERT_EQ(serverEvents.size(), c.arrived) << c.name;
        for (const auto& e : serverEvents) {
            if (c.size) EXPECT_EQ(e.Data.size(), c.size) << c.name;
            else EXPECT_LT(e.Data.size(), 8u) << c.name;
        }
    }
}

TEST(MemoryTransport, DelayKeepsOrder) {
    MemoryNetwork network;
    auto server = network.CreateServer();
    auto client = network.CreateClient();
    ASSERT_TRUE(server->Start(0));
    client->Connect("", server->Port());
    std::vector<TransportEvent> events;
    server->Poll(events);
    client->Poll(events);
    network.SetFaults({.DelayPolls = 2});
    client->Send(Channel::Reliable, Message(1));
    client->Send(Channel::Reliable, Message(2));
    events.clear();
    server->Poll(events);
    server->Poll(events);
    // A delay of 2 means that two polls come back empty and the third delivers both messages, in
    // the order sent.
    EXPECT_TRUE(events.empty());
    server->Poll(events);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Data, Message(1));
    EXPECT_EQ(events[1].Data, Message(2));
}

// Peers that send a connect request and never answer again, each from its own
// loopback address (or all from one).
class MuteRequests {
public:
    // The hosts stay open until here. They are never serviced, so the server's replies go unread
    // and the handshakes stay unfinished.
    ~MuteRequests() {
        for (ENetHost* host : _hosts) enet_host_destroy(host);
    }
    void Send(uint16_t port, int count, const std::function<std::string(int)>& addressOf) {
        // The address comes from the running total _sent and not from i, so a later call carries
        // on where the previous one stopped.
        for (int i = 0; i < count; ++i, ++_sent) {
            ENetAddress local{};
            ASSERT_EQ(enet_address_set_host_ip(&local, addressOf(_sent).c_str()), 0);
            ENetHost* host = enet_host_create(&local, 1, kChannelCount, 0, 0);
            ASSERT_NE(host, nullptr);
            ENetAddress server{};
            enet_address_set_host_ip(&server, "127.0.0.1");
            server.port = port;
            ASSERT_NE(enet_host_connect(host, &server, kChannelCount, 0), nullptr);
            // enet_host_connect just queues the request; the flush puts it on the wire without
            // reading any reply.
            enet_host_flush(host);
            _hosts.push_back(host);
        }
    }

private:
    std::vector<ENetHost*> _hosts;
    int _sent = 0;
};

std::string Spread(int i) { return "127.0.1." + std::to_string(1 + i % 250); }

TEST(EnetTransport, PeersThatNeverFinishConnectingCannotLockNewcomersOut) {
    TransportSettings settings;
    settings.MaxConnections = 16;
    settings.HandshakeTimeoutMs = 300;
    // The first wave of 300 uses an address at most twice, far below this limit, so the attempt
    // limit does not decide the outcome.
    settings.ConnectAttemptsPerAddressPerSecond = 100;
    EnetServerTransport server(settings, "127.0.0.1");
    ASSERT_TRUE(server.Start(0));
    std::vector<TransportEvent> events;
    auto poll = [&] {
        server.Poll(events);
        server.Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    MuteRequests wave;
    wave.Send(server.Port(), 300, Spread);
    // About 20 ms, enough to take in the wave but short of the 300 ms handshake timeout, so the
    // newcomer meets a server under pressure.
    for (int i = 0; i < 10; ++i) poll();

    // A newcomer while the wave goes on: it gets in long before the transport's own
    // half-minute would have freed a slot.
    EnetClientTransport newcomer(settings);
    ASSERT_TRUE(newcomer.Connect("127.0.0.1", server.Port()));
    std::vector<TransportEvent> newcomerEvents;
    for (int round = 0; round < 1000 && !newcomer.Connected(); ++round) {
        // Four more requests every 25 rounds, from round 0 on, compete for slots as they come
        // free.
        if (round % 25 == 0) wave.Send(server.Port(), 4, Spread);
        poll();
        newcomer.Poll(newcomerEvents);
        newcomer.Flush();
    }
    EXPECT_TRUE(newcomer.Connected());
    // The client may see its connection before the server has reported it, so the server gets some
    // more polls before its events are counted.
    for (int i = 0; i < 20; ++i) poll();
    EXPECT_GT(server.HandshakeTimeouts(), 0u);
    // The one Connected event is the newcomer's; requests that never finish must not produce any.
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.Kind == Type::Connected; }), 1);
}

TEST(EnetTransport, TurnsAwayTooManyAttemptsFromOneAddressInASecond) {
    TransportSettings settings;
    // Set above the 20 requests of the burst, so that the attempt limit is the one that refuses.
    settings.PeersPerAddress = 64;
    settings.ConnectAttemptsPerAddressPerSecond = 3;
    EnetServerTransport server(settings, "127.0.0.1");
    ASSERT_TRUE(server.Start(0));
    std::vector<TransportEvent> events;
    MuteRequests burst;
    burst.Send(server.Port(), 20, [](int) { return std::string("127.0.2.1"); });
    for (int i = 0; i < 20; ++i) {
        server.Poll(events);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Of 20 attempts in the burst 3 are let in, which leaves 17 refused.
    EXPECT_EQ(server.RefusedAttempts(), 17u);
    // Another address is not held back by it.
    EnetClientTransport other(settings, "127.0.2.2");
    ASSERT_TRUE(other.Connect("127.0.0.1", server.Port()));
    std::vector<TransportEvent> otherEvents;
    for (int i = 0; i < 500 && !other.Connected(); ++i) {
        server.Poll(events);
        server.Flush();
        other.Poll(otherEvents);
        other.Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(other.Connected());
}

}  // namespace
}  // namespace net
