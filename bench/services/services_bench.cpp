// The stand-in's throughput for log-in and score upload, and what one web
// request costs the game's frame loop (time spent in its own calls, never
// waiting: the loop only hands requests over and polls).

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "services/http_client.h"
#include "services/transfer_records.h"
#include "services/web_requests_manager.h"
#include "tests/config/config_test_support.h"
#include "tools/webservice/http_server.h"
#include "tools/webservice/service_api.h"

namespace {

constexpr const char* Key = "bench-server-key";

struct StandIn {
    config::testing::TempFolder Folder;
    webservice::ServiceConfig Config = [this] {
        webservice::ServiceConfig c;
        c.ApiKey = Key;
        c.Port = 0;
        c.Database = Folder.Path() / "bench.sqlite";
        return c;
    }();
    webservice::ServiceApi Api{Config};
    webservice::HttpServer Server{Api, Config};
    std::string UserId;

    StandIn() {
        Api.Handle({"POST", "auth/signup", {},
                    services::WriteRecord(services::SignUpCredentialsDTO{"bench", "b@x.org", "bench-password", ""})});
        UserId = services::ReadRecord<services::AuthTokenDTO>(
                     Api.Handle({"POST", "auth/login", {},
                                 services::WriteRecord(services::UserCredentialsDTO{"bench", "bench-password"})})
                         .Body)
                     ->id;
    }
};

// Keeps `inFlight` requests going until `total` have completed; returns how many succeeded.
template <class MakeRequest>
int RunRequests(services::HttpClient& http, int total, int inFlight, MakeRequest make) {
    int started = 0, done = 0, ok = 0;
    const auto start = [&] {
        http.Send(make(started++), [&](const services::HttpResponse& r) {
            ++done;
            ok += r.Succeeded() ? 1 : 0;
        });
    };
    while (started < std::min(total, inFlight)) start();
    while (done < total) {
        http.Poll();
        while (started < total && started - done < inFlight) start();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return ok;
}

void BM_StandInLogIn(benchmark::State& state) {
    StandIn service;
    services::HttpClient http;
    const std::string body = services::WriteRecord(services::UserCredentialsDTO{"bench", "bench-password"});
    int requests = 0;
    for (auto _ : state) {
        const int ok = RunRequests(http, 8, 4, [&](int) {
            return services::HttpRequest{"POST", service.Server.BaseUrl() + "auth/login",
                                         {{"Content-Type", "application/json"}}, body, true};
        });
        if (ok != 8) state.SkipWithError("a log-in failed");
        requests += 8;
    }
    state.counters["requests_per_second"] = benchmark::Counter(requests, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StandInLogIn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_StandInScoreUpload(benchmark::State& state) {
    StandIn service;
    services::HttpClient http;
    const std::string body = services::WriteRecord(services::ScoreEndMatch{{{service.UserId, 1000}}});
    int requests = 0;
    int match = 0;
    for (auto _ : state) {
        const int ok = RunRequests(http, 64, 8, [&](int) {
            return services::HttpRequest{"POST",
                                         service.Server.BaseUrl() + "ranking/score",
                                         {{"Content-Type", "application/json"},
                                          {"server-api-key", Key},
                                          {"match-id", "bench-" + std::to_string(match++)}},
                                         body,
                                         true};
        });
        if (ok != 64) state.SkipWithError("an upload failed");
        requests += 64;
    }
    state.counters["requests_per_second"] = benchmark::Counter(requests, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StandInScoreUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

// Time inside the game's calls for one request from start to completion: the
// call that starts it and every frame's poll until its reply is handled.
template <class Start>
void FrameCost(benchmark::State& state, bool server, Start startRequest) {
    StandIn service;
    engine::LogCapture quiet;
    engine::RealClock clock;
    engine::World world(clock, 1);
    services::WebServiceSettings settings;
    settings.BaseUrl = service.Server.BaseUrl();
    settings.ApiKey = server ? Key : "";
    settings.DataFolder = service.Folder.Path() / "server";
    auto& web = world.CreateGameObject("Web").AddComponent<services::WebRequestsManager>(server, "bench", settings);
    world.Frame();
    while (web.InFlight() > 0) web.Pump();  // the version published at start

    using Clock = std::chrono::steady_clock;
    double worstPoll = 0;
    int64_t slowPolls = 0, polls = 0;
    for (auto _ : state) {
        bool done = false;
        Clock::duration spent{};
        auto t0 = Clock::now();
        startRequest(web, service, done);
        spent += Clock::now() - t0;
        while (!done) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));  // the rest of a frame
            t0 = Clock::now();
            web.Pump();
            const auto poll = Clock::now() - t0;
            const double micros = std::chrono::duration<double, std::micro>(poll).count();
            worstPoll = std::max(worstPoll, micros);
            ++polls;
            slowPolls += micros > 1000.0 ? 1 : 0;
            spent += poll;
        }
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
    }
    state.counters["worst_poll_us"] = worstPoll;
    // Polls over a millisecond, per million: scheduling noise on a loaded host shows here too.
    state.counters["slow_polls_ppm"] = polls ? 1e6 * static_cast<double>(slowPolls) / static_cast<double>(polls) : 0;
}

void BM_FrameCostOfOneRequest(benchmark::State& state) {
    FrameCost(state, true, [](services::WebRequestsManager& web, StandIn& service, bool& done) {
        web.GetMMR(service.UserId, {}, [&done](std::optional<services::MMROfId>) { done = true; });
    });
}
BENCHMARK(BM_FrameCostOfOneRequest)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same for a score upload, which is first written to the outbox.
void BM_FrameCostOfOneScoreUpload(benchmark::State& state) {
    int match = 0;
    FrameCost(state, true, [&match](services::WebRequestsManager& web, StandIn& service, bool& done) {
        web.UploadRanking("frame-" + std::to_string(match++), {{service.UserId, "bench", 1, 1000, false}}, {}, {},
                          [&done](services::DeliveryOutcome) { done = true; });
    });
}
BENCHMARK(BM_FrameCostOfOneScoreUpload)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
