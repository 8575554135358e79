#pragma once
// The server half of the framework, plugged into a World: accepts
// connections, spawns networked objects on the connections that may see them,
// runs commands from their owners, and publishes synchronised variables.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/log_throttle.h"
#include "engine/scene/ref.h"
#include "engine/scene/world.h"
#include "net/network_identity.h"
#include "net/network_reader.h"
#include "net/network_writer.h"
#include "net/traffic_tally.h"
#include "net/transport.h"

namespace net {

struct ServerSettings {
    // Synchronised variable changes go out at this interval (seconds of world time).
    double SyncInterval = 0.1;
    // Messages per connection, whatever they turn out to be: a steady rate
    // with a burst allowance; more are dropped unread.
    double CommandsPerSecond = 100;
    double CommandBurst = 200;
    // A connection that goes on sending over its rate, this many messages
    // without a second's pause, is disconnected.
    int MaxFloodMessages = 200;
    // A connection that sends this many malformed or refused messages is disconnected.
    int MaxMalformedMessages = 8;
    // Work per frame on what arrived; the rest waits for the next frame, so a
    // flood cannot stretch the frames of every match.
    size_t ReceiveEventsPerFrame = 2000;
    double ReceiveMillisecondsPerFrame = 2.0;
    // Repeated log lines about one connection: one line per window, then a count.
    double LogWindowSeconds = 10.0;
    // Whether NetworkSend hands the frame's messages to the transport. A host that runs
    // further worlds after this one turns it off and calls Flush once all of them have run,
    // so what a frame has for a peer leaves in one datagram.
    bool FlushInNetworkSend = true;
    // How often (seconds of world time) a connection's reliable messages are handed over. A
    // client acknowledges every datagram that carries reliable messages with a datagram of its
    // own, so a host that sends poses at a steady rate lets them wait for the flush that carries
    // the connection's poses (any unreliable message), at most one interval after the last
    // batch; with nothing unreliable going there they leave one interval after the first of
    // them. Target calls and spawns go at the next flush with whatever waits before them: the
    // owner acts on a target call (a correction, a dash) at once, and a client whose mech walks
    // into a spawned object before it hears of it has its moves refused by the server, which
    // has the object already. 0 hands over every frame's messages.
    double ReliableInterval = 0.0;
};

struct ServerCounters {
    uint64_t Malformed = 0;         // short, bad or unknown messages
    uint64_t Refused = 0;           // commands on objects the sender does not own
    uint64_t RateLimited = 0;       // messages over the connection's rate
    uint64_t UnknownObject = 0;     // commands for objects that are gone
    uint64_t WrongChannel = 0;      // reliable commands that came unreliably
    uint64_t RefusedArguments = 0;  // commands whose handler refused the arguments
    uint64_t StateNotSent = 0;      // observers cut off because an object's state could not reach them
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
    // Destroys a spawned object on every observer, then in its own World
    // (which need not be the one this system sits in).
    void Destroy(engine::GameObject& object);

    NetworkIdentity* Find(uint32_t netId) const;
    NetworkedComponent* FindBehaviour(uint32_t netId, uint8_t componentIndex) const override;
    std::vector<ConnectionId> Connections() const;
    NetworkIdentity* PlayerOf(ConnectionId connection) const;
    double RoundTripMilliseconds(ConnectionId connection) const {
        return _transport->RoundTripMilliseconds(connection);
    }
    void Disconnect(ConnectionId connection);
    const ServerCounters& Counters() const { return _counters; }
    const ServerSettings& Settings() const { return _settings; }
    // Counts every message sent and received by kind into `tally` until called with null.
    // For measuring only: naming each message costs far more than sending it.
    void CountTraffic(TrafficTally* tally) { _tally = tally; }

    void NetworkReceive() override;
    void NetworkSend() override;
    // Hands every message sent so far to the transport and pushes it out.
    void Flush();

