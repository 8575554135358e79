// A server with two matches, each in a World of its own with real mechs, fed
// arbitrary messages from one of its clients. The fuzzing client owns a mech
// in match A; another client plays in A too, a third in match B.
//
// The input is a list of steps, each a kind byte and a length byte, then that
// many payload bytes:
//   kind % 4 == 0  the payload as one message, on the channel of the kind's bit 2
//   kind % 4 == 1  a command with a real call id: payload byte 0 picks the call,
//                  byte 1 the object (any match's, or none), byte 2 the
//                  component index; the rest are the arguments
//   kind % 4 == 2  a stream of moves for the client's own mech: each 12 bytes
//                  of payload are an offset (three int32 in thousandths, so
//                  huge and tiny values come easily) sent as CmdMove
//   kind % 4 == 3  a few frames pass (payload byte 0)
// Nothing a client sends may crash, leak or trip the sanitizers, and no
// match's objects may be touched from another match.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "mech/init_player.h"
#include "mech/loadout_validation.h"
#include "mech/movement_controller.h"
#include "mech/player_mech_controller.h"
#include "net/memory_transport.h"
#include "net/messages.h"
#include "net/remote_call.h"
#include "tests/mech/mech_rig.h"

namespace {

using namespace mech;

net::Guid KeyOf(uint8_t match) {
    net::Guid key = test::MatchKey();
    key.Bytes[0] = static_cast<uint8_t>(key.Bytes[0] + match);
    return key;
}

struct Match {
    engine::ManualClock Clock;
    std::unique_ptr<engine::World> World;
    uint8_t Index;
    explicit Match(uint8_t index) : World(std::make_unique<engine::World>(Clock, 11 + index)), Index(index) {
        World->SetTemplateRegistry(&test::MechTemplates());
        test::AddFloor(*World);
    }
};

class Harness : public testsupport::NetRig<test::Side> {
public:
    Harness() {
        RobotParts::SharedCatalogue = test::ShippedCatalogue();
        Server = &_server.World->AddSystem(std::make_unique<net::NetworkServer>(
            Network.CreateServer(), net::ServerSettings{.MaxMalformedMessages = 1 << 30}));
        Server->PlayerFactory = [this](net::ConnectionId) {
            auto& player = test::BuildPlayerObject(*_server.World);
            // Connections 1 and 2 (and the fuzzing client's later ones) play A, the third B.
            player.GetComponent<net::NetworkIdentity>()->SetMatchKey(KeyOf(_joining));
            return &player;
        };
        Server->Start(0);
        AfterFrame = [this] {
            for (auto& match : Matches) {
                match->Clock.Advance(0.02);
                match->World->Frame();
            }
        };
        Matches.push_back(std::make_unique<Match>(0));
        Matches.push_back(std::make_unique<Match>(1));
        for (uint8_t match : {0, 0, 1}) Join(match);
    }

    // Connects a client to the match and gives it a mech in that match's World.
    void Join(uint8_t match) {
        _joining = match;
        net::NetworkClient& client = AddClient();
        client.Connect("", Server->Port());
        Step(3);
        const net::ConnectionId id = Server->Connections().back();
        Mechs.push_back(SpawnMech(*Matches[match], id));
        Step(3);
    }

    net::NetworkClient& AddClient() {
        auto& client = AddClientSide(Network.CreateClient());
        client.RegisterSpawnHandler(test::kPlayerTemplate, [](engine::World& w) { return &test::BuildPlayerObject(w); });
        return client;
    }

