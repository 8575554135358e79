#pragma once
// What a client shows of a mech's stats: bars, floating numbers, the killer
// banner and the end-of-match lists. The display component on the mech
// implements it; the stats find it on their object when a change or a call
// arrives. Every method is optional.

#include <cstdint>
#include <string>

#include "mech/loadout_records.h"

namespace mech {

class Stats;

class StatsView {
public:
    virtual ~StatsView() = default;

    // Change hooks, with the old and the new value.
    virtual void UpdatePlayerName(Stats&, const std::string&, const std::string&) {}
    virtual void UpdatePlayerCount(Stats&, uint16_t, uint16_t) {}
    virtual void UpdatePlayerKillerCount(Stats&, uint16_t, uint16_t) {}
    virtual void UpdateLifeBars(Stats&, int16_t, int16_t) {}
    virtual void UpdateBars(Stats&, int16_t, int16_t) {}
    virtual void ChangeMMR(Stats&, int16_t, int16_t) {}
    virtual void UpdateEnergyBars(Stats&, float, float) {}

    // Client calls.
    virtual void ShowHitText(Stats&, int16_t, bool, uint32_t) {}
    virtual void KillerPanel(Stats&, uint32_t) {}
    virtual void SetDeadState(Stats&, const std::string&, const std::string&, int32_t, int32_t, bool) {}
    virtual void SetLivingState(Stats&, const std::string&, const std::string&, int32_t, int32_t, bool) {}
    virtual void PlayerDead(Stats&, uint32_t) {}
};

}  // namespace mech
