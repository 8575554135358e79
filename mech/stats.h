#pragma once
// The networked stats component on every mech, player or bot. The server runs
// the rules (mech/stats_rules.h) and publishes their state through the
// synchronised variables below; clients show it (mech/stats_view.h).
//
// Callers hand attackers over as handles; a handle is resolved once per call,
// so an attacker that has left the match is simply absent from that call.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/ref.h"
#include "mech/loadout_records.h"
#include "mech/stats_damage.h"
#include "mech/stats_host.h"
#include "mech/stats_rules.h"
#include "mech/stats_settings.h"
#include "net/networked_component.h"
#include "net/remote_call.h"
#include "net/synced.h"

namespace mech {

class StatsSurroundings;

class Stats : public net::NetworkedComponent, private StatsHost {
public:
    // Reads the application configuration into a mech's settings at its start
    // (set by the start-up once the configuration is read; the phone client
    // leaves it empty and keeps the template's values).
    inline static std::function<void(StatsSettings&)> ApplyConfiguration;

    net::Synced<int16_t> PlayerTeam{this, "PlayerTeam"};
    net::Synced<std::string> Name{this, "Name", &Stats::UpdatePlayerName};
    net::Synced<uint16_t> CurrentPlayerNumber{this, "CurrentPlayerNumber", &Stats::UpdatePlayerCount};
    net::Synced<uint16_t> CurrentKillerCount{this, "CurrentKillerCount", &Stats::UpdatePlayerKillerCount};
    net::Synced<uint32_t> PlayerNetId{this, "PlayerNetId"};
    net::Synced<VorpelInfoRef> VorpelInfo{this, "VorpelInfo"};
    net::Synced<bool> IsDead{this, "IsDead"};
    net::Synced<int16_t> Life{this, "Life", &Stats::UpdateLifeBars};
    net::Synced<int16_t> MaxLife{this, "MaxLife", &Stats::UpdateBars};
    net::Synced<int16_t> CurrentMMR{this, "CurrentMMR", &Stats::ChangeMMR};
    net::Synced<float> Energy{this, "Energy", &Stats::UpdateEnergyBars, StatsRules::START_ENERGY};
    net::Synced<float> MaxEnergy{this, "MaxEnergy", nullptr, StatsRules::START_ENERGY};
    net::Synced<int16_t> SkillEnergyLevel{this, "SkillEnergyLevel"};
    net::Synced<int16_t> DamageToRechargeLeftArm{this, "DamageToRechargeLeftArm"};

    Stats() : _rules(*this) {}

    // The server's rules and values (Hp, DamageIncrement, IsDamageImmune, MMR,
    // MechRace, Shoulder...). Writes to Rules().Sync reach clients at Publish().
    StatsRules& Rules() { return _rules; }
    const StatsRules& Rules() const { return _rules; }
    void Publish();

    // ---- server ----
    void SetupStats(int16_t hp, int16_t speed, int16_t skill, int16_t morale, int16_t damageToRechargeLeftArm,
                    std::shared_ptr<const mech::Shoulder> shoulder);
    void SetGroup(PartRaceFilter race) { _rules.SetGroup(race); }
    // shooterNetId is the projectile's shooter identity (the lobby player's, or
    // the mech's own for a bot); it stays valid after the shooter has left.
    void Damage(const DamageRecord& damage, engine::Ref<Stats> attacker, uint32_t shooterNetId);
    void DOT(const DamageOverTimeTick& dot, engine::Ref<Stats> attacker, uint32_t shooterNetId);
    void DirectDamage(int16_t amount);
    void MapZoneDamage(float damagePercent);
    void Heal(int16_t amount);
    void AddSkillEnergy(int16_t amount);
    void UpdateBoosterPlusStats(int16_t boosterCount);
    void TimeToOutOfCombat();
    void SetLivingState(bool penalized);

    void SetNetworkPlayerTeam(int16_t v);
    void SetNetworkName(std::string v);
    void SetNetworkCurrentPlayerNumber(uint16_t v);
    void SetNetworkPlayerNetId(uint32_t v);
    void SetNetworkVorpelInfo(VorpelInfoRef v);
    void SetNetworkCurrentMMR(int16_t v);

    static int16_t GetDamageGroup(PartRaceFilter race) { return StatsRules::GetDamageGroup(race); }
    static float RpsMultiplierByGroup(int16_t attackerGroup, int16_t defenderGroup) {
        return StatsRules::RpsMultiplierByGroup(attackerGroup, defenderGroup);
    }
    static float RpsMultiplierByType(PartRaceFilter attackerRace, PartRaceFilter defenderRace) {
        return StatsRules::RpsMultiplierByType(attackerRace, defenderRace);
    }
    static float BoostByCompatibility(PartRaceFilter part, PartRaceFilter body) {
        return StatsRules::BoostByCompatibility(part, body);
    }
    static float BoostByCompatibility(const PartGenericInfo* part, const PartGenericInfo* body) {
        return StatsRules::BoostByCompatibility(part, body);
    }

