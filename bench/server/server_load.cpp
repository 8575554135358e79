// Whole-process load of the dedicated server: N matches of six mechs in one process on one
// thread, each match in its own world on the Crater map, the lobby world holding the network
// server. Every mech belongs to a client that walks it in a circle through grass and reports its
// poses at the owner's rate over the real transport, so each report goes through the server's
// move check and capsule. The clients are reduced to what the server sees of them: they read
// only which mech is theirs and the corrections they are sent, and their own work is not counted.
//
// With --fire the clients also fire their mechs' right arms as a player would: at the nearest
// other mech whenever the arm is ready (cooldown run down and energy for a shot), so the run
// carries the projectiles' spawns, the shots' effects and the damage they do. A mech that
// falls is brought back to full life, so six mechs walk and fire for the whole run.
//
// Prints, for each N: server CPU per mech per tick (lobby world with the transport, and every
// match world), heap per match by part, and bytes per client and second each way (application
// bytes; on ENet also the wire with ENet's framing and with UDP/IPv4 headers).
//
// With --bots every match is six bots fighting on the same map instead (the soak): a match
// that is down to one mech ends, its objects go, and a new one starts in the same world. It
// prints server CPU per wall second, CPU per mech per tick, heap per match, matches played,
// and whether every world came back to the objects it had before its first match; a world
// that did not fails the run.
//
//   server_load [--matches 1,50,200] [--seconds 10] [--transport enet|memory] [--real-time] [--quick]
//               [--bots] [--fire] [--by-kind]
// --by-kind also prints the server's bytes per client by kind of message (costs server CPU).

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "arena/bot_mech_controller.h"
#include "arena/bots_controller.h"
#include "arena/map_catalogue.h"
#include "arena/maps_controller.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "mech/init_player.h"
#include "mech/movement_controller.h"
#include "mech/player_mech_controller.h"
#include "mech/pose_relay.h"
#include "mech/shooter_controller.h"
#include "mech/stats.h"
#include "mech/weapon_projectile.h"
#include "net/codec.h"
#include "net/enet_transport.h"
#include "net/memory_transport.h"
#include "net/messages.h"
#include "net/network_identity.h"
#include "net/network_server.h"
#include "net/pose_message.h"
#include "net/traffic_tally.h"
#include "records/match.h"
#include "tests/arena/weapon_rig.h"
#include "tests/mech/mech_rig.h"

namespace {

constexpr int kMechsPerMatch = 6;
constexpr double kTick = engine::World::kFixedDeltaTime;
constexpr float kCircleRadius = 1.5f;
constexpr const char* kMapName = "Crater";
constexpr const char* kPlayerTemplate = "bench/player";

struct Options {
    std::vector<int> Matches{1, 50, 200};
    double Seconds = 10.0;
    double Warmup = 2.0;
    bool Enet = true;
    // Frames back to back by default: a full server never waits between ticks, so this is the cost
    // that counts against the budget. At the real rate ENet's own timers (pings, throttling of
    // unreliable packets) act as they would in play, which bandwidth figures may want.
    bool RealTime = false;
    // Matches of bots instead of walking humans.
    bool Bots = false;
    // Walking humans that also fire.
    bool Fire = false;
    bool ByKind = false;
};

// ------------------------------------------------------------------ measuring

size_t HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Heap taken by what `build` makes.
template <class Fn>
size_t HeapOf(Fn&& build) {
    size_t before = HeapInUse();
    build();
    size_t after = HeapInUse();
    return after > before ? after - before : 0;
}

std::string Kilobytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f kB", bytes / 1024.0);
    return text;
}

// ------------------------------------------------------------------ one client

// A player's client as the server meets it: it learns its mech from the owned spawn, walks a
// circle at the mech's speed and reports the pose at the owner's rate, and takes the numbers of
// the corrections it is sent so its later reports count.
class LoadClient {
public:
    explicit LoadClient(std::unique_ptr<net::ClientTransport> transport) : _transport(std::move(transport)) {}

    bool Connect(uint16_t port) { return _transport->Connect("127.0.0.1", port); }
    bool Connected() const { return _transport->Connected(); }
    bool HasMech() const { return _mech != 0; }

    // The mech's mover (its index among the mech's networked components) and the circle it
    // walks, starting where it was spawned.
    void SetPath(uint8_t moverIndex, engine::Vector3 start, engine::Vector3 towardsCentre) {
        _moverIndex = moverIndex;
        _start = start;
        _inwards = glm::normalize(engine::Vector3(towardsCentre.x, 0.0f, towardsCentre.z));
        _across = {_inwards.z, 0.0f, -_inwards.x};
    }

    void Receive() {
        _events.clear();
        _transport->Poll(_events);
        for (const net::TransportEvent& event : _events) {
            if (event.Kind != net::TransportEvent::Type::Data)
                continue;
            BytesDown += event.Data.size();
            Read(event.Data);
        }
    }

