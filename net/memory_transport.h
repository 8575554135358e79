#pragma once
// An in-memory network with the transport interface, for unit tests. Servers
// listen on a port number of this network only; clients connect to it by that
// number. Faults can be injected on delivered data: drop, duplicate, truncate
// and delay, from a seeded generator so a failing run repeats.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <unordered_map>

#include "net/transport.h"

namespace net {

class MemoryServerTransport;

struct TransportFaults {
    double DropChance = 0;
    double DuplicateChance = 0;
    double TruncateChance = 0;
    // Every message waits this many polls of its receiver before it arrives,
    // and up to JitterPolls more, drawn for each message (order is kept).
    int DelayPolls = 0;
    int JitterPolls = 0;
    // Faults only touch this channel when set; both channels otherwise.
    std::optional<Channel> OnlyChannel;
};

class MemoryNetwork {
public:
    explicit MemoryNetwork(uint64_t seed = 1, TransportSettings settings = {});
    ~MemoryNetwork();
    MemoryNetwork(const MemoryNetwork&) = delete;
    MemoryNetwork& operator=(const MemoryNetwork&) = delete;

    std::unique_ptr<ServerTransport> CreateServer();
    std::unique_ptr<ClientTransport> CreateClient();

    void SetFaults(const TransportFaults& faults) { _faults = faults; }
    // Number of data messages the faults dropped, duplicated or truncated.
    size_t FaultsApplied() const { return _faultsApplied; }

    struct Endpoint;

private:
    friend class MemoryServerTransport;
    friend class MemoryClientTransport;

    struct Pending {
        int PollsLeft = 0;
        TransportEvent Event;
    };

    void Deliver(Endpoint& to, TransportEvent event, bool applyFaults);
    Endpoint* Find(uint32_t endpointId);

    TransportSettings _settings;
    TransportFaults _faults;
    std::mt19937_64 _rng;
    size_t _faultsApplied = 0;
    uint32_t _nextEndpoint = 1;
    std::unordered_map<uint32_t, Endpoint*> _endpoints;
    std::unordered_map<uint32_t, MemoryServerTransport*> _servers;
    std::unordered_map<uint16_t, uint32_t> _listening;  // port -> server endpoint
    uint16_t _nextPort = 40000;
};

}  // namespace net
