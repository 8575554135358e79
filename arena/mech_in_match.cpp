/*
 * Forwards the referee's questions and orders to the mech's Stats, its QuorlController or its
 * InitPlayer. A mech that is gone gives fixed answers instead: dead, team -1 and zero counts,
 * while orders to it do nothing.
 */
#include "arena/mech_in_match.h"

#include "arena/quorl.h"
#include "engine/scene/game_object.h"
#include "mech/init_player.h"
#include "mech/stats.h"

namespace arena {

// Absence counts as death, so a caller that tallies the living by this answer leaves a vanished
// mech out.
bool MechInMatch::IsDead() const { return !Present() || Get()->Stats->IsDead.Get(); }

int16_t MechInMatch::PlayerTeam() const { return Present() ? Get()->Stats->PlayerTeam.Get() : int16_t{-1}; }

uint16_t MechInMatch::KillCount() const { return Present() ? Get()->Stats->CurrentKillerCount.Get() : uint16_t{0}; }

int16_t MechInMatch::CurrentMmr() const { return Present() ? Get()->Stats->CurrentMMR.Get() : int16_t{0}; }

uint16_t MechInMatch::QuorlCount() const {
    const auto* quorl =
        Present() ? Get()->GetGameObject().GetComponentInChildren<QuorlController>(true) : nullptr;
    return quorl ? quorl->Quorl : uint16_t{0};
}

void MechInMatch::SetCurrentPlayerNumber(uint16_t livingMechs) {
    if (Present())
        Get()->Stats->SetNetworkCurrentPlayerNumber(livingMechs);
}

void MechInMatch::SetLivingState(bool penalized) {
    if (Present())
        Get()->Stats->SetLivingState(penalized);
}

void MechInMatch::SetDamageImmune() {
    if (Present())
        Get()->Stats->Rules().IsDamageImmune = true;
}

void MechInMatch::TargetStartGame() {
    // Tests the parts this call uses instead of Present(), because Stats plays no role here.
    if (auto* mech = Get(); mech && mech->InitPlayer && mech->HasPlayer())
        mech->InitPlayer->TargetStartGame();
}

}  // namespace arena
