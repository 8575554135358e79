#pragma once

namespace arena {

// Makes the arena's components of every mech available to templates: the
// buffs, the grass stealth, the Quorl count and tokens, the booster count and
// the booster items. Safe to call more than once.
void RegisterArenaMechComponents();

}  // namespace arena
