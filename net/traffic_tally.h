#pragma once
// Bytes a server sends and receives, by kind of message: which remote call,
// which object's spawn, which component's changed variables, poses, destroys.
// A diagnostic: a server counts only while a tally is handed to it
// (NetworkServer::CountTraffic), and then pays for naming each message.
// The figures are the framework's own bytes; the transport's framing comes on top.

#include <cstdint>
#include <map>
#include <string>

namespace net {

struct TrafficCount {
    uint64_t Messages = 0;
    uint64_t Bytes = 0;
};

struct TrafficTally {
    std::map<std::string, TrafficCount> Down;  // server to clients, every copy counted
    std::map<std::string, TrafficCount> Up;    // clients to server

    void AddDown(const std::string& kind, size_t bytes) { Add(Down, kind, bytes); }
    void AddUp(const std::string& kind, size_t bytes) { Add(Up, kind, bytes); }
    void Clear() {
        Down.clear();
        Up.clear();
    }
    // One line per kind, largest first: bytes per second per client and messages per second
    // per client over `clientSeconds` (clients times seconds).
    std::string Report(double clientSeconds) const;

private:
    static void Add(std::map<std::string, TrafficCount>& table, const std::string& kind, size_t bytes) {
        TrafficCount& count = table[kind];
        ++count.Messages;
        count.Bytes += bytes;
    }
};

}  // namespace net
