#pragma once
// The loadout a player takes into a match is made of its own records, as the
// web service stores them: each record the client names must be one of the
// player's, and the levels and the pilot's genes, class and stats are the
// stored ones, whatever the client sent with them.
//
// Pure: reads only its arguments.

#include <string>

#include "mech/loadout_records.h"
#include "mech/loadout_validation.h"

namespace lobby {

struct OwnedLoadout {
    mech::ClientLoadout Loadout;  // fresh records, set only when accepted
    std::string Refusal;          // empty when accepted

    bool Accepted() const { return Refusal.empty(); }
};

// The body is one of the player's mechs (the garage sends the mech record as
// the body), the arms, shoulder and tail are its parts of those slots, and the
// pilot is one of its creatures; each matched by database id and catalogue part.
OwnedLoadout ResolveOwnedLoadout(const mech::ClientLoadout& sent, const mech::StoredData& stored);

}  // namespace lobby
