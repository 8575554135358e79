#pragma once
// The server's judgement of the moves a human's client reports for its mech.
// The owner moves its mech itself; the server only accepts a reported position
// when the mech could have got there in its current state (walking, dashing,
// jumping, carried, knocked out) and otherwise answers with the position it
// keeps. Pure: no world, no clock of its own.
//
// The path is judged over time, not move by move: the distance the mech may
// cover is a credit that refills with time only, so sending more moves buys no
// extra distance; and height is judged against the floor, or the arc of the
// jump or carry that runs, never against the last pose (small steps up add up).

#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/math.h"

namespace mech {

struct MoveLimits {
    // Factor on the allowed speed: frame times and send times jitter.
    float SpeedTolerance = 1.25f;
    // Distance the credit holds on top of its time's worth (float error, the
    // capsule's skin). Part of the credit, so it is not granted again per move.
    float Slack = 0.3f;
    // Moves arrive in bursts after a delay; at most this long of travel is
    // credited at once, so a long silence never buys a teleport.
    float MaxCreditSeconds = 0.6f;
    // Below the floor height, or above the allowed height, by more than this
    // is refused.
    float FloorTolerance = 0.05f;
    // Never above this, whatever the state.
    float MaxHeight = 12.0f;
    // Horizontal speed of a mech carried by a tornado.
    float CarriedSpeed = 25.0f;
    // Once a jump or carry ends, the allowed height sinks at this speed (the
    // mech falls back to the floor at 20 units per second).
    float FallSpeed = 25.0f;
    // A dead mech does not move; this much is float error.
    float StillTolerance = 1e-3f;
    // Refusals within the window after which the owner is disconnected.
    int MaxRefusals = 10;
    double RefusalWindowSeconds = 10.0;
};

// What the server knows of the mech when a move arrives.
struct MoveState {
    float Speed = 0.0f;         // walking speed, units per second
    bool CanControl = false;    // the stick may move it
    bool LoseControl = false;   // knocked out: no movement at all
    bool Carried = false;       // a tornado carries it
    bool CarrierKnown = false;  // the server sees the tornado that carries it
    bool Dashing = false;       // within a dash the server asked for
    bool Jumping = false;       // within a jump the server asked for
    float JumpHorizontalSpeed = 0.0f;
    bool Dead = false;
    // Highest the mech's position may be now: the floor height, or the top of
    // the running jump's or carry's arc.
    float Ceiling = 1.08f;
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
    // Highest position the mech may report now.
    float AllowedHeight() const { return _ceiling + _limits.FloorTolerance; }

    const engine::Vector3& LastAccepted() const { return _last; }
    const MoveLimits& Limits() const { return _limits; }

private:
    void Refill(const MoveState& state, double now);

    MoveLimits _limits;
    engine::Vector3 _last{0.0f, kFloorHeight, 0.0f};
    double _lastTime = 0.0;
    float _credit = 0.0f;  // distance the mech may still cover
    float _ceiling = kFloorHeight;
    std::deque<double> _refusals;
};

}  // namespace mech
