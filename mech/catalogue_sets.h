#pragma once
// The catalogue sets: each is a list of race groups, one group per race in
// PartRaceFilter order (Aquatic..Dusk), each group with the entries of that race.
// The server's set-up picks body and shoulder groups by position (index = race
// value), so that order is part of the content's contract; the loader checks it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mech/catalogue_entries.h"
#include "mech/part_enums.h"

namespace mech {

// Catalogue lookup used by every reader: the group whose RaceType is the race,
// then the entry with that Id. Null when either is missing.
template <typename Group>
const Group* FindRaceGroup(const std::vector<Group>& groups, PartRaceFilter race) {
    for (const auto& group : groups)
        if (group.RaceType == race)
            return &group;
    return nullptr;
}

template <typename EntryPtr>
EntryPtr FindEntryById(const std::vector<EntryPtr>& entries, uint16_t id) {
    for (const auto& entry : entries)
        if (entry && entry->Id == id)
            return entry;
    return nullptr;
}

// The group at index = race value, the way the server's mech set-up reads
// bodies and shoulders. Null for a race outside the list.
template <typename Group>
const Group* RaceGroupAt(const std::vector<Group>& groups, PartRaceFilter race) {
    auto index = static_cast<int64_t>(race);
    if (index < 0 || index >= static_cast<int64_t>(groups.size()))
        return nullptr;
    return &groups[static_cast<size_t>(index)];
}

struct Bodys {
    std::string RaceName;
    PartRaceFilter RaceType = PartRaceFilter::Aquatic;
    std::vector<std::shared_ptr<const mech::Body>> Body;
};

struct MechBodyDb {
    std::vector<Bodys> BodysByRace;

    std::shared_ptr<const mech::Body> Find(PartRaceFilter race, uint16_t id) const {
        auto* group = FindRaceGroup(BodysByRace, race);
        return group ? FindEntryById(group->Body, id) : nullptr;
    }
};

struct LeftArms {
    std::string RaceName;
    PartRaceFilter RaceType = PartRaceFilter::Aquatic;
    std::vector<std::shared_ptr<const mech::LeftArm>> LeftArm;
};

struct LeftArmDb {
    std::vector<LeftArms> LeftArmsByRace;

    std::shared_ptr<const mech::LeftArm> Find(PartRaceFilter race, uint16_t id) const {
        auto* group = FindRaceGroup(LeftArmsByRace, race);
        return group ? FindEntryById(group->LeftArm, id) : nullptr;
    }
};

struct RightArms {
    std::string RaceName;
    PartRaceFilter RaceType = PartRaceFilter::Aquatic;
    std::vector<std::shared_ptr<const mech::RightArm>> RightArm;
};

struct RightArmDb {
    std::vector<mech::RightArms> RightArms;

    std::shared_ptr<const mech::RightArm> Find(PartRaceFilter race, uint16_t id) const {
        auto* group = FindRaceGroup(RightArms, race);
        return group ? FindEntryById(group->RightArm, id) : nullptr;
    }
};

struct Shoulders {
    std::string RaceName;
    PartRaceFilter RaceType = PartRaceFilter::Aquatic;
    std::vector<std::shared_ptr<const mech::Shoulder>> Shoulder;
};

struct ShouldersDb {
    std::vector<Shoulders> ShouldersByRace;

    std::shared_ptr<const mech::Shoulder> Find(PartRaceFilter race, uint16_t id) const {
        auto* group = FindRaceGroup(ShouldersByRace, race);
        return group ? FindEntryById(group->Shoulder, id) : nullptr;
    }
};

struct TailArms {
    std::string RaceName;
    PartRaceFilter RaceType = PartRaceFilter::Aquatic;
    std::vector<std::shared_ptr<const mech::Tail>> Tails;
};

struct TailDb {
    std::vector<TailArms> Tails;

    std::shared_ptr<const mech::Tail> Find(PartRaceFilter race, uint16_t id) const {
        auto* group = FindRaceGroup(Tails, race);
        return group ? FindEntryById(group->Tails, id) : nullptr;
    }
};

struct Vorpels {
    std::string RaceName;
    PartRaceFilter RaceType = PartRaceFilter::Aquatic;
    std::vector<std::shared_ptr<const mech::Vorpel>> Vorpel;
};

struct VorpelDb {
    std::vector<Vorpels> VorpelsByRace;

    std::shared_ptr<const mech::Vorpel> Find(PartRaceFilter race, uint16_t id) const {
        auto* group = FindRaceGroup(VorpelsByRace, race);
        return group ? FindEntryById(group->Vorpel, id) : nullptr;
    }
};

// Creature-model sets, read by the 3D creature builder.

struct VorpelBodyType {
    std::string Type;  // body shape name
    std::string Model3D;
    std::string Model3DTool;
};

struct VorpelBodiesDB {
    std::vector<VorpelBodyType> BodyByType;
};

struct PartType {
    std::string Type;  // the creature part slot
    std::string Model3D;
};

struct Parts {
    std::string Index;  // the part's number, as text
    std::vector<mech::PartType> PartType;
};

struct PartsByRace {
    std::string RaceName;
    PartRaceFilter RaceType = PartRaceFilter::Aquatic;
    std::vector<mech::Parts> Parts;
};

struct VorpelPartsDB {
    std::vector<mech::PartsByRace> PartsByRace;
};

struct PartMeshMaterial {
    std::string PartType;
    std::string MeshPart;
    std::string MaterialPart;
};

struct BodyType {
    uint16_t BodyId = 0;
    std::string BasePrefab;
    mech::PartStats PartStats;
    mech::PartMeshMaterial PartMeshMaterial;
};

// What a loadout may carry: every part's level from 1 to MaxPartLevel, each
// of the pilot's four stats from 0 to MaxPilotStat.
struct CatalogueLimits {
    uint16_t MaxPartLevel = 1;
    int16_t MaxPilotStat = 0;
};

// Declared for content only; nothing reads it.
struct VorpelBodyDb {
    int32_t Type = 0;
    std::vector<BodyType> BodyTypes;
};

}  // namespace mech
