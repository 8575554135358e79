/*
 * Turns catalogue entries into owned-part records, and pilots into creature records and back, with
 * the race crossing as the name of its enum member.
 */
#include "mech/catalogue_entries.h"

namespace mech {

CustomInfoRef ToCustomInfo(const GenericPartData& entry) {
    // The constructor makes a fresh identity whose rarity is Common.
    return std::make_shared<CustomInfo>(0, 1, entry.Id, entry.PartTypeFilter, entry.PartRaceFilter);
}

std::shared_ptr<Vorpel> Vorpel::FromVorpelInfo(const VorpelInfo& info) {
    if (!info.Class || !info.Stats)
        return nullptr;
    auto race = ParseEnum<mech::PartRaceFilter>(*info.Class);
    if (!race)
        return nullptr;

    // Id, rarity and the other fields not assigned here keep their defaults. Missing texts become
    // empty, so an absent name comes back from ToVorpelInfo as an empty one.
    auto vorpel = std::make_shared<Vorpel>();
    vorpel->Gene = info.Genes.value_or("");
    vorpel->TessikId = info.VorpelId.value_or("");
    vorpel->Name = info.Name.value_or("");
    vorpel->PartRaceFilter = *race;
    vorpel->PartStats =
        mech::PartStats{info.Stats->Hp, info.Stats->Speed, info.Stats->Skill, info.Stats->Morale};
    return vorpel;
}

VorpelInfoRef Vorpel::ToVorpelInfo() const {
    return std::make_shared<VorpelInfo>(TessikId, Name, Gene, PartStats.Hp, PartStats.Speed, PartStats.Skill,
                                        PartStats.Morale, std::string(ToString(PartRaceFilter)));
}

}  // namespace mech
