#pragma once
// Moves a mech over the flat arena with the capsule mover: walking with the
// move stick relative to the camera, dashes and jumps of the tail skill, being
// knocked out and carried by a tornado, and keeping to the floor height.
//
// A human's mech moves on its owner's client, which reports its pose to the
// server over the unreliable channel; the server judges every report
// (mech/move_plausibility.h), answers an implausible one with the pose it
// keeps, and disconnects an owner refused too often. The server publishes
// every mech's pose, bots' included (mech/pose_relay.h), and the other
// clients interpolate it on the server's timeline.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/scene/ref.h"
#include "mech/move_plausibility.h"
#include "net/networked_component.h"
#include "net/pose_message.h"
#include "net/remote_call.h"
#include "net/synced.h"

namespace engine {
class CharacterController;
class Transform;
}  // namespace engine

namespace mech {

class PlayerMechController;

// The move stick, implemented by the mech's input component.
class MovementInput {
public:
    virtual ~MovementInput() = default;
    virtual float GetHorizontalValue() const = 0;
    virtual float GetVerticalValue() const = 0;
};

class MovementController : public net::NetworkedComponent {
public:
    static constexpr float GROUNDED_Y = 1.08f;
    static constexpr float DOWNSPEED = 20.0f;
    static constexpr float AIR_Y = 10.0f;
    static constexpr float kDashSpeedFactor = 3.0f;
    // Poses go out this often, each way: a whole number of fixed steps.
    static constexpr double kPoseInterval = 0.08;
    // An unchanged pose is still sent this often, so a lost one is made good.
    static constexpr double kPoseHeartbeat = 0.48;
    // Other clients show a mech this far behind the server's time, between
    // two known poses: room for a lost pose and for uneven delivery.
    static constexpr double kInterpolationDelay = 0.2;
    // A reported position the server's own capsule cannot reach within this
    // (a wall in between) is refused.
    static constexpr float kBlockedTolerance = 0.3f;
    // The owner starts a dash, jump or tornado release a little after the
    // server asks; these windows stay open that much longer on the server.
    static constexpr double kStateGrace = 0.5;
    // A carry ends with its tornado, or after this long at the latest.
    static constexpr double kMaxCarrySeconds = 10.0;
    // Height allowed above a jump's computed top or a tornado's air position
    // (the owner's frames step the arc a little differently).
    static constexpr float kArcMargin = 0.5f;

    net::Synced<bool> Shooting{this, "Shooting", &MovementController::StopShooting};
    net::Synced<float> Speed{this, "Speed"};
    net::Synced<bool> CanControl{this, "CanControl"};
    net::Synced<bool> ForceToMovement{this, "ForceToMovement"};
    net::Synced<bool> OnFloor{this, "OnFloor"};
    net::Synced<bool> LoseControl{this, "LoseControl"};

    float Horizontal = 0.0f;
    float Vertical = 0.0f;
    float Horizontal2 = 0.0f;
    float Vertical2 = 0.0f;
    mech::PlayerMechController* PlayerMechController = nullptr;
    engine::Transform* MovementDirectionSprite = nullptr;
    // Path of the marker below the mech, found when the mech wakes.
    std::string MovementDirectionSpritePath;
    engine::Vector3 Direction{0.0f};
    bool OnDash = false;
    engine::Vector3 MoveDashDirection{0.0f};
    float JumpSpeed = 8.0f;
    // Set by the weapons while this client is in a weapon use.
    bool ShootingClient = false;

    void NetworkSpeed(float v) { Speed.Set(v); }
    void NetworkCanControl(bool v) { CanControl.Set(v); }
    void NetworkOnFloor(bool v) { OnFloor.Set(v); }
    void NetworkLoseControl(bool v) { LoseControl.Set(v); }
    void NetworkShooting(bool v) { Shooting.Set(v); }
    void NetworkForceToMovement(bool v) { ForceToMovement.Set(v); }

    // The camera whose forward axis the stick follows; found by the tag
    // "MainCamera" at start when not set.
    void SetCameraTransform(engine::Transform* camera) { _cameraTransform = engine::Ref<engine::Transform>(camera); }

