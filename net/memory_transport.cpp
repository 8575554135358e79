/*
 * Carries messages between transports in one process by pushing them into the receiver's inbox, a
 * queue inside each transport that the network finds by endpoint id. Sends, connects and closes
 * all end in MemoryNetwork::Deliver, which applies the faults and sets a wait counted in polls of
 * the receiver. Poll on either side goes through Drain, which ages the inbox and hands over what
 * is due. Transports enter their own addresses in the network's maps and remove them when
 * destroyed, so the network must outlive them.
 */
#include "net/memory_transport.h"

#include <algorithm>

namespace net {

// One side's mailbox. Deliver appends at the back and Drain takes from the front, so arrival order
// is sending order.
struct MemoryNetwork::Endpoint {
    uint32_t Id = 0;
    std::deque<Pending> Inbox;
};

namespace {
using Type = TransportEvent::Type;
}

class MemoryServerTransport : public ServerTransport {
public:
    explicit MemoryServerTransport(MemoryNetwork& network) : _network(network) {
        _self.Id = network._nextEndpoint++;
        // The maps hold raw pointers into this object, so it has to stay at one address until the
        // destructor erases them.
        network._endpoints[_self.Id] = &_self;
        network._servers[_self.Id] = this;
    }
    ~MemoryServerTransport() override {
        // Stop comes first, while this server is still registered, so that connected clients are
        // told of the closure.
        Stop();
        _network._endpoints.erase(_self.Id);
        _network._servers.erase(_self.Id);
    }

    // Fails if this server already listens or the port is taken. Port 0 asks for a free one,
    // counting up from _nextPort: if 40000 is already listened on, the server gets 40001.
    bool Start(uint16_t port) override {
        if (_port) return false;
        if (port == 0) {
            while (_network._listening.count(_network._nextPort)) ++_network._nextPort;
            port = _network._nextPort++;
        }
        if (_network._listening.count(port)) return false;
        _network._listening[port] = _self.Id;
        _port = port;
        return true;
    }

    void Stop() override {
        if (!_port) return;
        for (auto& [connection, clientEndpoint] : _clients) Notify(clientEndpoint, Type::Disconnected, 0);
        _clients.clear();
        _network._listening.erase(_port);
        _port = 0;
        // Events not yet polled are dropped, so a later Start doesn't report clients of the
        // earlier run.
        _self.Inbox.clear();
    }

    bool Active() const override { return _port != 0; }
    uint16_t Port() const override { return _port; }

    // A true result means the packet was handed to the network, not that it arrives, since a fault
    // may still drop it. A packet of exactly MaxPacketBytes is accepted.
    bool Send(ConnectionId connection, Channel channel, std::span<const uint8_t> data) override {
        auto it = _clients.find(connection);
        if (it == _clients.end() || data.size() > _network._settings.MaxPacketBytes) return false;
        auto* to = _network.Find(it->second);
        if (!to) return false;
        // The connection id is 0 because a client has a single connection and needs no id to tell
        // it apart.
        TransportEvent event{Type::Data, 0, channel, {data.begin(), data.end()}};
        _network.Deliver(*to, std::move(event), true);
        return true;
    }

    bool IsOpen(ConnectionId connection) const override { return _clients.count(connection) != 0; }

    void Disconnect(ConnectionId connection) override {
        auto it = _clients.find(connection);
        if (it == _clients.end()) return;
        Notify(it->second, Type::Disconnected, 0);
        _clients.erase(it);
        // The server's own closure is reported to its caller too, as a Disconnected event from the
        // next Poll.
        _closedByUs.push_back(connection);
    }

    // Appends to events and leaves earlier entries alone. Closures made by this side come first
    // and do not count towards maxEvents, which limits just what is taken from the inbox.
    void Poll(std::vector<TransportEvent>& events, size_t maxEvents = kAllEvents) override {
        size_t first = events.size();
        for (ConnectionId id : _closedByUs) events.push_back({Type::Disconnected, id});
        _closedByUs.clear();
        Drain(_self, events, maxEvents, [this](const TransportEvent& e) {
            // Data from a connection that is already closed is gone with it.
            return e.Kind != Type::Data || _clients.count(e.Connection);
        });
        for (size_t i = first; i < events.size(); ++i)
            if (events[i].Kind == Type::Disconnected) _clients.erase(events[i].Connection);
    }

