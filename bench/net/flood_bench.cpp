// One client sending as fast as it can at a server that runs other matches.
// Each match has a World of its own with six moving networked objects whose
// state is published to the match's own client. Three phases of equal length:
// before, during and after the flood. Reports the matches' frame time (mean
// and worst), the server world's frame (receive, send) and the process's
// resident memory at the end of each phase.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/physics/sphere_collider.h"
#include "net/enet_transport.h"
#include "net/messages.h"
#include "records/match_extensions.h"
#include "tests/net/test_objects.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

// A mech stand-in: walks a circle and publishes where it is.
class Walker : public NetworkedComponent {
public:
    Synced<glm::vec3> At{this, "At"};
    float Phase = 0.0f;
    // Sent unreliably, as moves are: only the rate limit can stop a flood of them.
    static const Command<Walker, glm::vec3> kCmdNudge;
    void HandleCmdNudge(glm::vec3) {}
    void FixedUpdate() override {
        Phase += World().FixedDeltaTime();
        glm::vec3 p(std::cos(Phase) * 5.0f, 1.08f, std::sin(Phase) * 5.0f);
        GetTransform().SetPosition(p);
        At.Set(p);
    }
};

inline const Command<Walker, glm::vec3> Walker::kCmdNudge{"CmdNudge", &Walker::HandleCmdNudge, Channel::Unreliable};

struct Match {
    engine::ManualClock Clock;
    engine::World World{Clock, 5};
};

// Sends commands for an object that does not exist, without pause; connects
// again whenever it is cut off.
void Flood(uint16_t port, std::atomic<bool>& running, std::atomic<uint64_t>& sent) {
    EnetClientTransport client(TransportSettings{}, "127.0.4.1");
    NetworkWriter w;
    w.WriteByte(static_cast<uint8_t>(MessageType::Command));
    w.WriteVarUInt(123456);
    w.WriteByte(0);
    w.WriteUInt32(Walker::kCmdNudge.Id());
    w.WriteVector3({1, 2, 3});
    std::vector<TransportEvent> events;
    while (running) {
        if (!client.Connected()) {
            client.Connect("127.0.0.1", port);
            for (int i = 0; i < 2000 && running && !client.Connected(); ++i) {
                events.clear();
                client.Poll(events);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
        for (int i = 0; i < 64 && client.Connected(); ++i, ++sent) client.Send(Channel::Unreliable, w.Data());
        events.clear();
        client.Poll(events);
        client.Flush();
    }
}

void BM_FloodAgainstRunningMatches(benchmark::State& state) {
    const int matches = static_cast<int>(state.range(0));
    // Frames at the server's 50 Hz, so the flood runs against real time.
    const int framesPerPhase = 150;
    test::Rig rig(std::make_unique<EnetServerTransport>(TransportSettings{}, "127.0.0.1"));
    if (!rig.Server->Start(0)) {
        state.SkipWithError("server did not start");
        return;
    }
    std::vector<std::unique_ptr<Match>> running;
    for (int m = 0; m < matches; ++m) {
        // Each player from an address of its own: the server takes only a few peers per address.
        auto& client =
            rig.AddClient(std::make_unique<EnetClientTransport>(TransportSettings{}, "127.0.3." + std::to_string(1 + m)));
        client.Connect("127.0.0.1", rig.Server->Port());
    }
    rig.StepUntil(
        [&] { return std::all_of(rig.Clients.begin(), rig.Clients.end(), [](auto* c) { return c->LocalPlayer(); }); },
        5000, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    auto connections = rig.Server->Connections();
    if (connections.size() != static_cast<size_t>(matches)) {
        state.SkipWithError("clients did not connect");
        return;
    }
    for (int m = 0; m < matches; ++m) {
        auto match = std::make_unique<Match>();
        Guid key = lobby::MatchExtensions::ToGuid("match " + std::to_string(m));
        rig.Server->PlayerOf(connections[m])->SetMatchKey(key);
        for (int i = 0; i < 6; ++i) {
            auto& object = test::BuildMech(match->World);
            object.AddComponent<Walker>().Phase = static_cast<float>(i);
            object.AddComponent<engine::SphereCollider>(0.5f);
            object.GetComponent<NetworkIdentity>()->SetMatchKey(key);
            rig.Server->Spawn(object, i == 0 ? connections[m] : 0);
        }
        running.push_back(std::move(match));
    }

    struct Phase {
        std::vector<double> MatchMicros, ServerMicros;
        double Megabytes = 0;
    };
    auto runPhase = [&](Phase& phase) {
        auto due = Clock::now();
        for (int f = 0; f < framesPerPhase; ++f) {
            due += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(due);
            auto start = Clock::now();
            for (auto& match : running) {
                match->Clock.Advance(0.02);
                match->World.Frame();
            }
            auto matchesDone = Clock::now();
            Clock::time_point serverDone;
            rig.AfterServerFrame = [&] { serverDone = Clock::now(); };
            rig.Step(1);  // the server world (receive, send), then the matches' clients
            phase.MatchMicros.push_back(std::chrono::duration<double, std::micro>(matchesDone - start).count());
            phase.ServerMicros.push_back(std::chrono::duration<double, std::micro>(serverDone - matchesDone).count());
        }
        phase.Megabytes = ResidentMegabytes();
    };
    auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v) sum += x;
        return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
    };
    auto worst = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    auto p99 = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() * 99 / 100];
    };

    for (auto _ : state) {
        Phase before, during, after;
        runPhase(before);
        std::atomic<bool> flooding{true};
        std::atomic<uint64_t> sent{0};
        std::thread flooder(Flood, rig.Server->Port(), std::ref(flooding), std::ref(sent));
        runPhase(during);
        flooding = false;
        flooder.join();
        runPhase(after);
        state.counters["match_frame_us_before"] = mean(before.MatchMicros);
        state.counters["match_frame_us_during"] = mean(during.MatchMicros);
        state.counters["match_frame_us_after"] = mean(after.MatchMicros);
        state.counters["match_frame_p99_us_before"] = p99(before.MatchMicros);
        state.counters["match_frame_p99_us_during"] = p99(during.MatchMicros);
        state.counters["match_frame_worst_us_during"] = worst(during.MatchMicros);
        state.counters["server_frame_us_before"] = mean(before.ServerMicros);
        state.counters["server_frame_us_during"] = mean(during.ServerMicros);
        state.counters["server_frame_p99_us_during"] = p99(during.ServerMicros);
        state.counters["server_frame_worst_us_during"] = worst(during.ServerMicros);
        state.counters["server_frame_us_after"] = mean(after.ServerMicros);
        state.counters["rss_mb_before"] = before.Megabytes;
        state.counters["rss_mb_during"] = during.Megabytes;
        state.counters["rss_mb_after"] = after.Megabytes;
        state.counters["flood_messages_written"] = static_cast<double>(sent.load());
        state.counters["flood_rate_limited"] = static_cast<double>(rig.Server->Counters().RateLimited);
        state.counters["flood_handled"] = static_cast<double>(rig.Server->Counters().UnknownObject);
    }
}
BENCHMARK(BM_FloodAgainstRunningMatches)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace net

BENCHMARK_MAIN();
