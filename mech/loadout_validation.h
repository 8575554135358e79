#pragma once
// Checks a loadout that a client sent before the server sets a mech up from
// it. Everything in it is outside input: enumeration values, part types,
// catalogue ids, levels and the pilot's class and stats. A refused loadout
// comes back with a reason for the log; an accepted one comes back with its
// catalogue entries and the stats the set-up gives the mech.
//
// Pure: reads only its arguments, shares nothing between matches.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "mech/catalogue_entries.h"
#include "mech/loadout_records.h"
#include "mech/mech_catalogue.h"

namespace mech {

// Part levels that a loadout may carry: from 1 (a part as it comes from the
// catalogue; level 0 would lower the part's stats below its catalogue values)
// to the catalogue's MaxPartLevel. A pilot's four stats lie from 0 to the
// catalogue's MaxPilotStat.
inline constexpr uint16_t MinPartLevel = 1;
inline constexpr int16_t MinPilotStat = 0;
// The pilot's texts as a client may send them: identifier and name of
// printable characters, at most this long; genes as their reader takes them,
// at most 128 hexadecimal digits after an optional "0x".
inline constexpr size_t MaxPilotTextLength = 64;
inline constexpr size_t MaxGenesDigits = 128;

// The six records of a human's set-up, as they arrive.
struct ClientLoadout {
    CustomInfoRef Body;
    VorpelInfoRef Pilot;
    CustomInfoRef LeftArm;
    CustomInfoRef RightArm;
    CustomInfoRef Shoulder;
    CustomInfoRef Tail;
};

struct ResolvedLoadout {
    std::shared_ptr<const mech::Body> Body;
    std::shared_ptr<const mech::Vorpel> Pilot;
    std::shared_ptr<const mech::LeftArm> LeftArm;
    std::shared_ptr<const mech::RightArm> RightArm;
    std::shared_ptr<const mech::Shoulder> Shoulder;
    std::shared_ptr<const mech::Tail> Tail;
    // Fresh records (the sender's are left untouched) whose Part is the entry.
    MechGameData Data;

    // What the set-up hands to the stats.
    int16_t Hp = 0;
    int16_t Speed = 0;
    int16_t Skill = 0;
    int16_t Morale = 0;
    int16_t DamageToRechargeLeftArm = 0;
};

struct LoadoutValidation {
    std::optional<ResolvedLoadout> Loadout;
    std::string Refusal;  // empty when accepted

    bool Accepted() const { return Loadout.has_value(); }
};

// Finds the entries the way the set-up does: body and shoulder by the group at
// the race's position, arms and tail by the group of that race, then by id.
// Parts must be offered in the garage (Available).
LoadoutValidation ValidateLoadout(const ClientLoadout& loadout, const MechCatalogue& catalogue);

// Fills the stats the set-up hands to the mech (Hp, Speed, Skill, Morale and
// the skill charge) from the entries and records of `loadout`, human or bot.
// Returns why it cannot be set up (life or skill charge beyond 16 bits), or
// nothing.
std::string ComputeSetupStats(ResolvedLoadout& loadout);

}  // namespace mech
