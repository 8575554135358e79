#pragma once
// The server's judgement of the moves a human's client reports for its mech.
// The owner moves its mech itself; the server only accepts a reported position
// when the mech could have got there in its current state (walking, dashing,
// jumping, carried, knocked out) since the last accepted one, and otherwise
// answers with the position it keeps. Pure: no world, no clock of its own.

#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/math.h"

namespace mech {

struct MoveLimits {
    // Factor on the allowed speed: frame times and send times jitter.
    float SpeedTolerance = 1.25f;
    // Distance always allowed on top (float error, the capsule's skin).
    float Slack = 0.3f;
    // Moves arrive in bursts after a delay; at most this long of travel is
    // credited at once, so a long silence never buys a teleport.
    float MaxCreditSeconds = 0.6f;
    // Below the floor height by more than this is refused.
    float FloorTolerance = 0.05f;
    // Rising above the floor needs a jump or a tornado; never above this.
    float MaxHeight = 12.0f;
    // Horizontal speed of a mech carried by a tornado.
    float CarriedSpeed = 25.0f;
    // Refusals within the window after which the owner is disconnected.
    int MaxRefusals = 10;
    double RefusalWindowSeconds = 10.0;
};

// What the server knows of the mech when a move arrives.
struct MoveState {
    float Speed = 0.0f;           // walking speed, units per second
    bool CanControl = false;      // the stick may move it
    bool LoseControl = false;     // knocked out: no movement at all
    bool Carried = false;         // a tornado carries it
    bool Dashing = false;         // within a dash the server asked for
    bool Jumping = false;         // within a jump the server asked for
    float JumpHorizontalSpeed = 0.0f;
    bool Dead = false;
};

struct MoveVerdict {
    bool Accepted = false;
    std::string Reason;  // empty when accepted
};

class MovePlausibility {
public:
    static constexpr float kFloorHeight = 1.08f;
    static constexpr float kDashFactor = 3.0f;

    explicit MovePlausibility(MoveLimits limits = {}) : _limits(limits) {}

    // Where the mech stands now (spawn, a correction, a server move) and when.
    void Reset(const engine::Vector3& position, double now);

    // Where an accepted move really ended (the server's capsule met
    // something); the credit stays.
    void Settle(const engine::Vector3& position) { _last = position; }

    // Judges a reported position at server time `now`. An accepted one becomes
    // the position judged from next.
    MoveVerdict Check(const engine::Vector3& position, const MoveState& state, double now);

    // Counts a refusal; true when the owner has now been refused too often.
    bool RecordRefusal(double now);
    int RecentRefusals() const { return static_cast<int>(_refusals.size()); }

    // Fastest horizontal speed the state allows.
    float MaxSpeed(const MoveState& state) const;

    const engine::Vector3& LastAccepted() const { return _last; }
    const MoveLimits& Limits() const { return _limits; }

private:
    void Credit(const MoveState& state, double now);

    MoveLimits _limits;
    engine::Vector3 _last{0.0f, kFloorHeight, 0.0f};
    double _lastTime = 0.0;
    float _credit = 0.0f;  // distance the mech may still cover
    std::deque<double> _refusals;
};

}  // namespace mech
