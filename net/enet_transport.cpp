/*
 * Carries server and client connections over ENet, turning ENet's events into transport events
 * when Poll is called. On the server an accepted peer gets a number, kept both in _peers and in
 * the peer's data pointer; the two must change together, since a null pointer marks a peer as not
 * yet accepted or already detached. WatchHandshakes limits the peers that have not been accepted,
 * before and after the service loop. The client takes its one peer through connecting, connected
 * and closing. On both sides a local Disconnect is reported by the next Poll.
 */
#include "net/enet_transport.h"

#include <enet/enet.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>


namespace net {
namespace {

// ENet keeps global state; it is set up once per process and left for exit.
void EnsureEnet() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (enet_initialize() != 0) throw std::runtime_error("ENet could not be initialised");
    });
}

// The pointer holds a number, not an address; numbers start at 1, so 0 means no accepted
// connection.
uintptr_t IdOf(ENetPeer* peer) { return reinterpret_cast<uintptr_t>(peer->data); }

void ApplyLimits(ENetHost* host, const TransportSettings& settings) {
    host->maximumPacketSize = settings.MaxPacketBytes;
    host->maximumWaitingData = settings.MaxWaitingBytes;
    host->duplicatePeers = settings.PeersPerAddress;
}

void ApplyTimeouts(ENetPeer* peer, const TransportSettings& settings) {
    // The 0 keeps ENet's default retry limit. With IdleTimeoutMs at 10000, a peer that leaves
    // reliable data or pings unacknowledged may be dropped from 5000 ms on once its retries run
    // out, and at 10000 ms regardless.
    enet_peer_timeout(peer, 0, settings.IdleTimeoutMs / 2, settings.IdleTimeoutMs);
}