    // ---- client calls ----
    void RPCShowHitText(int16_t damage, bool critical, uint32_t damageSourceNetId) override {
        kRPCShowHitText.Send(*this, damage, critical, damageSourceNetId);
    }
    void RpcKillerPanel(uint32_t killer) override { kRpcKillerPanel.Send(*this, killer); }
    void RpcSetDeadState(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                         bool penalized) override {
        kRpcSetDeadState.Send(*this, id, name, kills, score, penalized);
    }
    void RpcSetLivingState(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                           bool penalized) override {
        kRpcSetLivingState.Send(*this, id, name, kills, score, penalized);
    }
    void TargetPlayerDead(uint32_t lastPlayerHitId) override { kTargetPlayerDead.Send(*this, lastPlayerHitId); }

    static const net::ClientCall<Stats, int16_t, bool, uint32_t> kRPCShowHitText;
    static const net::ClientCall<Stats, uint32_t> kRpcKillerPanel;
    static const net::ClientCall<Stats, std::string, std::string, int32_t, int32_t, bool> kRpcSetDeadState;
    static const net::ClientCall<Stats, std::string, std::string, int32_t, int32_t, bool> kRpcSetLivingState;
    static const net::TargetCall<Stats, uint32_t> kTargetPlayerDead;

    void Start() override;
    void Update() override;

    // While energy only regenerates, observers are told at most this often (and when it is
    // full again); spends and every other change go out at once.
    static constexpr double kEnergyRegenerationPublishInterval = 0.5;

private:
    // StatsHost, over the rest of the mech.
    void SetCombatState(float seconds) override;
    bool HiddenInGrass() const override;
    MechBuffs* OwnBuffs() override;
    void SetMovementSpeed(float speed) override;
    void DropBooster() override;
    bool IsPublicMatch() const override;
    void StealMMR(const Attacker& killer, StatsRules& dead) override;
    uint16_t PenalizedMMR() const override;
    void AddDeadPlayer(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                       bool penalized) override;
    void AddLivingPlayer(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                         bool penalized) override;
    bool IsHuman() const override;
    std::string PlayerDatabaseId() const override;
    uint32_t OwnNetId() const override { return NetId(); }
    void HideOnServer() override;
    void DetachFromParent() override;

    Attacker Resolve(const engine::Ref<Stats>& attacker, uint32_t shooterNetId) const;
    // The regeneration of one frame, held back from observers until it is due.
    void HoldRegeneration();
    StatsSurroundings* Surroundings() const;

    void HandleRPCShowHitText(int16_t damage, bool critical, uint32_t damageSourceNetId);
    void HandleRpcKillerPanel(uint32_t killer);
    void HandleRpcSetDeadState(std::string id, std::string name, int32_t kills, int32_t score, bool penalized);
    void HandleRpcSetLivingState(std::string id, std::string name, int32_t kills, int32_t score, bool penalized);
    void HandleTargetPlayerDead(uint32_t lastPlayerHitId);

    void UpdatePlayerName(const std::string& oldValue, const std::string& newValue);
    void UpdatePlayerCount(const uint16_t& oldValue, const uint16_t& newValue);
    void UpdatePlayerKillerCount(const uint16_t& oldValue, const uint16_t& newValue);
    void UpdateLifeBars(const int16_t& oldValue, const int16_t& newValue);
    void UpdateBars(const int16_t& oldValue, const int16_t& newValue);
    void ChangeMMR(const int16_t& oldValue, const int16_t& newValue);
    void UpdateEnergyBars(const float& oldValue, const float& newValue);

    StatsRules _rules;
    double _regenerationPublishedAt = -1e9;
};

inline const net::ClientCall<Stats, int16_t, bool, uint32_t> Stats::kRPCShowHitText{
    "RPCShowHitText", &Stats::HandleRPCShowHitText};
inline const net::ClientCall<Stats, uint32_t> Stats::kRpcKillerPanel{"RpcKillerPanel", &Stats::HandleRpcKillerPanel};
inline const net::ClientCall<Stats, std::string, std::string, int32_t, int32_t, bool> Stats::kRpcSetDeadState{
    "RpcSetDeadState", &Stats::HandleRpcSetDeadState};
inline const net::ClientCall<Stats, std::string, std::string, int32_t, int32_t, bool> Stats::kRpcSetLivingState{
    "RpcSetLivingState", &Stats::HandleRpcSetLivingState};
inline const net::TargetCall<Stats, uint32_t> Stats::kTargetPlayerDead{"TargetPlayerDead",
                                                                      &Stats::HandleTargetPlayerDead};

}  // namespace mech
