// Two classes declaring the same call: a build like this must not start
// talking to anyone. Its own executable, since the clash stays for the
// process's life.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "net/memory_transport.h"
#include "net/network_client.h"
#include "net/network_server.h"
#include "net/remote_call.h"
#include "tests/net/test_objects.h"

namespace net {
namespace {

class Door : public NetworkedComponent {
public:
    void HandleCmdOpen(int32_t) {}
    static const Command<Door, int32_t> kCmdOpen;
};
inline const Command<Door, int32_t> Door::kCmdOpen{"CmdOpen", &Door::HandleCmdOpen};

class Gate : public NetworkedComponent {
public:
    void HandleCmdOpen(int32_t) {}
    static const Command<Gate, int32_t> kCmdOpen;
};
inline const Command<Gate, int32_t> Gate::kCmdOpen{"CmdOpen", &Gate::HandleCmdOpen};

// A name of its own keeps a third one apart.
class Hatch : public NetworkedComponent {
public:
    static constexpr std::string_view kNetworkName = "Hatch";
    void HandleCmdOpen(int32_t) {}
    static const Command<Hatch, int32_t> kCmdOpen;
};
inline const Command<Hatch, int32_t> Hatch::kCmdOpen{"CmdOpen", &Hatch::HandleCmdOpen};

TEST(CallClash, ServersAndClientsRefuseToStart) {
    ASSERT_EQ(CallRegistry::Problems().size(), 1u);
    EXPECT_EQ(CallRegistry::Problems()[0],
              "remote calls CmdOpen(int32) and CmdOpen(int32) share the wire id " + std::to_string(Door::kCmdOpen.Id()));
    EXPECT_NE(Hatch::kCmdOpen.Id(), Door::kCmdOpen.Id());

    engine::LogCapture log;
    MemoryNetwork network;
    test::Rig rig(network.CreateServer());
    EXPECT_FALSE(rig.Server->Start(0));
    EXPECT_FALSE(rig.Server->Active());
    EXPECT_FALSE(rig.AddClient(network.CreateClient()).Connect("", 1));
    EXPECT_TRUE(log.Contains("Server not started: remote calls share wire ids"));
    EXPECT_TRUE(log.Contains("Client not connecting: remote calls share wire ids"));
}

}  // namespace
}  // namespace net
