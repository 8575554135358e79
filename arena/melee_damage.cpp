/*
 * Sets up the hit box's damage and lifetime, then hits enemies as they enter; a hit does not end
 * the box, only the timer does.
 */
#include "arena/melee_damage.h"

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"

namespace arena {

void MeleeDamage::SetupBullet(const mech::BulletSetup& setup) {
    SetupCommon(setup);
    float bonus = GetDamageIncreaseValue();
    // The sum is rounded up before it is added: 1.5 + 10 raises DamagePower by 12.
    DamagePower += static_cast<int32_t>(std::ceil(bonus + setup.BulletDamage));
    Invoke([this] { DestroyByTime(); }, kLifetime);
}

void MeleeDamage::OnTriggerEnter(engine::Collider& other) {
    if (!SetUp() || GetGameObject().IsDestroyed()) return;
    if (mech::PlayerMechController* enemy = EnemyMech(Side(), other.GetGameObject())) HitMech(*enemy);
}

void MeleeDamage::DestroyByTime() {
    if (GetGameObject().IsDestroyed()) return;
    Impact = true;
    DestroyOverNetwork();
}

}  // namespace arena