    void Report(double now) {
        if (_mech == 0 || !_transport->Connected())
            return;
        if (now - _lastSent + 1e-6 < mech::MovementController::kPoseInterval)
            return;
        _lastSent = now;
        double angle = (now - _startTime) * _speed / kCircleRadius;
        float c = static_cast<float>(std::cos(angle));
        float s = static_cast<float>(std::sin(angle));
        engine::Vector3 centre = _start + _inwards * kCircleRadius;
        engine::Vector3 position = centre - _inwards * (kCircleRadius * c) + _across * (kCircleRadius * s);
        engine::Vector3 heading = _inwards * s + _across * c;
        engine::Quaternion rotation = glm::angleAxis(std::atan2(heading.x, heading.z), engine::kVectorUp);
        _writer.Reset();
        _writer.WriteByte(static_cast<uint8_t>(net::MessageType::Command));
        _writer.WriteVarUInt(_mech);
        _writer.WriteByte(_moverIndex);
        _writer.WriteUInt32(mech::MovementController::kCmdMove.Id());
        net::Write(_writer, net::PackedPose::Pack(position, rotation));
        net::Write(_writer, net::VarUInt32{_correction});
        if (_transport->Send(net::Channel::Unreliable, _writer.Data()))
            BytesUp += _writer.Size();
    }

    // The right arm at the mech with `target` as its network id (0 for none), as a released
    // attack stick sends it.
    void FireRightArm(uint8_t shooterIndex, uint32_t target) {
        if (_mech == 0 || !_transport->Connected())
            return;
        _writer.Reset();
        _writer.WriteByte(static_cast<uint8_t>(net::MessageType::Command));
        _writer.WriteVarUInt(_mech);
        _writer.WriteByte(shooterIndex);
        _writer.WriteUInt32(mech::ShooterController::kCmdUseRightArm.Id());
        net::Write(_writer, target);
        if (_transport->Send(net::Channel::Reliable, _writer.Data()))
            BytesUp += _writer.Size();
        ++Shots;
    }

    void Flush() { _transport->Flush(); }
    void StartWalking(double now, float speed) {
        _startTime = now;
        _speed = speed;
    }

    uint64_t BytesDown = 0;
    uint64_t BytesUp = 0;
    uint64_t Corrections = 0;
    uint64_t Shots = 0;

private:
    void Read(std::span<const uint8_t> data) {
        net::NetworkReader reader(data);
        auto type = static_cast<net::MessageType>(reader.ReadByte());
        if (type == net::MessageType::Batch) {
            while (reader.Ok() && !reader.AtEnd()) {
                const uint64_t length = reader.ReadVarUInt();
                const std::span<const uint8_t> message = reader.ReadBytes(length);
                if (reader.Ok())
                    Read(message);
            }
        } else if (type == net::MessageType::Spawn) {
            uint32_t netId = reader.ReadVarUInt32();
            // Numbered templates, as the server's client keeps them.
            const uint64_t number = reader.ReadVarUInt();
            std::optional<std::string> templateId;
            if (number == 0) {
                templateId = reader.ReadString();
                _templates.push_back(templateId.value_or(""));
            } else if (number <= _templates.size()) {
                templateId = _templates[number - 1];
            }
            uint8_t flags = reader.ReadByte();
            if (reader.Ok() && (flags & net::kSpawnOwned) &&
                templateId == mech::PlayerMechController::kTemplateId)
                _mech = netId;
        } else if (type == net::MessageType::TargetCall) {
            uint32_t netId = reader.ReadVarUInt32();
            reader.ReadByte();
            uint32_t call = reader.ReadUInt32();
            if (netId != _mech || call != mech::MovementController::kTargetCorrectPose.Id())
                return;
            net::Read<engine::Vector3>(reader);  // the correction keeps full precision
            net::Read<engine::Quaternion>(reader);
            uint32_t correction = net::Read<uint32_t>(reader);
            if (reader.Ok()) {
                _correction = correction;
                ++Corrections;
            }
        }
    }

    std::unique_ptr<net::ClientTransport> _transport;
    uint8_t _moverIndex = 0;
    std::vector<net::TransportEvent> _events;
    std::vector<std::string> _templates;
    net::NetworkWriter _writer;
    uint32_t _mech = 0;
    uint32_t _correction = 0;
    double _lastSent = -1e9;
    double _startTime = 0.0;
    float _speed = 0.0f;
    engine::Vector3 _start{0.0f}, _inwards{0.0f, 0.0f, 1.0f}, _across{1.0f, 0.0f, 0.0f};
};

// ------------------------------------------------------------------ the server

// The match object as its mechs and weapons find it among their parents: what the match makes
// (projectiles, areas) goes under it and leaves with it.
class MatchObject : public engine::Component, public mech::MatchReadiness, public mech::MatchScope {
public:
    explicit MatchObject(int16_t mapIndex) : _mapIndex(mapIndex) {}
    void PlayerReadyToPlay(mech::PlayerMechController&) override {}
    int16_t MapIndex() const override { return _mapIndex; }

private:
    int16_t _mapIndex;
};

struct MemoryParts {
    size_t World = 0;
    size_t Physics = 0;
    size_t Map = 0;    // map objects, colliders, navigation
    size_t Crowd = 0;  // of which the navigation crowd
    size_t Mechs = 0;
};

struct Match {
    std::unique_ptr<engine::World> World;
    engine::GameObject* Object = nullptr;  // what the mechs and their projectiles sit under
    net::Guid Key;
    std::string Id;
    std::vector<mech::MovementController*> Movers;
    std::vector<mech::ShooterController*> Shooters;
    std::vector<mech::Stats*> Stats;
};