    // ---- server ----
    void Dash(float time, const engine::Vector3& direction);
    void Jump(const engine::Vector3& position, float flightDuration);
    void ForceMovementTornado(bool follow, uint32_t skillNetId);
    // Takes control away for `seconds`; the owner may ask for it back
    // (CmdRegainControl) once they are over.
    void KnockOut(float seconds);
    // Puts a human's mech somewhere (a start point) and tells its owner.
    void ServerTeleport(const engine::Vector3& position, const engine::Quaternion& rotation);

    // ---- targeted calls to the owner ----
    void TargetDash(const engine::Vector3& direction);
    void TargetJump(const engine::Vector3& position, float flightDuration);
    void TargetForceMovementTornado(bool follow, uint32_t skillNetId);
    void RPCLoseControl() { kRPCLoseControl.Send(*this); }

    void RegainControl();
    void CmdRegainControl() { kCmdRegainControl.Send(*this); }
    void LookAtTarget(const engine::Vector3& point);

    bool Jumping() const { return _jumping; }
    float CurrentSpeed() const { return _currentSpeed; }
    engine::Transform* TransformToFollow() const { return _transformToFollow.Get(); }
    // Times the lose-control animation was asked for on this process.
    int LoseControlAnimations() const { return _loseControlAnimations; }
    // Server: the judge of this mech's reported moves; client: corrections taken.
    const MovePlausibility& Plausibility() const { return _plausibility; }
    MovePlausibility& Plausibility() { return _plausibility; }
    uint64_t RefusedMoves() const { return _refusedMoves; }
    // Server: the world time the owner's last accepted report arrived, -1 before the first.
    double ReportedAt() const { return _reportedAt; }
    uint64_t AcceptedMoves() const { return _acceptedMoves; }
    uint64_t CorrectionsTaken() const { return _correctionsTaken; }
    // Server: CmdRegainControl requests ignored because no give-back was due.
    uint64_t RefusedRegains() const { return _refusedRegains; }
    // The number of the last correction sent (server) or taken (owner); moves
    // carry it.
    uint32_t Correction() const { return _correction; }
    // Server: a give-back of control is or may be due, so the owner may ask
    // for it: within a dash or jump, after a carry ended, after a knock-out's
    // time.
    bool GiveBackDue(double now) const;

    // Judges one reported pose as it arrived at server time `now`; true when
    // accepted. The move command runs this.
    bool ServerReceiveMove(const engine::Vector3& position, const engine::Quaternion& rotation, uint32_t correction,
                           double now);

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnStartServer() override;
    void OnServerPose(double serverTime, bool sentLastTick, const glm::vec3& position,
                      const glm::quat& rotation) override;
    void OnControllerColliderHit(engine::ControllerColliderHit& hit) override;

    static const net::TargetCall<MovementController, engine::Vector3> kTargetDash;
    static const net::TargetCall<MovementController, engine::Vector3, float> kTargetJump;
    static const net::TargetCall<MovementController, bool, uint32_t> kTargetForceMovementTornado;
    static const net::ClientCall<MovementController> kRPCLoseControl;
    static const net::Command<MovementController> kCmdRegainControl;
    static const net::Command<MovementController, net::PackedPose, net::VarUInt32> kCmdMove;
    static const net::TargetCall<MovementController, engine::Vector3, engine::Quaternion, uint32_t> kTargetCorrectPose;

private:
    struct Pose {
        double Time = 0.0;
        engine::Vector3 Position{0.0f};
        engine::Quaternion Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    void HandleTargetDash(engine::Vector3 direction);
    void HandleTargetJump(engine::Vector3 position, float flightDuration);
    void HandleTargetForceMovementTornado(bool follow, uint32_t skillNetId);
    void HandleRPCLoseControl();
    void HandleCmdRegainControl();
    void HandleCmdMove(net::PackedPose pose, net::VarUInt32 correction);
    void HandleTargetCorrectPose(engine::Vector3 position, engine::Quaternion rotation, uint32_t correction);

    void StopShooting(const bool& oldValue, const bool& newValue);

