#pragma once
// Stat and damage formulas of a loadout, and the garage's loadout state.
//
// The formulas read nothing but their arguments and STATS_FACTOR, so the many
// matches of a dedicated server share no state through them. The loadout state
// (stored data, selected and equipped mech) is one per process and belongs to
// the garage; main thread only.
//
// The formulas expect each slot's Part to be a catalogue entry (the garage and
// the mech set-up put entries there). A slot whose record or Part is missing
// counts as nothing; a Part that is only a bare identity is a caller error and
// raises std::invalid_argument rather than reading stats that are not there.

#include <cstdint>
#include <functional>
#include <string_view>

#include "mech/catalogue_entries.h"
#include "mech/loadout_records.h"
#include "mech/mech_saver.h"
#include "mech/part_enums.h"

namespace mech {

class MechStaticData {
public:
    static constexpr std::string_view MECH_SELECTED_DATABASE_ID = "MECH_SELECTED_DATABASE_ID";

    // Database id of the equipped mech's record, -1 for none.
    inline static int32_t SelectedMechId = -1;
    inline static StoredDataRef StoredData;
    inline static MechGameDataRef EquippedMechData = std::make_shared<MechGameData>();
    inline static MechGameDataRef SelectedMechData;

    // Level increase per rarity above level 1: rarity outside Common..Mystical
    // raises std::invalid_argument "Invalid rarity: <value>".
    static float GetStatIncreaseByLvl(uint16_t level, Rarity rarity);
    static float GetStatValueOfPart(const CustomInfo* part, StatType stat);
    static float GetStatValueOfVorpel(const Vorpel* vorpel, StatType stat);
    static float GetShoulderPercent(const CustomInfo* shoulderInfo, StatType stat);

    // Only HEALTH_POINTS, MORAL, SPEED and SKILL are computed; any other stat
    // raises std::invalid_argument "Invalid stat type: <member name>".
    static int16_t CalculateStats(StatType stat, const MechGameData* mechData);
    static int16_t CalculateStats(StatType stat, const MechGameData& mechData) {
        return CalculateStats(stat, &mechData);
    }
    // Damage of the loadout's arm on the side of partInfo's type, with the
    // level and rarity of partInfo; 0 for any other part type.
    static float CalculateDamage(const CustomInfo* partInfo, const MechGameData* mechData);
    static float CalculateDamage(const CustomInfo* partInfo, const MechGameData& mechData) {
        return CalculateDamage(partInfo, &mechData);
    }

    static int16_t GetEquippedStat(StatType stat) { return CalculateStats(stat, EquippedMechData.get()); }
    static int16_t GetSelectedStat(StatType stat) { return CalculateStats(stat, SelectedMechData.get()); }

    static void SelectMechGameData(VorpelRef vorpel, CustomInfoRef body, CustomInfoRef leftArm,
                                   CustomInfoRef rightArm, CustomInfoRef shoulder, CustomInfoRef tail);

    // Equips the selected loadout and, unless the garage's mech menu is shown
    // or the selection has no saved mech, writes the selected slots into the
    // mech record and starts its save. Needs a selection (std::logic_error
    // otherwise); saving needs BodyInfo to be a CustomMechInfo and a saver.
    static void EquipSelectedParts();

    static void SetInitialCustomData();

    // Wiring: the web client that saves mechs and the garage's "is the mech
    // menu shown" query. Without a query the menu counts as hidden.
    static void SetMechSaver(IMechSaver* saver) { _saver = saver; }
    static void SetMechMenuShownQuery(std::function<bool()> query) { _mechMenuShown = std::move(query); }

    // Back to the start values, hooks included (tests, a fresh login).
    static void Reset();

private:
    inline static IMechSaver* _saver = nullptr;
    inline static std::function<bool()> _mechMenuShown;
};

}  // namespace mech
