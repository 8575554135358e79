// The message fuzzers' seed inputs (tests/fuzz/corpus/net_*_messages_fuzz/) are valid
// messages of the current wire layout: written here with the real writer, or taken from what a
// real server sends, and compared with the files. A layout change fails this test until the
// seeds are written again: run it with CLANQOR_WRITE_SEEDS=1 set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "net/memory_transport.h"
#include "net/messages.h"
#include "tests/net/test_objects.h"

namespace net {
namespace {

using test::BuildMech;
using test::BuildPlayer;
using test::Rig;
using test::TestPlayer;

using Seeds = std::map<std::string, std::vector<uint8_t>>;

// A call the fuzzer sends with a real call id: 0xff and the pick byte of the id, then the
// message with a zero id (message_fuzz.cpp writes the picked one over it).
enum Pick : uint8_t { kAdd = 0, kSetLabel = 1, kPing = 2, kHello = 3 };

std::vector<uint8_t> PickedCall(Pick pick, MessageType type, uint32_t netId, void (*args)(NetworkWriter&)) {
    NetworkWriter w;
    w.WriteByte(0xff);
    w.WriteByte(pick);
    w.WriteByte(static_cast<uint8_t>(type));
    w.WriteVarUInt(netId);
    w.WriteByte(0);
    w.WriteUInt32(0);
    args(w);
    return {w.Data().begin(), w.Data().end()};
}

void Five(NetworkWriter& w) { w.WriteInt32(5); }
void Abc(NetworkWriter& w) { w.WriteString(std::string_view("abc")); }
void A(NetworkWriter& w) { w.WriteString(std::string_view("A")); }
void Seven(NetworkWriter& w) { w.WriteInt16(7); }

// What a client may send the server (net_server_messages_fuzz): the harness's player is
// object 1, its mech object 2.
Seeds ServerSide() {
    Seeds seeds;
    seeds["cmd_add"] = PickedCall(kAdd, MessageType::Command, 1, Five);
    seeds["cmd_label"] = PickedCall(kSetLabel, MessageType::Command, 1, Abc);
    seeds["cmd_on_mech"] = PickedCall(kAdd, MessageType::Command, 2, Five);
    seeds["rpc_from_client"] = PickedCall(kPing, MessageType::ClientCall, 1, A);
    NetworkWriter raw;  // a command with a call id nobody declared
    raw.WriteByte(static_cast<uint8_t>(MessageType::Command));
    raw.WriteVarUInt(1);
    raw.WriteByte(0);
    raw.WriteUInt32(0x78563412u);
    seeds["raw_command"] = {raw.Data().begin(), raw.Data().end()};
    NetworkWriter spawn;  // a spawn is the server's to send
    spawn.WriteByte(static_cast<uint8_t>(MessageType::Spawn));
    spawn.WriteVarUInt(1);
    seeds["spawn_from_client"] = {spawn.Data().begin(), spawn.Data().end()};
    return seeds;
}

// The messages of what the server sends a raw client, batches opened.
std::vector<std::vector<uint8_t>> Received(ClientTransport& client) {
    std::vector<TransportEvent> events;
    client.Poll(events);
    std::vector<std::vector<uint8_t>> messages;
    for (const TransportEvent& event : events) {
        if (event.Kind != TransportEvent::Type::Data || event.Data.empty()) continue;
        if (static_cast<MessageType>(event.Data[0]) != MessageType::Batch) {
            messages.push_back(event.Data);
            continue;
        }
        NetworkReader reader(event.Data);
        reader.ReadByte();
        while (reader.Ok() && !reader.AtEnd()) {
            const auto message = reader.ReadBytes(reader.ReadVarUInt());
            if (reader.Ok()) messages.emplace_back(message.begin(), message.end());
        }
    }
    return messages;
}

std::vector<uint8_t> FirstOf(const std::vector<std::vector<uint8_t>>& messages, MessageType type) {
    for (const auto& message : messages)
        if (static_cast<MessageType>(message[0]) == type) return message;
    ADD_FAILURE() << "no message of type " << static_cast<int>(type);
    return {};
}

// What a server may send a client (net_client_messages_fuzz); spawns and changes as a real
// server sends them.
Seeds ClientSide() {
    Seeds seeds;
    seeds["command_to_client"] = PickedCall(kAdd, MessageType::Command, 1, Five);
    seeds["rpc_ping"] = PickedCall(kPing, MessageType::ClientCall, 1, A);
    seeds["target_hello"] = PickedCall(kHello, MessageType::TargetCall, 1, Seven);
    NetworkWriter destroy;
    destroy.WriteByte(static_cast<uint8_t>(MessageType::Destroy));
    destroy.WriteVarUInt(50);
    seeds["destroy"] = {destroy.Data().begin(), destroy.Data().end()};

    MemoryNetwork network;
    Rig rig(network.CreateServer());
    EXPECT_TRUE(rig.Server->Start(0));
    auto raw = network.CreateClient();
    raw->Connect("", rig.Server->Port());
    rig.Step(3);
    Received(*raw);
    const ConnectionId id = rig.Server->Connections().at(0);
    auto* player = Rig::On<TestPlayer>(rig.Server->PlayerOf(id));
    EXPECT_NE(player, nullptr);
    if (!player) return seeds;

    EXPECT_TRUE(rig.Server->Spawn(BuildMech(rig.ServerWorld()), id));
    rig.Step(1);
    seeds["spawn_mech"] = FirstOf(Received(*raw), MessageType::Spawn);

    player->Score.Set(12);
    rig.Step(6);
    seeds["sync_score"] = FirstOf(Received(*raw), MessageType::Sync);

    auto& other = BuildPlayer(rig.ServerWorld());
    auto* otherPlayer = other.GetComponent<TestPlayer>();
    auto match = std::make_shared<lobby::MirrorLobby::Match>("ABC12", player, lobby::MatchMode::TRAINING,
                                                             lobby::MatchTeamMode::ALONE, true, 1, true, false, 2);
    otherPlayer->CurrentMatch.Set(match);
    EXPECT_TRUE(rig.Server->Spawn(other));
    rig.Step(1);
    seeds["spawn_player_with_match"] = FirstOf(Received(*raw), MessageType::Spawn);
    return seeds;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(FuzzSeeds, AreMessagesOfTheCurrentWireLayout) {
    namespace fs = std::filesystem;
    const bool write = std::getenv("CLANQOR_WRITE_SEEDS") != nullptr;
    const fs::path corpus = fs::path(CLANQOR_SOURCE_DIR) / "tests" / "fuzz" / "corpus";
    const std::pair<const char*, Seeds> targets[] = {{"net_server_messages_fuzz", ServerSide()},
                                                     {"net_client_messages_fuzz", ClientSide()}};
    for (const auto& [target, seeds] : targets) {
        for (const auto& [name, bytes] : seeds) {
            const fs::path path = corpus / target / name;
            SCOPED_TRACE(path.string());
            ASSERT_FALSE(bytes.empty());
            if (write) {
                std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
                continue;
            }
            EXPECT_EQ(ReadFile(path), bytes) << "written again with CLANQOR_WRITE_SEEDS=1";
        }
    }
}

}  // namespace
}  // namespace net
