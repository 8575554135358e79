/*
 * Runs the server side of object networking: it numbers spawned objects, tells each connection
 * about those it may see, and runs the commands clients send. NetworkReceive turns transport
 * events into connects, disconnects and commands; NetworkSend sends changed variables, settles who
 * observes what and flushes. Reliable messages collect in a buffer per connection that SendBatch
 * empties, while unreliable ones go straight to the transport. An identity's _server, its entry in
 * _spawned, its observers and its owner's Owned list describe one state and have to change
 * together. Disconnect only marks a connection as closing; HandleDisconnect removes it.
 */
#include "net/network_server.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "net/messages.h"
#include "net/networked_component.h"
#include "net/network_writer_pool.h"
#include "net/remote_call.h"

namespace net {
namespace {

std::string Text(uint32_t v) { return std::to_string(v); }

}  // namespace

NetworkServer::NetworkServer(std::unique_ptr<ServerTransport> transport, ServerSettings settings)
    : _transport(std::move(transport)), _settings(settings) {}

NetworkServer::~NetworkServer() {
    // Objects may outlive the system during world teardown; they must not call back.
    for (auto& [netId, identity] : _spawned) identity->_server = nullptr;
    _spawned.clear();
    _transport->Stop();
}

bool NetworkServer::Start(uint16_t port) {
    // Calls are looked up by their wire id, so two calls sharing one could run the wrong handler.
    // On refusal the transport is not started at all.
    if (!CallRegistry::Problems().empty()) {
        for (const std::string& problem : CallRegistry::Problems()) engine::Log::Error(problem);
        engine::Log::Error("Server not started: remote calls share wire ids");
        return false;
    }
    if (!_transport->Start(port)) {
        engine::Log::Error("Server could not start on port " + std::to_string(port));
        return false;
    }
    _lastSync = World().Time();
    return true;
}

void NetworkServer::Stop() {
    // A copy of the ids, because HandleDisconnect erases from _connections and would break a loop
    // over the map itself.
    std::vector<ConnectionId> ids = Connections();
    for (ConnectionId id : ids) HandleDisconnect(id);
    _transport->Stop();
}

// ---------------------------------------------------------------- spawning

uint32_t NetworkServer::NextNetId() {
    // After 9999998 comes the reserved 9999999, so 10000000 is taken; after 4294967295 the count
    // wraps to 0 and 1 is tried. Following such a wrap, long-lived objects may still hold low
    // numbers, so those present in _spawned are skipped.
    do {
        _lastNetId = NextNetIdAfter(_lastNetId);
    } while (_spawned.count(_lastNetId));
    return _lastNetId;
}

// The checks that can refuse a spawn come before the object is registered, so a refused object
// stays unnetworked. Then follow registration, the start handlers and the spawn messages, in this
// order.
bool NetworkServer::Spawn(engine::GameObject& object, ConnectionId owner) {
    auto* identity = object.GetComponent<NetworkIdentity>();
    if (!identity) {
        engine::Log::Error("Cannot spawn " + object.Name() + ": it has no NetworkIdentity");
        return false;
    }
    if (identity->_server || identity->_client) {
        engine::Log::Error("Cannot spawn " + object.Name() + ": it is already networked");
        return false;
    }
    if (identity->TemplateId().empty()) {
        engine::Log::Error("Cannot spawn " + object.Name() + ": its NetworkIdentity has no template id");
        return false;
    }
    if (owner != 0 && !_connections.count(owner)) {
        engine::Log::Error("Cannot spawn " + object.Name() + " for connection " + Text(owner) + ": not connected");
        return false;
    }
    identity->CollectBehaviours();
    // Component counts and indexes travel as one byte, in spawns, sync blocks and commands. The
    // limit also keeps the one-byte counter in SendSyncChanges from overflowing.
    if (identity->Behaviours().size() > 255) {
        engine::Log::Error("Cannot spawn " + object.Name() + ": more than 255 networked components");
        return false;
    }
    identity->_netId = NextNetId();
    identity->_server = this;
    identity->_owner = owner;
    // Registered before the start handlers run, so a handler can already look the object up, or
    // spawn others without getting the same number. The observer set is still empty here, so what
    // a handler sends to observers reaches nobody; variables it sets go out with the full state
    // below.
    _spawned[identity->_netId] = identity;
    if (owner != 0) _connections[owner].Owned.push_back(identity->_netId);

    identity->ForEachBehaviour([&](NetworkedComponent& behaviour) {
        engine::Guard("OnStartServer of " + object.Name(), [&] { behaviour.OnStartServer(); });
    });
    if (!identity->_server) return false;  // destroyed by its own start

    // The spawn carries the full state, so nothing is pending for anyone yet.
    for (const auto& [id, connection] : _connections)
        if (Sees(id, *identity)) {
            identity->_observers.insert(id);
            SendSpawn(*identity, id);
        }
    identity->ForEachBehaviour([](NetworkedComponent& behaviour) { behaviour.ClearSyncChanges(); });
    return true;
}

void NetworkServer::SendSpawn(NetworkIdentity& identity, ConnectionId to) {
    PooledWriter writer;
    writer->WriteByte(static_cast<uint8_t>(MessageType::Spawn));
    writer->WriteVarUInt(identity.NetId());
    auto connection = _connections.find(to);
    if (connection == _connections.end()) return;
    // Each connection has its own numbering of template ids, so the string goes out once. With two
    // templates known, a third gets number 3: its first spawn writes 0 and the string, later ones
    // write just 3. The number isn't sent along with the string, so the receiving side has to
    // count in the same order, and spawns have to stay reliable and ordered.
    auto& templates = connection->second.Templates;
    auto known = templates.find(identity.TemplateId());
    if (known != templates.end()) {
        writer->WriteVarUInt(known->second);
    } else {
        // A spawn that cannot go disconnects the connection, so the client's table never misses a number.
        const auto number = static_cast<uint32_t>(templates.size() + 1);
        templates.emplace(identity.TemplateId(), number);
        writer->WriteVarUInt(0);
        writer->WriteString(identity.TemplateId());
    }
    uint8_t flags = 0;
    if (identity._owner == to) {
        flags |= kSpawnOwned;
        if (connection->second.Player.Get() == &identity) flags |= kSpawnLocalPlayer;
    }
    // World pose: clients place spawned objects at their scene root.
    auto& transform = identity.GetTransform();
    const glm::vec3 scale = transform.LossyScale();
    const bool unitScale = scale == glm::vec3(1.0f);
    if (unitScale) flags |= kSpawnUnitScale;
    writer->WriteByte(flags);
    writer->WriteVector3(transform.Position());
    writer->WriteQuaternion(transform.Rotation());
    if (!unitScale) writer->WriteVector3(scale);
    writer->WriteByte(static_cast<uint8_t>(identity.Behaviours().size()));
    // A destroyed component still gets a section, an empty one, so that the position of each block
    // keeps matching the component index.
    for (NetworkedComponent* behaviour : identity.Behaviours()) {
        const size_t section = writer->BeginSection();
        if (behaviour) behaviour->WriteSyncFull(*writer);
        writer->EndSection(section);
    }
    SendState(to, *writer, identity.NetId(), "spawn");
}

// For messages that carry object state, where a loss would leave the client with a wrong copy. A
// message that failed to build or is over the size limit costs the connection, whereas SendTo
// drops an oversized one with a warning. Disconnect leaves _connections and the observer sets as
// they are, so callers may be walking either.
void NetworkServer::SendState(ConnectionId to, const NetworkWriter& message, uint32_t netId, const char* what) {
    auto it = _connections.find(to);
    if (it == _connections.end() || it->second.Closing) return;
    const size_t limit = _transport->MaxMessageBytes();
    if (!message.Failed() && QueueReliable(to, it->second, message.Data())) return;
    if (!_transport->IsOpen(to)) return;  // gone already; its disconnect follows
    ++_counters.StateNotSent;
    std::string why = message.Failed() ? "a value could not be written"
                                       : std::to_string(message.Size()) + " bytes, the limit is " + std::to_string(limit);
    engine::Log::Error("Connection " + Text(to) + " disconnected: the " + what + " of object " + Text(netId) +
                       " could not be sent (" + why + ")");
    Disconnect(to);
}

void NetworkServer::SendDestroy(uint32_t netId, ConnectionId to) {
    PooledWriter writer;
    writer->WriteByte(static_cast<uint8_t>(MessageType::Destroy));
    writer->WriteVarUInt(netId);
    SendTo(to, Channel::Reliable, writer->Data());
}

// Ends the networked life of an object but not the game object itself. The observer set is emptied
// before the stop handlers run, so what they send to observers goes nowhere. _server is cleared
// last: the handlers can still reach the server, and a later Unspawn or Forget returns at its
// first check.
void NetworkServer::Unspawn(NetworkIdentity& identity) {
    if (identity._server != this) return;
    uint32_t netId = identity.NetId();
    for (ConnectionId observer : identity._observers) SendDestroy(netId, observer);
    identity._observers.clear();
    identity.ForEachBehaviour([&](NetworkedComponent& behaviour) {
        engine::Guard("OnStopServer of object " + Text(netId), [&] { behaviour.OnStopServer(); });
    });
    _spawned.erase(netId);
    auto owner = _connections.find(identity._owner);
    if (owner != _connections.end()) std::erase(owner->second.Owned, netId);
    identity._server = nullptr;
}

void NetworkServer::Destroy(engine::GameObject& object) {
    // Unspawned first, so the stop handlers run before the world is asked to destroy the object.
    // An Unspawn from OnObjectDestroyed afterwards finds _server null and doesn't run them twice.
    if (auto* identity = object.GetComponent<NetworkIdentity>()) Unspawn(*identity);
    object.World().Destroy(&object);
}

void NetworkServer::Forget(NetworkIdentity& identity) {
    if (identity._server != this) return;
    // No callbacks, but the clients still learn that it is gone.
    for (ConnectionId observer : identity._observers) SendDestroy(identity.NetId(), observer);
    identity._observers.clear();
    // _spawned holds plain pointers, so an identity that goes away has to leave the map, or the
    // next walk over it would touch freed memory.
    _spawned.erase(identity.NetId());
    auto owner = _connections.find(identity._owner);
    if (owner != _connections.end()) std::erase(owner->second.Owned, identity.NetId());
    identity._server = nullptr;
}

void NetworkServer::OnObjectDestroyed(engine::GameObject& object) {
    if (auto* identity = object.GetComponent<NetworkIdentity>()) Unspawn(*identity);
}

NetworkIdentity* NetworkServer::Find(uint32_t netId) const {
    auto it = _spawned.find(netId);
    // Destroyed this frame: gone for the game, though its destroy pass is still to come.
    return it == _spawned.end() || it->second->GetGameObject().IsDestroyed() ? nullptr : it->second;
}

NetworkedComponent* NetworkServer::FindBehaviour(uint32_t netId, uint8_t componentIndex) const {
    auto* identity = Find(netId);
    return identity ? identity->Behaviour(componentIndex) : nullptr;
}

std::vector<ConnectionId> NetworkServer::Connections() const {
    std::vector<ConnectionId> ids;
    for (const auto& [id, connection] : _connections) ids.push_back(id);
    return ids;
}

NetworkIdentity* NetworkServer::PlayerOf(ConnectionId connection) const {
    auto it = _connections.find(connection);
    return it == _connections.end() ? nullptr : it->second.Player.Get();
}

void NetworkServer::Disconnect(ConnectionId connection) {
    auto it = _connections.find(connection);
    if (it == _connections.end() || it->second.Closing) return;
    // What this frame said to it before goes first, as the transport's own disconnect promises.
    SendBatch(connection, it->second);
    // Set after the last batch, since SendBatch throws away what is pending for a closing
    // connection. From here on SendTo, SendState and HandleData ignore the connection, but its
    // entry and objects stay until HandleDisconnect, so Disconnect may be called while
    // _connections is being walked.
    it->second.Closing = true;
    _transport->Disconnect(connection);
}

// ---------------------------------------------------------------- interest

bool NetworkServer::Sees(ConnectionId connection, const NetworkIdentity& identity) const {
    // Ownership comes before the match key, so a client sees what it owns even when the keys
    // differ. A connection without a player object sees its own objects and those without a key.
    if (identity._owner == connection) return true;
    if (!identity.MatchKey()) return true;
    auto it = _connections.find(connection);
    if (it == _connections.end()) return false;
    const NetworkIdentity* player = it->second.Player.Get();
    return player && player->MatchKey() == identity.MatchKey();
}

void NetworkServer::RebuildObservers() {
    _interestDirty = false;
    for (auto& [netId, identity] : _spawned) {
        // When an object's key goes from A to B, clients of match A get a destroy here and those
        // of match B a spawn in the loop below. A client that saw it before and still may, such as
        // its owner, gets nothing.
        for (auto it = identity->_observers.begin(); it != identity->_observers.end();) {
            if (_connections.count(*it) && Sees(*it, *identity)) {
                ++it;
            } else {
                SendDestroy(netId, *it);
                it = identity->_observers.erase(it);
            }
        }
        for (const auto& [id, connection] : _connections)
            if (!identity->_observers.count(id) && Sees(id, *identity)) {
                identity->_observers.insert(id);
                SendSpawn(*identity, id);
            }
    }
}

// ---------------------------------------------------------------- sending

void NetworkServer::SendTo(ConnectionId connection, Channel channel, std::span<const uint8_t> data) {
    auto it = _connections.find(connection);
    if (it == _connections.end() || it->second.Closing) return;
    // An oversized message is dropped on either channel and the connection stays up. The check
    // also means QueueReliable can't refuse the message below, which is why its result is ignored
    // there.
    if (data.size() > _transport->MaxMessageBytes()) {
        engine::Log::Warning("Message of " + std::to_string(data.size()) + " bytes to connection " + Text(connection) +
                             " not sent: the limit is " + std::to_string(_transport->MaxMessageBytes()) + " bytes");
        return;
    }
    if (channel == Channel::Reliable) {
        QueueReliable(connection, it->second, data);
        return;
    }
    const bool sent = _transport->Send(connection, channel, data);
    it->second.SentUnreliable = it->second.SentUnreliable || sent;
    if (sent && _tally) _tally->AddDown(KindOf(data), data.size());
    // A peer that is already gone is normal here; only a refused send to an open one is news.
    if (!sent && _transport->IsOpen(connection))
        engine::Log::Warning("Message of " + std::to_string(data.size()) + " bytes to connection " + Text(connection) +
                             " not sent");
}

namespace {

// Bytes a length prefix takes: 1 up to 127, 2 from 128 to 16383. It has to agree with
// AppendVarUInt, or QueueReliable would misjudge what still fits.
size_t VarUIntSize(uint64_t v) {
    size_t size = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++size;
    }
    return size;
}

void AppendVarUInt(std::vector<uint8_t>& out, uint64_t v) {
    while (v >= 0x80) {
        // The cast keeps the low eight bits, and 0x80 says that more follow: 300 gives 0xAC, then
        // 300 >> 7 = 2 ends it.
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

}  // namespace

bool NetworkServer::QueueReliable(ConnectionId id, Connection& connection, std::span<const uint8_t> data) {
    const size_t limit = _transport->MaxMessageBytes();
    if (data.size() > limit) return false;
    const size_t framed = VarUIntSize(data.size()) + data.size();
    // The 1 is the type byte of the batch envelope. With a limit of 1000 and 900 bytes pending, a
    // 98-byte message is framed to 99 and just fits; a 99-byte one would make 1001, so the pending
    // batch goes first. A single message may fill the whole limit, because SendBatch sends it
    // without length or envelope.
    if (connection.PendingCount > 0 && 1 + connection.Pending.size() + framed > limit) SendBatch(id, connection);
    if (connection.PendingCount == 0) connection.PendingSince = World().Time();
    AppendVarUInt(connection.Pending, data.size());
    connection.Pending.insert(connection.Pending.end(), data.begin(), data.end());
    ++connection.PendingCount;
    // What a client acts on at once does not wait for the connection's next network tick.
    const auto type = data.empty() ? MessageType{} : static_cast<MessageType>(data[0]);
    if (type == MessageType::TargetCall || type == MessageType::Spawn) connection.Prompt = true;
    if (_tally) _tally->AddDown(KindOf(data), data.size());
    return true;
}

void NetworkServer::SendBatch(ConnectionId id, Connection& connection) {
    if (connection.PendingCount == 0) return;
    connection.Prompt = false;
    connection.LastBatch = World().Time();
    // The buffer is taken out and the count zeroed before sending, because a failed send calls
    // Disconnect, which calls SendBatch again; that inner call finds nothing pending and returns.
    // The local body has to live until Send returns, as the message may point into it.
    std::vector<uint8_t> body = std::move(connection.Pending);
    const size_t count = std::exchange(connection.PendingCount, 0);
    connection.Pending.clear();
    if (connection.Closing) return;
    std::span<const uint8_t> message;
    PooledWriter batch;
    if (count == 1) {
        // Alone, a message needs no envelope: skip its length.
        NetworkReader reader(body);
        const uint64_t length = reader.ReadVarUInt();
        message = reader.ReadBytes(length);
    } else {
        batch->WriteByte(static_cast<uint8_t>(MessageType::Batch));
        batch->WriteBytes(body);
        message = batch->Data();
    }
    if (_transport->Send(id, Channel::Reliable, message)) {
        if (_tally && count > 1) {
            // The envelope's own bytes: its type and every message's length.
            size_t framing = 1;
            // The messages were tallied under their own kinds when queued, so just the overhead is
            // added here: for messages of 10 and 200 bytes, 1 + 1 + 2 = 4.
            NetworkReader reader(body);
            while (reader.Ok() && !reader.AtEnd()) {
                const uint64_t length = reader.ReadVarUInt();
                framing += VarUIntSize(length);
                reader.ReadBytes(length);
            }
            _tally->AddDown("Batch framing", framing);
        }
        // The buffer keeps its room for the next frame.
        body.clear();
        connection.Pending = std::move(body);
        return;
    }
    if (!_transport->IsOpen(id)) return;  // gone already; its disconnect follows
    // Reliable messages that cannot go would leave the peer with a stale copy of the game.
    ++_counters.StateNotSent;
    engine::Log::Error("Connection " + Text(id) + " disconnected: " + std::to_string(count) +
                       " messages of one frame could not be sent");
    Disconnect(id);
}

// Two waits apply: one interval since the last batch, then either an unreliable send since the
// last Flush or one interval since the oldest pending message. With an interval of 0.05, a last
// batch at 10.00 and a message queued at 10.02, the batch is due at 10.05 if something unreliable
// was sent, otherwise at 10.07. An interval of 0 or a prompt message skips both waits.
bool NetworkServer::BatchDue(const Connection& connection, double now) const {
    const double interval = _settings.ReliableInterval;
    if (interval <= 0.0 || connection.Prompt) return true;
    // World time is a sum of fixed steps; a hair of slack keeps a due batch from reading as early.
    constexpr double kSlack = 1e-6;
    if (now - connection.LastBatch + kSlack < interval) return false;
    return connection.SentUnreliable || now - connection.PendingSince + kSlack >= interval;
}

void NetworkServer::SendBatches() {
    const double now = World().Time();
    for (auto& [id, connection] : _connections)
        if (connection.PendingCount > 0 && BatchDue(connection, now)) SendBatch(id, connection);
}

void NetworkServer::SendToObservers(const NetworkIdentity& identity, Channel channel, std::span<const uint8_t> data) {
    for (ConnectionId observer : identity._observers) SendTo(observer, channel, data);
}

void NetworkServer::SendSyncChanges() {
    for (auto& [netId, identity] : _spawned) {
        const auto& behaviours = identity->Behaviours();
        uint8_t changed = 0;
        // The count stands before the blocks on the wire, so it takes a pass of its own. The loop
        // below must apply the same test, or count and blocks would disagree.
        identity->ForEachBehaviour([&](NetworkedComponent& b) { changed += b.HasSyncChanges() ? 1 : 0; });
        if (changed == 0) continue;
        if (!identity->_observers.empty()) {
            PooledWriter writer;
            writer->WriteByte(static_cast<uint8_t>(MessageType::Sync));
            writer->WriteVarUInt(netId);
            writer->WriteByte(changed);
            for (size_t i = 0; i < behaviours.size(); ++i) {
                if (!behaviours[i] || !behaviours[i]->HasSyncChanges()) continue;
                writer->WriteByte(static_cast<uint8_t>(i));
                const size_t section = writer->BeginSection();
                behaviours[i]->WriteSyncChanges(*writer);
                writer->EndSection(section);
            }
            // Observers cut off here leave the set at their disconnect, not while it is walked.
            for (ConnectionId observer : identity->_observers) SendState(observer, *writer, netId, "changes");
        }
        // Every observer has the changes now or is being disconnected; a later
        // observer gets the full state with its spawn.
        identity->ForEachBehaviour([](NetworkedComponent& b) { b.ClearSyncChanges(); });
    }
}

void NetworkServer::NetworkSend() {
    if (!Active()) return;
    // Changes go out before observers are rebuilt. A client that gains sight of an object in this
    // tick then gets one spawn with the full state; the other way round, the same changes would
    // follow its spawn a second time.
    if (World().Time() - _lastSync >= _settings.SyncInterval) {
        _lastSync = World().Time();
        SendSyncChanges();
    }
    // Key changes of this tick: spawns and destroys to the connections concerned.
    if (_interestDirty) RebuildObservers();
    if (_settings.FlushInNetworkSend) Flush();
}

void NetworkServer::Flush() {
    if (!Active()) return;
    SendBatches();
    _transport->Flush();
    for (auto& [id, connection] : _connections) connection.SentUnreliable = false;
}

// Labels a message for the traffic tally by parsing it again, which is why callers ask for it only
// when _tally is set. HandleData passes it raw client data before any check, so it has to cope
// with broken input: a failed reader yields zeros, an unknown object or call shows as "?", and the
// block loop stops once the reader fails.
std::string NetworkServer::KindOf(std::span<const uint8_t> data) const {
    NetworkReader reader(data);
    const auto type = static_cast<MessageType>(reader.ReadByte());
    switch (type) {
        case MessageType::Spawn: {
            const NetworkIdentity* identity = Find(reader.ReadVarUInt32());
            return "Spawn " + (identity ? identity->TemplateId() : std::string("?"));
        }
        case MessageType::Destroy: return "Destroy";
        case MessageType::Poses: return "Poses";
        case MessageType::Batch: return "Batch";
        case MessageType::Sync: {
            // Sent before the change bits are cleared, so each block names the variables it carries.
            const NetworkIdentity* identity = Find(reader.ReadVarUInt32());
            const uint8_t blocks = reader.ReadByte();
            std::string kind = "Sync";
            for (uint8_t b = 0; b < blocks && reader.Ok(); ++b) {
                const uint8_t index = reader.ReadByte();
                reader.ReadBytes(reader.ReadVarUInt());
                const NetworkedComponent* behaviour = identity ? identity->Behaviour(index) : nullptr;
                kind += b == 0 ? " " : " + ";
                kind += behaviour ? behaviour->TypeName() + "{" + behaviour->ChangedNames() + "}" : "?";
            }
            return kind;
        }
        case MessageType::Command:
        case MessageType::ClientCall:
        case MessageType::TargetCall: {
            reader.ReadVarUInt32();
            reader.ReadByte();
            const CallInfo* call = CallRegistry::Find(reader.ReadUInt32());
            const char* label = type == MessageType::Command      ? "Command "
                                : type == MessageType::ClientCall ? "ClientCall "
                                                                  : "TargetCall ";
            return label + (call ? call->Name : std::string("?"));
        }
    }
    return "unknown";
}

// ---------------------------------------------------------------- receiving

void NetworkServer::NetworkReceive() {
    if (!Active()) return;
    // What other worlds said after this one's send last frame goes out with this poll.
    SendBatches();
    using Clock = std::chrono::steady_clock;
    // Two limits bound the work of a frame, a number of events and a time. The clock is looked at
    // once a polled batch is used up, so the first batch is handled however short the time. With a
    // limit of 100 events, full polls ask for 64 and then 36.
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double, std::milli>(_settings.ReceiveMillisecondsPerFrame));
    // Small batches, so the clock is read often enough; a batch that comes back short means
    // the transport has nothing more for now.
    constexpr size_t kBatch = 64;
    size_t handled = 0;
    bool drained = false;
    while (handled < _settings.ReceiveEventsPerFrame) {
        if (_nextEvent == _events.size()) {
            if (drained) break;
            _events.clear();
            _nextEvent = 0;
            const size_t want = std::min(kBatch, _settings.ReceiveEventsPerFrame - handled);
            _transport->Poll(_events, want);
            drained = _events.size() < want;
            if (_events.empty()) break;
        }
        TransportEvent event = std::move(_events[_nextEvent++]);
        HandleEvent(event);
        ++handled;
        if (_nextEvent == _events.size() && Clock::now() >= deadline) break;
    }
    // What is left over waits in _events (one batch at most) or in the transport, whose
    // queues are bounded by its settings; nothing here grows with a flood.
    if (_nextEvent == _events.size()) {
        _events.clear();
        _nextEvent = 0;
    }
    const double now = World().Time();
    for (auto& [id, connection] : _connections)
        for (auto& log : connection.Log) log.Tick(now);
}

void NetworkServer::HandleEvent(TransportEvent& event) {
    switch (event.Kind) {
        case TransportEvent::Type::Connected: HandleConnect(event.Connection); break;
        case TransportEvent::Type::Disconnected: HandleDisconnect(event.Connection); break;
        case TransportEvent::Type::Data: HandleData(event.Connection, event.Channel, event.Data); break;
    }
}

void NetworkServer::HandleConnect(ConnectionId id) {
    // The entry has to exist before the player is made, since Spawn refuses an owner that isn't in
    // _connections. Starting with a full set of tokens lets a new client send a burst at once.
    auto& connection = _connections[id];
    connection.Tokens = _settings.CommandBurst;
    connection.LastRefill = World().Time();
    for (auto& log : connection.Log) log = engine::LogThrottle("Connection " + Text(id), _settings.LogWindowSeconds);
    // What already exists and this connection may see goes out at the end of the tick.
    _interestDirty = true;
    if (PlayerFactory) {
        engine::GameObject* player = nullptr;
        engine::Guard("player object of connection " + Text(id), [&] { player = PlayerFactory(id); });
        if (player) {
            // Set before Spawn, because the spawn messages depend on it: SendSpawn compares it to
            // set the local player flag, and Sees takes the match key from it. If the spawn fails,
            // the reference is dropped and the connection stays up without a player.
            connection.Player = engine::Ref<NetworkIdentity>(player->GetComponent<NetworkIdentity>());
            if (!connection.Player.Get() || !Spawn(*player, id)) {
                engine::Log::Error("Player object of connection " + Text(id) + " could not be spawned");
                connection.Player = {};
            }
        }
    }
    if (OnServerConnect) engine::Guard("OnServerConnect", [&] { OnServerConnect(id); });
}

void NetworkServer::HandleDisconnect(ConnectionId id) {
    auto it = _connections.find(id);
    if (it == _connections.end()) return;
    // The peer is gone: nothing more goes to it while its objects are torn down.
    it->second.Closing = true;
    for (auto& log : it->second.Log) log.Flush();
    for (auto& [netId, identity] : _spawned) identity->_observers.erase(id);
    NetworkIdentity* player = it->second.Player.Get();
    // The player object stops first: its stop handler still finds the
    // connection's other objects in place.
    if (player) {
        player->ForEachBehaviour([&](NetworkedComponent& behaviour) {
            engine::Guard("OnStopServer of player " + Text(player->NetId()), [&] { behaviour.OnStopServer(); });
        });
    }
    // A copy, because Destroy goes through Unspawn, which erases from Owned during the loop. It is
    // taken after the player's stop handlers, so objects they spawned for this connection are
    // included.
    std::vector<uint32_t> owned = it->second.Owned;
    for (uint32_t netId : owned) {
        NetworkIdentity* identity = Find(netId);
        if (!identity || identity == player) continue;
        Destroy(identity->GetGameObject());
    }
    // The player is taken down by hand, as Destroy would go through Unspawn and call OnStopServer
    // again. The test of _server covers a stop handler that already unspawned the object.
    if (player && player->_server == this) {
        // Its stop handler already ran.
        uint32_t netId = player->NetId();
        for (ConnectionId observer : player->_observers) SendDestroy(netId, observer);
        player->_observers.clear();
        _spawned.erase(netId);
        player->_server = nullptr;
        player->GetGameObject().World().Destroy(&player->GetGameObject());
    }
    _connections.erase(id);
    // A second sweep, because until the entry was erased, an object spawned by a stop handler
    // could still take this connection as an observer.
    for (auto& [netId, identity] : _spawned) identity->_observers.erase(id);
    _interestDirty = true;
    if (OnServerDisconnect) engine::Guard("OnServerDisconnect", [&] { OnServerDisconnect(id); });
}

template <class LineFn>
void NetworkServer::Fault(ConnectionId id, Connection& connection, LogKind kind, LineFn&& line) {
    // A client call arriving here is a peer in the wrong role, logged as an error like on every side.
    auto level = kind == kClientCall || kind == kTargetCall ? engine::LogLevel::Error : engine::LogLevel::Warning;
    connection.Log[kind].Write(level, World().Time(), std::forward<LineFn>(line));
    Fault(id, connection);
}

void NetworkServer::Fault(ConnectionId id, Connection& connection) {
    // Compared with ==, so the limit acts once: faults counted after it don't log or disconnect
    // again.
    if (++connection.Faults == _settings.MaxMalformedMessages) {
        for (auto& log : connection.Log) log.Flush();
        engine::Log::Warning("Connection " + Text(id) + " disconnected: too many malformed or refused messages");
        Disconnect(id);
    }
}

bool NetworkServer::TakeCommandToken(ConnectionId id, Connection& connection) {
    double now = World().Time();
    // Tokens grow with time up to the burst, and each message costs one. At 20 per second and a
    // burst of 40, a client that used them all has 10 again after half a second. LastRefill moves
    // on refusals too, so no time is credited twice.
    connection.Tokens = std::min(_settings.CommandBurst,
                                 connection.Tokens + (now - connection.LastRefill) * _settings.CommandsPerSecond);
    connection.LastRefill = now;
    if (connection.Tokens >= 1) {
        connection.Tokens -= 1;
        return true;
    }
    ++_counters.RateLimited;
    // Flood counts the refused messages of one run, and a full second without a refusal starts a
    // new run. Only the first of a run writes the warning. Reaching MaxFloodMessages disconnects,
    // so a shorter overrun costs messages but not the connection.
    if (now - connection.LastOverRate >= 1.0) connection.Flood = 0;
    connection.LastOverRate = now;
    if (++connection.Flood == 1)
        connection.Log[kOverRate].Write(engine::LogLevel::Warning, now,
                             [&] { return "Connection " + Text(id) + " is over its message rate; messages dropped"; });
    if (connection.Flood == _settings.MaxFloodMessages) {
        for (auto& log : connection.Log) log.Flush();
        engine::Log::Warning("Connection " + Text(id) + " disconnected: it kept sending over its message rate");
        Disconnect(id);
    }
    return false;
}

void NetworkServer::HandleData(ConnectionId id, Channel channel, std::span<const uint8_t> data) {
    auto it = _connections.find(id);
    if (it == _connections.end() || it->second.Closing) return;
    Connection& connection = it->second;
    if (_tally) _tally->AddUp(KindOf(data), data.size());
    // Every message costs its token before it is even read: refused, unknown
    // and broken ones flood the server as well as good ones do.
    if (!TakeCommandToken(id, connection)) return;
    NetworkReader reader(data, this);
    auto type = static_cast<MessageType>(reader.ReadByte());
    if (reader.Ok() && type == MessageType::Command) return HandleCommand(id, connection, channel, reader);
    ++_counters.Malformed;
    if (reader.Ok() && (type == MessageType::ClientCall || type == MessageType::TargetCall)) {
        // Client calls run on clients only; one that arrives here is refused.
        reader.ReadVarUInt32();
        reader.ReadByte();
        const CallInfo* call = CallRegistry::Find(reader.ReadUInt32());
        if (reader.Ok() && call && call->Kind != CallKind::Command)
            return Fault(id, connection, call->Kind == CallKind::ClientCall ? kClientCall : kTargetCall, [&] {
                return std::string(call->Kind == CallKind::ClientCall ? "RPC " : "TargetRPC ") + call->Name +
                       " called on server.";
            });
    }
    Fault(id, connection);
}

// Runs one command after checks that go from the message to the sender: known command, right
// channel, live object, matching component, owner. The arguments are still unread by then; Invoke
// takes them from the same reader, so the header has to be read here completely and in order.
void NetworkServer::HandleCommand(ConnectionId id, Connection& connection, Channel channel, NetworkReader& reader) {
    uint32_t netId = reader.ReadVarUInt32();
    uint8_t index = reader.ReadByte();
    const CallInfo* call = CallRegistry::Find(reader.ReadUInt32());
    if (!reader.Ok() || !call || call->Kind != CallKind::Command) {
        ++_counters.Malformed;
        return Fault(id, connection);
    }
    if (call->Channel == Channel::Reliable && channel != Channel::Reliable) {
        // Only moves may be lost or reordered; anything else that comes this way is forged.
        ++_counters.WrongChannel;
        return Fault(id, connection, kWrongChannel, [&] {
            return "Command " + call->Name + " refused: connection " + Text(id) + " sent it unreliably";
        });
    }
    NetworkIdentity* identity = Find(netId);
    if (!identity) {
        // Gone since the client sent it: normal, not the sender's fault.
        ++_counters.UnknownObject;
        return;
    }
    NetworkedComponent* target = identity->Behaviour(index);
    // IsFor has to pass before Invoke gets the component as its target, since the index comes from
    // the wire and could name a component of another type.
    if (!target || !call->IsFor(*target)) {
        ++_counters.Malformed;
        return Fault(id, connection);
    }
    if (identity->ConnectionToClient() != id) {
        ++_counters.Refused;
        return Fault(id, connection, kNotOwner, [&] {
            return "Command " + call->Name + " refused: connection " + Text(id) + " does not own object " + Text(netId);
        });
    }
    bool wellFormed = true;
    // While _commandFrom is set, RefuseRunningCommand attaches a problem to this command. The old
    // refusal is cleared first, or it would be blamed on this sender. A handler that throws leaves
    // wellFormed true, so that case falls to the test of ran at the end.
    _commandFrom = id;
    _commandRefusal.clear();
    bool ran = engine::GuardLazy([&] { return "Command " + call->Name; },
                                 [&] { wellFormed = call->Invoke(*target, reader); });
    _commandFrom = 0;
    if (!wellFormed) {
        ++_counters.Malformed;
        return Fault(id, connection);
    }
    if (!_commandRefusal.empty()) {
        ++_counters.RefusedArguments;
        return Fault(id, connection, kArguments, [&] {
            return "Command " + call->Name + " from connection " + Text(id) + " refused: " + _commandRefusal;
        });
    }
    // A handler that threw has been logged by the guard; a peer that keeps
    // making it throw is cut off like one that sends broken messages.
    if (!ran) Fault(id, connection);
}

// For a problem found after the handler has returned, when _commandFrom no longer tells the
// sender, so the caller names connection and command itself. It counts as a fault like an
// immediate refusal; if the connection is gone, nothing happens.
void NetworkServer::RefuseCommandLater(ConnectionId connection, std::string_view command, const std::string& problem) {
    auto it = _connections.find(connection);
    if (it == _connections.end()) return;
    ++_counters.RefusedArguments;
    Fault(connection, it->second, kArguments, [&] {
        return "Command " + std::string(command) + " from connection " + Text(connection) + " refused: " + problem;
    });
}

void NetworkServer::RefuseRunningCommand(const std::string& problem) {
    if (_commandFrom == 0) {
        engine::Log::Warning("Arguments refused: " + problem);
        return;
    }
    // The first problem is kept, so one command yields one fault however many arguments are
    // refused. HandleCommand acts on it once the handler has returned.
    if (_commandRefusal.empty()) _commandRefusal = problem;
}

}  // namespace net
