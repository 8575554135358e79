#pragma once
// ENet behind the transport interface: channel 0 reliable ordered, channel 1
// unreliable sequenced, bounded packets and waiting data, a few peers per
// address, connect and idle time-outs.

#include <memory>
#include <string>
#include <unordered_map>

#include "net/transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace net {

// What went over the socket, ENet's own headers, acknowledgements and pings
// included (UDP and IP headers not).
struct WireTraffic {
    uint64_t BytesSent = 0;
    uint64_t BytesReceived = 0;
    uint64_t DatagramsSent = 0;
    uint64_t DatagramsReceived = 0;
};

class EnetServerTransport : public ServerTransport {
public:
    explicit EnetServerTransport(TransportSettings settings = {}, std::string bindAddress = "0.0.0.0");
    ~EnetServerTransport() override;

    bool Start(uint16_t port) override;
    void Stop() override;
    bool Active() const override { return _host != nullptr; }
    uint16_t Port() const override { return _port; }
    bool Send(ConnectionId connection, Channel channel, std::span<const uint8_t> data) override;
    bool IsOpen(ConnectionId connection) const override { return _peers.count(connection) != 0; }
    void Disconnect(ConnectionId connection) override;
    void Poll(std::vector<TransportEvent>& events, size_t maxEvents = kAllEvents) override;
    void Flush() override;
    size_t MaxMessageBytes() const override { return _settings.MaxPacketBytes; }
    double RoundTripMilliseconds(ConnectionId connection) const override;
    // Since Start. ENet counts in 32 bits: compare two readings modulo 2^32.
    WireTraffic Traffic() const;

    // Slots taken back from peers that did not finish connecting in time (or
    // held more than half the slots), and attempts turned away for coming too
    // often from one address.
    uint64_t HandshakeTimeouts() const { return _handshakeTimeouts; }
    uint64_t RefusedAttempts() const { return _refusedAttempts; }

private:
    struct HalfOpen {
        uint32_t ConnectId = 0;
        uint32_t FirstSeenMs = 0;
    };
    struct Attempts {
        uint32_t WindowStartMs = 0;
        uint32_t Count = 0;
    };
    void WatchHandshakes();

    TransportSettings _settings;
    std::string _bindAddress;
    _ENetHost* _host = nullptr;
    uint16_t _port = 0;
    ConnectionId _nextId = 1;
    std::unordered_map<ConnectionId, _ENetPeer*> _peers;
    std::vector<ConnectionId> _closedByUs;
    std::unordered_map<_ENetPeer*, HalfOpen> _halfOpen;
    std::unordered_map<uint32_t, Attempts> _attempts;  // by IPv4 address
    uint64_t _handshakeTimeouts = 0;
    uint64_t _refusedAttempts = 0;
};

class EnetClientTransport : public ClientTransport {
public:
    // A bind address other than "" makes the client send from that local
    // address (tests use several loopback addresses).
    explicit EnetClientTransport(TransportSettings settings = {}, std::string bindAddress = "");
    ~EnetClientTransport() override;

    bool Connect(const std::string& host, uint16_t port) override;
    void Disconnect() override;
    bool Connected() const override { return _state == State::Connected; }
    bool Send(Channel channel, std::span<const uint8_t> data) override;
    void Poll(std::vector<TransportEvent>& events) override;
    void Flush() override;
    size_t MaxMessageBytes() const override { return _settings.MaxPacketBytes; }
    double RoundTripMilliseconds() const override;

private:
    enum class State { Idle, Connecting, Connected, Closing };
    void DestroyHost();

    TransportSettings _settings;
    std::string _bindAddress;
    _ENetHost* _host = nullptr;
    _ENetPeer* _peer = nullptr;
    State _state = State::Idle;
    uint32_t _connectStartMs = 0;
    uint32_t _closeStartMs = 0;
    bool _reportDisconnect = false;
};

}  // namespace net
