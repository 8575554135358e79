#pragma once
// Template component type "Stats", with the mech template's values:
//   {"type": "Stats", "LifePercentToRecover": 0.05, "TimeToRecover": 1.5, "BoosterLifeToRecover": 20}
// Call once at start-up, before templates load.

namespace mech {

void RegisterStatsComponents();

}  // namespace mech