struct Figures {
    int Matches = 0;
    double CpuPerMechTick = 0.0;     // seconds
    double CpuPerMechTickP99 = 0.0;  // seconds, the 99th percentile tick
    size_t HeapPerMatch = 0;
    MemoryParts LastMatch;
    double AppDown = 0.0, AppUp = 0.0;          // bytes per client and second
    double WireDown = 0.0, WireUp = 0.0;        // with ENet's framing
    double PacketsDown = 0.0, PacketsUp = 0.0;  // datagrams per client and second
    uint64_t Accepted = 0, Refused = 0, Corrections = 0;
    double ShotsPerMechSecond = 0.0;   // with --fire: right-arm commands sent during the measured ticks
    uint64_t Revived = 0;              // with --fire: mechs that fell and were given their life back
    double JudgedPerMechSecond = 0.0;  // moves that reached the check during the measured ticks
    std::string ByKind;                // with --by-kind
};

class Load {
public:
    Load(const Options& options, std::shared_ptr<const arena::MapCatalogue> maps, int mapIndex)
        : _options(options), _maps(std::move(maps)), _mapIndex(mapIndex) {
        mech::RobotParts::SharedCatalogue = mech::test::ShippedCatalogue();
        _lobby = std::make_unique<engine::World>(_clock, 1);
        // The weapons' templates too: the projectiles of --fire are built from them.
        _lobby->SetTemplateRegistry(&arena::test::WeaponTemplates());
        net::TransportSettings settings;
        settings.MaxConnections = 4000;
        // Every client comes from 127.0.0.1, and all of them connect at start.
        settings.PeersPerAddress = 4000;
        settings.ConnectAttemptsPerAddressPerSecond = 1'000'000;
        std::unique_ptr<net::ServerTransport> transport;
        if (options.Enet) {
            auto enet = std::make_unique<net::EnetServerTransport>(settings, "127.0.0.1");
            _enet = enet.get();
            transport = std::move(enet);
        } else {
            _memory = std::make_unique<net::MemoryNetwork>(1, settings);
            transport = _memory->CreateServer();
        }
        // As the dedicated server: one flush once every world has run its frame.
        net::ServerSettings serverSettings;
        serverSettings.FlushInNetworkSend = false;
        serverSettings.ReliableInterval = mech::PoseRelay::kInterval;
        _server =
            &_lobby->AddSystem(std::make_unique<net::NetworkServer>(std::move(transport), serverSettings));
        _server->PlayerFactory = [this](net::ConnectionId) {
            // Connections join the matches in the order they arrive, six to a match.
            size_t match = std::min(_joined++ / kMechsPerMatch, _matches.size() - 1);
            auto& player = _lobby->CreateGameObject("player");
            auto& identity = player.AddComponent<net::NetworkIdentity>();
            identity.SetTemplateId(kPlayerTemplate);
            identity.SetMatchKey(_matches[match]->Key);
            return &player;
        };
        if (!_server->Start(0))
            throw std::runtime_error("server did not start");
    }

    ~Load() {
        // The mechs leave with their worlds (and leave the server's lists), then the connections.
        _matches.clear();
        _server->Stop();
    }

    Figures Run(int matchCount) {
        Figures figures;
        figures.Matches = matchCount;
        size_t heapBefore = HeapInUse();
        for (int m = 0; m < matchCount; ++m) {
            // The last one: the first also pays for what the worlds share.
            figures.LastMatch = AddMatch(m);
        }
        ConnectClients(matchCount * kMechsPerMatch);
        SpawnMechs();
        figures.HeapPerMatch =
            (HeapInUse() - std::min(HeapInUse(), heapBefore)) / static_cast<size_t>(matchCount);

        // Warm up, then measure.
        // Walking speed as the mech's stats set it, once it is set up.
        for (size_t i = 0; i < _clients.size(); ++i)
            _clients[i]->StartWalking(_clock.Now(),
                                      _matches[i / kMechsPerMatch]->Movers[i % kMechsPerMatch]->Speed.Get());
        Tick(static_cast<int>(_options.Warmup / kTick), nullptr);
        uint64_t down0 = 0, up0 = 0, shots0 = 0;
        for (auto& client : _clients) {
            down0 += client->BytesDown;
            up0 += client->BytesUp;
            shots0 += client->Shots;
        }
        const uint64_t revived0 = _revived;
        net::WireTraffic wire0 = _enet ? _enet->Traffic() : net::WireTraffic{};
        uint64_t judged0 = Judged();
        std::vector<double> ticks;
        int measured = static_cast<int>(_options.Seconds / kTick);
        net::TrafficTally tally;
        if (_options.ByKind)
            _server->CountTraffic(&tally);
        Tick(measured, &ticks);
        _server->CountTraffic(nullptr);
        net::WireTraffic wire1 = _enet ? _enet->Traffic() : net::WireTraffic{};
        uint64_t judged1 = Judged();

        double mechs = static_cast<double>(matchCount * kMechsPerMatch);
        double clientSeconds = mechs * measured * kTick;
        double cpu = 0.0;
        for (double t : ticks)
            cpu += t;
        std::sort(ticks.begin(), ticks.end());
        figures.CpuPerMechTick = cpu / static_cast<double>(ticks.size()) / mechs;
        figures.CpuPerMechTickP99 = ticks[ticks.size() * 99 / 100] / mechs;
        uint64_t down1 = 0, up1 = 0, shots1 = 0;
        for (auto& client : _clients) {
            down1 += client->BytesDown;
            up1 += client->BytesUp;
            shots1 += client->Shots;
            figures.Corrections += client->Corrections;
        }
        figures.ShotsPerMechSecond = static_cast<double>(shots1 - shots0) / clientSeconds;
        figures.Revived = _revived - revived0;
        figures.JudgedPerMechSecond = static_cast<double>(judged1 - judged0) / clientSeconds;
        if (_options.ByKind)
            figures.ByKind = tally.Report(clientSeconds);
        figures.AppDown = static_cast<double>(down1 - down0) / clientSeconds;
        figures.AppUp = static_cast<double>(up1 - up0) / clientSeconds;
        auto delta = [](uint64_t a, uint64_t b) { return static_cast<double>(static_cast<uint32_t>(b - a)); };
        figures.WireDown = delta(wire0.BytesSent, wire1.BytesSent) / clientSeconds;
        figures.WireUp = delta(wire0.BytesReceived, wire1.BytesReceived) / clientSeconds;
        figures.PacketsDown = delta(wire0.DatagramsSent, wire1.DatagramsSent) / clientSeconds;
        figures.PacketsUp = delta(wire0.DatagramsReceived, wire1.DatagramsReceived) / clientSeconds;
        for (auto& match : _matches)
            for (auto* mover : match->Movers) {
                figures.Accepted += mover->AcceptedMoves();
                figures.Refused += mover->RefusedMoves();
            }
        return figures;
    }

private:
    uint64_t Judged() const {
        uint64_t judged = 0;
        for (const auto& match : _matches)
            for (const auto* mover : match->Movers)
                judged += mover->AcceptedMoves() + mover->RefusedMoves();
        return judged;
    }

