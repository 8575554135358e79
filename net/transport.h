#pragma once
// What the networking framework needs from a transport. Two implementations:
// ENet over UDP for real play, and an in-memory one for unit tests.
//
// Everything is polled from the main thread: Poll() hands over what arrived
// since the last call, including connection and disconnection events, and
// Flush() pushes out what was sent.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace net {

// Server-side id of one connection; ids are never reused within a server's
// life, so a stale id can never reach a newer peer. 0 is "no connection".
using ConnectionId = uint32_t;

enum class Channel : uint8_t {
    Reliable = 0,    // reliable and ordered: spawns, sync blocks, commands, calls
    Unreliable = 1,  // unreliable, sequenced: movement
};
inline constexpr int kChannelCount = 2;

struct TransportEvent {
    enum class Type { Connected, Disconnected, Data };
    Type Kind = Type::Data;
    ConnectionId Connection = 0;  // always 0 on a client
    net::Channel Channel = Channel::Reliable;
    std::vector<uint8_t> Data;
};

struct TransportSettings {
    // Far below ENet's 32 MB defaults: nothing in this game comes near, and a
    // peer must not make the server hold that much.
    size_t MaxPacketBytes = 64 * 1024;
    size_t MaxWaitingBytes = 256 * 1024;
    size_t PeersPerAddress = 4;
    size_t MaxConnections = 256;
    uint32_t ConnectTimeoutMs = 5000;
    // A connection that answers nothing for this long is dropped.
    uint32_t IdleTimeoutMs = 10000;
    // A peer that asked to connect and has not finished the handshake this
    // long after its first packet loses its slot, so requests that are never
    // followed up cannot keep newcomers out.
    uint32_t HandshakeTimeoutMs = 2000;
    // New connection attempts from one address within one second beyond this
    // are turned away.
    uint32_t ConnectAttemptsPerAddressPerSecond = 8;
};

inline constexpr size_t kAllEvents = static_cast<size_t>(-1);

class ServerTransport {
public:
    virtual ~ServerTransport() = default;
    // Port 0 picks a free port; Port() tells which.
    virtual bool Start(uint16_t port) = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
    virtual uint16_t Port() const = 0;
    virtual bool Send(ConnectionId connection, Channel channel, std::span<const uint8_t> data) = 0;
    // False once the peer is gone, even before its Disconnected event is polled.
    virtual bool IsOpen(ConnectionId connection) const = 0;
    // Sends what is queued for the connection, then closes it; its Disconnected
    // event comes from the next Poll.
    virtual void Disconnect(ConnectionId connection) = 0;
    // Appends at most maxEvents events; the rest wait for the next call.
    virtual void Poll(std::vector<TransportEvent>& events, size_t maxEvents = kAllEvents) = 0;
    virtual void Flush() = 0;
    // The largest message Send accepts.
    virtual size_t MaxMessageBytes() const = 0;
    // Smoothed round-trip time in milliseconds; 0 for an unknown connection.
    virtual double RoundTripMilliseconds(ConnectionId connection) const = 0;
};

class ClientTransport {
public:
    virtual ~ClientTransport() = default;
    // Starts connecting; Connected or Disconnected (failure, time-out) follows from Poll.
    virtual bool Connect(const std::string& host, uint16_t port) = 0;
    virtual void Disconnect() = 0;
    virtual bool Connected() const = 0;
    virtual bool Send(Channel channel, std::span<const uint8_t> data) = 0;
    virtual void Poll(std::vector<TransportEvent>& events) = 0;
    virtual void Flush() = 0;
    virtual size_t MaxMessageBytes() const = 0;
    // Smoothed round-trip time in milliseconds; 0 when not connected.
    virtual double RoundTripMilliseconds() const = 0;
};

}  // namespace net