    // ---- framework side ----
    void SendTo(ConnectionId connection, Channel channel, std::span<const uint8_t> data);
    void SendToObservers(const NetworkIdentity& identity, Channel channel, std::span<const uint8_t> data);
    void MarkInterestDirty() { _interestDirty = true; }
    void OnObjectDestroyed(engine::GameObject& object) override;
    // Stops a destroyed object on this side and tells its observers.
    void Unspawn(NetworkIdentity& identity);
    // Drops the entry of an identity whose memory goes, without callbacks.
    void Forget(NetworkIdentity& identity);
    // Called by AcceptArguments while a command handler runs.
    void RefuseRunningCommand(const std::string& problem);
    // A command whose check finished after its handler returned (it waited for
    // a reply from elsewhere): counted, logged and charged like a refused argument.
    void RefuseCommandLater(ConnectionId connection, std::string_view command, const std::string& problem);

private:
    struct Connection {
        engine::Ref<NetworkIdentity> Player;
        std::vector<uint32_t> Owned;  // spawn order
        int Faults = 0;        // malformed and refused messages
        bool Closing = false;  // disconnect asked for; nothing more goes out
        double Tokens = 0;
        double LastRefill = 0;
        int Flood = 0;  // messages over the rate since the last pause
        double LastOverRate = -1e9;
        // One throttle per kind of line, so one kind cannot hide another.
        std::array<engine::LogThrottle, 6> Log;
        // Reliable messages of this frame not yet handed to the transport: the body of a
        // Batch (each message behind its varuint length), and how many it holds.
        std::vector<uint8_t> Pending;
        size_t PendingCount = 0;
        double PendingSince = 0;  // world time of the oldest message waiting
        double LastBatch = -1e9;  // world time the last batch was handed over
        bool Prompt = false;      // something the owner acts on waits: the batch goes at the next flush
        bool SentUnreliable = false;  // since the last flush
        // The number each template id spawned on this connection was given (from 1).
        std::unordered_map<std::string, uint32_t> Templates;
    };
    enum LogKind : size_t { kOverRate, kNotOwner, kWrongChannel, kArguments, kClientCall, kTargetCall };

    void HandleEvent(TransportEvent& event);
    void HandleConnect(ConnectionId id);
    void HandleDisconnect(ConnectionId id);
    void HandleData(ConnectionId id, Channel channel, std::span<const uint8_t> data);
    void HandleCommand(ConnectionId id, Connection& connection, Channel channel, NetworkReader& reader);
    // Charges a malformed or refused message; `line` (when given) is logged, throttled.
    template <class LineFn>
    void Fault(ConnectionId id, Connection& connection, LogKind kind, LineFn&& line);
    void Fault(ConnectionId id, Connection& connection);
    bool TakeCommandToken(ConnectionId id, Connection& connection);
    // Hands an object's spawn or changes to one observer; an observer that
    // cannot be given them is disconnected, so it never holds a stale copy.
    void SendState(ConnectionId to, const NetworkWriter& message, uint32_t netId, const char* what);
    uint32_t NextNetId();
    bool Sees(ConnectionId connection, const NetworkIdentity& identity) const;
    void SendSpawn(NetworkIdentity& identity, ConnectionId to);
    void SendDestroy(uint32_t netId, ConnectionId to);
    void SendSyncChanges();
    // Appends a reliable message to the connection's batch, handing the batch over first
    // when the message would make it too long. False when the message is over the limit.
    bool QueueReliable(ConnectionId id, Connection& connection, std::span<const uint8_t> data);
    // Hands every connection's batch that is due to the transport (one message each, bare when
    // alone).
    void SendBatches();
    bool BatchDue(const Connection& connection, double now) const;
    void SendBatch(ConnectionId id, Connection& connection);
    void RebuildObservers();
    // What a message is, for the traffic tally.
    std::string KindOf(std::span<const uint8_t> data) const;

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
    // What the transport handed over and this frame's budget left for the next.
    std::vector<TransportEvent> _events;
    size_t _nextEvent = 0;
    // While a command handler runs: its id, and the refusal it reported.
    ConnectionId _commandFrom = 0;
    std::string _commandRefusal;
    TrafficTally* _tally = nullptr;
};

}  // namespace net
