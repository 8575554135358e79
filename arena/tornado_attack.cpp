/*
 * Runs a tornado that catches one mech and later lets it go. A trigger contact claims InUse and
 * takes the mech's control; the timer and the distance test both end in DestroyByTime, which
 * releases the mech before the object leaves the network. TornadoStopper only takes away the
 * speed, so a halted tornado keeps its mech until it ends.
 */
#include "arena/tornado_attack.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/movement_controller.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"
#include "net/network_identity.h"

namespace arena {

void TornadoAttack::Awake() {
    Damage::Awake();
    if (!AirPositions) AirPositions = GetTransform().Find("AirPositions");
    if (!GroundPosition) GroundPosition = GetTransform().Find("GroundPosition");
}

void TornadoAttack::Start() {
    if (RigidBodyComponent) RigidBodyComponent->AddForce(GetTransform().Forward() * ProjectileSpeed);
}

void TornadoAttack::SetupBullet(const mech::BulletSetup& setup) {
    SetupCommon(setup);
    GlobalInitialPosition = GetTransform().Position();
    // A distance of 0 or less leaves the distance test off, and the timer alone ends the tornado.
    if (setup.Distance > 0.0f) {
        DestroyByDistance = true;
        Distance = setup.Distance;
    }
    Invoke([this] { DestroyByTime(); }, setup.TimeToDestroy);
}

void TornadoAttack::Update() {
    // Measured in a straight line from the start. A tornado with a distance of 10 that is halted
    // after 6 never gets there and waits for its timer.
    if (SetUp() && DestroyByDistance &&
        engine::Distance(GetTransform().Position(), GlobalInitialPosition) >= Distance)
        DestroyByTime();
}

void TornadoAttack::OnTriggerEnter(engine::Collider& other) {
    if (!SetUp() || Impact || InUse.Get() || GetGameObject().IsDestroyed()) return;
    mech::PlayerMechController* mech = EnemyMech(Side(), other.GetGameObject());
    // Checked before InUse is claimed, so a mech that cannot be moved does not use up the tornado.
    if (!mech || !mech->MovementController) return;
    InUse.Set(true);
    CurrentPLayerIn = engine::Ref<mech::PlayerMechController>(mech);
    mech::MovementController& movement = *mech->MovementController;
    movement.NetworkLoseControl(true);
    movement.NetworkOnFloor(false);
    movement.RPCLoseControl();
    // A mech with a player is moved through a call to that player's client, any other directly
    // here. Release must branch the same way to undo it.
    if (mech->HasPlayer()) movement.TargetForceMovementTornado(true, NetId());
    else movement.ForceMovementTornado(true, NetId());
}

void TornadoAttack::Release() {
    mech::PlayerMechController* mech = CurrentPLayerIn.Get();
    // Cleared before the early return, so a second release finds no mech.
    CurrentPLayerIn = nullptr;
    // A caught mech that left or died has nothing to be given back.
    if (!mech || !mech->MovementController || (mech->Stats && mech->Stats->IsDead.Get())) return;
    if (mech->HasPlayer()) mech->MovementController->TargetForceMovementTornado(false, NetId());
    else mech->MovementController->ForceMovementTornado(false, NetId());
}

void TornadoAttack::DestroyByTime() {
    if (GetGameObject().IsDestroyed()) return;
    // Set before the release: OnTriggerEnter refuses contacts once Impact is true, so no new mech
    // is caught by a tornado that is ending.
    Impact = true;
    if (SetUp()) Release();
    DestroyOverNetwork();
}

void TornadoAttack::StopTornado() {
    if (!RigidBodyComponent) return;
    RigidBodyComponent->SetVelocity(engine::kVectorZero);
    RigidBodyComponent->SetAngularVelocity(engine::kVectorZero);
}

void TornadoStopper::Awake() {
    if (!TornadoAttack) TornadoAttack = GetGameObject().GetComponentInParent<arena::TornadoAttack>(true);
}

void TornadoStopper::OnTriggerEnter(engine::Collider& other) {
    if (!TornadoAttack) return;
    engine::GameObject& object = other.GetGameObject();
    bool stops = false;
    // A copy that was not set up goes by the tag alone; the others also compare map or match.
    if (!TornadoAttack->SetUp()) {
        stops = object.CompareTag("Wall") || object.CompareTag("Box");
    } else if (object.CompareTag("Wall")) {
        HitSide side;
        side.MapIndex = TornadoAttack->MapIndex;
        stops = OwnMapWall(side, object);
    } else if (object.CompareTag("Box")) {
        auto* identity = object.GetComponentInParent<net::NetworkIdentity>(true);
        // A box without a network identity does not stop a tornado that was set up.
        stops = identity && identity->MatchKey() == TornadoAttack->MatchTag();
    }
    if (stops) TornadoAttack->StopTornado();
}

}  // namespace arena
