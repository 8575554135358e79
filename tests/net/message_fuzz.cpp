// Feeds arbitrary messages to a running server (from a connected client) or,
// built with CLANQOR_FUZZ_CLIENT_SIDE, to a running client (from the server).
// Nothing a peer sends may crash, leak or trip the sanitizers.
//
// Call ids are hashes the fuzzer cannot guess, so an input that starts with
// 0xff and a pick byte is sent without those two, with a real call id (chosen
// by the pick byte) written over the four bytes after the type, the network id
// (a varuint) and the behaviour index.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "net/memory_transport.h"
#include "tests/net/test_objects.h"

namespace {

using namespace net;

struct Harness {
    MemoryNetwork Network;
    engine::LogCapture Quiet;
    test::Rig Rig{Network.CreateServer(), ServerSettings{.MaxMalformedMessages = 1 << 30}};
    NetworkClient* Client = nullptr;

    Harness() {
        Rig.Server->Start(0);
        Client = &Rig.AddClient(Network.CreateClient());
        Reconnect();
    }
    void Reconnect() {
        Client->Disconnect();
        Rig.Step(2);
        Client->Connect("", Rig.Server->Port());
        Rig.Step(3);
        // A second object with a few behaviours to aim at.
        auto& mech = test::BuildMech(Rig.ServerWorld());
        auto ids = Rig.Server->Connections();
        if (!ids.empty()) Rig.Server->Spawn(mech, ids.front());
        Rig.Step(1);
    }
};

uint32_t CallId(uint8_t pick) {
    const uint32_t ids[] = {test::TestPlayer::kCmdAdd.Id(), test::TestPlayer::kCmdSetLabel.Id(),
                            test::TestPlayer::kRpcPing.Id(), test::TestPlayer::kTargetHello.Id()};
    return ids[pick % 4];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* harness = new Harness();
    std::vector<uint8_t> message(data, data + size);
    if (size >= 2 && data[0] == 0xff) {
        const uint32_t id = CallId(data[1]);
        message.erase(message.begin(), message.begin() + 2);
        size_t at = 1;
        while (at < message.size() && (message[at] & 0x80)) ++at;
        at += 2;  // the network id's last byte and the behaviour index
        for (size_t i = 0; i < 4 && at + i < message.size(); ++i)
            message[at + i] = static_cast<uint8_t>(id >> (8 * i));
    }
#ifdef CLANQOR_FUZZ_CLIENT_SIDE
    auto ids = harness->Rig.Server->Connections();
    if (!ids.empty()) harness->Rig.Server->SendTo(ids.front(), Channel::Reliable, message);
#else
    harness->Client->Send(Channel::Reliable, message);
#endif
    harness->Rig.Step(1);
    harness->Quiet.Clear();
    if (!harness->Client->IsConnected() || harness->Client->SpawnedCount() > 200 ||
        harness->Rig.ServerWorld().ObjectCount() > 200)
        harness->Reconnect();
    return 0;
}
