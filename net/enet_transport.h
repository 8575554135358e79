#pragma once
// ENet behind the transport interface: channel 0 reliable ordered, channel 1
// unreliable sequenced, bounded packets and waiting data, a few peers per
// address, connect and idle time-outs.

#include <memory>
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
    void Poll(std::vector<TransportEvent>& events) override;
    void Flush() override;
    double RoundTripTime(ConnectionId connection) const override;
    // Since Start. ENet counts in 32 bits: compare two readings modulo 2^32.
    WireTraffic Traffic() const;

private:
    TransportSettings _settings;
    std::string _bindAddress;
    _ENetHost* _host = nullptr;
    uint16_t _port = 0;
    ConnectionId _nextId = 1;
    std::unordered_map<ConnectionId, _ENetPeer*> _peers;
    std::vector<ConnectionId> _closedByUs;
};

class EnetClientTransport : public ClientTransport {
public:
    explicit EnetClientTransport(TransportSettings settings = {});
    ~EnetClientTransport() override;

    bool Connect(const std::string& host, uint16_t port) override;
    void Disconnect() override;
    bool Connected() const override { return _state == State::Connected; }
    bool Send(Channel channel, std::span<const uint8_t> data) override;
    void Poll(std::vector<TransportEvent>& events) override;
    void Flush() override;
    double RoundTripTime() const override;

private:
    enum class State { Idle, Connecting, Connected, Closing };
    void DestroyHost();

    TransportSettings _settings;
    _ENetHost* _host = nullptr;
    _ENetPeer* _peer = nullptr;
    State _state = State::Idle;
    uint32_t _connectStartMs = 0;
    uint32_t _closeStartMs = 0;
    bool _reportDisconnect = false;
};

}  // namespace net
