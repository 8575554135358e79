/*
 * Turns one weapon shot into a volley. Setup stores the damage and distance, then starts a routine
 * that builds a projectile per launch point, hands the setup on and spawns it on the network. Each
 * projectile with a Damage component gets a reference back to the volley, whose hit flag is shared
 * by them all.
 */
#include "arena/raceme_bullet.h"

#include <cmath>

#include "arena/normal_bullet.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/player_mech_controller.h"
#include "mech/shooter_controller.h"
#include "net/network_identity.h"
#include "net/network_server.h"

namespace arena {

void RacemeBullet::Awake() {
    Damage::Awake();
    // Launch points already set take precedence over the paths. A path that finds nothing is
    // skipped, which leaves fewer projectiles with a larger share each.
    if (LaunchTransforms.empty())
        for (const std::string& path : LaunchTransformPaths)
            if (engine::Transform* point = GetTransform().Find(path)) LaunchTransforms.push_back(point);
}

void RacemeBullet::SetupBullet(const mech::BulletSetup& setup) {
    SetupCommon(setup);
    // Rounded up and added to the power already there: a damage of 10.2 adds 11.
    DamagePower += static_cast<int32_t>(std::ceil(setup.BulletDamage));
    Distance = setup.Distance;
    StartRoutine(Volley(setup.TimeToDestroy));
    Invoke([this] { DestroyByTime(); }, kVolleyLifetime);
}

engine::Routine RacemeBullet::Volley(float timeToDestroy) {
    const int count = static_cast<int>(LaunchTransforms.size());
    // The damage is divided by count below, so an empty volley must leave here.
    if (count == 0) co_return;
    for (engine::Transform* point : LaunchTransforms) {
        net::NetworkServer* server = Server();
        engine::GameObject* object =
            World().Instantiate(Bullet, point->Position(), point->Rotation(), GetTransform().Parent());
        if (object) {
            // Resolved again for each projectile, since the routine may have waited and the
            // shooter may be gone.
            mech::PlayerMechController* shooter = PlayerMechController.Get();
            if (auto* identity = object->GetComponent<net::NetworkIdentity>()) identity->SetMatchKey(MatchTag());
            if (auto* projectile = object->GetComponent<Damage>()) {
                mech::BulletSetup setup;
                setup.PlayerNetId = PlayerNetId.Get();
                setup.RaceOfPartMakingDamage = RaceOfPartMakingDamage;
                // The projectiles share the volley's damage: 100 over 4 points gives 25 each.
                setup.BulletDamage = static_cast<float>(DamagePower / count);
                setup.DamageGroup = GroupType;
                setup.Shooter = shooter;
                setup.TimeToDestroy = timeToDestroy;
                setup.Distance = Distance;
                setup.Critical = Critical;
                projectile->SetupBullet(setup);
                projectile->RacemeBullet = engine::Ref<RacemeBullet>(this);
            }
            if (auto* bullet = object->GetComponent<NormalBullet>()) {
                // World x, as an offset from the volley: the owner's client
                // adds it to its own muzzle.
                bullet->XDisplacement.Set(point->Position().x - GetTransform().Position().x);
                if (TimeBetweenShots == 0.0f) bullet->SyncBulletsCount.Set(static_cast<int16_t>(count));
            }
            // Spawning comes last, once the match key, setup and synced values are in place. A
            // projectile destroyed during its setup is not spawned.
            if (server && !object->IsDestroyed()) server->Spawn(*object);
        }
        // Without a pause the volley leaves in one frame.
        if (TimeBetweenShots > 0.0f) co_await engine::Wait(TimeBetweenShots);
    }
}

void RacemeBullet::BulletHitted() {
    // Three hits from one volley still add one charge.
    if (_bulletHitted) return;
    _bulletHitted = true;
    if (mech::PlayerMechController* shooter = PlayerMechController.Get())
        if (shooter->ShooterController) shooter->ShooterController->AddCharge();
}

void RacemeBullet::DestroyByTime() {
    if (GetGameObject().IsDestroyed()) return;
    Impact = true;
    DestroyOverNetwork();
}

}  // namespace arena