    MemoryParts AddMatch(int index) {
        MemoryParts parts;
        auto match = std::make_unique<Match>();
        match->Id = "match-" + std::to_string(index);
        for (size_t i = 0; i < match->Key.Bytes.size(); ++i)
            match->Key.Bytes[i] = static_cast<uint8_t>((index >> (8 * (i % 4))) + i);
        parts.World = HeapOf([&] {
            match->World = std::make_unique<engine::World>(_clock, static_cast<uint64_t>(index) + 2);
            match->World->SetTemplateRegistry(&arena::test::WeaponTemplates());
        });
        parts.Physics = HeapOf([&] { engine::PhysicsWorld::Of(*match->World); });
        parts.Map = HeapOf([&] { arena::MapsController::LoadMatchMap(*match->World, _maps, _mapIndex); });
        match->Object = &match->World->CreateGameObject("Match " + match->Id);
        match->Object->AddComponent<MatchObject>(static_cast<int16_t>(_mapIndex));
        // The crowd alone: one more like the match's, measured and dropped.
        if (const engine::NavSystem* nav = engine::NavSystem::Of(*match->World)) {
            std::unique_ptr<engine::NavCrowd> crowd;
            parts.Crowd = HeapOf([&] {
                crowd =
                    std::make_unique<engine::NavCrowd>(_maps->NavMesh(_mapIndex), nav->Crowd().MaxAgents());
            });
        }
        _matches.push_back(std::move(match));
        return parts;
    }

    void ConnectClients(int count) {
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<net::ClientTransport> transport =
                _enet ? std::unique_ptr<net::ClientTransport>(std::make_unique<net::EnetClientTransport>())
                      : _memory->CreateClient();
            _clients.push_back(std::make_unique<LoadClient>(std::move(transport)));
            _nextShot.push_back(0.0);
            // One at a time, so connections arrive in client order and client i is in match i / 6.
            _clients.back()->Connect(_server->Port());
            for (int wait = 0; wait < 2000 && !_clients.back()->Connected(); ++wait) {
                _clients.back()->Receive();
                _server->NetworkReceive();
                if (_enet)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            if (!_clients.back()->Connected())
                throw std::runtime_error("a client did not connect");
        }
        Tick(5, nullptr);
    }

    void SpawnMechs() {
        std::vector<net::ConnectionId> connections = _server->Connections();
        const arena::MapData& map = *_maps->Find(_mapIndex);
        for (size_t m = 0; m < _matches.size(); ++m) {
            Match& match = *_matches[m];
            size_t heap = HeapOf([&] {
                for (int i = 0; i < kMechsPerMatch; ++i) {
                    // A circle halfway between the start point and the centre: clear of the walls,
                    // through grass, and six rotated copies never meet.
                    const arena::MapPoint& point = map.StartPoints.at(static_cast<size_t>(i));
                    engine::Vector3 outwards =
                        glm::normalize(engine::Vector3(point.Position.x, 0.0f, point.Position.z));
                    engine::Vector3 start = point.Position * 0.5f + outwards * kCircleRadius;
                    start.y = point.Position.y;
                    mech::MechSpawn spawn;
                    spawn.World = match.World.get();
                    spawn.Owner = connections.at(m * kMechsPerMatch + static_cast<size_t>(i));
                    spawn.MatchKey = match.Key;
                    spawn.MatchId = match.Id;
                    spawn.Position = start;
                    spawn.Rotation = glm::angleAxis(glm::radians(point.YawDegrees), engine::kVectorUp);
                    spawn.Parent = &match.Object->GetTransform();
                    engine::GameObject* object = mech::SpawnHumanMech(
                        *_server, *mech::test::ShippedCatalogue(), mech::test::ShippedLoadout(), spawn);
                    if (!object)
                        throw std::runtime_error("a mech was not spawned");
                    auto* mover = object->GetComponent<mech::MovementController>();
                    match.Movers.push_back(mover);
                    match.Shooters.push_back(object->GetComponent<mech::ShooterController>());
                    match.Stats.push_back(object->GetComponent<mech::Stats>());
                    if (!match.Shooters.back() || !match.Stats.back())
                        throw std::runtime_error("a mech has no weapons or stats");
                    _clients[m * kMechsPerMatch + static_cast<size_t>(i)]->SetPath(mover->ComponentIndex(),
                                                                                   start, -outwards);
                }
            });
            if (m + 1 == _matches.size())
                _lastMechs = heap;
        }
        for (int wait = 0; wait < 500; ++wait) {
            Tick(1, nullptr);
            bool all =
                std::all_of(_clients.begin(), _clients.end(), [](const auto& c) { return c->HasMech(); });
            if (all)
                return;
        }
        throw std::runtime_error("not every client learnt its mech");
    }

