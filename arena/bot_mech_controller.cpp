/*
 * Runs one bot mech frame by frame: count down its timers, choose what to walk to and what to
 * shoot, fire, then steer the navigation agent. Update drives it all. On a decision frame
 * AssignTargets fills Target and ShootTarget, CombatBehavior uses them and may set _evade, and
 * Update then sends the agent to Target unless _evade holds it back. The agent's enabled flag
 * doubles as the switch for thinking, so the code that turns it off for dashes, knock-outs or
 * weapon use also pauses decisions. Nothing moves until Initialize has enabled the agent and this
 * component.
 */
#include "arena/bot_mech_controller.h"

#include <limits>

#include "arena/bots_controller.h"
#include "arena/grass_component.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/movement_controller.h"
#include "mech/player_mech_controller.h"
#include "mech/robot_parts.h"
#include "mech/stats.h"
#include "net/network_identity.h"

namespace arena {

namespace {

// Our own draws over the World's source: whole numbers with both ends
// included, reals from min to max, and an even sign.
int Whole(engine::Random& random, int min, int max) {
    // The integer Range leaves out its upper end, hence the + 1: Whole(0, 2) asks for Range(0, 3)
    // and can give 0, 1 or 2.
    return random.Range(min, max + 1);
}
float Real(engine::Random& random, float min, float max) {
    return random.Range(min, max);
}
float Sign(engine::Random& random) {
    return random.Range(0, 2) == 0 ? -1.0f : 1.0f;
}

// Both points go in with their y untouched, so a height difference counts in the range checks made
// with this.
float Flat(const engine::Vector3& a, const engine::Vector3& b) {
    return engine::Distance(a, b);
}

}  // namespace

// Fills in only pointers that are still null, so a hub or agent assigned earlier is kept.
void BotMechController::Awake() {
    if (!PlayerMechController)
        PlayerMechController = GetGameObject().GetComponentInParent<mech::PlayerMechController>(true);
    if (!Agent)
        Agent = GetComponent<engine::NavMeshAgent>();
}

mech::MovementController* BotMechController::Movement() const {
    return PlayerMechController ? PlayerMechController->MovementController : nullptr;
}

GrassComponent* BotMechController::GrassOf(const engine::Transform& mech) const {
    return mech.GetGameObject().GetComponent<GrassComponent>();
}

mech::PlayerMechController* BotMechController::MechOf(const engine::Transform* t) const {
    return t ? t->GetGameObject().GetComponent<mech::PlayerMechController>() : nullptr;
}

// The result points into `boxes`, so the caller must keep that vector alive while using it. That
// is why callers store Match->Boxes() in a local first.
const BotBox* BotMechController::BoxOf(const engine::Transform* t, std::vector<BotBox>& boxes) const {
    for (const BotBox& box : boxes)
        if (t && box.Transform.Get() == t)
            return &box;
    return nullptr;
}

// The id the match lists for a box wins over the object's own identity. 0 means that neither
// source knows the object.
uint32_t BotMechController::NetIdOf(const engine::Transform& t) const {
    if (Match) {
        std::vector<BotBox> boxes = Match->Boxes();
        if (const BotBox* box = BoxOf(&t, boxes))
            return box->NetId;
    }
    auto* identity = t.GetGameObject().GetComponent<net::NetworkIdentity>();
    return identity ? identity->NetId() : 0;
}

// Hands the result straight through, so it can wrap a weapon call inside a longer condition and
// still count just the uses that succeeded.
bool BotMechController::Fired(bool used) {
    if (used)
        ++_weaponUses;
    return used;
}

int16_t BotMechController::OwnBoosters() const {
    return Match && PlayerMechController ? Match->BoostersOf(*PlayerMechController) : int16_t{0};
}

// ---------------------------------------------------------------- life

void BotMechController::Initialize() {
    engine::Random& random = World().Rng();
    // Each coordinate is 2 to 6 units from zero on either side, so the eight points ring the world
    // origin and none lies close to it. Draws of 3.5 and -1 for x, for example, give -3.5.
    for (engine::Vector3& point : _patrolPoints) {
        const float x = Real(random, 2.0f, 6.0f) * Sign(random);
        const float z = Real(random, 2.0f, 6.0f) * Sign(random);
        point = {x, kArenaY, z};
    }
    if (Agent && Movement())
        Agent->SetSpeed(Movement()->Speed.Get());
    // These margins are zero or negative, so they say how far behind the bot may be and still
    // count as having the advantage. With -3, a bot holding 2 boosters still accepts a target
    // holding 5, but not one holding 6.
    BoosterAdvantageToPersuit = Whole(random, -7, 0);
    HPAdvantageToPersuit = Whole(random, -400, 0);
    MinBoostersToPersuit = Whole(random, 0, 2);
    ReactionTime = Real(random, 0.2f, 1.2f);
    ShootSpeed = Real(random, 0.2f, 0.5f);
    if (Agent)
        Agent->SetEnabled(true);
    SetEnabled(true);
}

// The weapon's wish alone is not enough: the mech must also be in control of itself. Once _stopped
// is set the agent is left alone, so a weapon finishing late cannot set the bot walking again.
void BotMechController::SetMoveCapacity(bool canMove) {
    mech::MovementController* movement = Movement();
    const bool allowed = canMove && movement && movement->CanControl.Get() && !movement->LoseControl.Get();
    if (Agent && !_stopped)
        Agent->SetEnabled(allowed);
}

// An angular speed of 0 keeps the agent from turning the mech while a weapon holds its aim.
void BotMechController::SetAimCapacity(bool canAim) {
    if (Agent)
        Agent->SetAngularSpeed(canAim ? 1000.0f : 0.0f);
}

// The dash lasts the tail's SkillTime, or 0 without a tail. The agent is switched off because
// Update moves the mech through its CharacterController during the dash, and both would otherwise
// drive the same position. Update switches it on again afterwards.
void BotMechController::Dash(const engine::Vector3& direction) {
    mech::MovementController* movement = Movement();
    const float time =
        PlayerMechController && PlayerMechController->Loadout && PlayerMechController->Loadout->Tail
            ? PlayerMechController->Loadout->Tail->SkillTime
            : 0.0f;
    if (movement)
        movement->Dash(time, direction);
    if (Agent)
        Agent->SetEnabled(false);
}

// The bot goes on fighting until the delay runs out, as _stopped is set only in the callback. A
// second call just repeats the same assignments.
void BotMechController::EndGame() {
    Invoke(
        [this] {
            _stopped = true;
            if (Agent)
                Agent->SetEnabled(false);
            SetEnabled(false);
        },
        kStopDelay);
}

void BotMechController::Update() {
    mech::MovementController* movement = Movement();
    if (_stopped || !movement)
        return;
    // Ended() may hold on many frames, so _endAsked makes this request the delayed stop once.
    if (Match && Match->Ended() && !_endAsked) {
        _endAsked = true;
        EndGame();
    }
    if (movement->LoseControl.Get() || movement->ForceToMovement.Get()) {
        // Knocked out or carried: the agent, which owns the mech's position
        // while enabled, must let go until control comes back.
        if (Agent && Agent->Enabled())
            Agent->SetEnabled(false);
        return;
    }
    const float dt = World().DeltaTime();
    // The agent's speed is still read while it is disabled. Scaling by dt makes the length of the
    // dash independent of the frame rate.
    if (movement->OnDash) {
        const float speed = Agent ? Agent->Speed() : movement->Speed.Get();
        if (PlayerMechController && PlayerMechController->CharacterController)
            PlayerMechController->CharacterController->Move(movement->MoveDashDirection * dt * speed *
                                                            mech::MovementController::kDashSpeedFactor);
    } else if (Agent && !Agent->Enabled() && movement->CanControl.Get()) {
        // The dash is over and control is back: walk again.
        Agent->SetEnabled(true);
    }
    // No decisions without a running agent, which covers dashes and weapons that forbid walking.
    // The timers below stand still meanwhile.
    if (!Agent || !Agent->Enabled())
        return;
    _reactionTimer -= dt;
    _shootTimer -= dt;
    // The timer starts at 0, so the first frame that gets here decides at once. It is reset, not
    // topped up: with ReactionTime 0.5 and frames of 0.2 s it runs 0.3, 0.1, -0.1, a decision
    // every third frame.
    if (_reactionTimer <= 0.0f) {
        _reactionTimer = ReactionTime;
        ++_decisions;
        AssignTargets();
        CombatBehavior();
        // With _evade set the agent keeps the destination it already has, such as a dodge point,
        // which Target's position would overwrite.
        if (engine::Transform* target = Target.Get(); target && !_evade)
            SendAgent(target->Position());
        // Tests the straight line to the destination, not the path the agent will take, and runs
        // after SendAgent so that it sees the newest destination. On a hit the patrol point
        // replaces it.
        if (std::optional<engine::Vector3> destination = Agent->Destination();
            destination && CrossesHazard(GetTransform().Position(), *destination))
            Patrol();
    }
    if (!Target.Get())
        Patrol();
}

void BotMechController::SendAgent(const engine::Vector3& destination) {
    if (Agent && Agent->Enabled())
        Agent->SetDestination(destination);
}

// Zones with colliders are found on MapDamageLayer with triggers included; the match answers for
// the zone that has none.
bool BotMechController::CrossesHazard(const engine::Vector3& from, const engine::Vector3& to) const {
    return Blocked(from, to, MapDamageLayer, true) || (Match && Match->CrossesHazard(from, to));
}

bool BotMechController::Blocked(const engine::Vector3& from, const engine::Vector3& to, uint32_t layers,
                                bool triggers) const {
    return engine::PhysicsWorld::Of(World()).Linecast(from, to, nullptr, layers, triggers);
}

// ---------------------------------------------------------------- targets

void BotMechController::AssignTargets() {
    // The nearest booster item, first of equals.
    Target = engine::Ref<engine::Transform>();
    const engine::Vector3 here = GetTransform().Position();
    float best = std::numeric_limits<float>::infinity();
    if (Match)
        for (engine::Transform* item : Match->BoosterItems()) {
            if (!item)
                continue;
            const float d = Flat(here, item->Position());
            if (d < best) {
                best = d;
                Target = engine::Ref<engine::Transform>(item);
            }
        }
    // Must come before the fallback to an enemy below, while Target can still only be an item. An
    // item is taken by touch, so the bot has to walk right onto it; for anything else it halts
    // MinTargetDistance short.
    if (Agent)
        Agent->SetStoppingDistance(Target.Get() ? 0.0f : static_cast<float>(MinTargetDistance));

    // Called before ShootTarget is read, because the search may itself replace ShootTarget.
    engine::Transform* enemy = FindNearestEnemy();
    // A target out of range or dead is dropped. A box has no mech, so distance alone decides for
    // it.
    if (engine::Transform* shoot = ShootTarget.Get()) {
        const mech::PlayerMechController* mech = MechOf(shoot);
        if (Flat(here, shoot->Position()) > ReactionDistance ||
            (mech && mech->Stats && mech->Stats->IsDead.Get()))
            ShootTarget = engine::Ref<engine::Transform>();
    }
    // A shooting target that is nearly finished stays the choice even when something else is
    // nearer, and the bot also walks to it if there is no item.
    if (ShootTarget.Get() && CheckCriticalHP())
        enemy = ShootTarget.Get();
    const mech::RightArm* rightArm = PlayerMechController && PlayerMechController->Loadout
                                         ? PlayerMechController->Loadout->RightArm.get()
                                         : nullptr;
    // Keeps the current shooting target unless there is none, or the new one is within the right
    // arm's reach and can be aimed at. An enemy merely nearer but behind cover does not pull the
    // aim away.
    if (!ShootTarget.Get() || (enemy && rightArm && Flat(here, enemy->Position()) <= rightArm->Distance &&
                               Weapons && Weapons->CanAimTarget(*rightArm, *enemy)))
        ShootTarget = engine::Ref<engine::Transform>(enemy);
    if (!Target.Get())
        Target = engine::Ref<engine::Transform>(enemy);
}

// Returns what to walk to, which may be a box rather than an enemy, and may set ShootTarget or
// drop the bot's caution on the way. Null means nothing was found.
engine::Transform* BotMechController::FindNearestEnemy() {
    const engine::Vector3 here = GetTransform().Position();
    float best = std::numeric_limits<float>::infinity();
    engine::Transform* visible = nullptr;
    engine::Transform* hidden = nullptr;
    engine::Transform* airborne = nullptr;
    auto consider = [&](mech::PlayerMechController& mech) {
        const float d = Flat(here, mech.GetTransform().Position());
        if (!(d < ReactionDistance))
            return;
        if (!(d < best) || (mech.Stats && mech.Stats->Rules().IsDamageImmune))
            return;
        const GrassComponent* grass = GrassOf(mech.GetTransform());
        // Being off the floor is tested first, so a jumping mech counts as airborne even in grass.
        // Only a visible mech tightens `best`; the other two are fallbacks.
        if (mech.MovementController && !mech.MovementController->OnFloor.Get())
            airborne = &mech.GetTransform();
        else if (grass && grass->Hidden.Get())
            hidden = &mech.GetTransform();
        else {
            visible = &mech.GetTransform();
            best = d;
        }
    };
    // Teams are not looked at: the hit rules spare team-mates.
    if (Match)
        for (mech::PlayerMechController* human : Match->HumanMechs()) {
            if (!human || !human->Stats || human->Stats->IsDead.Get())
                continue;
            if (const GrassComponent* grass = GrassOf(human->GetTransform()); grass && grass->Stealth)
                continue;
            consider(*human);
        }
    if (Bots)
        for (const auto& ref : Bots->ActiveBots) {
            BotMechController* bot = ref.Get();
            if (!bot || bot == this || !bot->PlayerMechController || !bot->PlayerMechController->Stats ||
                bot->PlayerMechController->Stats->IsDead.Get())
                continue;
            consider(*bot->PlayerMechController);
        }
    engine::Transform* result = visible;
    // A mech hidden in grass is followed only if the bot was already shooting at it. Otherwise an
    // airborne one is taken, if there is one.
    if (!result)
        result = hidden && hidden == ShootTarget.Get() ? hidden : airborne;
    if (result && OwnBoosters() >= MinBoostersToPersuit)
        return result;
    // Reached with no enemy or too few boosters. With MinBoostersToPersuit 2 and one booster held,
    // the bot shoots at the enemy it found but walks to the nearest box.
    if (Match && !Match->Boxes().empty()) {
        if (result)
            ShootTarget = engine::Ref<engine::Transform>(result);
        return FindNearestBox();
    }
    // No box left: no more caution for the rest of the match.
    MinBoostersToPersuit = 0;
    BoosterAdvantageToPersuit = -10;
    HPAdvantageToPersuit = -99999;
    return result;
}

engine::Transform* BotMechController::FindNearestBox() const {
    if (!Match)
        return nullptr;
    const engine::Vector3 here = GetTransform().Position();
    engine::Transform* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    // Boxes() returns a copy, but the transform belongs to the scene, so the pointer stays usable
    // after the list is gone. Entries whose object has vanished are skipped.
    for (const BotBox& box : Match->Boxes()) {
        engine::Transform* t = box.Transform.Get();
        if (!t)
            continue;
        const float d = Flat(here, t->Position());
        if (d < best) {
            best = d;
            nearest = t;
        }
    }
    return nearest;
}

// Both lives are integers, so the casts matter: 90 / 100 would be 0 and look critical, while as
// floats 0.9 is above kCriticalLife and 0.25 is below it. A maximum of 0 is never divided by.
bool BotMechController::CheckCriticalHP() const {
    engine::Transform* shoot = ShootTarget.Get();
    if (!shoot)
        return false;
    if (const mech::PlayerMechController* mech = MechOf(shoot); mech && mech->Stats) {
        const int16_t max = mech->Stats->MaxLife.Get();
        return max > 0 &&
               static_cast<float>(mech->Stats->Life.Get()) / static_cast<float>(max) <= kCriticalLife;
    }
    if (!Match)
        return false;
    std::vector<BotBox> boxes = Match->Boxes();
    const BotBox* box = BoxOf(shoot, boxes);
    return box && box->MaxLife > 0 &&
           static_cast<float>(box->Life) / static_cast<float>(box->MaxLife) <= kCriticalLife;
}

// False whenever something needed for the comparison is absent, including when the shooting target
// is a box.
bool BotMechController::CheckAdvantage() const {
    const mech::PlayerMechController* target = MechOf(ShootTarget.Get());
    if (!target || !target->Stats || !PlayerMechController || !PlayerMechController->Stats || !Match)
        return false;
    if (OwnBoosters() - Match->BoostersOf(*target) < BoosterAdvantageToPersuit)
        return false;
    // With a margin of -400, a bot with 500 life passes against a target with 850, since -350 is
    // not below -400.
    return PlayerMechController->Stats->Life.Get() - target->Stats->Life.Get() >= HPAdvantageToPersuit;
}

// ---------------------------------------------------------------- fighting

void BotMechController::CombatBehavior() {
    engine::Transform* shoot = ShootTarget.Get();
    if (!shoot || shoot->Position().y > kHighTarget)
        return;
    const float d = Flat(GetTransform().Position(), shoot->Position());
    // RightArmBehavior sets this flag again when its aim test passes, so the reset must precede it
    // and _evade must be worked out after it. Dodging is only for a mech the bot is also walking
    // to, not on the way to an item or box.
    _targetAimed = false;
    const bool shot = RightArmBehavior(d);
    _evade = _targetAimed && MechOf(shoot) && shoot == Target.Get();
    // LeftArmBehavior passes `shot` on, so a right-arm hit of the trigger also restarts the timer
    // here. The tail gets its turn only when neither arm fired.
    if (_shootTimer <= 0.0f && (LeftArmBehavior(d, shot) || TailBehavior(d)))
        _shootTimer = ShootSpeed;
    const mech::RightArm* rightArm = PlayerMechController && PlayerMechController->Loadout
                                         ? PlayerMechController->Loadout->RightArm.get()
                                         : nullptr;
    // A melee arm has to stay close, so its bot does not sidestep. An immunity tail used just
    // above has cleared _evade and skips the dodge too.
    if (_evade && rightArm && rightArm->MarkerForm != mech::MarkerForm::MELEE)
        EvasiveManeuvers();
}

bool BotMechController::RightArmBehavior(float distance) {
    engine::Transform* shoot = ShootTarget.Get();
    const mech::RightArm* arm = PlayerMechController && PlayerMechController->Loadout
                                    ? PlayerMechController->Loadout->RightArm.get()
                                    : nullptr;
    if (!shoot || !arm || !Weapons || distance > arm->Distance || !Weapons->CanAimTarget(*arm, *shoot))
        return false;
    // Marked as aimed even if the timer then forbids the shot, since dodging and the dash tail
    // depend on the aim and not on firing.
    _targetAimed = true;
    if (_shootTimer > 0.0f || !Fired(Weapons->ServerUseRightArm(NetIdOf(*shoot))))
        return false;
    FaceTarget();
    return true;
}

bool BotMechController::LeftArmBehavior(float distance, bool shot) {
    engine::Transform* shoot = ShootTarget.Get();
    const mech::LeftArm* arm = PlayerMechController && PlayerMechController->Loadout
                                   ? PlayerMechController->Loadout->LeftArm.get()
                                   : nullptr;
    if (!shoot || !MechOf(shoot))
        return shot;  // a box: the right arm's shot alone
    if (arm && Weapons && distance <= arm->Distance && Weapons->CanAimTarget(*arm, *shoot) &&
        Fired(Weapons->ServerUseLeftArm(NetIdOf(*shoot)))) {
        // If the right arm fired, it has already turned the mech. Both arms can go off in one
        // decision.
        if (!shot) {
            FaceTarget();
            return true;
        }
    }
    return shot;
}

bool BotMechController::TailBehavior(float distance) {
    engine::Transform* shoot = ShootTarget.Get();
    const mech::Tail* tail = PlayerMechController && PlayerMechController->Loadout
                                 ? PlayerMechController->Loadout->Tail.get()
                                 : nullptr;
    if (!shoot || !tail || !Weapons || !MechOf(shoot))
        return false;
    switch (tail->Type) {
        case mech::SkillType::LAUNCH:
            // Held back while the bot has the advantage over the very mech it is walking to; used
            // when it is behind or shooting at something other than its walking target.
            if (distance <= tail->Distance && Weapons->CanAimTarget(*tail, *shoot) &&
                (!CheckAdvantage() || shoot != Target.Get()) &&
                Fired(Weapons->ServerUseTail(NetIdOf(*shoot)))) {
                FaceTarget();
                return true;
            }
            return false;
        case mech::SkillType::INMUNITY:
            if (_evade && Fired(Weapons->ServerUseTailNotId())) {
                _evade = false;
                return true;
            }
            return false;
        case mech::SkillType::MOVEMENT: {
            const engine::Vector3 here = GetTransform().Position();
            const engine::Vector3 ahead = here + GetTransform().Forward() * kDashWallDistance;
            // Dashes only when there is nothing in the right arm's aim and no wall within
            // kDashWallDistance ahead. The case returns false even after a dash, so the shot timer
            // is not restarted.
            if (!_targetAimed && !Blocked(here, ahead, Weapons->WallLayer(), false) &&
                Fired(Weapons->ServerUseTailNotId()) && Agent)
                Agent->SetEnabled(false);
            return false;
        }
        case mech::SkillType::STEALTH:
        case mech::SkillType::JUMP:
            return false;
    }
    return false;
}

void BotMechController::FaceTarget() {
    if (engine::Transform* shoot = ShootTarget.Get()) {
        const engine::Vector3 at = shoot->Position();
        // Looks at the target's x and z at arena height, so a target higher up does not tilt the
        // mech.
        GetTransform().LookAt({at.x, kArenaY, at.z});
    }
}

// _evade is cleared first and set again only once a point is accepted. If all kEvadeTries draws
// fail, it stays false and Update walks the bot to its target as usual.
void BotMechController::EvasiveManeuvers() {
    _evade = false;
    engine::Random& random = World().Rng();
    const engine::Vector3 here = GetTransform().Position();
    const uint32_t blockers = (Weapons ? Weapons->WallLayer() : 0u) | BoxLayer;
    for (int i = 0; i < kEvadeTries; ++i) {
        // Each axis moves 2 to 7 units either way, so a point lies between about 2.8 and 9.9 units
        // off.
        const float x = static_cast<float>(Whole(random, 2, 7)) * Sign(random);
        const float z = static_cast<float>(Whole(random, 2, 7)) * Sign(random);
        const engine::Vector3 point{here.x + x, kArenaY, here.z + z};
        if (Blocked({here.x, kArenaY, here.z}, point, blockers, false))
            continue;
        // A dodge must not end within MinTargetDistance of the target.
        if (engine::Transform* target = Target.Get();
            target && !(Flat(point, target->Position()) > static_cast<float>(MinTargetDistance)))
            continue;
        SendAgent(point);
        _evade = true;
        return;
    }
}

// The timer starts at 0, so the first call already moves on to point 1; after point 7 the index
// wraps to 0. Each point is kept for PatrolTime to twice that, 3 to 6 s by default, counted only
// on frames that call this.
void BotMechController::Patrol() {
    _patrolTimer -= World().DeltaTime();
    if (_patrolTimer <= 0.0f) {
        _patrolTimer = Real(World().Rng(), PatrolTime, 2.0f * PatrolTime);
        _patrolIndex = static_cast<int16_t>((_patrolIndex + 1) % static_cast<int>(_patrolPoints.size()));
    }
    SendAgent(_patrolPoints[static_cast<size_t>(_patrolIndex)]);
}

}  // namespace arena
