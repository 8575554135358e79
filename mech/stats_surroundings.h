#pragma once
// What a mech's stats reach on the rest of their mech and match: the grass
// stealth, the movement, the booster, the MMR rules, the match manager and the
// lobby player. The mech's hub implements it; the stats find it among their
// object and its parents at each use. Stats without one act alone: no grass,
// booster or match manager, a bot in a private match.

#include <cstdint>
#include <string>

namespace mech {

class Stats;

class StatsSurroundings {
public:
    virtual ~StatsSurroundings() = default;

    virtual void SetCombatState(float seconds) = 0;
    virtual bool HiddenInGrass() const = 0;
    virtual void SetMovementSpeed(float speed) = 0;
    virtual void DropBooster() = 0;

    virtual bool IsPublicMatch() const = 0;
    virtual void StealMMR(Stats& killer, Stats& dead) = 0;
    virtual uint16_t PenalizedMMR() const = 0;
    // Nothing when the mech has no match manager.
    virtual void AddDeadPlayer(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                               bool penalized) = 0;
    virtual void AddLivingPlayer(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                                 bool penalized) = 0;

    // A human's mech has a lobby player; a bot's has none.
    virtual bool IsHuman() const = 0;
    virtual std::string PlayerDatabaseId() const = 0;
};

}  // namespace mech
