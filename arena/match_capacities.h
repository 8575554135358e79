#pragma once

#include "records/lobby_enums.h"

namespace arena {

// How many mechs a match of each kind can hold, so that every map can be
// checked for enough start points. The match maker owns the real values and
// passes them in; these defaults are what the shipped maps are made for.
struct MatchCapacities {
    int Alone = 8;
    int TwoPlayersTeam = 6;
    int ThreePlayersTeam = 6;
    int TrainingHumans = 1;
    int TrainingBots = 7;

    // Mechs (humans and bots) of a match with that mode and team mode; -1 for
    // values outside the enumerations.
    int MechsFor(lobby::MatchMode mode, lobby::MatchTeamMode teamMode) const;
};

}  // namespace arena