    engine::Ref<engine::GameObject> SpawnMech(Match& match, net::ConnectionId owner) {
        LoadoutValidation validation = ValidateLoadout(test::ShippedLoadout(), *test::ShippedCatalogue());
        engine::GameObject* object = match.World->Instantiate(PlayerMechController::kTemplateId,
                                                              engine::Vector3(2.0f * owner, 1.08f, 0.0f),
                                                              engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        if (!object || !validation.Accepted()) return {};
        object->GetComponent<PlayerMechController>()->MatchId = match.Index == 0 ? "match-a" : "match-b";
        object->GetComponent<net::NetworkIdentity>()->SetMatchKey(KeyOf(match.Index));
        if (!Server->Spawn(*object, owner)) return {};
        object->GetComponent<InitPlayer>()->Init(*validation.Loadout);
        return engine::Ref<engine::GameObject>(object);
    }

    // The fuzzing client is client 0; cut off, it connects again and gets a new mech.
    net::NetworkClient& Fuzzer() { return *Clients[0]; }
    engine::GameObject* FuzzersMech() { return Mechs[0].Get(); }

    void Recover() {
        if (Fuzzer().IsConnected() && FuzzersMech()) return;
        Fuzzer().Disconnect();
        Step(2);
        _joining = 0;
        Fuzzer().Connect("", Server->Port());
        Step(3);
        Mechs[0] = Server->Connections().empty() ? engine::Ref<engine::GameObject>()
                                                 : SpawnMech(*Matches[0], Server->Connections().back());
        Step(3);
    }

    // Spawned objects as the server knows them: mechs of both matches and the players.
    std::vector<uint32_t> NetIds() {
        std::vector<uint32_t> ids;
        for (auto& mech : Mechs)
            if (auto* object = mech.Get()) ids.push_back(object->GetComponent<net::NetworkIdentity>()->NetId());
        for (net::ConnectionId id : Server->Connections())
            if (auto* player = Server->PlayerOf(id)) ids.push_back(player->NetId());
        return ids;
    }

    // Match B's mech must never be moved or changed by what match A's client sends.
    engine::Vector3 MatchBMechPosition() {
        auto* object = Mechs[2].Get();
        return object ? object->GetTransform().Position() : engine::Vector3(0.0f);
    }

    net::MemoryNetwork Network;
    std::vector<std::unique_ptr<Match>> Matches;
    std::vector<engine::Ref<engine::GameObject>> Mechs;  // by client
    engine::LogCapture Quiet;

private:
    uint8_t _joining = 0;
};

void SendCommand(Harness& h, const uint8_t* payload, size_t size) {
    static const std::vector<uint32_t> calls = net::CallRegistry::Ids();
    if (size < 3 || calls.empty()) return;
    std::vector<uint32_t> objects = h.NetIds();
    uint32_t netId = payload[1] < objects.size() ? objects[payload[1]] : payload[1];
    net::NetworkWriter w;
    w.WriteByte(static_cast<uint8_t>(net::MessageType::Command));
    w.WriteVarUInt(netId);
    w.WriteByte(payload[2] % 8);
    uint32_t call = calls[payload[0] % calls.size()];
    w.WriteUInt32(call);
    w.WriteBytes(std::span<const uint8_t>(payload + 3, size - 3));
    const net::CallInfo* info = net::CallRegistry::Find(call);
    h.Fuzzer().Send(info ? info->Channel : net::Channel::Reliable, w.Data());
}

void SendMoves(Harness& h, const uint8_t* payload, size_t size) {
    engine::Vector3 at(0.0f);
    bool started = false;
    for (size_t i = 0; i + 12 <= size; i += 12) {
        // Resolved afresh each time: a move may get the client cut off and its mech destroyed.
        engine::GameObject* mech = h.FuzzersMech();
        auto* movement = mech ? mech->GetComponent<MovementController>() : nullptr;
        if (!movement) return;
        if (!started) at = mech->GetTransform().Position();
        started = true;
        int32_t offset[3];
        std::memcpy(offset, payload + i, sizeof(offset));
        at += engine::Vector3(offset[0], offset[1], offset[2]) * 0.001f;
        net::NetworkWriter w;
        w.WriteByte(static_cast<uint8_t>(net::MessageType::Command));
        w.WriteVarUInt(movement->NetId());
        w.WriteByte(movement->ComponentIndex());
        w.WriteUInt32(MovementController::kCmdMove.Id());
        net::Write(w, net::PackedPose::Pack(at, engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f)));
        w.WriteVarUInt(static_cast<uint32_t>(i / 12));
        h.Fuzzer().Send(net::Channel::Unreliable, w.Data());
        h.Step(1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* harness = new Harness();
    Harness& h = *harness;
    const engine::Vector3 before = h.MatchBMechPosition();
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t kind = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const uint8_t* payload = data + at + 2;
        at += 2 + length;
        switch (kind % 4) {
            case 0:
                h.Fuzzer().Send(kind & 4 ? net::Channel::Unreliable : net::Channel::Reliable,
                                std::span<const uint8_t>(payload, length));
                break;
            case 1: SendCommand(h, payload, length); break;
            case 2: SendMoves(h, payload, length); break;
            case 3: h.Step(length > 0 ? 1 + payload[0] % 8 : 1); break;
        }
        h.Step(1);
        h.Recover();
    }
    h.Step(1);
    h.Quiet.Clear();
    // Match B's mech is nobody's here: only its own client could move it.
    if (h.MatchBMechPosition() != before) __builtin_trap();
    return 0;
}
