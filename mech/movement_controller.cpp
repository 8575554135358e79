#include "mech/movement_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/controller_collider_hit.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/player_mech_controller.h"
#include "mech/pose_relay.h"
#include "mech/robot_parts.h"
#include "mech/shooter_controller.h"
#include "mech/stats.h"
#include "net/argument_check.h"
#include "net/network_client.h"
#include "net/network_identity.h"
#include "net/network_server.h"

namespace mech {
namespace {

engine::Vector3 NormalizedOrZero(const engine::Vector3& v) {
    float length = glm::length(v);
    return length <= 1e-5f ? engine::kVectorZero : v / length;
}

bool IsZero(const engine::Vector3& v) { return glm::dot(v, v) < 1e-10f; }

// Normalised linear blend, as the carrying asks for.
engine::Quaternion Blend(const engine::Quaternion& a, const engine::Quaternion& b, float t) {
    engine::Quaternion q(a.w * (1.0f - t) + b.w * t, a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t,
                         a.z * (1.0f - t) + b.z * t);
    return glm::length(q) < 1e-6f ? b : glm::normalize(q);
}

}  // namespace

// ---------------------------------------------------------------- roles

bool MovementController::MovesHere() const {
    if (!Identity() || (!IsServer() && !IsClient())) return true;  // not networked
    if (IsServer()) return !IsHumanOnServer();
    return IsOwned();
}

bool MovementController::IsHumanOnServer() const { return IsServer() && ConnectionToClient() != 0; }

bool MovementController::IsAlive() const {
    const mech::Stats* stats = PlayerMechController ? PlayerMechController->Stats : GetComponent<mech::Stats>();
    return !stats || !stats->IsDead.Get();
}

float MovementController::TailSkillTime() const {
    if (PlayerMechController && PlayerMechController->Loadout && PlayerMechController->Loadout->Tail)
        return PlayerMechController->Loadout->Tail->SkillTime;
    // Clients know the tail from the mech they built.
    if (PlayerMechController && PlayerMechController->RobotParts && PlayerMechController->RobotParts->Tail)
        return PlayerMechController->RobotParts->Tail->SkillTime;
    return 0.0f;
}

void MovementController::SetFlag(net::Synced<bool>& flag, bool value) {
    if (IsServer()) flag.Set(value);
    else flag.Raw() = value;
}

// ---------------------------------------------------------------- frame

void MovementController::Awake() {
    if (!MovementDirectionSprite && !MovementDirectionSpritePath.empty())
        MovementDirectionSprite = GetTransform().Find(MovementDirectionSpritePath);
}

void MovementController::Start() {
    if (!_cameraTransform.Valid()) {
        if (engine::GameObject* camera = World().FindGameObjectWithTag("MainCamera"))
            _cameraTransform = engine::Ref<engine::Transform>(&camera->GetTransform());
    }
    _controller = GetComponent<engine::CharacterController>();
    SetFlag(OnFloor, true);
    _lastUpdatePosition = GetTransform().Position();
}

void MovementController::OnStartServer() {
    _plausibility.Reset(GetTransform().Position(), World().Time());
    PoseRelay::Of(World()).Add(*this);
}

void MovementController::MoveBy(const engine::Vector3& motion) {
    if (_controller && _controller->IsPresent()) {
        _controller->Move(motion);
    } else {
        GetTransform().SetPosition(GetTransform().Position() + motion);
    }
}

void MovementController::MoveMarker(float h, float v) {
    if (!MovementDirectionSprite) return;
    engine::Vector3 position = GetTransform().Position();
    float height = MovementDirectionSprite->Position().y;
    if (PlayerMechController && PlayerMechController->RobotParts)
        if (auto* base = PlayerMechController->RobotParts->TransformRobotBase) height = base->Position().y;
    MovementDirectionSprite->SetPosition({position.x + 2.0f * h, height, position.z + 2.0f * v});
}

void MovementController::Update() {
    if (IsServer()) EndCarryWhenOver();
    if (LoseControl.Get()) return;
    float dt = World().DeltaTime();
    if (!IsServer() && dt > 0.0f) {
        engine::Vector3 position = GetTransform().Position();
        _dist = position - _lastUpdatePosition;
        _currentSpeed = glm::length(_dist) / dt;
        _lastUpdatePosition = position;
    }
    if (IsClient() && !IsOwned()) return;  // other players' mechs follow the server
    if (IsServer() || !MovesHere() || !IsAlive()) return;

    if (auto* input = GetGameObject().GetComponent<MovementInput>()) {
        Horizontal = input->GetHorizontalValue();
        Vertical = input->GetVerticalValue();
    }
    engine::Transform* camera = _cameraTransform.Get();
    if (!camera) return;
    engine::Vector3 cameraForward = camera->Forward();
    _forward = NormalizedOrZero({cameraForward.x, 0.0f, cameraForward.z});
    _right = {_forward.z, 0.0f, -_forward.x};

    if (OnDash) {
        MoveBy(MoveDashDirection * dt * Speed.Get() * kDashSpeedFactor);
    } else if (CanControl.Get()) {
        _moveDirection = _right * Horizontal + _forward * Vertical;
        _move = Direction = NormalizedOrZero(_moveDirection);
        MoveMarker(Horizontal, Vertical);
        MoveBy(_move * dt * Speed.Get());
    }
    if (!IsZero(_moveDirection) && !ShootingClient && !Shooting.Get())
        GetTransform().LookAt(GetTransform().Position() + engine::Vector3(_moveDirection.x, 0.0f, _moveDirection.z));
}

void MovementController::FixedUpdate() {
    if (!IsAlive() || !MovesHere()) return;
    engine::Transform& transform = GetTransform();
    engine::Vector3 position = transform.Position();
    if (position.y < GROUNDED_Y) {
        position.y = GROUNDED_Y;
        transform.SetPosition(position);
    }
    if (OnFloor.Get() && position.y > GROUNDED_Y) {
        float down = std::min(DOWNSPEED * World().FixedDeltaTime(), position.y - GROUNDED_Y);
        MoveBy({0.0f, -down, 0.0f});
    }
    engine::Transform* follow = _transformToFollow.Get();
    if (ForceToMovement.Get() && follow) {
        engine::Vector3 here = transform.Position();
        transform.SetPosition(here + (follow->Position() - here) * 0.8f);
        transform.SetRotation(Blend(transform.Rotation(), follow->Rotation(), 0.8f));
    }
}

void MovementController::LateUpdate() {
    if (IsServer() || !IsClient()) return;  // the server's relay publishes poses
    if (IsOwned()) SendOwnPose();
    else Interpolate();
}

void MovementController::LookAtTarget(const engine::Vector3& point) { GetTransform().LookAt(point, engine::kVectorUp); }

// ---------------------------------------------------------------- dash

void MovementController::Dash(float time, const engine::Vector3& direction) {
    if (!ServerActive("Dash")) return;
    StartRoutine(DashRoutine(time, direction));
}

void MovementController::TargetDash(const engine::Vector3& direction) {
    if (IsServer()) _dashUntil = World().Time() + TailSkillTime() + kStateGrace;
    kTargetDash.Send(*this, direction);
}

void MovementController::HandleTargetDash(engine::Vector3 direction) {
    if (!engine::IsFinite(direction)) return;
    StartRoutine(DashRoutine(TailSkillTime(), direction));
}

engine::Routine MovementController::DashRoutine(float time, engine::Vector3 direction) {
    OnDash = true;
    MoveDashDirection = direction;
    co_await engine::Wait(time);
    OnDash = false;
}

void MovementController::OnControllerColliderHit(engine::ControllerColliderHit& hit) {
    if (!hit.HitCollider) return;
    engine::GameObject& other = hit.HitCollider->GetGameObject();
    bool counts = false;
    // Each match has its own world, so a wall or box touched here is of this
    // match's map; another mech counts when it is of the same match.
    if (other.CompareTag("Wall") || other.CompareTag("Box")) {
        counts = true;
    } else if (other.CompareTag("Player")) {
        auto* otherMech = other.GetComponentInParent<mech::PlayerMechController>(true);
        counts = otherMech && (!PlayerMechController || otherMech->MatchId == PlayerMechController->MatchId);
    }
    // The server's replay of a reported move must never leave the mech on top
    // of a wall.
    if (_replaying && other.CompareTag("Wall") && hit.Normal.y > 0.5f) _replayOnWall = true;
    if (!counts || !OnDash || LoseControl.Get()) return;
    OnDash = false;
    ++_loseControlAnimations;
    RegainControl();
}

// ---------------------------------------------------------------- jump

void MovementController::Jump(const engine::Vector3& position, float flightDuration) {
    if (!ServerActive("Jump")) return;
    StartRoutine(JumpRoutine(position, flightDuration));
}

void MovementController::TargetJump(const engine::Vector3& position, float flightDuration) {
    if (IsServer() && engine::IsFinite(position) && flightDuration > 0.0f) {
        engine::Vector3 here = GetTransform().Position();
        float distance = glm::length(engine::Vector3(position.x, -0.6f, position.z) - here);
        _jumpHorizontalSpeed = distance / flightDuration;
        _jumpUntil = World().Time() + 0.1 + flightDuration + kStateGrace;
        // The flight rises at JumpSpeed slowing to 0 over its first half.
        _jumpCeiling = here.y + JumpSpeed * flightDuration / 4.0f + kArcMargin;
    }
    kTargetJump.Send(*this, position, flightDuration);
}

void MovementController::HandleTargetJump(engine::Vector3 position, float flightDuration) {
    if (!engine::IsFinite(position) || !std::isfinite(flightDuration) || flightDuration <= 0.0f) return;
    StartRoutine(JumpRoutine(position, flightDuration));
}

engine::Routine MovementController::JumpRoutine(engine::Vector3 target, float flightDuration) {
    LookAtTarget({target.x, GetTransform().Position().y, target.z});
    // The floor hold would pull the mech down through the whole flight.
    SetFlag(OnFloor, false);
    _jumping = true;
    co_await engine::Wait(0.1);
    float speed = glm::length(engine::Vector3(target.x, -0.6f, target.z) - GetTransform().Position()) / flightDuration;
    float elapsed = 0.0f;
    while (_jumping && elapsed < flightDuration) {
        float dt = World().DeltaTime();
        engine::Vector3 local{0.0f, dt * JumpSpeed * (1.0f - 2.0f * elapsed / flightDuration), speed * dt};
        MoveBy(GetTransform().Rotation() * local);
        elapsed += dt;
        co_await engine::NextFrame();
    }
    // The landing effect: here, then on every other client.
    if (!LoseControl.Get() && IsClient() && IsOwned() && PlayerMechController)
        if (ShooterController* shooter = PlayerMechController->ShooterController) {
            shooter->UseTailEffectAndAnimation(true, false);
            shooter->CmdUseTailEffectAndAnimation(true, false);
        }
    SetFlag(OnFloor, true);
    engine::Vector3 position = GetTransform().Position();
    if (position.y < GROUNDED_Y) GetTransform().SetPosition({position.x, GROUNDED_Y, position.z});
    _jumping = false;
}

// ---------------------------------------------------------------- tornado

void MovementController::ForceMovementTornado(bool follow, uint32_t skillNetId) {
    if (!ServerActive("ForceMovementTornado")) return;
    TrackCarry(follow, skillNetId);
    StartTornado(follow, skillNetId);
}

void MovementController::TargetForceMovementTornado(bool follow, uint32_t skillNetId) {
    if (IsServer()) {
        // The owner carries its mech; the server's judge needs the same state.
        if (follow) {
            NetworkCanControl(false);
            NetworkOnFloor(false);
            NetworkForceToMovement(true);
        } else {
            NetworkForceToMovement(false);
        }
        TrackCarry(follow, skillNetId);
    }
    kTargetForceMovementTornado.Send(*this, follow, skillNetId);
}

void MovementController::TrackCarry(bool follow, uint32_t skillNetId) {
    double now = World().Time();
    _carryId = skillNetId;
    _carrier = nullptr;
    if (follow) {
        _carrierFound = false;
        _carryCeiling = GROUNDED_Y;
        if (net::NetworkIdentity* tornado = Identity()->Server()->Find(skillNetId)) {
            engine::Transform& root = tornado->GetTransform();
            engine::Transform* air = root.Find("AirPositions");
            _carrier = engine::Ref<engine::Transform>(air ? air : &root);
            _carrierFound = true;
        }
        _carrying = true;
        // Being caught ends a dash or a jump.
        _dashUntil = _jumpUntil = -1.0;
        _carryEnds = now + kMaxCarrySeconds;
        _carriedUntil = _carryEnds;
        _giveBackDue = false;
    } else {
        _carrying = false;
        // The owner follows on until it hears of the end.
        _carriedUntil = now + kStateGrace;
        _giveBackDue = true;
    }
}

// A carry is never left running "until told": it ends with its tornado, or
// after the longest a carry may last.
void MovementController::EndCarryWhenOver() {
    if (!_carrying) return;
    bool tornadoGone = _carrierFound && !_carrier.Valid();
    if (!tornadoGone && World().Time() < _carryEnds) return;
    if (IsHumanOnServer()) TargetForceMovementTornado(false, _carryId);
    else ForceMovementTornado(false, _carryId);
}

void MovementController::HandleTargetForceMovementTornado(bool follow, uint32_t skillNetId) {
    StartTornado(follow, skillNetId);
}

void MovementController::StartTornado(bool follow, uint32_t skillNetId) {
    if (follow) {
        SetFlag(CanControl, false);
        SetFlag(OnFloor, false);
        SetFlag(ForceToMovement, true);
        OnDash = false;
        _jumping = false;
        net::NetworkIdentity* tornado = nullptr;
        if (IsServer()) tornado = Identity()->Server()->Find(skillNetId);
        else if (IsClient()) tornado = Identity()->Client()->Find(skillNetId);
        _transformToFollow = nullptr;
        if (tornado) {
            engine::Transform& root = tornado->GetTransform();
            engine::Transform* air = root.Find("AirPositions");
            _transformToFollow = engine::Ref<engine::Transform>(air ? air : &root);
        }
    } else {
        _transformToFollow = nullptr;
        StartRoutine(ReturnThePlayerControlByTime(0.0f));
    }
}

engine::Routine MovementController::ReturnThePlayerControlByTime(float seconds) {
    co_await engine::Wait(seconds);
    while (GetTransform().Position().y > GROUNDED_Y) {
        MoveBy({0.0f, -DOWNSPEED * World().DeltaTime(), 0.0f});
        co_await engine::NextFrame();
    }
    engine::Vector3 position = GetTransform().Position();
    if (position.y < GROUNDED_Y) GetTransform().SetPosition({position.x, GROUNDED_Y, position.z});
    SetFlag(ForceToMovement, false);
    RegainControl();
}

// ---------------------------------------------------------------- control

void MovementController::RegainControl() {
    SetFlag(CanControl, true);
    SetFlag(OnFloor, true);
    SetFlag(LoseControl, false);
    SetFlag(Shooting, false);
    ShootingClient = false;
    if (IsClient()) CmdRegainControl();
}

void MovementController::KnockOut(float seconds) {
    if (!ServerActive("KnockOut")) return;
    NetworkLoseControl(true);
    RPCLoseControl();
    _knockOutEnds = World().Time() + (std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f);
}

bool MovementController::GiveBackDue(double now) const {
    // A dash stopped by a contact gives control back on the owner, which sees
    // the contact first; a knocked-out mech does not stop that way.
    bool skillRuns = (now < _dashUntil || now < _jumpUntil) && !LoseControl.Get();
    return skillRuns || _giveBackDue || (_knockOutEnds && now >= *_knockOutEnds);
}

void MovementController::HandleCmdRegainControl() {
    // Only the owner asks, and only its own mech; still, a forged client
    // must not cancel a knock-out or a carry that is not over.
    if (!GiveBackDue(World().Time())) {
        ++_refusedRegains;
        return;
    }
    _giveBackDue = false;
    _knockOutEnds.reset();
    NetworkCanControl(true);
    NetworkOnFloor(true);
    NetworkLoseControl(false);
    NetworkShooting(false);
}

void MovementController::HandleRPCLoseControl() { ++_loseControlAnimations; }

void MovementController::StopShooting(const bool&, const bool& newValue) { ShootingClient = newValue; }

// ---------------------------------------------------------------- poses

namespace {
// World times count in sums of the frame step; a hair of slack keeps a due send from reading
// as early and slipping a whole frame.
constexpr double kDueSlack = 1e-6;
// The offset to the server's clock follows the quickest delivery; this much per pose lets a
// slower but steady path take over again.
constexpr double kOffsetEasing = 0.0005;
constexpr size_t kMaxPoses = 32;
// How the shown moment closes on where it should be: over about this long, at most this much
// faster than real time; further off than kResyncSeconds it jumps there.
constexpr double kCatchUpSeconds = 0.25;
constexpr double kMaxCatchUp = 1.5;
constexpr double kResyncSeconds = 1.0;
}  // namespace

void MovementController::SendOwnPose() {
    double now = World().Time();
    if (now - _lastPoseSent + kDueSlack < kPoseInterval) return;
    net::PackedPose pose = net::PackedPose::Pack(GetTransform().Position(), GetTransform().Rotation());
    if (pose == _sentPose && now - _lastPoseSent + kDueSlack < kPoseHeartbeat) return;
    if (!Identity()->Client()->IsConnected()) return;
    _lastPoseSent = now;
    _sentPose = pose;
    kCmdMove.Send(*this, pose, net::VarUInt32{_correction});
}

void MovementController::OnServerPose(double serverTime, bool sentLastTick, const glm::vec3& position,
                                      const glm::quat& rotation) {
    if (IsOwned()) return;  // the owner moves its mech itself
    double offset = serverTime - World().Time();
    _serverOffset = _serverOffsetKnown ? std::max(offset, _serverOffset - kOffsetEasing) : offset;
    _serverOffsetKnown = true;
    if (!_poses.empty()) {
        const Pose& last = _poses.back();
        if (serverTime <= last.Time) return;  // late or repeated: a newer pose is here already
        // Left out of the tick before: it stood where it last was until then. Otherwise a gap
        // since the last pose is poses lost, and the mech walked on in between.
        double before = serverTime - kPoseInterval;
        if (!sentLastTick && before > last.Time) _poses.push_back({before, last.Position, last.Rotation});
    }
    _poses.push_back({serverTime, position, rotation});
    while (_poses.size() > kMaxPoses) _poses.pop_front();
}

void MovementController::Interpolate() {
    if (_poses.empty()) return;
    // The moment shown follows the server's time one delay behind, but never passes the newest
    // pose: when poses run late the mech waits, then catches up a little faster instead of
    // leaping, and a steady run never differs from plain interpolation.
    double target = World().Time() + _serverOffset - kInterpolationDelay;
    double step = World().DeltaTime();
    if (!_shownKnown || std::abs(target - _shownTime) > kResyncSeconds) {
        _shownTime = target;
    } else {
        _shownTime += step * std::clamp(1.0 + (target - _shownTime - step) / kCatchUpSeconds, 0.5, kMaxCatchUp);
    }
    _shownKnown = true;
    _shownTime = std::min(_shownTime, std::max(_poses.back().Time, target - kResyncSeconds));
    double shown = _shownTime;
    while (_poses.size() > 2 && _poses[1].Time <= shown) _poses.pop_front();
    const Pose& a = _poses.front();
    if (_poses.size() == 1 || shown <= a.Time) {
        if (shown >= a.Time) GetTransform().SetPositionAndRotation(a.Position, a.Rotation);
        return;
    }
    const Pose& b = _poses[1];
    double span = b.Time - a.Time;
    float t = span <= 0.0 ? 1.0f : static_cast<float>(std::clamp((shown - a.Time) / span, 0.0, 1.0));
    GetTransform().SetPositionAndRotation(glm::mix(a.Position, b.Position, t), glm::slerp(a.Rotation, b.Rotation, t));
}

void MovementController::HandleTargetCorrectPose(engine::Vector3 position, engine::Quaternion rotation,
                                                    uint32_t correction) {
    if (!engine::IsFinite(position) || !engine::IsFinite(rotation)) return;
    GetTransform().SetPositionAndRotation(position, glm::normalize(rotation));
    _correction = correction;
    ++_correctionsTaken;
    // The corrected pose goes back at once, so the server hears the new count.
    _lastPoseSent = -1e9;
}

void MovementController::ServerTeleport(const engine::Vector3& position, const engine::Quaternion& rotation) {
    if (!ServerActive("ServerTeleport")) return;
    GetTransform().SetPositionAndRotation(position, rotation);
    _plausibility.Reset(position, World().Time());
    if (IsHumanOnServer()) {
        ++_correction;
        kTargetCorrectPose.Send(*this, position, rotation, _correction);
    }
}

MoveState MovementController::ServerMoveState(double now) {
    MoveState state;
    state.Speed = Speed.Get();
    bool controlled = CanControl.Get() && !LoseControl.Get();
    if (controlled) _lastControlled = now;
    // The owner hears of a lost control one synchronisation later and walks
    // on until then.
    bool justLost = !controlled && now - _lastControlled < kStateGrace;
    state.CanControl = CanControl.Get() || justLost;
    state.LoseControl = LoseControl.Get() && !justLost;
    state.Carried = ForceToMovement.Get() || now < _carriedUntil;
    state.Dashing = now < _dashUntil;
    state.Jumping = now < _jumpUntil;
    state.JumpHorizontalSpeed = _jumpHorizontalSpeed;
    state.Dead = !IsAlive();
    // Until the owner hears that a carry ended it follows the tornado on, at
    // the height it last had.
    if (engine::Transform* carrier = _carrier.Get()) _carryCeiling = carrier->Position().y + kArcMargin;
    state.CarrierKnown = state.Carried && _carrierFound;
    state.Ceiling = GROUNDED_Y;
    if (state.Jumping) state.Ceiling = std::max(state.Ceiling, _jumpCeiling);
    if (state.Carried) state.Ceiling = std::max(state.Ceiling, _carryCeiling);
    return state;
}

void MovementController::Correct(double now) {
    ++_refusedMoves;
    ++_correction;
    kTargetCorrectPose.Send(*this, GetTransform().Position(), GetTransform().Rotation(), _correction);
    if (_plausibility.RecordRefusal(now)) {
        net::ConnectionId owner = ConnectionToClient();
        engine::Log::Warning("Connection " + std::to_string(owner) + " disconnected: implausible moves of mech " +
                             std::to_string(NetId()));
        Identity()->Server()->Disconnect(owner);
    }
}

bool MovementController::ServerReceiveMove(const engine::Vector3& position, const engine::Quaternion& rotation,
                                           uint32_t correction, double now) {
    // Sent before the owner took the last correction: already answered.
    if (correction != _correction) return false;
    if (!engine::IsFinite(rotation) || glm::length(rotation) < 1e-3f) {
        Correct(now);
        return false;
    }
    engine::Transform& transform = GetTransform();
    engine::Vector3 from = transform.Position();
    MoveVerdict verdict = _plausibility.Check(position, ServerMoveState(now), now);
    if (!verdict.Accepted) {
        Correct(now);
        return false;
    }
    // The server's own capsule makes the same move and keeps where it got
    // to: what it cannot reach (a wall in between) the owner cannot either,
    // and an owner that walks on into a wall soon differs enough to be told.
    if (_controller && _controller->IsPresent()) {
        _replaying = true;
        _replayOnWall = false;
        _controller->Move(position - from);
        _replaying = false;
        if (_replayOnWall) {
            transform.SetPosition(from);
            _plausibility.Settle(from);
            Correct(now);
            return false;
        }
        engine::Vector3 reached = transform.Position();
        _plausibility.Settle(reached);
        if (glm::length(reached - position) > kBlockedTolerance) {
            Correct(now);
            return false;
        }
        transform.SetRotation(glm::normalize(rotation));
    } else {
        transform.SetPositionAndRotation(position, glm::normalize(rotation));
    }
    ++_acceptedMoves;
    _reportedAt = now;
    return true;
}

void MovementController::HandleCmdMove(net::PackedPose pose, net::VarUInt32 correction) {
    // A packed pose is always a number and a unit rotation: nothing to refuse before the judge.
    ServerReceiveMove(pose.Position(), pose.Orientation(), correction.Value, World().Time());
}

}  // namespace mech
