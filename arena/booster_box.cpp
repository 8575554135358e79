#include "arena/booster_box.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "arena/damage.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"
#include "mech/stats_rules.h"
#include "net/network_identity.h"

namespace arena {

namespace {

int32_t ClampToInt32(double value) {
    if (!std::isfinite(value))
        return 0;
    return static_cast<int32_t>(std::clamp(value, 0.0, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

}  // namespace

int32_t BoxHitDamage(const mech::DamageRecord& hit, float compatibility, int16_t featherBonus, int16_t life) {
    const int16_t feather = hit.IsSpecial ? int16_t{0} : featherBonus;
    // In float, as every other damage formula: 0.8 x 10 is 8, not a hair above.
    const float raw = compatibility * static_cast<float>(hit.DamagePower) + static_cast<float>(feather);
    double damage = std::ceil(static_cast<double>(raw));
    if (hit.HitEffect == mech::HitEffect::BLEED)
        damage += std::ceil(std::max<int16_t>(life, 0) * 0.05);
    return ClampToInt32(damage);
}

void BoosterBox::Start() { MaxLife = Life.Get(); }

void BoosterBox::OnTriggerEnter(engine::Collider& other) { Touched(other.GetGameObject()); }

void BoosterBox::OnCollisionEnter(engine::Collision& collision) { Touched(collision.GetGameObject()); }

void BoosterBox::Touched(engine::GameObject& other) {
    if (!Active || _broken || !Decides() || !other.CompareTag("Bullet") || GetGameObject().IsDestroyed())
        return;
    auto* projectile = other.GetComponent<arena::Damage>();
    // Only the server's copy of a projectile deals damage, and one that
    // already ended on something else this step hits nothing more.
    if (projectile && projectile->SetUp() && !projectile->Impact && !other.IsDestroyed() &&
        projectile->MatchTag() == MatchKey())
        HitBy(*projectile);
}

std::optional<net::Guid> BoosterBox::MatchKey() const {
    auto* identity = GetComponent<net::NetworkIdentity>();
    return identity ? identity->MatchKey() : std::nullopt;
}

void BoosterBox::FixedUpdate() {
    if (!_activating || Active || _broken || !Decides() || GetGameObject().IsDestroyed())
        return;
    // A mover standing still reports no contact with a box built around it, so
    // the box looks for mechs itself.
    const std::optional<net::Guid> key = MatchKey();
    const float half = kSize / 2.0f;
    const engine::Vector3 centre = GetTransform().Position() + engine::Vector3(0.0f, half, 0.0f);
    for (engine::Collider* touching : engine::PhysicsWorld::Of(World()).OverlapSphere(centre, half)) {
        engine::GameObject& other = touching->GetGameObject();
        if (!other.CompareTag("Player"))
            continue;
        auto* mech = other.GetComponentInParent<mech::PlayerMechController>(true);
        if (mech && mech->MatchKey() == key) {
            _activating = false;
            World().Destroy(&GetGameObject());
            return;
        }
    }
}

void BoosterBox::HitBy(arena::Damage& projectile) {
    // A projectile whose impact deals the damage leaves it to the impact.
    if (projectile.DamagePower > 0 && !projectile.BulletImpactOnServer) {
        mech::Attacker attacker;
        attacker.ShooterNetId = projectile.PlayerNetId.Get();
        const mech::PlayerMechController* shooter = projectile.PlayerMechController.Get();
        if (mech::Stats* stats = shooter ? shooter->Stats : nullptr) {
            attacker.Component = stats;
            attacker.Rules = &stats->Rules();
            attacker.Buffs = stats->GetComponent<mech::MechBuffs>();
            attacker.NetId = stats->NetId();
        }
        Damage(projectile.Record(), attacker);
        if (attacker.Component)
            attacker.Component->Publish();
    }
    // A box stops a projectile as a wall does, unless it flies through walls.
    if (!projectile.DontCollideWithWalls)
        projectile.DestroyByTime();
}

void BoosterBox::ActiveEnergyBox(const net::Guid& matchKey) {
    if (auto* identity = GetComponent<net::NetworkIdentity>())
        identity->SetMatchKey(matchKey);
    _activating = true;
    Invoke(
        [this] {
            _activating = false;
            Active = !_broken;
        },
        kActivationDelay);
}

int32_t BoosterBox::Damage(const mech::DamageRecord& hit, const mech::Attacker& attacker) {
    if (!Active || _broken)
        return 0;
    float compatibility = 1.0f;
    int16_t feather = 0;
    uint32_t source = 0;
    if (attacker.Present()) {
        compatibility = mech::StatsRules::BoostByCompatibility(hit.RaceOfPartMakingDamage, attacker.Rules->MechRace);
        if (attacker.Buffs)
            feather = attacker.Buffs->GetFeatheredDamageIncrease();
        source = attacker.ShooterNetId;
    }
    const int32_t damage = BoxHitDamage(hit, compatibility, feather, Life.Get());
    if (attacker.Present()) {
        switch (hit.HitEffect) {
        case mech::HitEffect::HP_STEAL:
            attacker.Rules->Heal(static_cast<int16_t>(std::min<int32_t>(damage, std::numeric_limits<int16_t>::max())));
            break;
        case mech::HitEffect::FEATHER:
            if (attacker.Buffs)
                attacker.Buffs->SetFeatheredBuff();
            break;
        default:
            // Poison on a box comes with its damage-over-time object; slow,
            // wounds and energy burn do nothing to a box.
            break;
        }
    }
    if (damage > 0) {
        DamageBox(damage, hit.Critical, source);
        if (!hit.IsSpecial && attacker.Present())
            attacker.Rules->AddSkillEnergy(static_cast<int16_t>(std::min<int32_t>(damage / 2, 32767)));
    }
    return damage;
}

void BoosterBox::DOT(int32_t damagePower, bool critical, uint32_t sourceNetId) {
    if (_broken || damagePower <= 0)
        return;
    DamageBox(damagePower, critical, sourceNetId);
}

void BoosterBox::DamageBox(int32_t damage, bool critical, uint32_t sourceNetId) {
    if (_broken)
        return;
    // Life cannot wrap: it stops at the lowest value a 16-bit life holds.
    const int32_t left = std::max<int32_t>(static_cast<int32_t>(Life.Get()) - std::max(damage, 0),
                                           std::numeric_limits<int16_t>::min());
    Life.Set(static_cast<int16_t>(left));
    if (HasPopUp)
        RPCShowHitText(static_cast<int16_t>(std::min<int32_t>(damage, 32767)), critical, sourceNetId);
    if (Life.Get() > 0)
        return;
    _broken = true;
    Active = false;
    if (SpawnBooster)
        SpawnBooster(*this);
    World().Destroy(&GetGameObject(), kRemoveDelay);
}

void BoosterBox::HandleRPCShowHitText(int16_t, bool, uint32_t) {
    // Hit numbers and the shake belong to the client's view.
}

}  // namespace arena