    void Flush() override {}
    size_t MaxMessageBytes() const override { return _network._settings.MaxPacketBytes; }
    // Simulated figure, not a measurement: 1 ms plus 1 ms for each poll of delay, so DelayPolls of
    // 3 gives 4.0. An unknown connection gives 0.
    double RoundTripMilliseconds(ConnectionId connection) const override {
        return _clients.count(connection) ? 1.0 + _network._faults.DelayPolls : 0.0;
    }

    // Called by a connecting client.
    ConnectionId Accept(uint32_t clientEndpoint) {
        // Returns 0 to refuse a client when full. Ids start at 1, which keeps 0 free for that
        // meaning.
        if (_clients.size() >= _network._settings.MaxConnections) return 0;
        ConnectionId id = _nextConnection++;
        _clients[id] = clientEndpoint;
        // Connection events are delivered with faults off, so they can't be lost, doubled or cut
        // short, though DelayPolls still holds them back.
        _network.Deliver(_self, {Type::Connected, id}, false);
        return id;
    }
    // Called by a client that closes its side.
    void Dropped(ConnectionId id) {
        // The erase result guards against a second report: if the server closed this connection
        // first, the id is gone and nothing is queued.
        if (_clients.erase(id)) _network.Deliver(_self, {Type::Disconnected, id}, false);
    }

    void FromClient(ConnectionId id, Channel channel, std::span<const uint8_t> data) {
        // A client may go on sending until it polls the server's Disconnected event; that data is
        // ignored here.
        if (!_clients.count(id)) return;
        _network.Deliver(_self, {Type::Data, id, channel, {data.begin(), data.end()}}, true);
    }

    // Takes due events from the front of an inbox, for both kinds of transport. Events that keep
    // rejects are discarded but still count towards maxEvents. Due events beyond the limit stay
    // queued for the next call.
    template <typename Keep>
    static void Drain(MemoryNetwork::Endpoint& endpoint, std::vector<TransportEvent>& events, size_t maxEvents,
                      Keep keep) {
        // Each queued message ages on each poll, not just the front one. A wait of 0 becomes -1 on
        // the first poll and is due at once; a wait of 2 is due on the third.
        for (auto& pending : endpoint.Inbox) --pending.PollsLeft;
        size_t taken = 0;
        // Stopping at the first message that isn't due keeps the order under jitter: with waits of
        // 3 and then 0, both come out on the fourth poll.
        while (taken < maxEvents && !endpoint.Inbox.empty() && endpoint.Inbox.front().PollsLeft < 0) {
            ++taken;
            auto event = std::move(endpoint.Inbox.front().Event);
            endpoint.Inbox.pop_front();
            if (keep(event)) events.push_back(std::move(event));
        }
    }

private:
    void Notify(uint32_t endpointId, Type kind, ConnectionId id) {
        // The lookup by id gives null once the receiving transport is destroyed, and the notice is
        // then skipped.
        if (auto* to = _network.Find(endpointId)) _network.Deliver(*to, {kind, id}, false);
    }

    MemoryNetwork& _network;
    MemoryNetwork::Endpoint _self;
    // 0 means not listening.
    uint16_t _port = 0;
    ConnectionId _nextConnection = 1;
    std::unordered_map<ConnectionId, uint32_t> _clients;  // connection -> client endpoint
    std::vector<ConnectionId> _closedByUs;
};

class MemoryClientTransport : public ClientTransport {
public:
    explicit MemoryClientTransport(MemoryNetwork& network) : _network(network) {
        _self.Id = network._nextEndpoint++;
        network._endpoints[_self.Id] = &_self;
    }
    ~MemoryClientTransport() override {
        Close();
        _network._endpoints.erase(_self.Id);
    }

    // The host name is ignored. The result is true even if nobody listens or the server is full;
    // that failure arrives as a Disconnected event from a later Poll.
    bool Connect(const std::string&, uint16_t port) override {
        Close();
        // Leftover events must go: an old Disconnected polled now would close the new connection.
        _self.Inbox.clear();
        auto it = _network._listening.find(port);
        auto* server = it == _network._listening.end() ? nullptr : ServerAt(it->second);
        _connection = server ? server->Accept(_self.Id) : 0;
        if (!_connection) {
            _network.Deliver(_self, {Type::Disconnected}, false);
            return true;
        }
        // Kept as an id rather than a pointer, so that a server destroyed later is simply not
        // found by ServerAt.
        _serverEndpoint = it->second;
        _network.Deliver(_self, {Type::Connected}, false);
        return true;
    }

