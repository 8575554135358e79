#pragma once
// One server world and several client worlds on manual clocks, stepped
// together over any transport. `Side` is a clock and a world (and whatever a
// suite puts in every world, such as a floor).

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/clock.h"
#include "engine/scene/world.h"
#include "net/network_client.h"
#include "net/network_server.h"

namespace testsupport {

template <class Side>
class NetRig {
public:
    engine::World& ServerWorld() { return *_server.World; }
    engine::World& ClientWorld(size_t i) { return *_clients.at(i)->World; }

    void Step(int frames = 1, double seconds = 0.02) {
        for (int i = 0; i < frames; ++i) {
            _server.Clock.Advance(seconds);
            _server.World->Frame();
            if (AfterServerFrame) AfterServerFrame();
            for (size_t c = 0; c < _clients.size(); ++c) {
                _clients[c]->Clock.Advance(ClientFrameSeconds ? ClientFrameSeconds(c, seconds) : seconds);
                _clients[c]->World->Frame();
            }
            if (AfterFrame) AfterFrame();
        }
    }

    bool StepUntil(const std::function<bool()>& done, int maxFrames, const std::function<void()>& wait = {}) {
        for (int i = 0; i < maxFrames; ++i) {
            Step();
            if (done()) return true;
            if (wait) wait();
        }
        return false;
    }

    net::NetworkServer* Server = nullptr;
    std::vector<net::NetworkClient*> Clients;
    std::function<void()> AfterFrame;
    // Between the server's frame and the clients' (benchmarks time the server alone).
    std::function<void()> AfterServerFrame;
    // The length of client c's frame when the server's lasts `seconds`: set
    // it to make the clients' frames jitter.
    std::function<double(size_t client, double seconds)> ClientFrameSeconds;

protected:
    // A new client world with a client on `transport`.
    net::NetworkClient& AddClientSide(std::unique_ptr<net::ClientTransport> transport) {
        _clients.push_back(std::make_unique<Side>());
        auto& client = _clients.back()->World->AddSystem(std::make_unique<net::NetworkClient>(std::move(transport)));
        Clients.push_back(&client);
        return client;
    }

    Side _server;
    std::vector<std::unique_ptr<Side>> _clients;
};

}  // namespace testsupport