    // Client i's trigger. It reads the arm's readiness and the other mechs' places off the server's
    // objects: its own copies show the same a round trip later (the cooldown and energy come
    // with the mech's changes, the places with the poses), and its work is not what is measured.
    void Fire(size_t i) {
        Match& match = *_matches[i / kMechsPerMatch];
        const size_t own = i % kMechsPerMatch;
        if (own >= match.Shooters.size() || !_clients[i]->HasMech())
            return;
        mech::ShooterController& shooter = *match.Shooters[own];
        if (!shooter.CanUseRightArm() || _clock.Now() < _nextShot[i])
            return;
        const engine::Vector3 at = match.Movers[own]->GetTransform().Position();
        const float reach = shooter.RightArmEntry() ? shooter.RightArmEntry()->Distance : 0.0f;
        uint32_t target = 0;
        float best = reach * reach;
        for (size_t k = 0; k < match.Movers.size(); ++k) {
            if (k == own || match.Stats[k]->IsDead.Get())
                continue;
            const engine::Vector3 d = match.Movers[k]->GetTransform().Position() - at;
            if (const float distance = d.x * d.x + d.z * d.z; distance <= best) {
                best = distance;
                target = match.Movers[k]->NetId();
            }
        }
        _clients[i]->FireRightArm(shooter.ComponentIndex(), target);
        // The command takes a round trip to show as the cooldown; meanwhile the arm reads ready.
        _nextShot[i] = _clock.Now() + kShotRoundTrip;
    }

    // Mechs that fell stand up again with full life, so the run keeps six walking and firing.
    void Revive() {
        for (auto& match : _matches)
            for (size_t k = 0; k < match->Stats.size(); ++k) {
                mech::Stats& stats = *match->Stats[k];
                if (!stats.IsDead.Get() && stats.Life.Get() > stats.MaxLife.Get() / 4)
                    continue;
                stats.Life.Set(stats.MaxLife.Get());
                stats.IsDead.Set(false);
                ++_revived;
            }
    }

    // The server's whole tick; kept out of line so a profiler can collect it alone
    // (valgrind --tool=callgrind --toggle-collect='*ServerFrame*').
    [[gnu::noinline]] void ServerFrame() {
        _lobby->Frame();
        for (auto& match : _matches)
            match->World->Frame();
        _server->Flush();
    }

    // Frames of every world; the server's part is timed per tick into `cpu` when given.
    void Tick(int frames, std::vector<double>* cpu) {
        auto due = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; ++f) {
            _clock.Advance(kTick);
            double now = _clock.Now();
            for (size_t i = 0; i < _clients.size(); ++i) {
                LoadClient& client = *_clients[i];
                client.Receive();
                client.Report(now);
                if (_options.Fire)
                    Fire(i);
                client.Flush();
            }
            double start = ThreadCpuSeconds();
            ServerFrame();
            if (cpu)
                cpu->push_back(ThreadCpuSeconds() - start);
            if (_options.Fire)
                Revive();
            if (_options.RealTime) {
                due += std::chrono::microseconds(static_cast<int64_t>(kTick * 1e6));
                std::this_thread::sleep_until(due);
            }
        }
    }

public:
    size_t LastMechsHeap() const { return _lastMechs; }

private:
    Options _options;
    std::shared_ptr<const arena::MapCatalogue> _maps;
    int _mapIndex;
    engine::ManualClock _clock;
    std::unique_ptr<engine::World> _lobby;
    net::NetworkServer* _server = nullptr;
    net::EnetServerTransport* _enet = nullptr;
    std::unique_ptr<net::MemoryNetwork> _memory;
    std::vector<std::unique_ptr<Match>> _matches;
    std::vector<std::unique_ptr<LoadClient>> _clients;
    size_t _joined = 0;
    size_t _lastMechs = 0;
    static constexpr double kShotRoundTrip = 0.1;
    std::vector<double> _nextShot;  // per client, with --fire
    uint64_t _revived = 0;
};

// ------------------------------------------------------------------ bots

