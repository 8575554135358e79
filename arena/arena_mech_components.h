#pragma once

namespace arena {

// Makes the arena's components of every mech available to templates: the
// buffs, the grass stealth, the Quorl count and the Quorl tokens. Safe to call more than once.
void RegisterArenaMechComponents();

}  // namespace arena
