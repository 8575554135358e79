#pragma once
// A booster box: stands at a box point of the map, loses life to shots of its
// own match and, once broken, leaves one booster item behind.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "arena/booster_item.h"
#include "mech/stats_damage.h"
#include "net/guid.h"
#include "net/networked_component.h"
#include "net/remote_call.h"
#include "net/synced.h"

namespace engine {
class Collider;
class Collision;
}  // namespace engine

namespace arena {

class Damage;

// The damage a box takes from one hit, before its life is touched: the
// compatibility factor and feather bonus of the attacker, rounded up, plus
// the bleeding share of the life left.
int32_t BoxHitDamage(const mech::DamageRecord& hit, float compatibility, int16_t featherBonus, int16_t life);

class BoosterBox : public net::NetworkedComponent {
public:
    // Its hit numbers share the mech's call name and arguments.
    static constexpr std::string_view kNetworkName = "BoosterBox";
    static constexpr double kActivationDelay = 0.2;
    static constexpr double kRemoveDelay = 0.1;

    net::Synced<int16_t> Life{this, "Life", nullptr, int16_t{100}};

    bool Active = false;
    int32_t MaxLife = 0;
    // Shows hit numbers on the client that hit; boxes break with or without it.
    bool HasPopUp = true;
    // The booster item left when the box breaks.
    std::string EnergyItem = kBoosterItemTemplate;
    // Leaves the booster item when the box breaks (set by whoever builds the box).
    std::function<void(BoosterBox&)> SpawnBooster;

    // Its one collider, on this layer: what stops projectiles and mechs and
    // blocks a booster's scatter.
    static constexpr int kLayer = 15;
    static constexpr float kSize = 1.5f;

    void Start() override;
    // A projectile of the box's match hits it (the server decides).
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(engine::Collision& collision) override;
    // Server, before its activation: a mech of the match touching the box
    // removes it, so no mech is left standing inside a new box.
    void FixedUpdate() override;
    // Sets the match key; the box takes hits 0.2 s later.
    void ActiveEnergyBox(const net::Guid& matchKey);
    // A projectile's hit. Returns the damage dealt.
    int32_t Damage(const mech::DamageRecord& hit, const mech::Attacker& attacker);
    // A damage-over-time tick of a poison on the box.
    void DOT(int32_t damagePower, bool critical, uint32_t sourceNetId);
    void DamageBox(int32_t damage, bool critical, uint32_t sourceNetId);
    bool Broken() const { return _broken; }
    // The match the box belongs to (its network match key).
    std::optional<net::Guid> MatchKey() const;

    void RPCShowHitText(int16_t damage, bool critical, uint32_t sourceNetId) {
        kRPCShowHitText.Send(*this, damage, critical, sourceNetId);
    }
    static const net::ClientCall<BoosterBox, int16_t, bool, uint32_t> kRPCShowHitText;

private:
    bool Decides() const { return IsServer() || !IsClient(); }
    void Touched(engine::GameObject& other);
    void HitBy(arena::Damage& projectile);
    void HandleRPCShowHitText(int16_t damage, bool critical, uint32_t sourceNetId);
    bool _broken = false;
    bool _activating = false;
};

inline const net::ClientCall<BoosterBox, int16_t, bool, uint32_t> BoosterBox::kRPCShowHitText{
    "RPCShowHitText", &BoosterBox::HandleRPCShowHitText};

}  // namespace arena