struct SoakFigures {
    int Matches = 0;
    int MatchesPlayed = 0;
    double ServerCpuPerWallSecond = 0.0;
    double CpuPerMechTick = 0.0;  // seconds, per living mech
    double CpuPerSlotTick = 0.0;  // seconds, per mech a match holds (six), living or not
    double LivingPerMatch = 0.0;
    size_t HeapPerMatch = 0;
    size_t HeapLeftAfter = 0;  // heap not given back once every world is gone
    int WorldsNotBack = 0;     // worlds with more objects than before their first match
    uint64_t Decisions = 0, WeaponUses = 0;
};

// Matches of six bots, each in its own world on the map, served by one network server.
class BotSoak {
public:
    BotSoak(const Options& options, std::shared_ptr<const arena::MapCatalogue> maps, int mapIndex)
        : _options(options), _maps(std::move(maps)), _mapIndex(mapIndex) {
        mech::RobotParts::SharedCatalogue = mech::test::ShippedCatalogue();
        _lobby = std::make_unique<engine::World>(_clock, 1);
        _lobby->SetTemplateRegistry(&arena::test::WeaponTemplates());
        _memory = std::make_unique<net::MemoryNetwork>(1);
        _server = &_lobby->AddSystem(std::make_unique<net::NetworkServer>(_memory->CreateServer()));
        if (!_server->Start(0))
            throw std::runtime_error("server did not start");
    }
    ~BotSoak() {
        _worlds.clear();
        _server->Stop();
    }

    SoakFigures Run(int matchCount) {
        SoakFigures figures;
        figures.Matches = matchCount;
        const size_t heapBefore = HeapInUse();
        for (int m = 0; m < matchCount; ++m) {
            auto world = std::make_unique<MatchWorld>();
            world->World = std::make_unique<engine::World>(_clock, static_cast<uint64_t>(m) * 7919u + 3u);
            world->World->SetTemplateRegistry(&arena::test::WeaponTemplates());
            arena::MapsController::LoadMatchMap(*world->World, _maps, _mapIndex);
            world->Baseline = world->World->ObjectCount();
            world->Index = m;
            _worlds.push_back(std::move(world));
        }
        for (auto& world : _worlds)
            StartMatch(*world);
        figures.HeapPerMatch =
            (HeapInUse() - std::min(HeapInUse(), heapBefore)) / static_cast<size_t>(matchCount);

        const int ticks = static_cast<int>((_options.Warmup + _options.Seconds) / kTick);
        const int warmup = static_cast<int>(_options.Warmup / kTick);
        double cpu = 0.0;
        double livingMechTicks = 0.0;
        const auto wallStart = std::chrono::steady_clock::now();
        auto measuredFrom = wallStart;
        for (int t = 0; t < ticks; ++t) {
            if (t == warmup)
                measuredFrom = std::chrono::steady_clock::now();
            _clock.Advance(kTick);
            const double start = ThreadCpuSeconds();
            _lobby->Frame();
            for (auto& world : _worlds)
                world->World->Frame();
            const double spent = ThreadCpuSeconds() - start;
            // Once a second: matches down to one mech end and the next begins.
            if (t % 50 == 0)
                for (auto& world : _worlds)
                    if (Living(*world) <= 1)
                        Restart(*world);
            if (t >= warmup) {
                cpu += spent;
                for (auto& world : _worlds)
                    livingMechTicks += Living(*world);
            }
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - measuredFrom).count();
        figures.ServerCpuPerWallSecond = wall > 0.0 ? cpu / wall : 0.0;
        figures.CpuPerMechTick = livingMechTicks > 0.0 ? cpu / livingMechTicks : 0.0;
        const double slotTicks = static_cast<double>(ticks - warmup) * matchCount * kMechsPerMatch;
        figures.CpuPerSlotTick = cpu / slotTicks;
        figures.LivingPerMatch = livingMechTicks / static_cast<double>((ticks - warmup) * matchCount);

        // Every match ends; its world must be as it was before the first one.
        for (auto& world : _worlds) {
            EndMatch(*world);
            figures.Decisions += world->Decisions;
            figures.WeaponUses += world->WeaponUses;
        }
        for (int f = 0; f < 3; ++f) {
            _lobby->Frame();
            for (auto& world : _worlds)
                world->World->Frame();
        }
        for (auto& world : _worlds) {
            figures.MatchesPlayed += world->Played;
            if (world->World->ObjectCount() > world->Baseline) {
                ++figures.WorldsNotBack;
                std::fprintf(stderr, "world %d: %zu objects, %zu before its first match\n", world->Index,
                             world->World->ObjectCount(), world->Baseline);
            }
        }
        _worlds.clear();
        _lobby->Frame();
        figures.HeapLeftAfter = HeapInUse() - std::min(HeapInUse(), heapBefore);
        return figures;
    }

private:
    struct MatchWorld {
        std::unique_ptr<engine::World> World;
        size_t Baseline = 0;
        int Index = 0;
        int Played = 0;
        engine::Ref<engine::GameObject> Match;
        std::vector<engine::Ref<arena::BotMechController>> Bots;
        uint64_t Decisions = 0, WeaponUses = 0;
    };

