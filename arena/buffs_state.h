#pragma once
// The temporary effects that hits leave on a carrier (a mech, or a booster box
// for poison): the attacker's feather stacks, and the target's slow, poison
// and wounds. Each is a small timer: applied, refreshed by each new
// application, expired as a whole.
//
// Headless: the caller passes the current time to each rule and to Update(),
// which runs the expiries that are due. Everything outside the buffs goes
// through the BuffsHost.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "arena/buff_settings.h"
#include "mech/part_enums.h"
#include "mech/stats_damage.h"
#include "mech/stats_sync_state.h"
#include "net/record.h"

namespace arena {

// Synchronised state, in wire order: Slowed (bit 1), Poison (2), Disarmed (4),
// Wounded (8), _featherCount (16).
struct BuffsSyncState {
    bool Slowed = false;
    bool Poison = false;
    bool Disarmed = false;  // kept in the state; nothing sets it yet
    bool Wounded = false;
    int16_t _featherCount = 0;

    uint64_t DirtyMask = 0;

    enum Bit : uint64_t { SlowedBit = 1, PoisonBit = 2, DisarmedBit = 4, WoundedBit = 8, FeatherCountBit = 16 };

    void SetNetworkSlowed(bool v) { Set(Slowed, v, SlowedBit); }
    void SetNetworkPoison(bool v) { Set(Poison, v, PoisonBit); }
    void SetNetworkDisarmed(bool v) { Set(Disarmed, v, DisarmedBit); }
    void SetNetworkWounded(bool v) { Set(Wounded, v, WoundedBit); }
    void SetNetwork_featherCount(int16_t v) { Set(_featherCount, v, FeatherCountBit); }

private:
    template <typename T>
    void Set(T& field, T value, uint64_t bit) {
        if (field == value) return;
        field = value;
        DirtyMask |= bit;
    }
};

// A running damage-over-time object as the buffs see it. The link outlives
// the object it names: Alive() turns false once the object is gone.
class DamageOverTimeLink {
public:
    virtual ~DamageOverTimeLink() = default;
    virtual bool Alive() const = 0;
    // Identity of the running object, to recognise it when it ends.
    virtual const void* Object() const = 0;
    virtual int32_t GetDamagePower() const = 0;
    virtual void SetDamagePower(int32_t power) = 0;
    virtual void SetNumberOfTicks(int16_t ticks) = 0;
};

class BuffsHost {
public:
    virtual ~BuffsHost() = default;
    // False while the carrier's object is inactive (a dead mech).
    virtual bool CarrierActive() const = 0;
    // The carrier's movement speed; a carrier that does not move answers 0.
    virtual float GetSpeed() const = 0;
    // Sets the synchronised speed, and a bot's navigation agent with it.
    virtual void SetSpeed(float speed) = 0;
    // Starts a damage-over-time object on the carrier.
    virtual std::unique_ptr<DamageOverTimeLink> CreateDamageOverTime(float damage, mech::DamageType type,
                                                                     float secondsBetweenTicks, int16_t ticks,
                                                                     const mech::Attacker& attacker) = 0;
};

class BuffsState {
public:
    explicit BuffsState(BuffsHost& host) : _host(host) {}
    BuffsState(const BuffsState&) = delete;
    BuffsState& operator=(const BuffsState&) = delete;

    int16_t GetFeatheredDamageIncrease() const;

    void SetFeatheredBuff(double now);
    void SetSlowDeBuff(double now);
    // Extra damage of the wounding hit; 0 on an inactive carrier.
    int16_t SetWoundedDeBuff(double now);
    void SetPoisonDeBuff(const mech::Attacker& attacker);
    // A damage-over-time object of this carrier used its last tick.
    void CheckEndOfDamageOverTime(const void* ended, mech::DamageType type);

    // Runs the expiries due at `now`.
    void Update(double now);

    size_t ActiveDamagesOverTimeCount() const { return _activeDamagesOverTime.size(); }

    BuffSettings Settings;
    BuffsSyncState Sync;
    bool Feathered = false;  // server only
    int16_t _woundCount = 0;
    float _normalSpeed = 0.0f;

private:
    struct ActiveDamageOverTime {
        uint32_t AttackerNetId;
        mech::DamageType Type;
        std::unique_ptr<DamageOverTimeLink> Link;
    };

    void DropEnded();

    BuffsHost& _host;
    std::optional<double> _featherExpiry;
    std::optional<double> _slowExpiry;
    std::optional<double> _woundExpiry;
    std::vector<ActiveDamageOverTime> _activeDamagesOverTime;
};

}  // namespace arena

template <>
struct net::Record<arena::BuffsSyncState> {
    using R = arena::BuffsSyncState;
    static constexpr std::string_view Name = "BuffsController";
    static constexpr auto Fields = std::tuple{
        Field("Slowed", &R::Slowed),
        Field("Poison", &R::Poison),
        Field("Disarmed", &R::Disarmed),
        Field("Wounded", &R::Wounded),
        Field("_featherCount", &R::_featherCount),
    };
};
