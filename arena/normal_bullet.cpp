/*
 * Runs a projectile from set-up to its end. SetupBullet loads power, range and timer; Start then
 * launches it, unless a client hands it to the owner's shooter to be held. A straight bullet ends
 * in DestroyByTime through its timer or range, while a shell's timer, landing and contacts all
 * meet in Burst. Either leaves a damaging impact only where SetUp() and BulletImpactOnServer both
 * hold.
 */
#include "arena/normal_bullet.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/player_mech_controller.h"
#include "mech/shooter_controller.h"
#include "mech/stats.h"
#include "net/network_client.h"
#include "net/network_identity.h"

namespace arena {

// ---------------------------------------------------------------- straight bullet

void NormalBullet::Awake() {
    Damage::Awake();
    if (!BulletCollider) BulletCollider = GetComponent<engine::SphereCollider>();
    // Starts at zero so that GrowCollider can widen it frame by frame.
    if (BulletCollider) BulletCollider->SetRadius(0.0f);
}

void NormalBullet::RaisePower(float bulletDamage) {
    float bonus = GetDamageIncreaseValue();
    DamagePower += static_cast<int32_t>(std::ceil(bonus + bulletDamage));
}

void NormalBullet::SetupBullet(const mech::BulletSetup& setup) {
    SetupCommon(setup);
    RaisePower(setup.BulletDamage);
    // Without a positive distance the range check stays off and the timer alone limits the flight.
    if (setup.Distance > 0.0f) {
        DestroyByDistance = true;
        Distance = setup.Distance;
    }
    GlobalInitialPosition = GetTransform().Position();
    Invoke([this] { DestroyByTime(); }, setup.TimeToDestroy);
}

void NormalBullet::DestroyByTime() {
    // The timer and the range check can both arrive here; Impact lets only the first one make an
    // impact.
    if (Impact || GetGameObject().IsDestroyed()) return;
    Impact = true;
    // Only a projectile of the server makes an impact that deals damage; it
    // stays on the server, each client showing its own copy.
    if (SetUp() && BulletImpactOnServer)
        MakeImpact(GetTransform().Position(), GetTransform().Rotation(), static_cast<float>(DamagePower), GroupType,
                   5.0f, Distance, false);
    DestroyOverNetwork();
}

void NormalBullet::Shoot() {
    if (RigidBodyComponent) RigidBodyComponent->AddForce(GetTransform().Forward() * ProjectileSpeed);
}

bool NormalBullet::StartOnClient() {
    net::NetworkClient* client = Identity() ? Identity()->Client() : nullptr;
    if (!client) return false;
    // The owner's mech: the shot's identity is its lobby player's number, or
    // the mech's own where it has none.
    mech::ShooterController* owner = nullptr;
    for (engine::GameObject* object : World().FindGameObjectsWithTag("Player")) {
        auto* shooter = object->GetComponentInChildren<mech::ShooterController>();
        auto* stats = object->GetComponentInChildren<mech::Stats>();
        if (!shooter || !shooter->IsOwned()) continue;
        // Zero is ruled out in the second comparison, or a bullet and a mech that both lack a
        // number would match.
        if (shooter->NetId() == PlayerNetId.Get() || (stats && stats->PlayerNetId.Get() == PlayerNetId.Get() &&
                                                      PlayerNetId.Get() != 0)) {
            owner = shooter;
            break;
        }
    }
    if (!owner) return false;
    if (owner->LaunchPosition) {
        engine::Vector3 muzzle = owner->LaunchPosition->Position();
        GetTransform().SetPosition({muzzle.x + XDisplacement.Get(), muzzle.y, muzzle.z});
    }
    // A shot outside a volley has already been moved to the muzzle, and false makes Start launch
    // it at once.
    if (SyncBulletsCount.Get() <= 0) return false;
    owner->SyncBullet(*this);
    return true;
}

void NormalBullet::Start() {
    if (!SetUp() && StartOnClient()) return;
    Shoot();
}

void NormalBullet::GrowCollider() {
    if (!BulletCollider || BulletCollider->Radius() >= BulletRadius) return;
    // Grows one unit per second, capped: a BulletRadius of 0.3 is reached after about 0.3 s.
    BulletCollider->SetRadius(std::min(BulletRadius, BulletCollider->Radius() + World().DeltaTime()));
}

void NormalBullet::Update() {
    GrowCollider();
    if (SetUp() && DestroyByDistance &&
        engine::Distance(GetTransform().Position(), GlobalInitialPosition) >= Distance)
        DestroyByTime();
}

// ---------------------------------------------------------------- shell

void ParabolBullet::Start() {
    NormalBullet::Start();
    if (SetUp()) StartRoutine(Arc());
}

// Leaves out the range check of the base class, which could burst the shell before Arc has set it
// on the ground.
void ParabolBullet::Update() { GrowCollider(); }

engine::Routine ParabolBullet::Arc() {
    co_await engine::Wait(kArcPause);
    float flightTime = Distance / ProjectileSpeed;
    float t = 0.0f;
    while (t < flightTime) {
        float dt = World().DeltaTime();
        engine::Transform& transform = GetTransform();
        // The climb rate falls evenly from FlySpeed to -FlySpeed. With Distance 20 and
        // ProjectileSpeed 10 the flight lasts 2 s: at 0.5 s the shell climbs at half FlySpeed, at
        // 1 s it is level, and at 1.5 s it sinks at half FlySpeed.
        engine::Vector3 local{0.0f, dt * FlySpeed * (1.0f - 2.0f * t / flightTime), dt * ProjectileSpeed};
        transform.SetPosition(transform.Position() + transform.Rotation() * local);
        t += dt;
        co_await engine::NextFrame();
    }
    engine::Vector3 landed = GetTransform().Position();
    // Frame steps and the launch height leave the shell off the ground, so its height is set to 0
    // before the last pause.
    GetTransform().SetPosition({landed.x, 0.0f, landed.z});
    co_await engine::Wait(kArcPause);
    DestroyByTime();
}

void ParabolBullet::HandleContact(engine::GameObject& other) {
    // A shell never deals damage itself: an enemy or a wall of its map makes
    // it burst where it is.
    bool bursts = other.CompareTag("Player")
                      ? !DontCollideWithPlayers && EnemyMech(Side(), other) != nullptr
                      : !DontCollideWithWalls && OwnMapWall(Side(), other);
    if (!bursts) return;
    Impact = true;
    Burst();
}

void ParabolBullet::DestroyByTime() { Burst(); }

void ParabolBullet::Burst() {
    // A contact sets Impact before it comes here, so the shell needs its own flag to burst exactly
    // once.
    if (_burst || GetGameObject().IsDestroyed()) return;
    _burst = true;
    if (SetUp() && BulletImpactOnServer) {
        engine::Vector3 at = GetTransform().Position();
        // The area attack is laid on the ground even after a hit in the air: a burst at (4, 6, 9)
        // is placed at (4, 0, 9).
        MakeImpact({at.x, 0.0f, at.z}, engine::kQuaternionIdentity, static_cast<float>(DamagePower), 0, 0.0f, 0.0f,
                   true);
    }
    DestroyOverNetwork();
}

void ParabolBullet::ShowImpactOnClient() {
    // With an impact made on the server the clients see that one instead.
    if (BulletImpactOnServer) return;
    engine::Vector3 at = GetTransform().Position();
    World().Instantiate(BulletImpact, {at.x, 0.0f, at.z}, engine::kQuaternionIdentity);
}

}  // namespace arena