    void StartMatch(MatchWorld& world) {
        lobby::MirrorLobby::Match record;
        record.MatchId = "soak-" + std::to_string(world.Index) + "-" + std::to_string(world.Played);
        record.MatchTeamMode = lobby::MatchTeamMode::ALONE;
        record.MapIndex = static_cast<int16_t>(_mapIndex);
        engine::GameObject& object = world.World->CreateGameObject("Match " + record.MatchId);
        object.AddComponent<MatchObject>(static_cast<int16_t>(_mapIndex));
        auto& bots = object.AddComponent<arena::BotsController>();
        bots.Catalogue = mech::test::ShippedCatalogue();
        bots.Server = _server;
        bots.Initialize();
        world.Bots.clear();
        for (int i = 0; i < kMechsPerMatch; ++i)
            if (arena::BotMechController* bot = bots.InitializeBot(record, i, 0))
                world.Bots.emplace_back(bot);
        if (static_cast<int>(world.Bots.size()) != kMechsPerMatch)
            throw std::runtime_error("a bot was not built");
        // Straight into the fight: the start delay would only idle the first seconds.
        for (auto& bot : world.Bots)
            bot->Initialize();
        world.Match = engine::Ref<engine::GameObject>(&object);
        ++world.Played;
    }

    static int Living(const MatchWorld& world) {
        int living = 0;
        for (const auto& ref : world.Bots)
            if (const arena::BotMechController* bot = ref.Get())
                if (!bot->PlayerMechController->Stats->IsDead.Get())
                    ++living;
        return living;
    }

    void EndMatch(MatchWorld& world) {
        for (const auto& ref : world.Bots)
            if (const arena::BotMechController* bot = ref.Get()) {
                world.Decisions += bot->Decisions();
                world.WeaponUses += bot->WeaponUses();
            }
        world.Bots.clear();
        // The mechs, their projectiles and everything else of the match sit under it; the
        // server tells its observers they are gone.
        if (engine::GameObject* match = world.Match.Get())
            _server->Destroy(*match);
    }

    void Restart(MatchWorld& world) {
        EndMatch(world);
        StartMatch(world);
    }

    Options _options;
    std::shared_ptr<const arena::MapCatalogue> _maps;
    int _mapIndex;
    engine::ManualClock _clock;
    std::unique_ptr<engine::World> _lobby;
    std::unique_ptr<net::MemoryNetwork> _memory;
    net::NetworkServer* _server = nullptr;
    std::vector<std::unique_ptr<MatchWorld>> _worlds;
};

void PrintSoak(const SoakFigures& f, double seconds) {
    std::printf("N = %d matches of %d bots, %.0f s of game time\n", f.Matches, kMechsPerMatch, seconds);
    // Frames run back to back, so the measured ratio only shows the run was bound by one core;
    // what a server at the real 50 Hz needs is its cpu per tick fifty times a second.
    std::printf("  server cpu per wall second   %.2f s/s back to back; %.2f s/s at the real %.0f Hz\n",
                f.ServerCpuPerWallSecond, f.CpuPerSlotTick * f.Matches * kMechsPerMatch / kTick, 1.0 / kTick);
    std::printf("  cpu per living mech per tick %6.2f us   budget 16.7 us  %s\n", f.CpuPerMechTick * 1e6,
                f.CpuPerMechTick <= 16.7e-6 ? "ok" : "OVER");
    std::printf("  cpu per mech slot per tick   %6.2f us   (%.1f of %d mechs living on average)\n",
                f.CpuPerSlotTick * 1e6, f.LivingPerMatch, kMechsPerMatch);
    std::printf("  heap per match               %s   budget 2048 kB  %s\n",
                Kilobytes(static_cast<double>(f.HeapPerMatch)).c_str(),
                static_cast<double>(f.HeapPerMatch) <= 2.0 * 1024 * 1024 ? "ok" : "OVER");
    std::printf("  matches played %d; bot decisions %llu, weapon uses %llu\n", f.MatchesPlayed,
                static_cast<unsigned long long>(f.Decisions), static_cast<unsigned long long>(f.WeaponUses));
    std::printf("  after the last match: %d worlds above their first objects, %s of heap not given back\n",
                f.WorldsNotBack, Kilobytes(static_cast<double>(f.HeapLeftAfter)).c_str());
    std::fflush(stdout);
}

// ------------------------------------------------------------------ output

