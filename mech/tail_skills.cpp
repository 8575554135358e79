// The tail skill of the weapons component: dash, immunity, launch, stealth
// and jump, and the damage immunity they may give.

#include <memory>
#include <utility>

#include "engine/physics/physics_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/bot_pilot.h"
#include "mech/mech_stealth.h"
#include "mech/movement_controller.h"
#include "mech/player_mech_controller.h"
#include "mech/shooter_controller.h"
#include "mech/stats.h"
#include "mech/weapon_command_checks.h"
#include "net/argument_check.h"

namespace mech {
namespace {


// The check is on the number, because a record can carry a value no enumerator has. Such a value
// would match no case in TailRoutine and do nothing, so ServerStartTail refuses it before the
// cooldown is spent.
bool KnownSkill(SkillType type) {
    return static_cast<int32_t>(type) >= static_cast<int32_t>(SkillType::MOVEMENT) &&
           static_cast<int32_t>(type) <= static_cast<int32_t>(SkillType::JUMP);
}

}  // namespace

// Shared by both sides: UseTail asks before sending a command, and ServerStartTail asks again
// before it accepts one.
bool ShooterController::CanUseTail() const {
    if (TailCooldown.Get() > 0.0f || !Controllable()) return false;
    // The owner's marker must stand on usable ground; the server judges a
    // tail's point where it arrives (TailPointOnFloor).
    if (!IsServer())
        if (const WeaponAim* aim = Aim(); aim && !aim->ValidPosition()) return false;
    return true;
}

bool ShooterController::TailPointOnFloor(const engine::Vector3& point) const {
    if (!engine::IsFinite(point)) return false;
    // Straight down at the point, the first thing met must be floor: a point
    // over a wall, or over nothing, is no place to land.
    constexpr float kProbeAbove = 20.0f;
    // The ray starts 20 above the point and is 45 long, so it ends 25 below it: for a point at
    // height 0 it covers 20 down to -25.
    constexpr float kProbeBelow = 25.0f;
    engine::RaycastHit hit;
    auto& physics = engine::PhysicsWorld::Of(World());
    engine::Vector3 origin{point.x, point.y + kProbeAbove, point.z};
    // Walls are in the mask so that a wall standing over the floor is hit first; with the floor
    // alone in the mask the ray would pass through it and accept the point.
    if (!physics.Raycast(origin, -engine::kVectorUp, &hit, kProbeAbove + kProbeBelow, FloorLayer | WallLayer))
        return false;
    // Layer() is an index while FloorLayer is a bit mask, so the index is shifted into a bit
    // before the two are compared.
    return hit.HitCollider && (FloorLayer & (1u << hit.HitCollider->GetGameObject().Layer())) != 0;
}

// Picks the command by skill type. With aiming set, the marker gives a direction or a point;
// without it, a launch looks for the nearest enemy and the other skills need no target. Nothing is
// spent here: ServerStartTail decides and sets the cooldown.
void ShooterController::UseTail(bool aiming) {
    const mech::Tail* tail = TailEntry();
    if (!tail || !CanUseTail()) return;
    MovementController* movement = Movement();
    // Raised before the type is known, so the jump branches that send no command must lower it
    // again.
    if (movement && tail->Animation != TailAnimation::NONE) movement->ShootingClient = true;
    WeaponAim* aim = Aim();
    engine::Transform& mech = PlayerMechController ? PlayerMechController->GetTransform() : GetTransform();
    if (aiming) {
        switch (tail->Type) {
            case SkillType::MOVEMENT:
            case SkillType::LAUNCH:
                // The mech turns first because the command carries its rotation; without an aim
                // component it sends the way the mech already faces.
                if (aim) mech.SetRotation(aim->AimRotation());
                CmdUseTailManual(mech.Rotation());
                return;
            case SkillType::INMUNITY:
            case SkillType::STEALTH: CmdUseTailNotId(); return;
            case SkillType::JUMP:
                if (aim) CmdUseTailToPosition(aim->GetLastMarkPosition());
                else if (movement) movement->ShootingClient = false;
                return;
        }
        return;
    }
    switch (tail->Type) {
        case SkillType::LAUNCH: {
            uint32_t id = TargetNearestEnemy(0.0f, aim ? aim->AttackArea() : tail->Distance);
            engine::Transform* target = CurrentTarget.Get();
            if (target && tail->MarkerForm != MarkerForm::NO_MARKER && CanAimTarget(*tail, *target))
                AimAt(target->Position());
            CmdUseTail(id);
            return;
        }
        // A jump needs a marked point, which a use without aiming does not have, so no command is
        // sent.
        case SkillType::JUMP:
            if (movement) movement->ShootingClient = false;
            return;
        case SkillType::MOVEMENT:
        case SkillType::INMUNITY:
        case SkillType::STEALTH: CmdUseTailNotId(); return;
    }
}

// ---------------------------------------------------------------- server

bool ShooterController::ServerUseTail(uint32_t objectId) {
    return ServerStartTail("ServerUseTail", AimKind::Target, objectId, engine::kQuaternionIdentity,
                           engine::kVectorZero);
}

// Used for skills that need no enemy. The kind is still Target, with id 0, so a dash started here
// follows the mech's own rotation instead of a sent direction.
bool ShooterController::ServerUseTailNotId() {
    return ServerStartTail("ServerUseTailNotId", AimKind::Target, 0, engine::kQuaternionIdentity,
                           engine::kVectorZero);
}

bool ShooterController::ServerUseTailManual(const engine::Quaternion& direction) {
    return ServerStartTail("ServerUseTailManual", AimKind::Direction, 0, direction, engine::kVectorZero);
}

// The one entry that can start a jump, and it can start nothing else.
bool ShooterController::ServerUseTailToPosition(const engine::Vector3& position) {
    return ServerStartTail("ServerUseTailToPosition", AimKind::Position, 0, engine::kQuaternionIdentity, position);
}

// Common path of the four entries. Every check comes before the first change of state, so a
// refused use returns false with target, aim and cooldown as they were.
bool ShooterController::ServerStartTail(const char* operation, AimKind aim, uint32_t objectId,
                                        const engine::Quaternion& direction, const engine::Vector3& position) {
    if (!ServerActive(operation)) return false;
    // A shared reference is taken and handed to the routine, which keeps this record alive across
    // its waits even if the member is set to another tail.
    std::shared_ptr<const mech::Tail> tail = Tail;
    mech::Stats* stats = OwnStats();
    if (!tail || !stats || !KnownSkill(tail->Type) || !CanUseTail()) return false;
    // A jump needs a point, and a point is only for a jump: anything else
    // would spend the cooldown on nothing.
    bool jump = tail->Type == SkillType::JUMP;
    // Both sides must agree: a launch with a position gives false against true and is refused, and
    // so is a jump with a target, true against false.
    if (jump != (aim == AimKind::Position)) return false;
    engine::Quaternion checkedDirection = engine::kQuaternionIdentity;
    if (aim == AimKind::Direction) {
        auto checked = CheckedDirection(direction);
        if (!checked) return false;
        checkedDirection = *checked;
    }
    // Reach is measured along the ground, so a height difference does not count against it; the
    // cheap distance test runs before the raycast.
    if (aim == AimKind::Position) {
        if (!engine::IsFinite(position) ||
            GroundDistance(MechPosition(), position) > tail->Distance + kReachMargin || !TailPointOnFloor(position))
            return false;
    }

    if (aim == AimKind::Target) SetTargetOnServer(objectId);
    // Set before either routine starts, since the first thing both do is wait this long.
    _timeToShot = kTimeToShot;
    if (tail->Animation != TailAnimation::NONE) SetAimCapacity(false);
    if (jump) StartRoutine(TailToPosition(tail, position));
    else StartRoutine(TailRoutine(tail, aim, checkedDirection));
    // The cooldown counts from acceptance, not from the end of the skill, so a second command
    // arriving during the wind-up is already refused by CanUseTail.
    TailCooldown.Set(tail->TailCooldown);
    stats->TimeToOutOfCombat();
    return true;
}

// Runs every skill but the jump: wait for the wind-up, act, wait for Recover, then EndOfUse. The
// arguments are taken by value because the routine outlives the call that started it.
engine::Routine ShooterController::TailRoutine(std::shared_ptr<const mech::Tail> tail, AimKind aim,
                                               engine::Quaternion direction) {
    RunningRoutine running(_runningRoutines);
    co_await engine::Wait(_timeToShot);
    engine::Transform& mech = PlayerMechController ? PlayerMechController->GetTransform() : GetTransform();
    switch (tail->Type) {
        case SkillType::MOVEMENT: {
            RpcUseTailEffect(true);
            // Must come before StartDash, which takes the dash direction from the forward of
            // LaunchPosition.
            LaunchPosition->SetRotation(aim == AimKind::Direction ? direction : mech.Rotation());
            // Control is taken away for the dash; EndOfUse(true) below is what returns it.
            if (MovementController* movement = Movement()) movement->NetworkCanControl(false);
            StartDash();
            co_await engine::Wait(tail->Recover);
            RpcUseTailEffect(false);
            EndOfUse(true);
            if (aim == AimKind::Target && IsBot() && Recovered())
                if (BotPilot* pilot = PilotOf(*this)) pilot->SetMoveCapacity(true);
            break;
        }
        case SkillType::INMUNITY:
            // The immunity runs in a routine of its own, so it and the recovery overlap. With
            // SkillTime 3 and Recover 1 the use ends after 1 second and the immunity after 3.
            if (tail->SkillTime > 0.0f) {
                RpcUseTailEffectAndAnimation(true, true, true);
                ApplyImmunity(tail->SkillTime);
            }
            co_await engine::Wait(tail->Recover);
            EndOfUse(false);
            break;
        case SkillType::LAUNCH:
            // FireRate is the pause after each shot, the last one included. With MultipleTimes 3,
            // FireRate 0.2 and Recover 1, shots leave at 0, 0.2 and 0.4 seconds and the use ends
            // at 1.6.
            for (int i = 0; i < tail->MultipleTimes; ++i) {
                if (aim == AimKind::Direction) {
                    LaunchPosition->SetRotation(direction);
                } else if (engine::Transform* target = CurrentTarget.Get();
                           target && tail->MarkerForm != MarkerForm::NO_MARKER && CanAimTarget(*tail, *target)) {
                    // The target is read again for each shot, so a burst follows a moving enemy.
                    // Taking the mech's own height keeps the shot level; when the target is gone,
                    // the last rotation stays.
                    engine::Vector3 t = target->Position();
                    LaunchPosition->LookAt({t.x, MechPosition().y, t.z});
                }
                TailBullet();
                _recoverTime = tail->Recover;
                co_await engine::Wait(tail->FireRate);
            }
            co_await engine::Wait(tail->Recover);
            EndOfUse(false);
            break;
        case SkillType::STEALTH:
            if (tail->SkillTime > 0.0f) {
                RpcUseTailEffectAndAnimation(true, true, true);
                if (PlayerMechController && PlayerMechController->GrassComponent)
                    PlayerMechController->GrassComponent->SetStealthMode(tail->SkillTime);
            }
            co_await engine::Wait(tail->Recover);
            EndOfUse(false);
            break;
        case SkillType::JUMP: break;  // refused before it starts
    }
}

// Runs an accepted jump. The on-floor flag is lowered in JumpToPosition and raised here after the
// flight, so both must use the same duration.
engine::Routine ShooterController::TailToPosition(std::shared_ptr<const mech::Tail> tail, engine::Vector3 position) {
    RunningRoutine running(_runningRoutines);
    co_await engine::Wait(_timeToShot);
    RpcUseTailEffect(true);
    if (MovementController* movement = Movement()) movement->NetworkCanControl(false);
    // For a jump, Recover is seconds per unit of distance: 10 units at 0.1 take 1 second. The
    // distance is taken after the wind-up, from where the mech then stands.
    float flight = engine::Distance(MechPosition(), position) * tail->Recover;
    JumpToPosition(position, flight);
    co_await engine::Wait(flight);
    if (MovementController* movement = Movement()) movement->NetworkOnFloor(true);
    EndOfUse(true);
}

// Dash and jump pass true because they switched control off; the other skills never did and pass
// false.
void ShooterController::EndOfUse(bool giveControlBack) {
    // Control always returns at the end of a dash or jump; only the aim waits
    // for an arm burst that is still recovering, whose own end hands it back.
    if (giveControlBack)
        if (MovementController* movement = Movement()) movement->NetworkCanControl(true);
    if (Recovered()) {
        SetAimCapacity(true);
        ResetLaunchRotation();
    }
}

// The projectile leaves with the current pose of LaunchPosition, so the caller must turn it first.
void ShooterController::TailBullet() {
    RpcUseTailEffect(true);
    CreateProjectile(*Tail, LaunchPosition->Position(), LaunchPosition->Rotation(), static_cast<float>(Tail->Damage),
                     Tail->SkillTime, Tail->Distance, false);
}

// A bot's dash goes to its pilot when it has one and otherwise straight to its movement, with
// SkillTime as duration; a human's goes through TargetDash.
void ShooterController::StartDash() {
    MovementController* movement = Movement();
    if (!movement) return;
    engine::Vector3 forward = LaunchPosition->Forward();
    if (BotPilot* pilot = IsBot() ? PilotOf(*this) : nullptr) pilot->Dash(forward);
    else if (IsBot()) movement->Dash(Tail ? Tail->SkillTime : 0.0f, forward);
    else movement->TargetDash(forward);
}

// Without a movement component nothing moves, yet TailToPosition still waits out the flight and
// ends the use.
void ShooterController::JumpToPosition(const engine::Vector3& position, float flightDuration) {
    MovementController* movement = Movement();
    if (!movement) return;
    movement->NetworkOnFloor(false);
    if (IsBot()) movement->Jump(position, flightDuration);
    else movement->TargetJump(position, flightDuration);
}

// Starts the timer and returns at once, so the caller's own recovery is not held up by it.
void ShooterController::ApplyImmunity(float time) {
    if (!ServerActive("ApplyImmunity")) return;
    StartRoutine(Immunity(time));
}

// Holds the flag in the stats' rules for the given time, then sends the call that switches off the
// effect TailRoutine switched on.
engine::Routine ShooterController::Immunity(float immunityTime) {
    mech::Stats* stats = OwnStats();
    if (!stats) co_return;
    stats->Rules().IsSkillImmune = true;
    co_await engine::Wait(immunityTime);
    stats->Rules().IsSkillImmune = false;
    RpcUseTailEffectAndAnimation(false, false, true);
}

// ---------------------------------------------------------------- commands

void ShooterController::HandleCmdUseTail(uint32_t objectId) { ServerUseTail(objectId); }
void ShooterController::HandleCmdUseTailNotId() { ServerUseTailNotId(); }
// Unacceptable arguments are dropped before any game logic runs; bringing the rotation to unit
// length is left to ServerStartTail.
void ShooterController::HandleCmdUseTailManual(engine::Quaternion direction) {
    if (AcceptArguments(net::ArgumentCheck().Rotation("direction", direction))) ServerUseTailManual(direction);
}
void ShooterController::HandleCmdUseTailToPosition(engine::Vector3 position) {
    if (AcceptArguments(net::ArgumentCheck().Finite("position", position))) ServerUseTailToPosition(position);
}
void ShooterController::HandleCmdUseTailEffectAndAnimation(bool active, bool animationActive) {
    RpcUseTailEffectAndAnimation(active, animationActive, false);
}

}  // namespace mech
