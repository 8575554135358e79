/*
 * Carries a mech's arm shots from the owner's button to the spawned projectile. On the owner's
 * client UseArm turns the mech and sends a command with a target, a direction or a point; the
 * command handlers pass it to ServerUseArm, which tests it against the server's own state, takes
 * the cost and starts the Burst routine. Burst turns LaunchPosition before the bullets and creates
 * each one through CreateProjectile. The server fires from the entries given to SetWeapons, which
 * must therefore come first, while the entry getters can fall back on the parts the mech was built
 * from.
 */
#include "mech/shooter_controller.h"

#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/template_registry.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/bot_pilot.h"
#include "mech/movement_controller.h"
#include "mech/player_mech_controller.h"
#include "mech/robot_parts.h"
#include "mech/stats.h"
#include "mech/weapon_command_checks.h"
#include "net/argument_check.h"
#include "net/network_identity.h"
#include "net/network_server.h"

namespace mech {
// ---------------------------------------------------------------- set-up

void ShooterController::Awake() {
    if (!PlayerMechController) PlayerMechController = GetGameObject().GetComponentInParent<mech::PlayerMechController>(true);
    if (!LaunchPosition && !LaunchPositionPath.empty()) LaunchPosition = GetTransform().Find(LaunchPositionPath);
    // Burst and the projectile methods use LaunchPosition without a null test, so the component's
    // own transform stands in when neither a reference nor the path gives one.
    if (!LaunchPosition) LaunchPosition = &GetTransform();
}

// A null entry disarms that arm on the server, since ServerUseArm reads these members directly and
// refuses without one.
void ShooterController::SetWeapons(std::shared_ptr<const mech::RightArm> rightArm,
                                   std::shared_ptr<const mech::LeftArm> leftArm, std::shared_ptr<const mech::Tail> tail) {
    RightArm = std::move(rightArm);
    LeftArm = std::move(leftArm);
    Tail = std::move(tail);
}

// An entry given to SetWeapons wins over the one the mech was built from. The raw pointer owns
// nothing and is good only while the shared entry behind it is held; it is null when neither
// source has one.
const mech::RightArm* ShooterController::RightArmEntry() const {
    if (RightArm) return RightArm.get();
    auto* parts = PlayerMechController ? PlayerMechController->RobotParts : nullptr;
    return parts ? parts->RightArm.get() : nullptr;
}

const mech::LeftArm* ShooterController::LeftArmEntry() const {
    if (LeftArm) return LeftArm.get();
    auto* parts = PlayerMechController ? PlayerMechController->RobotParts : nullptr;
    return parts ? parts->LeftArm.get() : nullptr;
}

const mech::Tail* ShooterController::TailEntry() const {
    if (Tail) return Tail.get();
    auto* parts = PlayerMechController ? PlayerMechController->RobotParts : nullptr;
    return parts ? parts->Tail.get() : nullptr;
}

// Prefers the mech's own reference and falls back on a component beside this one. The result can
// be null, and the use tests treat that as not usable.
mech::Stats* ShooterController::OwnStats() const {
    return PlayerMechController && PlayerMechController->Stats ? PlayerMechController->Stats
                                                               : GetComponent<mech::Stats>();
}

MovementController* ShooterController::Movement() const {
    return PlayerMechController && PlayerMechController->MovementController
               ? PlayerMechController->MovementController
               : GetComponent<MovementController>();
}

WeaponAim* ShooterController::Aim() const { return GetGameObject().GetComponentInChildren<WeaponAim>(true); }

// A shooter without a mech controller counts as a bot too.
bool ShooterController::IsBot() const { return !PlayerMechController || !PlayerMechController->HasPlayer(); }

engine::Vector3 ShooterController::MechPosition() const {
    return PlayerMechController ? PlayerMechController->GetTransform().Position() : GetTransform().Position();
}

// ---------------------------------------------------------------- clocks

void ShooterController::Update() {
    if (!IsServer() && !IsClient()) return;
    // A clock is lowered while it stands at or above kClockFloor, so its last step can carry it
    // below and it rests there until set again. That is why the use test asks for <= 0 and not for
    // exactly 0.
    float dt = World().DeltaTime();
    // The server publishes a cooldown when it starts, and every side runs it down on its own
    // clock: a clock that runs costs no traffic, and the owner's arrow still sees it end.
    for (net::Synced<float>* clock : {&FireRate, &TailCooldown})
        if (clock->Get() >= kClockFloor) clock->Raw() -= dt;
    if (!IsServer()) return;
    // Only the server keeps the recovery clock, as Burst, which sets and reads it, is started
    // there.
    if (_recoverTime >= kClockFloor) _recoverTime -= dt;
}

bool ShooterController::Recovered() const {
    // The clock runs on frame times and the waits on world time; a burst that
    // waited its recovery out must not miss the hand-off by a rounding.
    constexpr float kTolerance = 1e-3f;
    return _recoverTime <= kTolerance;
}

// ---------------------------------------------------------------- use tests

bool ShooterController::Controllable() const {
    // A mech without a movement controller cannot use its arms.
    const MovementController* movement = Movement();
    return movement && movement->CanControl.Get() && !movement->LoseControl.Get();
}

// Asked on both sides: on the owner's client for the marker's colour and before a command is sent,
// and on the server again before the shot, where the answer counts.
bool ShooterController::CanUseRightArm() const {
    const mech::Stats* stats = OwnStats();
    return FireRate.Get() <= 0.0f && stats && stats->Energy.Get() >= kRightArmEnergyCost && Controllable();
}

// The left arm has no cooldown. Its skill energy must reach the recharge threshold, and a shot
// sets it back to 0.
bool ShooterController::CanUseLeftArm() const {
    const mech::Stats* stats = OwnStats();
    return stats && stats->SkillEnergyLevel.Get() >= stats->DamageToRechargeLeftArm.Get() && Controllable();
}

// Reads the flag from the bullet's template, so the answer is known before a bullet exists. One
// root component with the flag set to true is enough; an absent flag counts as false.
bool ShooterController::PassesThroughWalls(const std::string& bulletTemplate) const {
    const engine::TemplateRegistry& templates = World().Templates();
    for (const std::string& type : templates.RootComponentTypes(bulletTemplate)) {
        const auto* fields = templates.RootComponentFields(bulletTemplate, type);
        if (!fields) continue;
        auto flag = fields->find(kDontCollideWithWallsField);
        // The type is tested first because get<bool>() throws on a JSON value that is not a
        // boolean.
        if (flag != fields->end() && flag->is_boolean() && flag->get<bool>()) return true;
    }
    return false;
}

// Areal weapons ignore walls. For the others a wall between the mech and the target forbids the
// aim, unless the bullet itself passes through walls; the template is only searched once a wall
// was hit.
bool ShooterController::CanAimTarget(const WeaponPart& part, const engine::Transform& target) const {
    if (IsAreal(part.MarkerForm)) return true;
    auto& physics = engine::PhysicsWorld::Of(World());
    if (!physics.Linecast(MechPosition(), target.Position(), nullptr, WallLayer)) return true;
    return PassesThroughWalls(part.Bullet);
}

// Damage of one bullet. The increment is added once to the whole burst, which is then shared out:
// damage 90 with increment 10 over 4 bullets gives 25 each. A part without damage stays at 0
// whatever the increment, and a count below 1 is taken as 1 so that nothing is divided by zero.
float ShooterController::CalculateDamage(const WeaponPart& part) const {
    if (part.Damage <= 0) return 0.0f;
    const mech::Stats* stats = OwnStats();
    float increment = stats ? stats->Rules().DamageIncrement : 0.0f;
    return (increment + static_cast<float>(part.Damage)) / static_cast<float>(std::max<int16_t>(part.MultipleTimes, 1));
}

// ---------------------------------------------------------------- target search

uint32_t ShooterController::TargetNearestEnemy(float minDistance, float maxDistance) {
    // Boxes are looked at only when no mech qualifies, so a mech in range is preferred to a nearer
    // box. The find is left in CurrentTarget and its network id returned; 0 means no target, or
    // one without a network identity.
    CurrentTarget = nullptr;
    engine::Transform* nearest = nullptr;
    float best = maxDistance + 100.0f;
    const mech::Stats* own = OwnStats();
    engine::Vector3 here = MechPosition();
    engine::GameObject* ownMech = PlayerMechController ? &PlayerMechController->GetGameObject() : &GetGameObject();
    auto consider = [&](engine::GameObject& candidate) {
        float d = engine::Distance(candidate.GetTransform().Position(), here);
        // The strict comparison with best keeps the first of two equally distant candidates.
        if (d <= maxDistance + kReachMargin && d < best && d >= minDistance) {
            nearest = &candidate.GetTransform();
            best = d;
        }
    };
    for (engine::GameObject* player : World().FindGameObjectsWithTag("Player")) {
        if (player == ownMech) continue;
        auto* stats = player->GetComponentInChildren<mech::Stats>();
        // A team mate is skipped only when both sides have stats; a candidate without them counts
        // as an enemy.
        if (stats && own && stats->PlayerTeam.Get() == own->PlayerTeam.Get()) continue;
        auto* hub = player->GetComponent<mech::PlayerMechController>();
        if (hub && hub->HiddenInGrass()) continue;
        consider(*player);
    }
    if (!nearest)
        for (engine::GameObject* box : World().FindGameObjectsWithTag("Box")) consider(*box);
    if (!nearest) return 0;
    CurrentTarget = engine::Ref<engine::Transform>(nearest);
    auto* identity = nearest->GetGameObject().GetComponent<net::NetworkIdentity>();
    return identity ? identity->NetId() : 0;
}

void ShooterController::SetTargetOnServer(uint32_t objectId) {
    // Cleared before any test, so a refused id leaves no target rather than that of an earlier
    // shot. The shot is still fired then, along the rotation LaunchPosition already has.
    CurrentTarget = nullptr;
    if (objectId == 0 || !PlayerMechController) return;
    // Only this match's live mechs and boxes: an id of anything else, or of
    // nothing, is no target.
    std::optional<net::Guid> match = PlayerMechController->MatchKey();
    for (const char* tag : {"Player", "Box"}) {
        for (engine::GameObject* candidate : World().FindGameObjectsWithTag(tag)) {
            auto* identity = candidate->GetComponent<net::NetworkIdentity>();
            if (!identity || identity->NetId() != objectId) continue;
            auto* hub = candidate->GetComponent<mech::PlayerMechController>();
            // A mech's match comes from its controller, a box's from its network identity.
            std::optional<net::Guid> theirs = hub ? hub->MatchKey() : identity->MatchKey();
            // Two empty keys compare equal, so mechs and boxes outside any match can still target
            // each other.
            if (theirs != match) continue;
            auto* stats = hub ? hub->Stats : nullptr;
            if (stats && stats->IsDead.Get()) continue;
            CurrentTarget = engine::Ref<engine::Transform>(&candidate->GetTransform());
            return;
        }
    }
}

// Capacity to aim is the reverse of shooting: false marks the mech as shooting, true ends it. A
// bot's pilot is told as well, if there is one.
void ShooterController::SetAimCapacity(bool canAim) {
    if (MovementController* movement = Movement()) movement->NetworkShooting(!canAim);
    if (IsBot())
        if (BotPilot* pilot = PilotOf(*this)) pilot->SetAimCapacity(canAim);
}

// ---------------------------------------------------------------- owner's client

void ShooterController::UseRightArm(bool aiming) {
    // This test only spares a command that would be refused; the server repeats it with its own
    // values.
    if (const mech::RightArm* part = RightArmEntry(); part && CanUseRightArm()) UseArm(Arm::Right, *part, aiming);
}

void ShooterController::UseLeftArm(bool aiming) {
    if (const mech::LeftArm* part = LeftArmEntry(); part && CanUseLeftArm()) UseArm(Arm::Left, *part, aiming);
}

// The mech is turned on the client first, and then the command carries what was aimed at: the
// marked point, the mech's new rotation, or the id of the nearest enemy.
void ShooterController::UseArm(Arm which, const WeaponPart& part, bool aiming) {
    bool right = which == Arm::Right;
    if (MovementController* movement = Movement()) movement->ShootingClient = true;
    WeaponAim* aim = Aim();
    if (aiming && aim && aim->GetMarkType() == WeaponAim::MarkerType::AREA) {
        engine::Vector3 marked = aim->GetLastMarkPosition();
        AimAt(marked);
        right ? CmdUseRightArmToPosition(marked) : CmdUseLeftArmToPosition(marked);
    } else if (aiming) {
        // Also taken when there is no aim component; the mech then keeps its rotation and that is
        // what is sent.
        engine::Transform& mech = PlayerMechController ? PlayerMechController->GetTransform() : GetTransform();
        if (aim) mech.SetRotation(aim->AimRotation());
        right ? CmdUseRightArmToDirection(mech.Rotation()) : CmdUseLeftArmToDirection(mech.Rotation());
    } else {
        // The id is sent even when a wall keeps the mech from turning to the target, because Burst
        // tests the line again for each bullet.
        uint32_t id = TargetNearestEnemy(0.0f, aim ? aim->AttackArea() : part.Distance);
        if (engine::Transform* target = CurrentTarget.Get(); target && CanAimTarget(part, *target))
            AimAt(target->Position());
        right ? CmdUseRightArm(id) : CmdUseLeftArm(id);
    }
}

// The height difference is dropped so the mech stays upright: from (2, 5, 3) to the point (2, 0,
// 7) it turns along (0, 0, 4). A point straight above or below leaves the rotation as it is.
void ShooterController::AimAt(const engine::Vector3& point) {
    engine::Transform& mech = PlayerMechController ? PlayerMechController->GetTransform() : GetTransform();
    engine::Vector3 here = mech.Position();
    engine::Vector3 flat{point.x - here.x, 0.0f, point.z - here.z};
    if (glm::dot(flat, flat) > 1e-10f) mech.SetRotation(engine::LookRotation(flat));
}

// Holds the bullets of a volley inactive until the last one has arrived, then releases them
// together. The count is -1 between volleys and is loaded from the first bullet: for a volley of 3
// it goes 2, 1, 0, and the third call releases all three. A volley of 1 is released at once.
void ShooterController::SyncBullet(HeldProjectile& bullet) {
    // The game object is reached through the component side of the bullet; a held projectile that
    // is not a component is ignored.
    auto* component = dynamic_cast<engine::Component*>(&bullet);
    if (!component) return;
    if (_syncBulletsCount == -1) _syncBulletsCount = bullet.HeldVolleySize();
    --_syncBulletsCount;
    SyncBullets.emplace_back(&component->GetGameObject());
    component->GetGameObject().SetActive(false);
    if (_syncBulletsCount > 0) return;
    _syncBulletsCount = -1;
    std::vector<engine::Ref<engine::GameObject>> held;
    // The list is emptied and the count reset before any bullet is fired, so a SyncBullet call
    // made from within Shoot starts a new volley instead of changing the list being walked.
    held.swap(SyncBullets);
    for (auto& ref : held) {
        engine::GameObject* object = ref.Get();
        // A bullet can be gone by the time its volley is complete; the rest are still fired.
        if (!object) continue;
        object->SetActive(true);
        if (auto* projectile = object->GetComponent<HeldProjectile>()) projectile->Shoot();
    }
}

// ---------------------------------------------------------------- server: arms

bool ShooterController::ServerUseRightArm(uint32_t objectId) {
    return ServerUseArm("ServerUseRightArm", Shot{Arm::Right, AimKind::Target}, objectId);
}

bool ShooterController::ServerUseRightArmToDirection(const engine::Quaternion& direction) {
    Shot shot{Arm::Right, AimKind::Direction};
    shot.Direction = direction;
    return ServerUseArm("ServerUseRightArmToDirection", shot, 0);
}

bool ShooterController::ServerUseRightArmToPosition(const engine::Vector3& position) {
    Shot shot{Arm::Right, AimKind::Position};
    shot.Position = position;
    return ServerUseArm("ServerUseRightArmToPosition", shot, 0);
}

bool ShooterController::ServerUseLeftArm(uint32_t objectId) {
    return ServerUseArm("ServerUseLeftArm", Shot{Arm::Left, AimKind::Target}, objectId);
}

bool ShooterController::ServerUseLeftArmToDirection(const engine::Quaternion& direction) {
    Shot shot{Arm::Left, AimKind::Direction};
    shot.Direction = direction;
    return ServerUseArm("ServerUseLeftArmToDirection", shot, 0);
}

bool ShooterController::ServerUseLeftArmToPosition(const engine::Vector3& position) {
    Shot shot{Arm::Left, AimKind::Position};
    shot.Position = position;
    return ServerUseArm("ServerUseLeftArmToPosition", shot, 0);
}

// Common entry for both arms and all three aims. Every refusal comes before the first change, so a
// false result has touched neither the target, the costs nor the cooldown. The target id matters
// only to AimKind::Target; the other aims pass 0.
bool ShooterController::ServerUseArm(const char* operation, Shot shot, uint32_t objectId) {
    if (!ServerActive(operation)) return false;
    bool right = shot.Which == Arm::Right;
    std::shared_ptr<const WeaponPart> part =
        right ? std::shared_ptr<const WeaponPart>(RightArm) : std::shared_ptr<const WeaponPart>(LeftArm);
    mech::Stats* stats = OwnStats();
    if (!part || !stats || !(right ? CanUseRightArm() : CanUseLeftArm())) return false;
    // What arrives from a client is checked where it arrives; bots hand in
    // their own numbers, checked the same way.
    if (shot.Aim == AimKind::Direction) {
        auto direction = CheckedDirection(shot.Direction);
        if (!direction) return false;
        shot.Direction = *direction;
    } else if (shot.Aim == AimKind::Position) {
        // The reach is measured from the server's position of the mech, with a margin on top of
        // the weapon's distance. The burst uses the point returned here, not the one sent.
        auto point = PointWithinReach(MechPosition(), shot.Position, part->Distance + kReachMargin);
        if (!point) return false;
        shot.Position = *point;
    }

    switch (shot.Aim) {
        case AimKind::Target:
            SetTargetOnServer(objectId);
            SetAimCapacity(false);
            break;
        case AimKind::Direction:
            // The movement half of SetAimCapacity(false); a bot's pilot is not told here. Burst
            // ends every kind of shot with SetAimCapacity(true).
            if (MovementController* movement = Movement()) movement->NetworkShooting(true);
            break;
        case AimKind::Position:
            if (right) SetAimCapacity(false);
            else if (MovementController* movement = Movement()) movement->NetworkShooting(true);
            break;
    }
    // Full charges are spent on the next right arm shot at a target or in a direction, and a shot
    // at a position leaves them untouched. The flag travels with the shot, so each bullet of that
    // burst is critical.
    if (right && shot.Aim != AimKind::Position && ChargeCount.Get() >= kChargesForCritical) {
        ChargeCount.Set(0);
        shot.Critical = true;
    }
    _timeToShot = kTimeToShot;
    StartRoutine(Burst(std::move(part), shot));
    if (right) {
        // Read from the member because part was moved into the burst. The cooldown runs from the
        // start of the burst, not from its last bullet.
        FireRate.Set(RightArm->FireRate);
        // Paid once per burst, however many bullets it fires.
        stats->Rules().Sync.SetNetworkEnergy(stats->Rules().Sync.Energy - kRightArmEnergyCost);
    } else {
        stats->Rules().Sync.SetNetworkSkillEnergyLevel(0);
    }
    stats->Publish();
    stats->TimeToOutOfCombat();
    return true;
}

// Both parameters are taken by value because the routine outlives the call that starts it: its
// frame holds its own copy of the shot and a share in the weapon entry across the waits.
engine::Routine ShooterController::Burst(std::shared_ptr<const WeaponPart> part, Shot shot) {
    RunningRoutine running(_runningRoutines);
    co_await engine::Wait(_timeToShot);
    for (int i = 0; i < part->MultipleTimes; ++i) {
        // Restarted with each bullet, so it counts from the last one. With 3 bullets, a rate of
        // 0.2 and a recovery of 0.5, the bullets leave at 0, 0.2 and 0.4 s after the first wait,
        // the clock runs out at 0.9 and the final check comes at 1.1.
        _recoverTime = part->Recover;
        switch (shot.Aim) {
            case AimKind::Target:
                // Looked up and tested for every bullet, so a burst follows a moving target. If
                // the target is gone or behind a wall, the bullet leaves along the last rotation.
                if (engine::Transform* target = CurrentTarget.Get(); target && CanAimTarget(*part, *target)) {
                    engine::Vector3 t = target->Position();
                    // The mech's height replaces the target's, so a target standing higher or
                    // lower does not tilt the shot.
                    LaunchPosition->LookAt({t.x, MechPosition().y, t.z});
                }
                break;
            case AimKind::Direction: LaunchPosition->SetRotation(shot.Direction); break;
            case AimKind::Position:
                if (shot.Which == Arm::Right) LaunchPosition->LookAt({shot.Position.x, MechPosition().y, shot.Position.z});
                break;
        }
        if (shot.Which == Arm::Right) {
            if (shot.Aim == AimKind::Position) RightArmBulletToPosition(shot.Position);
            else RightArmBullet(shot.Critical);
        } else {
            if (shot.Aim == AimKind::Position) LeftArmBulletToPosition(shot.Position);
            else LeftArmBullet();
        }
        co_await engine::Wait(part->FireRate);
    }
    co_await engine::Wait(part->Recover);
    // If another burst has fired meanwhile, it has restarted the recovery clock. This one then
    // ends without giving the aim back and leaves that to the later burst.
    if (Recovered()) {
        SetAimCapacity(true);
        if (shot.Which == Arm::Right) ResetLaunchRotation();
    }
}

// Bursts turn LaunchPosition on its own; this lines it up with the mech again, so that a later
// shot without a target leaves the way the mech faced at the reset.
void ShooterController::ResetLaunchRotation() {
    engine::Transform& mech = PlayerMechController ? PlayerMechController->GetTransform() : GetTransform();
    LaunchPosition->SetRotation(mech.Rotation());
}

// ---------------------------------------------------------------- projectiles

uint32_t ShooterController::ShooterIdentity() const {
    // Bullets carry the player's id. A bot, or a player whose id is still 0, is identified by this
    // component's own network id instead.
    const mech::Stats* stats = OwnStats();
    uint32_t player = stats ? stats->PlayerNetId.Get() : 0;
    return IsBot() || player == 0 ? NetId() : player;
}

// Thrown weapons must land on the target, others fly their full distance: with a distance of 10
// and a target 6 from the muzzle, a parabolic part gets 6 and a straight one 10. Without a target
// both get 10.
float ShooterController::RangeToCurrentTarget(const WeaponPart& part) const {
    if (!IsParabolic(part.MarkerForm)) return part.Distance;
    engine::Transform* target = CurrentTarget.Get();
    return target ? engine::Distance(LaunchPosition->Position(), target->Position()) : part.Distance;
}

void ShooterController::RightArmBullet(bool critical) {
    RpcShootEffect();
    CreateProjectile(*RightArm, LaunchPosition->Position(), LaunchPosition->Rotation(), CalculateDamage(*RightArm),
                     RightArm->TimeToDestroy, RangeToCurrentTarget(*RightArm), critical);
}

void ShooterController::LeftArmBullet() {
    RpcShootSkillEffect();
    engine::Vector3 start = LaunchPosition->Position();
    // Only the plain AREAL form starts on the target itself; the other forms, and a shot without a
    // target, start at the muzzle.
    if (engine::Transform* target = CurrentTarget.Get(); target && LeftArm->MarkerForm == MarkerForm::AREAL)
        start = target->Position();
    CreateProjectile(*LeftArm, start, LaunchPosition->Rotation(), CalculateDamage(*LeftArm), LeftArm->TimeToDestroy,
                     RangeToCurrentTarget(*LeftArm), false);
}

void ShooterController::RightArmBulletToPosition(const engine::Vector3& position) {
    RpcShootEffect();
    BulletToPosition(*RightArm, position);
}

void ShooterController::LeftArmBulletToPosition(const engine::Vector3& position) {
    RpcShootSkillEffect();
    if (!IsParabolic(LeftArm->MarkerForm))
        engine::Log::Info("aqui " + std::to_string(position.x) + ", " + std::to_string(position.y) + ", " +
                          std::to_string(position.z));
    BulletToPosition(*LeftArm, position);
}

// A parabolic bullet starts at the muzzle, faces the point and gets the distance to it as its
// range. Any other kind is created right at the point with a range of 0, as it has no way to
// travel.
void ShooterController::BulletToPosition(const WeaponPart& part, const engine::Vector3& position) {
    engine::Vector3 muzzle = LaunchPosition->Position();
    if (IsParabolic(part.MarkerForm)) {
        CreateProjectile(part, muzzle, engine::LookRotation(position - muzzle), CalculateDamage(part),
                         part.TimeToDestroy, engine::Distance(muzzle, position), false);
    } else {
        CreateProjectile(part, position, LaunchPosition->Rotation(), CalculateDamage(part), part.TimeToDestroy, 0.0f,
                         false);
    }
}

// Creates, sets up and then spawns one bullet, in that order, so that its match key and setup are
// in place before the network server is handed the object. Returns nullptr when the part names no
// bullet or none could be instantiated.
engine::GameObject* ShooterController::CreateProjectile(const WeaponPart& part, const engine::Vector3& position,
                                                        const engine::Quaternion& rotation, float damage,
                                                        float timeToDestroy, float distance, bool critical) {
    if (part.Bullet.empty()) return nullptr;
    engine::Transform* parent = PlayerMechController ? MatchObjectOf(PlayerMechController->GetGameObject()) : nullptr;
    engine::GameObject* object = World().Instantiate(part.Bullet, position, rotation, parent);
    if (!object) return nullptr;
    auto* identity = object->GetComponent<net::NetworkIdentity>();
    if (identity && PlayerMechController) identity->SetMatchKey(PlayerMechController->MatchKey());
    BulletSetup setup;
    setup.PlayerNetId = ShooterIdentity();
    setup.RaceOfPartMakingDamage = part.PartRaceFilter;
    setup.BulletDamage = damage;
    setup.DamageGroup = mech::Stats::GetDamageGroup(part.PartRaceFilter);
    setup.Shooter = PlayerMechController;
    setup.TimeToDestroy = timeToDestroy;
    setup.Distance = distance;
    setup.Critical = critical;
    if (auto* projectile = object->GetComponent<WeaponProjectile>()) projectile->SetupBullet(setup);
    // The setup may already have destroyed the bullet, and such a bullet is not spawned. Parts
    // marked NotInstantiateOnClients keep theirs on the server alone.
    if (!part.NotInstantiateOnClients && identity && Identity() && Identity()->Server() && !object->IsDestroyed())
        Identity()->Server()->Spawn(*object);
    return object;
}

void ShooterController::AddCharge() {
    if (!ServerActive("AddCharge")) return;
    // The sum is made in int and capped before the cast: 32767 + 1 stays at 32767 instead of
    // wrapping to a negative count.
    ChargeCount.Set(static_cast<int16_t>(std::min<int>(ChargeCount.Get() + 1, INT16_MAX)));
}

// ---------------------------------------------------------------- commands

// The arguments a client sends are checked where they arrive; a refusal
// costs the sender like a malformed message. The entry points then hold them
// to the weapon's reach, as they do a bot's.

void ShooterController::HandleCmdUseRightArm(uint32_t objectId) { ServerUseRightArm(objectId); }
void ShooterController::HandleCmdUseRightArmToDirection(engine::Quaternion direction) {
    if (AcceptArguments(net::ArgumentCheck().Rotation("direction", direction))) ServerUseRightArmToDirection(direction);
}
void ShooterController::HandleCmdUseRightArmToPosition(engine::Vector3 position) {
    if (AcceptArguments(net::ArgumentCheck().Finite("position", position))) ServerUseRightArmToPosition(position);
}
// An id needs no argument check: SetTargetOnServer looks it up, and an unknown one simply means no
// target.
void ShooterController::HandleCmdUseLeftArm(uint32_t objectId) { ServerUseLeftArm(objectId); }
void ShooterController::HandleCmdUseLeftArmToDirection(engine::Quaternion direction) {
    if (AcceptArguments(net::ArgumentCheck().Rotation("direction", direction))) ServerUseLeftArmToDirection(direction);
}
void ShooterController::HandleCmdUseLeftArmToPosition(engine::Vector3 position) {
    if (AcceptArguments(net::ArgumentCheck().Finite("position", position))) ServerUseLeftArmToPosition(position);
}

// ---------------------------------------------------------------- client calls

namespace {

// Does nothing on a mech without a view. The callback runs before this returns, so the callers can
// capture their arguments by reference.
template <typename Fn>
void WithView(ShooterController& shooter, Fn fn) {
    if (auto* view = shooter.GetGameObject().GetComponentInChildren<WeaponsView>(true)) fn(*view);
}

}  // namespace

void ShooterController::HandleRpcShootEffect() {
    WithView(*this, [&](WeaponsView& v) { v.ShootEffect(*this); });
}

void ShooterController::HandleRpcShootSkillEffect() {
    WithView(*this, [&](WeaponsView& v) { v.ShootSkillEffect(*this); });
}

void ShooterController::HandleRpcUseTailEffect(bool active) {
    WithView(*this, [&](WeaponsView& v) { v.TailEffect(*this, active); });
}

void ShooterController::HandleRpcUseTailEffectAndAnimation(bool active, bool animationActive, bool inLocalClient) {
    // The owner's client plays this only when inLocalClient is set; every other client plays it
    // regardless.
    if (IsOwned() && !inLocalClient) return;
    UseTailEffectAndAnimation(active, animationActive);
}

void ShooterController::HandleRpcUseSpecialTailEffect(bool active) {
    engine::Log::Info("RpcUseSpecialTailEffect");
    WithView(*this, [&](WeaponsView& v) { v.SpecialTailEffect(*this, active); });
}

// Plays on this side alone and without the ownership test, which belongs to the handler above.
void ShooterController::UseTailEffectAndAnimation(bool active, bool animationActive) {
    WithView(*this, [&](WeaponsView& v) { v.TailEffectAndAnimation(*this, active, animationActive); });
}

void ShooterController::UpdateChargeCount(const int16_t& oldValue, const int16_t& newValue) {
    // Other clients receive the count as well, but only the owner's view is told of a change.
    if (!IsOwned()) return;
    WithView(*this, [&](WeaponsView& v) { v.ChargeCountChanged(*this, oldValue, newValue); });
}

}  // namespace mech
