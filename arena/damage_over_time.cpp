/*
 * Deals damage in ticks in two ways. A DamageOverTime on one target counts its timer down in
 * Update and calls Tick, while an AreaDamage leaves Update empty and runs a routine that queries a
 * sphere around itself. Both use up NumberOfTicks and then remove themselves over the network.
 * StartDamageOverTime makes the first kind from a template, sets it up and returns a Link, through
 * which the power and the ticks left can still be changed.
 */
#include "arena/damage_over_time.h"

#include <algorithm>
#include <cmath>

#include "arena/buffs_controller.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/movement_controller.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"
#include "mech/weapon_projectile.h"

namespace arena {
namespace {

mech::Stats* StatsOf(engine::GameObject& object) {
    if (auto* stats = object.GetComponent<mech::Stats>()) return stats;
    return object.GetComponentInChildren<mech::Stats>(true);
}

// Does not keep the object alive: once it is gone, the power reads 0 and writes are dropped.
// `_object` serves as an identity, the same address Tick passes to the buffs, and must not be
// dereferenced.
class Link : public DamageOverTimeLink {
public:
    explicit Link(DamageOverTime& dot) : _dot(&dot), _object(&dot) {}
    bool Alive() const override { return _dot.Valid(); }
    const void* Object() const override { return _object; }
    int32_t GetDamagePower() const override { return _dot ? _dot->DamagePower : 0; }
    void SetDamagePower(int32_t power) override {
        if (_dot) _dot->DamagePower = power;
    }
    void SetNumberOfTicks(int16_t ticks) override {
        if (_dot) _dot->NumberOfTicks = ticks;
    }

private:
    engine::Ref<DamageOverTime> _dot;
    const void* _object;
};

}  // namespace

// ---------------------------------------------------------------- damage over time

void DamageOverTime::SetupBullet(float damage, mech::DamageType damageType, float timeBetweenTicks,
                                 int16_t numberOfTicks, const mech::Attacker& attacker, engine::GameObject& target) {
    TimeBetweenTicks = timeBetweenTicks;
    // The first tick comes one full period after the set-up.
    _timer = timeBetweenTicks;
    NumberOfTicks = numberOfTicks;
    DamageType = damageType;
    // Here `damage` is the power of each tick, not a total to share: 10.2 gives 11 every time.
    DamagePower = static_cast<int32_t>(std::ceil(damage));
    _attacker = engine::Ref<mech::Stats>(attacker.Component);
    PlayerNetId.Set(attacker.ShooterNetId);
    TargetAffected = engine::Ref<engine::GameObject>(&target);
    Impact = true;
    _afflicting = true;
}

void DamageOverTime::SetupBullet(const mech::BulletSetup& setup) {
    SetupCommon(setup);
    // The share is rounded up, so 100 over 3 ticks is 34 each, 102 in all. NumberOfTicks must be
    // above zero. `_afflicting` stays false, so Update deals no ticks after this set-up.
    DamagePower = static_cast<int32_t>(std::ceil(setup.BulletDamage / static_cast<float>(NumberOfTicks)));
    _timer = TimeBetweenTicks;
}

void DamageOverTime::DestroyByTime() {
    Impact = true;
    DestroyOverNetwork();
}

void DamageOverTime::Update() {
    if (!_afflicting || GetGameObject().IsDestroyed()) return;
    // Ticks keep to their period: a frame's overshoot is carried into the
    // next wait rather than added to it.
    constexpr float kTolerance = 1e-4f;
    _timer -= World().DeltaTime();
    if (_timer > kTolerance) return;
    // With a period of 1, a timer at -0.05 waits 0.95 next. At -1.3 the sum is clamped to 0, so
    // the next frame ticks again and the remaining lag is dropped; a frame never deals two ticks.
    _timer = std::max(_timer + TimeBetweenTicks, 0.0f);
    // Counted before the tick, because Tick reads 0 left as "this was the last one".
    --NumberOfTicks;
    Tick();
}

void DamageOverTime::Tick() {
    engine::GameObject* target = TargetAffected.Get();
    mech::Stats* stats = target ? StatsOf(*target) : nullptr;
    // A target gone or dead ends the ticks quietly.
    if (!stats || stats->IsDead.Get()) {
        DestroyOverNetwork();
        return;
    }
    stats->DOT(mech::DamageOverTimeTick{DamagePower, DamageType}, _attacker, PlayerNetId.Get());
    if (NumberOfTicks > 0) return;
    // Reached only after the last tick; a target found dead or gone ends above without this call.
    if (auto* buffs = target->GetComponent<BuffsController>())
        buffs->CheckEndOfDamageOverTime(static_cast<const void*>(this), DamageType);
    DestroyOverNetwork();
}

std::unique_ptr<DamageOverTimeLink> StartDamageOverTime(const std::string& templateId, engine::GameObject& target,
                                                        float damage, mech::DamageType type, float secondsBetweenTicks,
                                                        int16_t ticks, const mech::Attacker& attacker) {
    // Under the match, so a poison still running when the match ends goes with it.
    engine::GameObject* object = target.World().Instantiate(templateId, mech::MatchObjectOf(target));
    DamageOverTime* dot = object ? object->GetComponent<DamageOverTime>() : nullptr;
    if (!dot) {
        engine::Log::Error("Damage over time \"" + templateId + "\" not started: the template makes none");
        if (object) target.World().Destroy(object);
        return nullptr;
    }
    dot->SetupBullet(damage, type, secondsBetweenTicks, ticks, attacker, target);
    return std::make_unique<Link>(*dot);
}

// ---------------------------------------------------------------- area

void AreaDamage::SetupBullet(const mech::BulletSetup& setup) {
    SetupCommon(setup);
    // Adds to the power already there: a bonus of 5 and damage of 40 over 4 ticks add ceil(11.25)
    // = 12. Without bullet damage the existing power stands.
    if (setup.BulletDamage > 0.0f) {
        float bonus = GetDamageIncreaseValue();
        DamagePower +=
            static_cast<int32_t>(std::ceil((bonus + setup.BulletDamage) / static_cast<float>(NumberOfTicks)));
    }
    StartRoutine(Ticking());
}

void AreaDamage::StartDamage() { StartRoutine(Ticking()); }

// With a delay of 0.5, a period of 1 and 3 ticks, damage falls at 0.5, 1.5 and 2.5, and the call
// at 3.5 finds no ticks left and ends the area.
engine::Routine AreaDamage::Ticking() {
    co_await engine::Wait(TimeToStarDamage);
    DamageInArea();
    if (!GetGameObject().IsDestroyed()) InvokeRepeating([this] { DamageInArea(); }, TimeBetweenTicks, TimeBetweenTicks);
}

void AreaDamage::DamageInArea() {
    if (GetGameObject().IsDestroyed()) return;
    if (NumberOfTicks <= 0) {
        DestroyByTime();
        return;
    }
    --NumberOfTicks;
    ++_ticksDealt;
    // The team captured at the start, so an area outliving its shooter still
    // spares that team.
    HitSide side = Side();
    side.ShooterTeam = _shooterTeam;
    mech::PlayerMechController* shooter = PlayerMechController.Get();
    // Empty when the shooter is gone; the hit then still carries PlayerNetId.
    engine::Ref<mech::Stats> attacker(shooter ? shooter->Stats : nullptr);
    auto& physics = engine::PhysicsWorld::Of(World());
    for (engine::Collider* collider : physics.OverlapSphere(GetTransform().Position(), DamageRadius, PlayerRayCasterLayer)) {
        mech::PlayerMechController* mech = EnemyMech(side, collider->GetGameObject(), true);
        // Mechs in the air, jumping or carried, are out of reach.
        if (!mech || !mech->MovementController || !mech->MovementController->OnFloor.Get()) continue;
        mech->Stats->Damage(Record(), attacker, PlayerNetId.Get());
    }
}

}  // namespace arena
