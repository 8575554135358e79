/*
 * Runs the four registrations in turn, so templates can use these components once the call has
 * returned.
 */
#include "arena/arena_mech_components.h"

#include "arena/booster_item.h"
#include "arena/buffs_components.h"
#include "arena/grass_component.h"
#include "arena/quorl.h"

namespace arena {

void RegisterArenaMechComponents() {
    RegisterBuffsComponents();
    RegisterGrassComponents();
    RegisterQuorlComponents();
    RegisterBoosterComponents();
}

}  // namespace arena
