#pragma once
// The server half of the framework, plugged into a World: accepts
// connections, spawns networked objects on the connections that may see them,
// runs commands from their owners, and publishes synchronised variables.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/world.h"
#include "net/network_identity.h"
#include "net/network_reader.h"
#include "net/transport.h"

namespace net {

struct ServerSettings {
    // Synchronised variable changes go out at this interval (seconds of world time).
    double SyncInterval = 0.1;
    // Commands per connection: a steady rate with a burst allowance; more are dropped.
    double CommandsPerSecond = 100;
    double CommandBurst = 200;
    // A connection that sends this many malformed messages is disconnected.
    int MaxMalformedMessages = 8;
};

struct ServerCounters {
    uint64_t Malformed = 0;     // short, bad or unknown messages
    uint64_t Refused = 0;       // commands on objects the sender does not own
    uint64_t RateLimited = 0;   // commands over the connection's rate
    uint64_t UnknownObject = 0; // commands for objects that are gone
};

class NetworkServer : public engine::WorldSystem, public ReferenceResolver {
public:
    explicit NetworkServer(std::unique_ptr<ServerTransport> transport, ServerSettings settings = {});
    ~NetworkServer() override;

    bool Start(uint16_t port);
    void Stop();
    bool Active() const { return _transport->Active(); }
    uint16_t Port() const { return _transport->Port(); }

    // Makes the player object of a new connection; it is spawned with that
    // connection as owner. Without a factory connections get no player object.
    std::function<engine::GameObject*(ConnectionId)> PlayerFactory;
    std::function<void(ConnectionId)> OnServerConnect;
    // After the connection's objects are gone.
    std::function<void(ConnectionId)> OnServerDisconnect;

    // The object needs a NetworkIdentity with a template id. Returns false (and
    // logs) when it cannot be spawned.
    bool Spawn(engine::GameObject& object, ConnectionId owner = 0);
    // Destroys a spawned object on every observer, then in the world.
    void Destroy(engine::GameObject& object);

    NetworkIdentity* Find(uint32_t netId) const;
    NetworkedComponent* FindBehaviour(uint32_t netId, uint8_t componentIndex) const override;
    std::vector<ConnectionId> Connections() const;
    NetworkIdentity* PlayerOf(ConnectionId connection) const;
    double RoundTripTime(ConnectionId connection) const { return _transport->RoundTripTime(connection); }
    void Disconnect(ConnectionId connection);
    const ServerCounters& Counters() const { return _counters; }
    const ServerSettings& Settings() const { return _settings; }

    void NetworkReceive() override;
    void NetworkSend() override;

    // ---- framework side ----
    void SendTo(ConnectionId connection, Channel channel, std::span<const uint8_t> data);
    void SendToObservers(const NetworkIdentity& identity, Channel channel, std::span<const uint8_t> data);
    void MarkInterestDirty() { _interestDirty = true; }
    void OnObjectDestroyed(engine::GameObject& object) override;
    // Stops a destroyed object on this side and tells its observers.
    void Unspawn(NetworkIdentity& identity);
    // Drops the entry of an identity whose memory goes, without callbacks.
    void Forget(NetworkIdentity& identity);

private:
    struct Connection {
        engine::Ref<NetworkIdentity> Player;
        std::vector<uint32_t> Owned;  // spawn order
        int Malformed = 0;
        bool Closing = false;  // disconnect asked for; nothing more goes out
        double Tokens = 0;
        double LastRefill = 0;
    };

    void HandleConnect(ConnectionId id);
    void HandleDisconnect(ConnectionId id);
    void HandleData(ConnectionId id, std::span<const uint8_t> data);
    void HandleCommand(ConnectionId id, Connection& connection, NetworkReader& reader);
    void CountMalformed(ConnectionId id);
    bool TakeCommandToken(Connection& connection);
    uint32_t NextNetId();
    bool Sees(ConnectionId connection, const NetworkIdentity& identity) const;
    void SendSpawn(NetworkIdentity& identity, ConnectionId to);
    void SendDestroy(uint32_t netId, ConnectionId to);
    void SendSyncChanges();
    void RebuildObservers();

    std::unique_ptr<ServerTransport> _transport;
    ServerSettings _settings;
    ServerCounters _counters;
    std::map<ConnectionId, Connection> _connections;
    // netId order is spawn order. An identity leaves as soon as it is
    // destroyed (OnObjectDestroyed), so these pointers never dangle.
    std::map<uint32_t, NetworkIdentity*> _spawned;
    uint32_t _lastNetId = 0;
    double _lastSync = 0;
    bool _interestDirty = false;
    std::vector<TransportEvent> _events;
};

}  // namespace net
