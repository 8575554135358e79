#pragma once
// The client half of the framework, plugged into a World: connects to a
// server, builds the objects the server spawns, applies their synchronised
// variables, runs client and targeted calls, and sends commands.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/world.h"
#include "net/messages.h"
#include "net/network_identity.h"
#include "net/network_reader.h"
#include "net/pose_message.h"
#include "net/transport.h"

namespace net {

struct ClientCounters {
    uint64_t Malformed = 0;      // short, bad or unknown messages
    uint64_t UnknownObject = 0;  // messages for objects not spawned here
};

class NetworkClient : public engine::WorldSystem, public ReferenceResolver {
public:
    explicit NetworkClient(std::unique_ptr<ClientTransport> transport);
    ~NetworkClient() override;

    bool Connect(const std::string& host, uint16_t port);
    void Disconnect();
    bool IsConnected() const { return _transport->Connected(); }
    double RoundTripMilliseconds() const { return _transport->RoundTripMilliseconds(); }

    std::function<void()> OnConnected;
    // The client-disconnected event: the connection ended (closed by either
    // side, lost, or never made). Spawned objects are already gone.
    std::function<void()> OnDisconnected;

    // Builds the object of a template id; without one the world's template
    // registry instantiates it.
    using SpawnHandler = std::function<engine::GameObject*(engine::World&)>;
    void RegisterSpawnHandler(const std::string& templateId, SpawnHandler handler);

    NetworkIdentity* Find(uint32_t netId) const;
    NetworkedComponent* FindBehaviour(uint32_t netId, uint8_t componentIndex) const override;
    NetworkIdentity* LocalPlayer() const;
    size_t SpawnedCount() const { return _spawned.size(); }
    const ClientCounters& Counters() const { return _counters; }

    void NetworkReceive() override;
    void NetworkSend() override;

    // ---- framework side ----
    void Send(Channel channel, std::span<const uint8_t> data);
    void OnObjectDestroyed(engine::GameObject& object) override;
    // Stops a destroyed object on this side and tells its observers.
    void Unspawn(NetworkIdentity& identity);
    // Drops the entry of an identity whose memory goes, without callbacks.
    void Forget(NetworkIdentity& identity);

private:
    void HandleData(std::span<const uint8_t> data);
    // One message of any kind but a batch; false when it is malformed.
    bool HandleMessage(std::span<const uint8_t> data);
    // The messages of a batch in order; false (and the rest dropped) at the first one that
    // is malformed or at a broken envelope.
    bool HandleBatch(NetworkReader& reader);
    bool HandleSpawn(NetworkReader& reader);
    bool HandleDestroy(NetworkReader& reader);
    bool HandleSync(NetworkReader& reader);
    bool HandleCall(MessageType type, NetworkReader& reader);
    bool HandlePoses(NetworkReader& reader);
    void DestroyAll();

    std::unique_ptr<ClientTransport> _transport;
    std::unordered_map<std::string, SpawnHandler> _spawnHandlers;
    // The templates the server numbered on this connection, number 1 first.
    std::vector<std::string> _templates;
    std::map<uint32_t, NetworkIdentity*> _spawned;
    ClientCounters _counters;
    std::vector<TransportEvent> _events;
    std::vector<PoseEntry> _poses;  // kept for its capacity
};

}  // namespace net
