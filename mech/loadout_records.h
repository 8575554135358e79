#pragma once
// The small records that name a part, a pilot creature or a whole mech. They
// travel between the garage, the web service, the lobby and the match.
//
// Records have reference semantics (a record may be absent, and a loadout
// shares its records with the garage), so they are held through shared_ptr.
// A CustomInfo's Part is either a plain PartGenericInfo (as received) or a
// full, read-only catalogue entry derived from it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mech/part_enums.h"

namespace mech {

struct Vorpel;  // catalogue entry, mech/catalogue_entries.h

// Text that may be absent, as opposed to empty; the wire keeps the difference.
using OptionalString = std::optional<std::string>;

struct PartGenericInfo {
    // Members share their type's name, so the types are written qualified.
    mech::PartTypeFilter PartTypeFilter = mech::PartTypeFilter::ALL;
    mech::PartRaceFilter PartRaceFilter = mech::PartRaceFilter::Aquatic;
    mech::Rarity Rarity = mech::Rarity::Common;
    uint16_t Id = 0;

    PartGenericInfo() = default;
    PartGenericInfo(mech::PartTypeFilter type, mech::PartRaceFilter race, uint16_t id)
        : PartTypeFilter(type), PartRaceFilter(race), Id(id) {}
    PartGenericInfo(const PartGenericInfo&) = default;
    PartGenericInfo& operator=(const PartGenericInfo&) = default;
    virtual ~PartGenericInfo() = default;
};
using PartRef = std::shared_ptr<const PartGenericInfo>;

struct PartStats {
    int16_t Hp = 0;
    int16_t Speed = 0;
    int16_t Skill = 0;
    int16_t Morale = 0;
    bool operator==(const PartStats&) const = default;
};

struct CustomInfo {
    int32_t DatabaseId = 0;
    uint16_t CustomLvl = 1;
    PartRef Part;

    CustomInfo() = default;
    CustomInfo(int32_t databaseId, uint16_t level, uint16_t partId, PartTypeFilter type, PartRaceFilter race)
        : DatabaseId(databaseId),
          CustomLvl(level),
          Part(std::make_shared<PartGenericInfo>(type, race, partId)) {}
    CustomInfo(const CustomInfo&) = default;
    CustomInfo& operator=(const CustomInfo&) = default;
    virtual ~CustomInfo() = default;
};
using CustomInfoRef = std::shared_ptr<CustomInfo>;

// A saved mech. The inherited DatabaseId is the mech's own id, CustomLvl its
// level and Part its body.
struct CustomMechInfo : CustomInfo {
    std::string CustomName;
    std::string VorpelTessikId;
    int32_t LeftArmDatabaseId = -1;
    int32_t RightArmDatabaseId = -1;
    int32_t TailDatabaseId = -1;
    int32_t ShoulderDatabaseId = -1;

    CustomMechInfo() = default;
    // Shoulder comes before tail here, unlike the field order.
    CustomMechInfo(int32_t databaseId, std::string name, uint16_t level, PartRef body, std::string pilotId,
                   int32_t leftArmId, int32_t rightArmId, int32_t shoulderId, int32_t tailId)
        : CustomName(std::move(name)),
          VorpelTessikId(std::move(pilotId)),
          LeftArmDatabaseId(leftArmId),
          RightArmDatabaseId(rightArmId),
          TailDatabaseId(tailId),
          ShoulderDatabaseId(shoulderId) {
        DatabaseId = databaseId;
        CustomLvl = level;
        Part = std::move(body);
    }
};
using CustomMechInfoRef = std::shared_ptr<CustomMechInfo>;

struct VorpelInfo {
    OptionalString VorpelId;
    OptionalString Genes;
    OptionalString Name;
    OptionalString Class;  // race member name, e.g. "Beast"
    std::shared_ptr<PartStats> Stats = std::make_shared<PartStats>();

    VorpelInfo() = default;
    VorpelInfo(std::string id, std::string name, std::string genes, int16_t hp, int16_t speed, int16_t skill,
               int16_t morale, std::string race)
        : VorpelId(std::move(id)),
          Genes(std::move(genes)),
          Name(std::move(name)),
          Class(std::move(race)),
          Stats(std::make_shared<PartStats>(PartStats{hp, speed, skill, morale})) {}
};
using VorpelInfoRef = std::shared_ptr<VorpelInfo>;

// A complete loadout. Inside a match, and wherever the stat formulas run, the
// Part of each record is the full catalogue entry; in the garage BodyInfo is
// the saved mech record itself (a CustomMechInfo whose Part is the body).
// Copying a MechGameData shares the six records, it never duplicates them.
struct MechGameData {
    std::shared_ptr<const mech::Vorpel> Vorpel;
    CustomInfoRef BodyInfo;
    CustomInfoRef LeftArmInfo;
    CustomInfoRef RightArmInfo;
    CustomInfoRef ShoulderInfo;
    CustomInfoRef TailInfo;
};
using MechGameDataRef = std::shared_ptr<MechGameData>;

// What the web service holds for the user.
struct StoredData {
    std::vector<std::string> UnlockedLocalVorpels;  // ids of built-in creatures the user may pilot
    std::vector<CustomMechInfoRef> StoredMechs;
    std::vector<VorpelInfoRef> StoredVorpels;
    std::vector<CustomInfoRef> StoredParts;
};
using StoredDataRef = std::shared_ptr<StoredData>;

}  // namespace mech
