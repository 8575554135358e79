#pragma once
// Template component type "BuffsController", with the carrier template's values
// (any left out keep the built-in ones; the configuration replaces most at start):
//   {"type": "BuffsController", "SlowPercent": 0.5, "SlowDuration": 2, "PoisonDamage": 5, "PoisonTicks": 5,
//    "PoisonInterval": 1, "MaxPoisonStacks": 10, "MaxWoundStacks": 10, "WoundDamage": 5, "WoundDuration": 5,
//    "FeatherDamage": 10, "MaxFeatherStacks": 10, "FeatherDuration": 5,
//    "DamageOverTimeToInstantiate": "projectiles/poison"}
// Call once at start-up, before templates load.

namespace arena {

void RegisterBuffsComponents();

}  // namespace arena