    engine::Routine DashRoutine(float time, engine::Vector3 direction);
    engine::Routine JumpRoutine(engine::Vector3 position, float flightDuration);
    engine::Routine ReturnThePlayerControlByTime(float seconds);
    void StartTornado(bool follow, uint32_t skillNetId);
    // Server: what the judge and the give-back rule need of a carry.
    void TrackCarry(bool follow, uint32_t skillNetId);
    void EndCarryWhenOver();

    // This process moves the mech: the owner's client, the server for a bot,
    // or a mech that is not networked at all.
    bool MovesHere() const;
    bool IsHumanOnServer() const;
    bool IsAlive() const;
    float TailSkillTime() const;
    // A synchronised flag: published on the server, set locally at once elsewhere.
    void SetFlag(net::Synced<bool>& flag, bool value);
    void MoveBy(const engine::Vector3& motion);
    void MoveMarker(float h, float v);
    MoveState ServerMoveState(double now);
    void Correct(double now);
    void SendOwnPose();
    void Interpolate();

    engine::Ref<engine::Transform> _cameraTransform;
    engine::CharacterController* _controller = nullptr;
    engine::Vector3 _forward{0.0f}, _right{0.0f}, _move{0.0f}, _moveDirection{0.0f};
    bool _jumping = false;
    engine::Vector3 _lastUpdatePosition{0.0f}, _dist{0.0f};
    float _currentSpeed = 0.0f;
    engine::Ref<engine::Transform> _transformToFollow;
    int _loseControlAnimations = 0;

    // Pose traffic.
    double _lastPoseSent = -1e9;
    net::PackedPose _sentPose;
    uint32_t _correction = 0;  // the last correction the owner has been sent / has taken
    std::deque<Pose> _poses;   // other clients: poses from the server, on its timeline
    // Other clients: server time minus ours, as the quickest delivery showed it.
    double _serverOffset = 0.0;
    bool _serverOffsetKnown = false;
    double _shownTime = 0.0;  // the server time shown, on the server's timeline
    bool _shownKnown = false;

    // Server judgement of a human's moves.
    MovePlausibility _plausibility;
    double _dashUntil = -1.0;
    double _jumpUntil = -1.0;
    float _jumpHorizontalSpeed = 0.0f;
    float _jumpCeiling = GROUNDED_Y;
    double _carriedUntil = -1.0;
    bool _carrying = false;
    uint32_t _carryId = 0;
    bool _carrierFound = false;
    engine::Ref<engine::Transform> _carrier;  // the tornado's air position, on the server
    float _carryCeiling = GROUNDED_Y;
    double _carryEnds = 0.0;
    bool _giveBackDue = false;
    std::optional<double> _knockOutEnds;
    bool _replaying = false;
    bool _replayOnWall = false;
    double _lastControlled = -1e9;
    uint64_t _refusedRegains = 0;
    uint64_t _refusedMoves = 0;
    double _reportedAt = -1.0;
    uint64_t _acceptedMoves = 0;
    uint64_t _correctionsTaken = 0;
};

inline const net::TargetCall<MovementController, engine::Vector3> MovementController::kTargetDash{
    "TargetDash", &MovementController::HandleTargetDash};
inline const net::TargetCall<MovementController, engine::Vector3, float> MovementController::kTargetJump{
    "TargetJump", &MovementController::HandleTargetJump};
inline const net::TargetCall<MovementController, bool, uint32_t> MovementController::kTargetForceMovementTornado{
    "TargetForceMovementTornado", &MovementController::HandleTargetForceMovementTornado};
inline const net::ClientCall<MovementController> MovementController::kRPCLoseControl{
    "RPCLoseControl", &MovementController::HandleRPCLoseControl};
inline const net::Command<MovementController> MovementController::kCmdRegainControl{
    "CmdRegainControl", &MovementController::HandleCmdRegainControl};
inline const net::Command<MovementController, net::PackedPose, net::VarUInt32> MovementController::kCmdMove{
    "CmdMove", &MovementController::HandleCmdMove, net::Channel::Unreliable};
inline const net::TargetCall<MovementController, engine::Vector3, engine::Quaternion, uint32_t>
    MovementController::kTargetCorrectPose{"TargetCorrectPose", &MovementController::HandleTargetCorrectPose};

}  // namespace mech