void Print(const Figures& f, size_t mechsHeap, bool enet, bool fire) {
    constexpr double kCpuBudget = 16.7e-6;
    constexpr double kMemoryBudget = 2.0 * 1024 * 1024;
    constexpr double kDownBudget = 2048.0, kUpBudget = 1024.0;
    constexpr double kUdpIpHeader = 28.0;
    std::printf("N = %d matches (%d mechs)\n", f.Matches, f.Matches * kMechsPerMatch);
    std::printf("  cpu per mech per tick   %6.2f us  (99th percentile tick %.2f us)   budget 16.7 us  %s\n",
                f.CpuPerMechTick * 1e6, f.CpuPerMechTickP99 * 1e6,
                f.CpuPerMechTick <= kCpuBudget ? "ok" : "OVER");
    std::printf("  heap per match          %s   budget 2048 kB  %s\n",
                Kilobytes(static_cast<double>(f.HeapPerMatch)).c_str(),
                static_cast<double>(f.HeapPerMatch) <= kMemoryBudget ? "ok" : "OVER");
    std::printf(
        "    last match: world %s, physics %s, map with colliders and navigation %s (crowd %s), six mechs "
        "%s\n",
        Kilobytes(static_cast<double>(f.LastMatch.World)).c_str(),
        Kilobytes(static_cast<double>(f.LastMatch.Physics)).c_str(),
        Kilobytes(static_cast<double>(f.LastMatch.Map)).c_str(),
        Kilobytes(static_cast<double>(f.LastMatch.Crowd)).c_str(),
        Kilobytes(static_cast<double>(mechsHeap)).c_str());
    std::printf("  per client, application bytes: down %.0f B/s, up %.0f B/s\n", f.AppDown, f.AppUp);
    if (enet) {
        double down = f.WireDown + kUdpIpHeader * f.PacketsDown;
        double up = f.WireUp + kUdpIpHeader * f.PacketsUp;
        std::printf("  per client, on the wire (ENet framing): down %.0f B/s, up %.0f B/s\n", f.WireDown,
                    f.WireUp);
        std::printf(
            "  per client, with UDP/IPv4 headers:       down %.0f B/s (budget 2048 %s), up %.0f B/s "
            "(budget 1024 %s); %.1f / %.1f datagrams/s\n",
            down, down <= kDownBudget ? "ok" : "OVER", up, up <= kUpBudget ? "ok" : "OVER", f.PacketsDown,
            f.PacketsUp);
    }
    // Fewer judged moves than sent means the transport dropped some: ENet throttles unreliable
    // packets when round trips grow, which the generator's own work causes at large N.
    std::printf(
        "  moves judged %.1f per mech and second (sent at %.1f); accepted %llu, refused %llu, corrections "
        "taken %llu\n",
        f.JudgedPerMechSecond, 1.0 / (std::round(mech::MovementController::kPoseInterval / kTick) * kTick),
        static_cast<unsigned long long>(f.Accepted), static_cast<unsigned long long>(f.Refused),
        static_cast<unsigned long long>(f.Corrections));
    if (fire)
        std::printf("  right-arm shots %.2f per mech and second; mechs fallen and revived %llu\n",
                    f.ShotsPerMechSecond, static_cast<unsigned long long>(f.Revived));
    std::fputs(f.ByKind.c_str(), stdout);
    std::fflush(stdout);
}

std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--quick") {
            options.Matches = {1, 2};
            options.Seconds = 1.0;
            options.Warmup = 0.5;
        } else if (arg == "--matches") {
            options.Matches.clear();
            std::stringstream list(value());
            for (std::string item; std::getline(list, item, ',');) {
                int n = std::atoi(item.c_str());
                if (n <= 0)
                    return std::nullopt;
                options.Matches.push_back(n);
            }
        } else if (arg == "--seconds") {
            options.Seconds = std::atof(value().c_str());
            if (!(options.Seconds > 0.0))
                return std::nullopt;
        } else if (arg == "--transport") {
            std::string kind = value();
            if (kind != "enet" && kind != "memory")
                return std::nullopt;
            options.Enet = kind == "enet";
        } else if (arg == "--real-time") {
            options.RealTime = true;
        } else if (arg == "--bots") {
            options.Bots = true;
        } else if (arg == "--fire") {
            options.Fire = true;
        } else if (arg == "--by-kind") {
            options.ByKind = true;
        } else {
            return std::nullopt;
        }
    }
    if (options.Matches.empty())
        return std::nullopt;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::fprintf(
            stderr,
            "usage: server_load [--matches 1,50,200] [--seconds 10] [--transport enet|memory] [--real-time] "
            "[--quick] [--bots] [--fire] [--by-kind]\n");
        return 2;
    }
    arena::MapCatalogue::LoadResult maps =
        arena::MapCatalogue::Load(std::filesystem::path(CLANQOR_ASSETS_DIR) / "maps");
    if (!maps.Catalogue) {
        for (const std::string& error : maps.Errors)
            std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int mapIndex = -1;
    for (int i = 0; i < maps.Catalogue->Count(); ++i)
        if (maps.Catalogue->Find(i)->Name == kMapName)
            mapIndex = i;
    if (mapIndex < 0) {
        std::fprintf(stderr, "no map named %s\n", kMapName);
        return 1;
    }
    if (options->Bots) {
        std::printf(
            "server soak: matches of %d bots fighting on %s, in-memory transport, frames back to back\n",
            kMechsPerMatch, kMapName);
        try {
            for (int n : options->Matches) {
                BotSoak soak(*options, maps.Catalogue, mapIndex);
                SoakFigures figures = soak.Run(n);
                PrintSoak(figures, options->Seconds);
                if (figures.WorldsNotBack > 0 || figures.Decisions == 0) {
                    std::fprintf(stderr, "a match left objects behind, or no bot decided anything\n");
                    return 1;
                }
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "server soak failed: %s\n", error.what());
            return 1;
        }
        return 0;
    }
    std::printf(
        "server load: matches of %d human mechs walking%s on %s, %s transport, %.0f s measured after %.0f s, "
        "%s\n",
        kMechsPerMatch, options->Fire ? " and firing" : "", kMapName,
        options->Enet ? "ENet loopback" : "in-memory", options->Seconds, options->Warmup,
        options->RealTime ? "at the real frame rate" : "frames back to back");
    try {
        for (int n : options->Matches) {
            // A fresh server for each N, so one run's leftovers do not weigh on the next.
            Load load(*options, maps.Catalogue, mapIndex);
            Figures figures = load.Run(n);
            Print(figures, load.LastMechsHeap(), options->Enet, options->Fire);
            if (figures.Accepted == 0) {
                std::fprintf(stderr, "no move was accepted\n");
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "server load failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
