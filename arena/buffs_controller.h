#pragma once
// The networked buffs component on every mech and booster box. The server
// runs the rules (arena/buffs_state.h) on world time and publishes the flags
// and the feather count; clients switch the status icons over the carrier.
//
// The mech's stats reach it as mech::MechBuffs on the same object; a slow
// changes the synchronised speed of the mech's movement (mech::PlayerMechController
// among the carrier's parents). A carrier without one (a booster box) has no
// speed to slow.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "arena/buff_settings.h"
#include "arena/buffs_state.h"
#include "mech/stats_damage.h"
#include "net/networked_component.h"
#include "net/synced.h"

namespace mech {
class PlayerMechController;
}

namespace arena {

// What the buffs reach beyond their carrier: the damage-over-time objects that
// poison starts. Whatever makes them (the carrier, or its match) implements
// it; the buffs find it among their object and its parents at each use.
// Without one nothing is poisoned.
class BuffsSurroundings {
public:
    virtual ~BuffsSurroundings() = default;
    virtual std::unique_ptr<DamageOverTimeLink> CreateDamageOverTime(float damage, mech::DamageType type,
                                                                     float secondsBetweenTicks, int16_t ticks,
                                                                     const mech::Attacker& attacker) = 0;
};

// What a client shows: status icons and the feather count.
class BuffsView {
public:
    virtual ~BuffsView() = default;
    virtual void ShowSlowed(bool) {}
    virtual void ShowPoisoned(bool) {}
    virtual void ShowFeathers(int16_t) {}
};

class BuffsController : public net::NetworkedComponent, public mech::MechBuffs, private BuffsHost {
public:
    // Reads the application configuration into a carrier's settings at its
    // start (set by the start-up once the configuration is read; the phone
    // client leaves it empty and keeps the template's values).
    inline static std::function<void(BuffSettings&)> ApplyConfiguration;

    net::Synced<bool> Slowed{this, "Slowed", &BuffsController::OnSlowed};
    net::Synced<bool> Poison{this, "Poison", &BuffsController::OnPoison};
    net::Synced<bool> Disarmed{this, "Disarmed"};
    net::Synced<bool> Wounded{this, "Wounded"};
    net::Synced<int16_t> _featherCount{this, "_featherCount", &BuffsController::OnFeatherCount};

    BuffsController() : _state(*this) {}

    // Template id of the damage-over-time object that poison starts.
    std::string DamageOverTimeToInstantiate;

    BuffsState& State() { return _state; }
    void Publish();

    // ---- server, mech::MechBuffs ----
    int16_t GetFeatheredDamageIncrease() const override { return _state.GetFeatheredDamageIncrease(); }
    void SetSlowDeBuff() override;
    void SetPoisonDeBuff(const mech::Attacker& attacker) override;
    void SetFeatheredBuff() override;
    int16_t SetWoundedDeBuff() override;
    // Called by a damage-over-time object of this carrier after its last tick.
    void CheckEndOfDamageOverTime(const void* ended, mech::DamageType type);

    void Start() override;
    void Update() override;

private:
    bool CarrierActive() const override;
    float GetSpeed() const override;
    void SetSpeed(float speed) override;
    std::unique_ptr<DamageOverTimeLink> CreateDamageOverTime(float damage, mech::DamageType type,
                                                             float secondsBetweenTicks, int16_t ticks,
                                                             const mech::Attacker& attacker) override;
    BuffsSurroundings* Surroundings() const;
    mech::PlayerMechController* Mech() const;
    double Now() const;

    void OnSlowed(const bool& oldValue, const bool& newValue);
    void OnPoison(const bool& oldValue, const bool& newValue);
    void OnFeatherCount(const int16_t& oldValue, const int16_t& newValue);

    BuffsState _state;
};

}  // namespace arena
