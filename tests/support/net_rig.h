#pragma once
// One server world and several client worlds on manual clocks, stepped
// together over any transport. `Side` is a clock and a world (and whatever a
// suite puts in every world, such as a floor).

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/clock.h"
#include "engine/scene/world.h"
#include "engine/scene/game_object.h"
#include "net/network_client.h"
#include "net/network_identity.h"
#include "net/network_server.h"

namespace testsupport {

template <class Side>
class NetRig {
public:
    engine::World& ServerWorld() { return *_server.World; }
    engine::World& ClientWorld(size_t i) { return *_clients.at(i)->World; }
    // Clock and world of each side, for a caller that steps them itself.
    Side& ServerSide() { return _server; }
    Side& ClientSide(size_t i) { return *_clients.at(i); }
    size_t ClientCount() const { return _clients.size(); }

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

    // As StepUntil on a real network: a short sleep after each frame lets the
    // packets travel.
    bool PumpUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        return StepUntil(done, maxFrames, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    }

    // The copy on client `client` of a server object's component, or nullptr.
    template <typename T>
    T* OnClient(size_t client, const engine::GameObject& serverObject) const {
        auto* identity = serverObject.GetComponent<net::NetworkIdentity>();
        net::NetworkIdentity* there = identity ? Clients.at(client)->Find(identity->NetId()) : nullptr;
        return there ? there->GetGameObject().GetComponent<T>() : nullptr;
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