    // Clears data still waiting, so the next event the client sees is its own Disconnected. Does
    // nothing without a connection.
    void Disconnect() override {
        if (!_connection) return;
        Close();
        _self.Inbox.clear();
        _network.Deliver(_self, {Type::Disconnected}, false);
    }

    // _connection is set as soon as the server accepts, _open when Poll hands out the Connected
    // event. Between the two, Send returns false.
    bool Connected() const override { return _connection != 0 && _open; }

    bool Send(Channel channel, std::span<const uint8_t> data) override {
        if (!Connected() || data.size() > _network._settings.MaxPacketBytes) return false;
        if (auto* server = ServerAt(_serverEndpoint)) server->FromClient(_connection, channel, data);
        return true;
    }

    void Poll(std::vector<TransportEvent>& events) override {
        size_t first = events.size();
        MemoryServerTransport::Drain(_self, events, kAllEvents, [](const TransportEvent&) { return true; });
        // The state follows the events just handed out, in order, so Connected() changes when the
        // caller can see why.
        for (size_t i = first; i < events.size(); ++i) {
            if (events[i].Kind == Type::Connected) _open = true;
            if (events[i].Kind == Type::Disconnected) {
                _open = false;
                _connection = 0;
            }
        }
    }

    void Flush() override {}
    size_t MaxMessageBytes() const override { return _network._settings.MaxPacketBytes; }
    double RoundTripMilliseconds() const override { return Connected() ? 1.0 + _network._faults.DelayPolls : 0.0; }

private:
    MemoryServerTransport* ServerAt(uint32_t endpointId) {
        auto it = _network._servers.find(endpointId);
        return it == _network._servers.end() ? nullptr : it->second;
    }
    // Tells the server and resets the state without queuing an event here; callers that want one
    // deliver it themselves.
    void Close() {
        if (_connection)
            if (auto* server = ServerAt(_serverEndpoint)) server->Dropped(_connection);
        _connection = 0;
        _open = false;
    }

    MemoryNetwork& _network;
    MemoryNetwork::Endpoint _self;
    uint32_t _serverEndpoint = 0;
    ConnectionId _connection = 0;
    bool _open = false;
};

MemoryNetwork::MemoryNetwork(uint64_t seed, TransportSettings settings) : _settings(settings), _rng(seed) {}
MemoryNetwork::~MemoryNetwork() = default;

std::unique_ptr<ServerTransport> MemoryNetwork::CreateServer() {
    auto server = std::make_unique<MemoryServerTransport>(*this);
    return server;
}

std::unique_ptr<ClientTransport> MemoryNetwork::CreateClient() { return std::make_unique<MemoryClientTransport>(*this); }

MemoryNetwork::Endpoint* MemoryNetwork::Find(uint32_t endpointId) {
    auto it = _endpoints.find(endpointId);
    return it == _endpoints.end() ? nullptr : it->second;
}

// Queues an event at a receiver. Faults are rolled in the order drop, truncate, duplicate, jitter.
// A fault that is switched off draws no random number, so the sequence for a seed depends on which
// faults are on.
void MemoryNetwork::Deliver(Endpoint& to, TransportEvent event, bool applyFaults) {
    bool faulty = applyFaults && (!_faults.OnlyChannel || *_faults.OnlyChannel == event.Channel);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    int copies = 1;
    if (faulty && _faults.DropChance > 0 && chance(_rng) < _faults.DropChance) {
        ++_faultsApplied;
        return;
    }
    if (faulty && _faults.TruncateChance > 0 && !event.Data.empty() && chance(_rng) < _faults.TruncateChance) {
        // The new length is 0 to size - 1, so at least one byte goes: 10 bytes become 0 to 9.
        // Empty data is excluded above, as size - 1 would wrap.
        std::uniform_int_distribution<size_t> length(0, event.Data.size() - 1);
        event.Data.resize(length(_rng));
        ++_faultsApplied;
    }
    if (faulty && _faults.DuplicateChance > 0 && chance(_rng) < _faults.DuplicateChance) {
        copies = 2;
        ++_faultsApplied;
    }
    // DelayPolls applies to connection events and to both channels, whatever OnlyChannel says;
    // jitter is limited to faulty messages.
    int wait = _faults.DelayPolls;
    if (faulty && _faults.JitterPolls > 0) wait += std::uniform_int_distribution<int>(0, _faults.JitterPolls)(_rng);
    // Both copies of a duplicate share one wait and the same, possibly truncated, data.
    for (int i = 0; i < copies; ++i) to.Inbox.push_back({wait, event});
}

}  // namespace net
