#include "mech/move_plausibility.h"

#include <algorithm>
#include <cmath>

namespace mech {

void MovePlausibility::Reset(const engine::Vector3& position, double now) {
    _last = position;
    _lastTime = now;
    _credit = 0.0f;
}

float MovePlausibility::MaxSpeed(const MoveState& state) const {
    if (state.Dead) return 0.0f;
    if (state.Carried) return _limits.CarriedSpeed;
    float speed = 0.0f;
    if (state.CanControl && !state.LoseControl) speed = state.Speed;
    // A dash or a jump starts on the owner a little after the server asked for
    // it and may end a little later there, so both allow the walking speed too.
    if (state.Dashing && !state.LoseControl) speed = std::max(speed, state.Speed * kDashFactor);
    if (state.Jumping) speed = std::max(speed, state.JumpHorizontalSpeed);
    return std::max(speed, 0.0f);
}

void MovePlausibility::Credit(const MoveState& state, double now) {
    double elapsed = std::max(0.0, now - _lastTime);
    _lastTime = std::max(_lastTime, now);
    float speed = MaxSpeed(state) * _limits.SpeedTolerance;
    float cap = speed * _limits.MaxCreditSeconds;
    _credit = std::min(cap, _credit + speed * static_cast<float>(std::min(elapsed, 10.0)));
}

MoveVerdict MovePlausibility::Check(const engine::Vector3& position, const MoveState& state, double now) {
    Credit(state, now);
    if (!engine::IsFinite(position)) return {false, "position is not a number"};
    if (position.y < kFloorHeight - _limits.FloorTolerance) return {false, "below the floor"};
    if (position.y > _limits.MaxHeight) return {false, "above the arena"};
    bool airborne = state.Jumping || state.Carried;
    if (!airborne && position.y > _last.y + _limits.FloorTolerance) return {false, "rising without a jump"};
    float horizontal = glm::length(engine::Vector3(position.x - _last.x, 0.0f, position.z - _last.z));
    if (horizontal > _credit + _limits.Slack) return {false, "too fast for its state"};
    _credit = std::max(0.0f, _credit - horizontal);
    _last = position;
    return {true, {}};
}

bool MovePlausibility::RecordRefusal(double now) {
    _refusals.push_back(now);
    while (!_refusals.empty() && now - _refusals.front() > _limits.RefusalWindowSeconds) _refusals.pop_front();
    return static_cast<int>(_refusals.size()) >= _limits.MaxRefusals;
}

}  // namespace mech
