#pragma once
// Damage dealt in ticks over time. A damage-over-time object afflicts one
// target (poison, started by the target's buffs) and ends after its ticks or
// with its target; an area deals its ticks to every enemy mech inside its
// radius (a shell's burst, an impact, an areal weapon).
//
// Both keep what they captured at their start (shooter identity, race, team)
// and go on under the rules for an attacker who has left when their shooter
// is gone.

#include <cstdint>
#include <memory>
#include <string>

#include "arena/buffs_state.h"
#include "arena/damage.h"
#include "engine/core/routine.h"

namespace engine {
class World;
}

namespace arena {

class DamageOverTime : public Damage {
public:
    int16_t NumberOfTicks = 1;
    float TimeBetweenTicks = 1.0f;
    engine::Ref<engine::GameObject> TargetAffected;

    // The buffs' set-up: afflicts `target` at once.
    void SetupBullet(float damage, mech::DamageType damageType, float timeBetweenTicks, int16_t numberOfTicks,
                     const mech::Attacker& attacker, engine::GameObject& target);
    // As a weapon's projectile: its damage shared between its ticks, one hit
    // by the contact rules.
    void SetupBullet(const mech::BulletSetup& setup) override;
    void DestroyByTime() override;

    bool Afflicting() const { return _afflicting; }
    float Timer() const { return _timer; }

    void Update() override;

protected:
    float _timer = 0.0f;

private:
    void Tick();

    bool _afflicting = false;
    engine::Ref<mech::Stats> _attacker;
};

class AreaDamage : public DamageOverTime {
public:
    float DamageRadius = 1.0f;
    uint32_t PlayerRayCasterLayer = 1u << 9;
    uint32_t BoxRayCasterLayer = 0;
    float TimeToStarDamage = 0.0f;

    void SetupBullet(const mech::BulletSetup& setup) override;
    // Starts the ticking without a set-up.
    void StartDamage();
    // One tick.
    void DamageInArea();
    int Ticks() const { return _ticksDealt; }

    void Update() override {}

protected:
    void HandleContact(engine::GameObject&) override {}

private:
    engine::Routine Ticking();

    int _ticksDealt = 0;
};

// Starts a damage-over-time object from the template on `target`, in its
// world; nullptr (logged) when the template does not make one.
std::unique_ptr<DamageOverTimeLink> StartDamageOverTime(const std::string& templateId, engine::GameObject& target,
                                                        float damage, mech::DamageType type, float secondsBetweenTicks,
                                                        int16_t ticks, const mech::Attacker& attacker);

}  // namespace arena
