#pragma once
// Publishes the poses of one world's mechs. Once per network tick every
// connection gets one message with the mechs it sees that moved lately, never
// its own mech (its owner moves it). Each pose carries when the mech took it: a
// human's when its owner's report arrived, so the owner's uneven delivery does
// not show as stops and leaps. A mech that has stood still for two ticks is
// left out and sent again only now and then, so a lost message is made good;
// each pose says whether the mech was sent the tick before, so a client can
// tell a mech that stood still from poses that were lost.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/world_system.h"
#include "net/pose_message.h"
#include "net/transport.h"

namespace engine {
class World;
}

namespace mech {

class MovementController;

class PoseRelay : public engine::WorldSystem {
public:
    // Poses go out this often: a whole number of fixed steps.
    static constexpr double kInterval = 0.08;
    // A mech that has not moved is sent again after this long.
    static constexpr double kHeartbeat = 0.48;
    // A mech whose pose has not changed for this many ticks stands still.
    static constexpr int kStillTicks = 2;

    // The world's relay, made on first use.
    static PoseRelay& Of(engine::World& world);

    void Add(MovementController& mech);
    void NetworkSend() override;

private:
    struct Published {
        engine::Ref<MovementController> Mech;
        net::PackedPose Sent;
        double SentAt = -1e9;
        double PoseTime = 0.0;  // when the mech took the pose last sent
        int StillTicks = 0;     // ticks since its pose last changed
        bool SentLastTick = false;
    };

    std::vector<Published> _mechs;
    std::unordered_map<net::ConnectionId, std::vector<net::PoseEntry>> _outgoing;
    double _nextSend = 0.0;
};

}  // namespace mech