ENetPacket* MakePacket(Channel channel, std::span<const uint8_t> data) {
    return enet_packet_create(data.data(), data.size(),
                              channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
}

bool SendOn(ENetPeer* peer, Channel channel, std::span<const uint8_t> data) {
    ENetPacket* packet = MakePacket(channel, data);
    if (!packet) return false;
    if (enet_peer_send(peer, static_cast<enet_uint8>(channel), packet) != 0) {
        // ENet owns the packet only once it is queued; after a failed send it is still ours to
        // free.
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

TransportEvent DataEvent(ConnectionId id, const ENetEvent& event) {
    TransportEvent out;
    out.Kind = TransportEvent::Type::Data;
    out.Connection = id;
    out.Channel = event.channelID == 0 ? Channel::Reliable : Channel::Unreliable;
    out.Data.assign(event.packet->data, event.packet->data + event.packet->dataLength);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- server

EnetServerTransport::EnetServerTransport(TransportSettings settings, std::string bindAddress)
    : _settings(settings), _bindAddress(std::move(bindAddress)) {}

EnetServerTransport::~EnetServerTransport() { Stop(); }

bool EnetServerTransport::Start(uint16_t port) {
    if (_host) return false;
    EnsureEnet();
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, _bindAddress.c_str()) != 0) return false;
    address.port = port;
    _host = enet_host_create(&address, _settings.MaxConnections, kChannelCount, 0, 0);
    if (!_host) return false;
    ApplyLimits(_host, _settings);
    // Read back from the host: asked for port 0, the system picks one, and Port must return that
    // one.
    _port = _host->address.port;
    return true;
}

// Peers are told, but no Disconnected events follow, and reports still waiting in _closedByUs are
// dropped. _nextId runs on, so a restart does not hand out old ids.
void EnetServerTransport::Stop() {
    if (!_host) return;
    for (auto& [id, peer] : _peers) enet_peer_disconnect_now(peer, 0);
    _peers.clear();
    _closedByUs.clear();
    _halfOpen.clear();
    _attempts.clear();
    enet_host_flush(_host);
    enet_host_destroy(_host);
    _host = nullptr;
    _port = 0;
}

bool EnetServerTransport::Send(ConnectionId connection, Channel channel, std::span<const uint8_t> data) {
    auto it = _peers.find(connection);
    if (it == _peers.end() || data.size() > _settings.MaxPacketBytes) return false;
    return SendOn(it->second, channel, data);
}

void EnetServerTransport::Disconnect(ConnectionId connection) {
    auto it = _peers.find(connection);
    if (it == _peers.end()) return;
    // Detach first: ENet's own disconnect event for this peer comes later and
    // must not be reported twice.
    it->second->data = nullptr;
    enet_peer_disconnect_later(it->second, 0);
    _peers.erase(it);
    // The next Poll reports the close. A second call for this id finds no entry, so it is reported
    // once.
    _closedByUs.push_back(connection);
}

// These states last from ENet's answer to a connect request until its connect event, where Poll
// sets the data pointer.
static bool IsHalfOpen(const ENetPeer& peer) {
    return peer.data == nullptr &&
           (peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || peer.state == ENET_PEER_STATE_CONNECTION_PENDING ||
            peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED);
}

void EnetServerTransport::WatchHandshakes() {
    const uint32_t now = enet_time_get();
    // Unsigned subtraction keeps ages right when the millisecond clock wraps: a start at
    // 4294967290 and a now of 4 give 10.
    for (auto it = _attempts.begin(); it != _attempts.end();)
        it = now - it->second.WindowStartMs >= 1000 ? _attempts.erase(it) : std::next(it);
    // connectID tells apart two handshakes that used the same slot: a reused slot loses its old
    // entry and is counted below as a new attempt.
    for (auto it = _halfOpen.begin(); it != _halfOpen.end();)
        it = IsHalfOpen(*it->first) && it->first->connectID == it->second.ConnectId ? std::next(it)
                                                                                      : _halfOpen.erase(it);
    for (size_t i = 0; i < _host->peerCount; ++i) {
        ENetPeer* peer = &_host->peers[i];
        if (!IsHalfOpen(*peer)) continue;
        auto known = _halfOpen.find(peer);
        if (known == _halfOpen.end()) {
            Attempts& attempts = _attempts[peer->address.host];
            if (attempts.Count == 0) attempts.WindowStartMs = now;
            // Refused tries count too. With a limit of 5, the sixth from one address is reset, and
            // so are later ones until the window is 1000 ms old and its entry is erased.
            if (++attempts.Count > _settings.ConnectAttemptsPerAddressPerSecond) {
                ++_refusedAttempts;
                // A reset frees the slot without an event, which fits a peer that was never
                // reported as Connected.
                enet_peer_reset(peer);
                continue;
            }
            _halfOpen[peer] = {peer->connectID, now};
            // ENet's own retry limits for the handshake reply, shortened to match.
            enet_peer_timeout(peer, 0, _settings.HandshakeTimeoutMs, _settings.HandshakeTimeoutMs);
        } else if (now - known->second.FirstSeenMs > _settings.HandshakeTimeoutMs) {
            ++_handshakeTimeouts;
            _halfOpen.erase(known);
            enet_peer_reset(peer);
        }
    }
    // Half-open peers may hold at most half the slots. The oldest go first: an honest peer
    // finishes within a round trip, so the one waiting longest is the least likely to.
    const size_t cap = std::max<size_t>(1, _settings.MaxConnections / 2);
    // With 9 slots the cap is 4, with 1 slot it is 1. The comparison puts the greater age first,
    // so min_element finds the oldest.
    while (_halfOpen.size() > cap) {
        auto oldest = std::min_element(_halfOpen.begin(), _halfOpen.end(), [now](const auto& a, const auto& b) {
            return now - a.second.FirstSeenMs > now - b.second.FirstSeenMs;
        });
        ++_handshakeTimeouts;
        enet_peer_reset(oldest->first);
        _halfOpen.erase(oldest);
    }
}

void EnetServerTransport::Poll(std::vector<TransportEvent>& events, size_t maxEvents) {
    for (ConnectionId id : _closedByUs) events.push_back({TransportEvent::Type::Disconnected, id});
    _closedByUs.clear();
    if (!_host) return;
    WatchHandshakes();
    ENetEvent event;
    size_t taken = 0;
    // The count is tested before servicing, as an event fetched beyond the limit would be lost;
    // this way it waits for the next Poll.
    while (taken < maxEvents && enet_host_service(_host, &event, 0) > 0) {
        ++taken;
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                _halfOpen.erase(event.peer);
                ConnectionId id = _nextId++;
                event.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
                // Replaces the handshake time-out that WatchHandshakes may have set.
                ApplyTimeouts(event.peer, _settings);
                _peers[id] = event.peer;
                events.push_back({TransportEvent::Type::Connected, id});
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                auto id = static_cast<ConnectionId>(IdOf(event.peer));
                // Id 0 belongs to no accepted connection, so its data is dropped; the packet is
                // ours to free either way.
                if (id != 0) events.push_back(DataEvent(id, event));
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                auto id = static_cast<ConnectionId>(IdOf(event.peer));
                // ENet leaves this pointer alone when a slot is reused. Left set, it would hide
                // the next handshake there from IsHalfOpen.
                event.peer->data = nullptr;
                if (id != 0 && _peers.erase(id)) events.push_back({TransportEvent::Type::Disconnected, id});
                break;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
    }
    // Servicing may have let in new handshakes; they are limited now rather than at the next Poll.
    WatchHandshakes();
}

void EnetServerTransport::Flush() {
    if (_host) enet_host_flush(_host);
}

double EnetServerTransport::RoundTripMilliseconds(ConnectionId connection) const {
    auto it = _peers.find(connection);
    return it == _peers.end() ? 0.0 : static_cast<double>(it->second->roundTripTime);
}

WireTraffic EnetServerTransport::Traffic() const {
    if (!_host) return {};
    return {_host->totalSentData, _host->totalReceivedData, _host->totalSentPackets, _host->totalReceivedPackets};
}

// ---------------------------------------------------------------- client

EnetClientTransport::EnetClientTransport(TransportSettings settings, std::string bindAddress)
    : _settings(settings), _bindAddress(std::move(bindAddress)) {}

EnetClientTransport::~EnetClientTransport() {
    if (_peer && _state == State::Connected) enet_peer_disconnect_now(_peer, 0);
    DestroyHost();
}

// Reports nothing; callers add the event when one is due. Destroying the host frees its peers, so
// _peer must be cleared with it.
void EnetClientTransport::DestroyHost() {
    if (_host) {
        enet_host_flush(_host);
        enet_host_destroy(_host);
    }
    _host = nullptr;
    _peer = nullptr;
    _state = State::Idle;
}

// True means only that the attempt began; its outcome comes from Poll. An earlier connection is
// dropped without an event, and looking up the host name may block.
bool EnetClientTransport::Connect(const std::string& host, uint16_t port) {
    EnsureEnet();
    DestroyHost();
    _reportDisconnect = false;
    ENetAddress address{};
    if (enet_address_set_host(&address, host.c_str()) != 0) return false;
    address.port = port;
    ENetAddress local{};
    if (!_bindAddress.empty() && enet_address_set_host_ip(&local, _bindAddress.c_str()) != 0) return false;
    _host = enet_host_create(_bindAddress.empty() ? nullptr : &local, 1, kChannelCount, 0, 0);
    if (!_host) return false;
    ApplyLimits(_host, _settings);
    _peer = enet_host_connect(_host, &address, kChannelCount, 0);
    if (!_peer) {
        DestroyHost();
        return false;
    }
    ApplyTimeouts(_peer, _settings);
    _state = State::Connecting;
    _connectStartMs = enet_time_get();
    return true;
}

void EnetClientTransport::Disconnect() {
    if (_state == State::Connecting) {
        enet_peer_reset(_peer);
        DestroyHost();
        _reportDisconnect = true;
    } else if (_state == State::Connected) {
        // What was sent before still goes out; the host stays until the server
        // acknowledges or a short grace period ends.
        enet_peer_disconnect_later(_peer, 0);
        // In this state Send refuses, Poll drops incoming data, and ENet's later disconnect event
        // is not reported a second time.
        _state = State::Closing;
        _closeStartMs = enet_time_get();
        _reportDisconnect = true;
    }
}

bool EnetClientTransport::Send(Channel channel, std::span<const uint8_t> data) {
    if (_state != State::Connected || data.size() > _settings.MaxPacketBytes) return false;
    return SendOn(_peer, channel, data);
}

void EnetClientTransport::Poll(std::vector<TransportEvent>& events) {
    if (_reportDisconnect) {
        events.push_back({TransportEvent::Type::Disconnected});
        _reportDisconnect = false;
    }
    if (!_host) return;
    ENetEvent event;
    // A disconnect event destroys the host inside the loop, so _host is tested again each round.
    while (_host && enet_host_service(_host, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                if (_state == State::Connecting) {
                    _state = State::Connected;
                    events.push_back({TransportEvent::Type::Connected});
                }
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                if (_state == State::Connected) events.push_back(DataEvent(0, event));
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT: {
                // Must be read before DestroyHost sets Idle. A failed attempt counts as open too,
                // so Disconnected can come without a Connected before it.
                bool wasOpen = _state == State::Connected || _state == State::Connecting;
                DestroyHost();
                if (wasOpen) events.push_back({TransportEvent::Type::Disconnected});
                break;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
    }
    uint32_t now = enet_time_get();
    // If the loop destroyed the host, the state is Idle and neither branch touches the null _peer.
    if (_state == State::Connecting && now - _connectStartMs > _settings.ConnectTimeoutMs) {
        enet_peer_reset(_peer);
        DestroyHost();
        events.push_back({TransportEvent::Type::Disconnected});
    } else if (_state == State::Closing && now - _closeStartMs > 1000) {
        enet_peer_reset(_peer);
        DestroyHost();
    }
}

void EnetClientTransport::Flush() {
    if (_host) enet_host_flush(_host);
}

double EnetClientTransport::RoundTripMilliseconds() const {
    return _state == State::Connected ? static_cast<double>(_peer->roundTripTime) : 0.0;
}

}  // namespace net
