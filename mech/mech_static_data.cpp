/*
 * Turns a loadout into its stat numbers and arm damage, and holds the loadout that is selected and
 * equipped. A stat is the sum of the vorpel's raw value and the level-scaled values of five parts,
 * multiplied by the shoulder's bonus and a global factor, then cut to int16. Damage builds on the
 * same level scaling and adds the finished skill stat. On the state side a selection comes first;
 * equipping copies it, and may write its slot ids into the body's record and pass that to the
 * saver.
 */
#include "mech/mech_static_data.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "mech/part_compatibility.h"

namespace mech {
namespace {

// Increase per level above 1, indexed by Rarity.
constexpr float kLevelIncrease[] = {0.2f, 0.25f, 0.3f, 0.35f};

template <typename E>
std::string MemberName(E value) {
    auto name = ToString(value);
    // A value outside the enumeration is shown as its number.
    return name.empty() ? std::to_string(static_cast<int32_t>(value)) : std::string(name);
}

// Gate for the stat helpers: parts and vorpels answer 0 for other stats and the shoulder answers
// 1, while CalculateStats throws.
bool IsComputedStat(StatType stat) {
    return stat == StatType::HEALTH_POINTS || stat == StatType::MORAL || stat == StatType::SPEED ||
           stat == StatType::SKILL;
}

int16_t StatValue(const PartStats& stats, StatType stat) {
    switch (stat) {
        case StatType::HEALTH_POINTS:
            return stats.Hp;
        case StatType::MORAL:
            return stats.Morale;
        case StatType::SPEED:
            return stats.Speed;
        case StatType::SKILL:
            return stats.Skill;
        default:
            return 0;
    }
}

// Needs a non-null Part, which its caller checks first. The returned reference points into that
// Part, so it is valid only while something keeps the Part alive.
const GenericPartData& CatalogueEntryOf(const CustomInfo& info) {
    auto* entry = dynamic_cast<const GenericPartData*>(info.Part.get());
    if (entry == nullptr)
        throw std::invalid_argument("Part " + std::to_string(info.Part->Id) + " of type " +
                                    MemberName(info.Part->PartTypeFilter) + " is not a catalogue entry");
    return *entry;
}

// Truncation toward zero. Values beyond int16 only come from corrupt levels or
// stats; they saturate instead of wrapping into a nonsense sign.
int16_t TruncateToInt16(float value) {
    // NaN compares false with both limits below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(value))
        return 0;
    float truncated = std::trunc(value);
    // The limits are tested before the cast because converting an out-of-range float to an integer
    // is undefined. 40000.0 gives 32767, 12.9 gives 12 and -3.7 gives -3.
    if (truncated >= static_cast<float>(std::numeric_limits<int16_t>::max()))
        return std::numeric_limits<int16_t>::max();
    if (truncated <= static_cast<float>(std::numeric_limits<int16_t>::min()))
        return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(truncated);
}

}  // namespace

float MechStaticData::GetStatIncreaseByLvl(uint16_t level, Rarity rarity) {
    auto index = static_cast<int32_t>(rarity);
    if (index < 0 || index > 3)
        throw std::invalid_argument("Invalid rarity: " + MemberName(rarity));
    // Signed arithmetic lets level 0 yield -1 instead of wrapping. Level 1 gives 0, level 5 at
    // rarity index 0 gives 0.2 * 4 = 0.8, and level 0 there gives -0.2.
    return kLevelIncrease[index] * static_cast<float>(static_cast<int32_t>(level) - 1);
}

float MechStaticData::GetStatValueOfPart(const CustomInfo* part, StatType stat) {
    if (part == nullptr || part->Part == nullptr || !IsComputedStat(stat))
        return 0.0f;
    const auto& entry = CatalogueEntryOf(*part);
    // The increase is a fraction on top of the base value: level 3 at rarity index 1 gives 0.25 *
    // 2 + 1 = 1.5, so a stat of 40 counts as 60.
    float factor = GetStatIncreaseByLvl(part->CustomLvl, entry.Rarity) + 1.0f;
    return factor * static_cast<float>(StatValue(entry.PartStats, stat));
}

float MechStaticData::GetStatValueOfVorpel(const Vorpel* vorpel, StatType stat) {
    if (vorpel == nullptr || !IsComputedStat(stat))
        return 0.0f;
    // A vorpel's stats enter the sum as they are, with no level or rarity scaling.
    return static_cast<float>(StatValue(vorpel->PartStats, stat));
}

float MechStaticData::GetShoulderPercent(const CustomInfo* shoulderInfo, StatType stat) {
    if (shoulderInfo == nullptr || shoulderInfo->Part == nullptr || !IsComputedStat(stat))
        return 1.0f;
    auto* shoulder = dynamic_cast<const Shoulder*>(shoulderInfo->Part.get());
    if (shoulder == nullptr)
        throw std::invalid_argument("Shoulder slot holds part " + std::to_string(shoulderInfo->Part->Id) +
                                    " of type " + MemberName(shoulderInfo->Part->PartTypeFilter) +
                                    ", not a shoulder entry");
    PassiveType wanted = PassiveType::HP_INCREASE;
    switch (stat) {
        case StatType::HEALTH_POINTS:
            wanted = PassiveType::HP_INCREASE;
            break;
        case StatType::MORAL:
            wanted = PassiveType::MORALE_INCREASE;
            break;
        case StatType::SPEED:
            wanted = PassiveType::SPEED_INCREASE;
            break;
        // Only SKILL gets here, since the check at the top has let through just the four computed
        // stats.
        default:
            wanted = PassiveType::SKILL_INCREASE;
            break;
    }
    // Percent is a direct multiplier, not a number out of a hundred: 1.1 raises the stat by a
    // tenth. A shoulder with another passive leaves the stat unchanged.
    return shoulder->PassiveType == wanted ? shoulder->Percent : 1.0f;
}

int16_t MechStaticData::CalculateStats(StatType stat, const MechGameData* mechData) {
    // Tested before the stat type, so a missing loadout gives 0 even for a stat that would
    // otherwise throw.
    if (mechData == nullptr)
        return 0;
    if (!IsComputedStat(stat))
        throw std::invalid_argument("Invalid stat type: " + MemberName(stat));

    float percent = GetShoulderPercent(mechData->ShoulderInfo.get(), stat);
    // Summed one term at a time in this order; client and server must agree
    // to the last bit.
    float sum = GetStatValueOfVorpel(mechData->Vorpel.get(), stat);
    sum = sum + GetStatValueOfPart(mechData->BodyInfo.get(), stat);
    sum = sum + GetStatValueOfPart(mechData->RightArmInfo.get(), stat);
    sum = sum + GetStatValueOfPart(mechData->LeftArmInfo.get(), stat);
    // The shoulder counts twice: its own stats are added here, and its passive scales the whole
    // sum below.
    sum = sum + GetStatValueOfPart(mechData->ShoulderInfo.get(), stat);
    sum = sum + GetStatValueOfPart(mechData->TailInfo.get(), stat);

    // The grouping matters as much as the order of the sum. A different last bit can cost a whole
    // point after truncation: 100.0 stays 100, but 99.99999 becomes 99.
    float result = percent * static_cast<float>(STATS_FACTOR);
    result = result * sum;
    return TruncateToInt16(result);
}

float MechStaticData::CalculateDamage(const CustomInfo* partInfo, const MechGameData* mechData) {
    if (partInfo == nullptr || partInfo->Part == nullptr || mechData == nullptr)
        return 0.0f;
    const PartGenericInfo* body = mechData->BodyInfo ? mechData->BodyInfo->Part.get() : nullptr;
    // Compatibility is judged between partInfo's own part and the body, not the arm in the slot;
    // without a body the second argument is null.
    float boost = BoostByCompatibility(partInfo->Part.get(), body);

    const CustomInfo* side = nullptr;
    if (partInfo->Part->PartTypeFilter == PartTypeFilter::LEFT_ARM)
        side = mechData->LeftArmInfo.get();
    else if (partInfo->Part->PartTypeFilter == PartTypeFilter::RIGHT_ARM)
        side = mechData->RightArmInfo.get();
    if (side == nullptr || side->Part == nullptr)
        return 0.0f;

    auto* weapon = dynamic_cast<const WeaponPart*>(side->Part.get());
    if (weapon == nullptr)
        throw std::invalid_argument("Arm slot holds part " + std::to_string(side->Part->Id) +
                                    ", not a weapon entry");
    int16_t damage = weapon->Damage;
    // An arm without positive damage ends here, so the skill stat alone never deals damage.
    if (damage < 1)
        return 0.0f;

    float levelFactor = GetStatIncreaseByLvl(partInfo->CustomLvl, partInfo->Part->Rarity) + 1.0f;
    float base = levelFactor * static_cast<float>(damage);
    // Skill is added after level scaling, so the level does not multiply it but the boost does.
    // With damage 10, level 3, rarity index 0, skill 6 and boost 1.5: (1.4 * 10 + 6) * 1.5 = 30.
    base = base + static_cast<float>(CalculateStats(StatType::SKILL, mechData));
    return boost * base;
}

void MechStaticData::SelectMechGameData(VorpelRef vorpel, CustomInfoRef body, CustomInfoRef leftArm,
                                        CustomInfoRef rightArm, CustomInfoRef shoulder, CustomInfoRef tail) {
    // A new object replaces the old selection, so holders of the earlier one keep it unchanged.
    // The five part references share one type, so swapping two of them here would still compile.
    SelectedMechData = std::make_shared<MechGameData>(MechGameData{std::move(vorpel), std::move(body),
                                                                   std::move(leftArm), std::move(rightArm),
                                                                   std::move(shoulder), std::move(tail)});
}

void MechStaticData::EquipSelectedParts() {
    if (!SelectedMechData)
        throw std::logic_error("EquipSelectedParts: no mech is selected");
    const MechGameData& selected = *SelectedMechData;
    // The same six records, shared with the selection.
    EquippedMechData = std::make_shared<MechGameData>(selected);
    // The equipped state is already in place at this point; the early returns below skip only the
    // save.
    SelectedMechId = selected.BodyInfo ? selected.BodyInfo->DatabaseId : -1;

    if (SelectedMechId < 0)
        return;
    if (_mechMenuShown && _mechMenuShown())
        return;

    // The record is shared by the selection and the equipped loadout, so both see the ids written
    // below.
    auto* record = dynamic_cast<CustomMechInfo*>(selected.BodyInfo.get());
    if (record == nullptr)
        throw std::logic_error("EquipSelectedParts: the selected body is not a saved mech");
    auto slotId = [](const CustomInfoRef& slot) { return slot ? slot->DatabaseId : -1; };
    // An empty vorpel slot is stored as the text "null", while empty part slots are stored as -1.
    record->VorpelTessikId = selected.Vorpel ? selected.Vorpel->TessikId : "null";
    record->LeftArmDatabaseId = slotId(selected.LeftArmInfo);
    record->RightArmDatabaseId = slotId(selected.RightArmInfo);
    record->ShoulderDatabaseId = slotId(selected.ShoulderInfo);
    record->TailDatabaseId = slotId(selected.TailInfo);

    if (_saver == nullptr)
        throw std::logic_error("EquipSelectedParts: no mech saver is wired");
    _saver->RequestSaveCustomMech(*record);
}

void MechStaticData::SetInitialCustomData() {
    // The type needs its namespace here because the static member of the same name hides it inside
    // the class.
    StoredData = std::make_shared<mech::StoredData>();
}

void MechStaticData::Reset() {
    SelectedMechId = -1;
    StoredData.reset();
    // The equipped loadout becomes an empty object, whereas the selection becomes null, so
    // EquipSelectedParts throws until something is selected again.
    EquippedMechData = std::make_shared<MechGameData>();
    SelectedMechData.reset();
    // The saver is only unhooked, not destroyed; this class does not own it.
    _saver = nullptr;
    _mechMenuShown = nullptr;
}

}  // namespace mech
