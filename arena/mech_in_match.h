/*
 * Wraps a reference to one mech controller behind the MatchMech interface, so the match rules can
 * keep using the object after the mech is gone. Every call looks the mech up again through Get().
 */
#pragma once
// A spawned mech as the referee sees it.

#include "arena/match_seams.h"
#include "engine/scene/ref.h"
#include "mech/player_mech_controller.h"

namespace arena {

class MechInMatch final : public MatchMech {
public:
    MechInMatch() = default;
    explicit MechInMatch(mech::PlayerMechController* mech) : _mech(mech) {}

    mech::PlayerMechController* Get() const { return _mech.Get(); }
    // Must hold before Stats is dereferenced, since either pointer can be null.
    bool Present() const { return Get() && Get()->Stats; }

    bool IsDead() const override;
    int16_t PlayerTeam() const override;
    uint16_t KillCount() const override;
    int16_t CurrentMmr() const override;
    uint16_t QuorlCount() const override;
    void SetCurrentPlayerNumber(uint16_t livingMechs) override;
    void SetLivingState(bool penalized) override;
    void SetDamageImmune() override;
    void TargetStartGame() override;

private:
    engine::Ref<mech::PlayerMechController> _mech;
};

}  // namespace arena
