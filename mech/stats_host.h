#pragma once
// What a mech's stats reach outside themselves on the server: grass, buffs,
// movement, booster, MMR, the match manager, the owner and the client calls.
// The Stats component implements it over the mech's other components; tests
// implement it with a recorder.

#include <cstdint>
#include <string>

#include "mech/stats_damage.h"

namespace mech {

class StatsRules;

class StatsHost {
public:
    virtual ~StatsHost() = default;

    virtual void SetCombatState(float seconds) = 0;
    virtual bool HiddenInGrass() const = 0;
    // The mech's own buffs; null when it has none.
    virtual MechBuffs* OwnBuffs() = 0;
    // The movement's synchronised speed.
    virtual void SetMovementSpeed(float speed) = 0;
    virtual void DropBooster() = 0;

    virtual bool IsPublicMatch() const = 0;
    // Only for a killer that is still in the match.
    virtual void StealMMR(const Attacker& killer, StatsRules& dead) = 0;
    virtual uint16_t PenalizedMMR() const = 0;
    // Both do nothing when the mech has no match manager.
    virtual void AddDeadPlayer(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                               bool penalized) = 0;
    virtual void AddLivingPlayer(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                                 bool penalized) = 0;

    // A human's mech has a lobby player; a bot's has none.
    virtual bool IsHuman() const = 0;
    virtual std::string PlayerDatabaseId() const = 0;
    // Network identity number of this mech.
    virtual uint32_t OwnNetId() const = 0;
    virtual void HideOnServer() = 0;
    virtual void DetachFromParent() = 0;

    virtual void RPCShowHitText(int16_t damage, bool critical, uint32_t damageSourceNetId) = 0;
    virtual void RpcKillerPanel(uint32_t killer) = 0;
    virtual void RpcSetDeadState(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                                 bool penalized) = 0;
    virtual void RpcSetLivingState(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                                   bool penalized) = 0;
    virtual void TargetPlayerDead(uint32_t lastPlayerHitId) = 0;
};

}  // namespace mech
