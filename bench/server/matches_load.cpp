// Many whole matches against one dedicated server process on loopback: the
// real web service stand-in, the server with its match maker, and six scripted
// clients per match that sign up, search, fill public matches and walk their
// mechs. Once every match runs, the server alone is measured:
//   - CPU per mech per tick: the thread's CPU time inside the server's frames
//     (lobby, network and every match World), paced at the server's frame rate,
//     over the fixed steps they made;
//   - heap per match: what the server's frames allocated and kept while the
//     matches were made and begun, divided by the matches;
//   - bytes per client and second each way on the wire (ENet's framing included).
// The clients run in the same process but outside the measured frames.
//
//   matches_load [--matches 50] [--seconds 10] [--by-kind]   (figures on stderr; the log goes
//                                                nowhere unless MATCHES_LOAD_LOG is set)
// --by-kind also prints the server's bytes per client by kind of message (costs server CPU).

#include <malloc.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "mech/movement_controller.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"
#include "net/enet_transport.h"
#include "net/network_server.h"
#include "net/traffic_tally.h"
#include "tests/e2e/match_rig.h"

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

}  // namespace

int main(int argc, char** argv) {
    int matches = 50;
    double seconds = 10.0;
    bool byKind = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--by-kind") == 0) byKind = true;
        if (i + 1 >= argc) continue;
        if (std::strcmp(argv[i], "--matches") == 0) matches = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    }
    if (matches < 1 || seconds <= 0.0) {
        std::fprintf(stderr, "usage: matches_load [--matches N] [--seconds S]\n");
        return 2;
    }
    // The lobby's lines would drown the figures, which go to stderr.
    if (!std::getenv("MATCHES_LOAD_LOG") && !std::freopen("/dev/null", "w", stdout)) return 1;

    // Matches that go on: the server's own zone, which does not close while measured, and no end check.
    app::ServerOptions options = e2e::QuickMatches();
    options.Zone = app::ZoneSettings{};
    options.Zone.FirstPause = 1e6f;
    options.MatchTiming.FirstCheck = 1e6;
    options.Transport.MaxConnections = static_cast<size_t>(matches) * 6 + 16;
    // Every player of the run comes from 127.0.0.1, six at a time: the per-address guards that keep one
    // host from taking the slots of a real server would turn most of them away.
    options.Transport.PeersPerAddress = options.Transport.MaxConnections;
    options.Transport.ConnectAttemptsPerAddressPerSecond = static_cast<uint32_t>(options.Transport.MaxConnections);
    e2e::MatchRig rig(options);
    if (!rig.StartServer()) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }

    // What the server's frames kept: what one frame takes and a later one gives back cancels out.
    int64_t serverHeap = 0;
    auto serverFrame = [&] {
        const size_t before = HeapInUse();
        rig.Server->Frame();
        serverHeap += static_cast<int64_t>(HeapInUse()) - static_cast<int64_t>(before);
    };
    auto frame = [&] {
        serverFrame();
        for (auto& client : rig.Clients) client->Frame();
        rig.Service.World.Frame();
    };
    // Every server frame counts, also those that run while an account waits for the service.
    rig.Accounts = std::make_unique<scripted::WebAccounts>(*rig.Web, frame);
    // Matches fill with players only: the lobby stage adds no bots while they come.
    rig.Server->Matches()->Settings.LobbyStage.TimeToClose = 32000;
    const int humans = matches * 6;
    // Accounts, log-ins and tickets first (the slow part: the service hashes
    // each password). Then the players connect six by six: one hosts (its
    // search finds no open match) and, once it has, the other five join it at
    // once. Searches that all come at once would each find no open match and
    // host their own, which the lobby stage would fill with bots. So the
    // matches start within seconds of each other and none has fought for long
    // before the measure.
    for (int i = 0; i < humans; ++i) {
        const std::string name = "load" + std::to_string(i);
        rig.Accounts->SignUp(name, "pass-" + name + "-9");
        rig.Service.Api->ConfirmUser(name);
    }
    std::vector<scripted::ClientPlan> plans;
    for (int i = 0; i < humans; ++i) {
        const std::string name = "load" + std::to_string(i);
        const auto account = rig.Accounts->LogIn(name, "pass-" + name + "-9").value_or(scripted::Account{});
        plans.push_back(rig.PlanOf(account, scripted::ClientRole::PublicPlayer));
    }
    auto inMatchLobbies = [&](size_t from) {
        const auto by = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto waiting = [&] {
            for (size_t c = from; c < rig.Clients.size(); ++c)
                if (rig.Clients[c]->MatchId().empty()) return true;
            return false;
        };
        while (waiting() && std::chrono::steady_clock::now() < by) frame();
    };
    for (size_t first = 0; first < plans.size(); first += 6) {
        rig.Connect(std::move(plans[first]));
        inMatchLobbies(first);
        for (size_t c = first + 1; c < first + 6; ++c) rig.Connect(std::move(plans[c]));
        inMatchLobbies(first + 1);
    }
    // Mechs that stand and may move. Measured once each has been: before its match
    // starts a mech stands and sends nothing.
    auto inPlay = [&] {
        size_t count = 0;
        for (auto& client : rig.Clients) {
            const mech::PlayerMechController* own = client->OwnMech();
            count += own && own->Stats && !own->Stats->IsDead.Get() && own->MovementController &&
                     own->MovementController->CanControl.Get();
        }
        return count;
    };
    std::vector<bool> wasInPlay(rig.Clients.size());
    size_t mechs = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        frame();
        for (size_t c = 0; c < rig.Clients.size(); ++c) {
            const mech::PlayerMechController* own = rig.Clients[c]->OwnMech();
            if (own && own->Stats && own->Stats->Life.Get() > 0 && !wasInPlay[c]) {
                wasInPlay[c] = true;
                ++mechs;
            }
        }
        if (mechs == static_cast<size_t>(humans) && rig.Server->Hosting()->RunningMatches() == static_cast<size_t>(matches))
            break;
    }
    if (mechs != static_cast<size_t>(humans)) {
        std::fprintf(stderr, "only %zu of %d mechs came into play\n", mechs, humans);
        for (auto& client : rig.Clients)
            std::fprintf(stderr, "  %s: phase %d, connected %d, match %s\n", client->Plan().UserName.c_str(),
                         static_cast<int>(client->CurrentPhase()), client->Network().IsConnected() ? 1 : 0,
                         client->MatchId().c_str());
        return 1;
    }
    const int64_t heapPerMatch = serverHeap / matches;

    const size_t inPlayAtStart = inPlay();
    const net::WireTraffic wire0 = rig.Server->Transport()->Traffic();
    net::TrafficTally tally;
    if (byKind) rig.Server->Server()->CountTraffic(&tally);
    double cpu = 0.0;
    const double world0 = rig.Clock.Now();
    // Paced like the server's own run loop: a frame per period, and no frames
    // spun between them that a real server would not run.
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / app::DedicatedServer::FrameRate));
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto next = std::chrono::steady_clock::now();
    int frames = 0;
    while (std::chrono::steady_clock::now() < end) {
        ++frames;
        next += period;
        if (next < std::chrono::steady_clock::now() - period) next = std::chrono::steady_clock::now();
        std::this_thread::sleep_until(next);
        const double c0 = ThreadCpuSeconds();
        rig.Server->Frame();
        cpu += ThreadCpuSeconds() - c0;
        for (auto& client : rig.Clients) client->Frame();
        rig.Service.World.Frame();
    }
    const double elapsed = rig.Clock.Now() - world0;
    const net::WireTraffic wire1 = rig.Server->Transport()->Traffic();
    rig.Server->Server()->CountTraffic(nullptr);
    const double ticks = elapsed / engine::World::kFixedDeltaTime;
    const double perMechTick = cpu / ticks / static_cast<double>(humans);
    const double clientSeconds = elapsed * humans;

    std::fprintf(stderr, "%d matches, %d scripted clients, %.1f s measured (%.0f ticks in %d server frames)\n", matches,
                 humans, elapsed, ticks, frames);
    std::fprintf(stderr, "  mechs alive and in control: %zu at the start, %zu at the end\n", inPlayAtStart, inPlay());
    std::fprintf(stderr, "  server CPU per mech per tick: %.2f us (budget 16.7 us)\n", perMechTick * 1e6);
    std::fprintf(stderr, "  server heap per match: %.1f kB (budget 2048 kB)\n", static_cast<double>(heapPerMatch) / 1024.0);
    const double down = static_cast<double>(wire1.BytesSent - wire0.BytesSent) / clientSeconds;
    const double up = static_cast<double>(wire1.BytesReceived - wire0.BytesReceived) / clientSeconds;
    const double datagramsDown = static_cast<double>(wire1.DatagramsSent - wire0.DatagramsSent) / clientSeconds;
    const double datagramsUp = static_cast<double>(wire1.DatagramsReceived - wire0.DatagramsReceived) / clientSeconds;
    constexpr double kUdpIpHeader = 28.0;
    std::fprintf(stderr, "  per client on the wire (ENet framing): down %.0f B/s, up %.0f B/s\n", down, up);
    std::fprintf(stderr,
                 "  per client with UDP/IPv4 headers: down %.0f B/s (budget 2048), up %.0f B/s (budget 1024); "
                 "%.1f / %.1f datagrams/s\n",
                 down + kUdpIpHeader * datagramsDown, up + kUdpIpHeader * datagramsUp, datagramsDown, datagramsUp);
    if (byKind) std::fputs(tally.Report(clientSeconds).c_str(), stderr);
    return 0;
}
