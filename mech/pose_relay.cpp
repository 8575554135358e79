#include "mech/pose_relay.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/movement_controller.h"
#include "net/network_identity.h"
#include "net/network_server.h"
#include "net/network_writer_pool.h"

namespace mech {
namespace {
// Fixed time counts in sums of 0.02; a hair of slack keeps a due tick from reading as early.
constexpr double kSlack = 1e-6;
}  // namespace

PoseRelay& PoseRelay::Of(engine::World& world) {
    if (PoseRelay* relay = world.GetSystem<PoseRelay>())
        return *relay;
    return world.AddSystem(std::make_unique<PoseRelay>());
}

void PoseRelay::Add(MovementController& mech) {
    for (const Published& published : _mechs)
        if (published.Mech.Get() == &mech)
            return;
    _mechs.push_back({engine::Ref<MovementController>(&mech), {}, -1e9});
}

void PoseRelay::NetworkSend() {
    const double now = World().FixedTime();
    if (now + kSlack < _nextSend)
        return;
    _nextSend = now + kInterval;
    std::erase_if(_mechs, [](const Published& p) { return !p.Mech.Valid(); });

    for (auto& [connection, entries] : _outgoing)
        entries.clear();
    net::NetworkServer* server = nullptr;
    for (Published& published : _mechs) {
        MovementController& mech = *published.Mech.Get();
        net::NetworkIdentity* identity = mech.Identity();
        if (!identity || !identity->Server() || !identity->Server()->Active() || identity->NetId() == 0)
            continue;
        const engine::Transform& transform = mech.GetTransform();
        const net::PackedPose pose = net::PackedPose::Pack(transform.Position(), transform.Rotation());
        if (pose == published.Sent) {
            ++published.StillTicks;
        } else {
            published.StillTicks = 0;
            const double reported = mech.ReportedAt();
            published.PoseTime = reported >= 0.0 && reported <= now ? reported : now;
        }
        // A pose unchanged for a tick may just be a report on its way: it goes again with the
        // time it was taken, which tells a client nothing new. Only a mech that stands still is
        // sighted afresh, now and then.
        const bool recent = published.StillTicks < kStillTicks;
        const bool sentLastTick = published.SentLastTick;
        published.SentLastTick = recent || now - published.SentAt + kSlack >= kHeartbeat;
        if (!published.SentLastTick)
            continue;
        published.Sent = pose;
        published.SentAt = now;
        const double taken = recent ? published.PoseTime : now;
        const double age = std::min(std::round((now - taken) * 1000.0), double{net::kMaxPoseAgeMs});
        server = identity->Server();
        const net::ConnectionId owner = identity->ConnectionToClient();
        for (net::ConnectionId observer : identity->Observers())
            if (observer != owner)
                _outgoing[observer].push_back(
                    {identity->NetId(), static_cast<uint16_t>(age), sentLastTick, pose});
    }
    if (!server)
        return;

    const auto timeMs = static_cast<uint32_t>(std::llround(now * 1000.0));
    for (auto& [connection, entries] : _outgoing) {
        for (size_t first = 0; first < entries.size(); first += net::kMaxPosesPerMessage) {
            const size_t count = std::min(net::kMaxPosesPerMessage, entries.size() - first);
            net::PooledWriter writer;
            net::WritePoseMessage(*writer, timeMs, std::span(entries).subspan(first, count));
            server->SendTo(connection, net::Channel::Unreliable, writer->Data());
        }
    }
    // Connections that got nothing this time (gone, or nothing of theirs moved) leave the table.
    std::erase_if(_outgoing, [](const auto& item) { return item.second.empty(); });
}

}  // namespace mech
