#include "mech/move_plausibility.h"

#include <algorithm>
#include <cmath>

namespace mech {

void MovePlausibility::Reset(const engine::Vector3& position, double now) {
    _last = position;
    _lastTime = now;
    _credit = _limits.Slack;
    _ceiling = std::max(kFloorHeight, position.y);
}

float MovePlausibility::MaxSpeed(const MoveState& state) const {
    if (state.Dead)
        return 0.0f;
    // Carried without a tornado to follow, the mech stays where it is: only
    // what it may do anyway (walking on until it hears of the carry) counts.
    if (state.Carried && state.CarrierKnown)
        return _limits.CarriedSpeed;
    float speed = 0.0f;
    if (state.CanControl && !state.LoseControl)
        speed = state.Speed;
    // A dash or a jump starts on the owner a little after the server asked for
    // it and may end a little later there, so both allow the walking speed too.
    if (state.Dashing && !state.LoseControl)
        speed = std::max(speed, state.Speed * kDashFactor);
    if (state.Jumping)
        speed = std::max(speed, state.JumpHorizontalSpeed);
    return std::max(speed, 0.0f);
}

void MovePlausibility::Refill(const MoveState& state, double now) {
    float elapsed = static_cast<float>(std::clamp(now - _lastTime, 0.0, 10.0));
    _lastTime = std::max(_lastTime, now);
    float rate = MaxSpeed(state) * _limits.SpeedTolerance;
    float cap = rate * _limits.MaxCreditSeconds + _limits.Slack;
    _credit = std::min(cap, _credit + rate * elapsed);
    // The allowed height follows the arc while one runs and sinks with the
    // fall once it is over.
    _ceiling = std::max({kFloorHeight, state.Ceiling, _ceiling - _limits.FallSpeed * elapsed});
}

MoveVerdict MovePlausibility::Check(const engine::Vector3& position, const MoveState& state, double now) {
    Refill(state, now);
    if (!engine::IsFinite(position))
        return {false, "position is not a number"};
    if (state.Dead) {
        if (glm::length(position - _last) > _limits.StillTolerance)
            return {false, "a dead mech does not move"};
        return {true, {}};
    }
    if (position.y < kFloorHeight - _limits.FloorTolerance)
        return {false, "below the floor"};
    if (position.y > _limits.MaxHeight)
        return {false, "above the arena"};
    if (position.y > AllowedHeight())
        return {false, "rising without a jump or carry"};
    float horizontal = glm::length(engine::Vector3(position.x - _last.x, 0.0f, position.z - _last.z));
    if (horizontal > _credit)
        return {false, "too fast for its state"};
    _credit -= horizontal;
    _last = position;
    return {true, {}};
}

bool MovePlausibility::RecordRefusal(double now) {
    _refusals.push_back(now);
    while (!_refusals.empty() && now - _refusals.front() > _limits.RefusalWindowSeconds)
        _refusals.pop_front();
    return static_cast<int>(_refusals.size()) >= _limits.MaxRefusals;
}

}  // namespace mech
