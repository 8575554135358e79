/*
 * Turns a client's loadout into catalogue entries and stats, or into the reason it is refused. The
 * helpers return that reason as text, where empty means success, and hand the entry back through
 * an out parameter. ValidateLoadout checks body, pilot, left arm, right arm, shoulder and tail in
 * that order and stops at the first failure. It then builds fresh records around the entries and
 * runs ComputeSetupStats on them, since the formulas read the full entries.
 */
#include "mech/loadout_validation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>
#include <string>
#include <string_view>

#include "mech/catalogue_sets.h"
#include "mech/mech_static_data.h"
#include "mech/part_compatibility.h"
#include "mech/stats_rules.h"

namespace mech {
namespace {

// Refusals name the slot and the field; values that are not members print as numbers.
template <typename E>
std::string Describe(E value) {
    std::string_view name = ToString(value);
    return name.empty() ? std::to_string(static_cast<int64_t>(value)) : std::string(name);
}

// A value that has no name in its enum is not a member, so ToString doubles as the membership
// test.
bool IsMember(PartTypeFilter v) { return !ToString(v).empty(); }
bool IsMember(Rarity v) { return !ToString(v).empty(); }

// Checks the record of one slot and finds its entry; empty reason on success.
template <typename Entry, typename Find>
std::string ResolvePart(std::string_view slot, const CustomInfoRef& record, PartTypeFilter expectedType,
                        uint16_t maxLevel, Find find, std::shared_ptr<const Entry>& entry) {
    std::string prefix = std::string(slot) + ": ";
    if (!record || !record->Part) return prefix + "missing";
    const PartGenericInfo& part = *record->Part;
    if (!IsMember(part.PartTypeFilter)) return prefix + "part type " + Describe(part.PartTypeFilter) + " is not a part type";
    if (!IsRace(part.PartRaceFilter)) return prefix + "race " + Describe(part.PartRaceFilter) + " is not a race";
    if (!IsMember(part.Rarity)) return prefix + "rarity " + Describe(part.Rarity) + " is not a rarity";
    // Has to precede the lookup, which searches only this slot's catalogue by race and id: a tail
    // sent as the left arm would otherwise match whichever left arm shares its id.
    if (part.PartTypeFilter != expectedType)
        return prefix + "part type " + Describe(part.PartTypeFilter) + " does not fit the slot";
    // Both ends are allowed: with a maximum of 10, level 10 passes and 11 is refused.
    if (record->CustomLvl < MinPartLevel || record->CustomLvl > maxLevel)
        return prefix + "level " + std::to_string(record->CustomLvl) + " is outside " +
               std::to_string(MinPartLevel) + ".." + std::to_string(maxLevel);
    // The entry is assigned before its availability is known, so it can be set on a refusal;
    // callers must go by the returned reason.
    entry = find(part.PartRaceFilter, part.Id);
    if (!entry)
        return prefix + "no catalogue entry " + Describe(part.PartRaceFilter) + " " + std::to_string(part.Id);
    if (!entry->Available)
        return prefix + "catalogue entry " + Describe(part.PartRaceFilter) + " " + std::to_string(part.Id) +
               " is not available";
    return {};
}

template <typename Group, typename Member>
auto AtRacePosition(const std::vector<Group>& groups, Member member) {
    // The finder refers to the catalogue's own list, so it must not outlive the catalogue. A race
    // without a group gives null, which ResolvePart reports as a missing entry.
    return [&groups, member](PartRaceFilter race, uint16_t id) {
        const Group* group = RaceGroupAt(groups, race);
        return group ? FindEntryById(group->*member, id) : nullptr;
    };
}

template <typename Db>
auto ByRaceGroup(const Db& db) {
    // Gives databases with their own Find the same call shape as AtRacePosition, so ResolvePart
    // accepts either.
    return [&db](PartRaceFilter race, uint16_t id) { return db.Find(race, id); };
}

// Sender's text for the log: short and on one line.
std::string Quoted(const std::string& text) {
    constexpr size_t maxShown = 32;
    std::string shown;
    // A line break becomes '?', and a text of 40 bytes shows its first 32 followed by dots.
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and be
    // replaced too.
    for (char c : text.substr(0, maxShown)) shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return "\"" + shown + (text.size() > maxShown ? "...\"" : "\"");
}

// An identifier or a name: present, not empty, short, printable.
std::string CheckPilotText(const char* field, const OptionalString& text) {
    std::string prefix = std::string("pilot: ") + field + " ";
    if (!text || text->empty()) return prefix + "is missing";
    // The limit counts bytes, so a UTF-8 letter outside ASCII uses up more than one. A text of
    // exactly the limit passes.
    if (text->size() > MaxPilotTextLength)
        return prefix + "is longer than " + std::to_string(MaxPilotTextLength) + " bytes";
    for (char c : *text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return prefix + Quoted(*text) + " has a control character";
    return {};
}

std::string CheckGenes(const OptionalString& genes) {
    if (!genes) return "pilot: genes are missing";
    std::string_view digits = *genes;
    // The prefix is optional and does not count towards MaxGenesDigits. "0x1F" is checked as "1F",
    // "0x" alone is refused as empty, and "0X1F" is refused because only the lower-case prefix is
    // removed.
    if (digits.substr(0, 2) == "0x") digits.remove_prefix(2);
    bool hex = !digits.empty() && digits.size() <= MaxGenesDigits &&
               std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    if (!hex)
        return "pilot: genes " + Quoted(*genes) + " are not 1 to " + std::to_string(MaxGenesDigits) +
               " hexadecimal digits";
    return {};
}

// Unlike a part, the pilot is not looked up in the catalogue: its entry is built from the sent
// record, so each field is checked before FromVorpelInfo sees it.
std::string CheckPilot(const VorpelInfoRef& pilot, int16_t maxStat, std::shared_ptr<const Vorpel>& entry) {
    if (!pilot) return "pilot: missing";
    std::string reason;
    if (!(reason = CheckPilotText("id", pilot->VorpelId)).empty()) return reason;
    if (!(reason = CheckPilotText("name", pilot->Name)).empty()) return reason;
    if (!(reason = CheckGenes(pilot->Genes)).empty()) return reason;
    if (!pilot->Class) return "pilot: no class";
    std::optional<PartRaceFilter> race = ParseEnum<PartRaceFilter>(*pilot->Class);
    if (!race || !IsRace(*race)) return "pilot: class " + Quoted(*pilot->Class) + " is not a race";
    if (!pilot->Stats) return "pilot: no stats";
    const PartStats& stats = *pilot->Stats;
    const std::pair<const char*, int16_t> values[] = {
        {"Hp", stats.Hp}, {"Speed", stats.Speed}, {"Skill", stats.Skill}, {"Morale", stats.Morale}};
    for (const auto& [name, value] : values)
        if (value < MinPilotStat || value > maxStat)
            return std::string("pilot: ") + name + " " + std::to_string(value) + " is outside " +
                   std::to_string(MinPilotStat) + ".." + std::to_string(maxStat);
    entry = Vorpel::FromVorpelInfo(*pilot);
    if (!entry) return "pilot: cannot be set up";
    return {};
}

// Makes a new record instead of changing the sender's. Only the database id and level carry over;
// the sent Part, including the rarity it claimed, gives way to the catalogue entry.
CustomInfoRef WithEntry(const CustomInfo& record, PartRef entry) {
    auto copy = std::make_shared<CustomInfo>();
    copy->DatabaseId = record.DatabaseId;
    copy->CustomLvl = record.CustomLvl;
    copy->Part = std::move(entry);
    return copy;
}

LoadoutValidation Refuse(std::string reason) { return LoadoutValidation{std::nullopt, std::move(reason)}; }

}  // namespace

LoadoutValidation ValidateLoadout(const ClientLoadout& loadout, const MechCatalogue& catalogue) {
    ResolvedLoadout resolved;
    std::string reason;
    const CatalogueLimits& limits = catalogue.Limits;
    if (!(reason = ResolvePart<Body>("body", loadout.Body, PartTypeFilter::BODY, limits.MaxPartLevel,
                                     AtRacePosition(catalogue.MechBodyDb.BodysByRace, &Bodys::Body), resolved.Body))
             .empty())
        return Refuse(reason);
    if (!(reason = CheckPilot(loadout.Pilot, limits.MaxPilotStat, resolved.Pilot)).empty()) return Refuse(reason);
    if (!(reason = ResolvePart<LeftArm>("left arm", loadout.LeftArm, PartTypeFilter::LEFT_ARM, limits.MaxPartLevel,
                                        ByRaceGroup(catalogue.LeftArmDb), resolved.LeftArm))
             .empty())
        return Refuse(reason);
    if (!(reason = ResolvePart<RightArm>("right arm", loadout.RightArm, PartTypeFilter::RIGHT_ARM, limits.MaxPartLevel,
                                         ByRaceGroup(catalogue.RightArmDb), resolved.RightArm))
             .empty())
        return Refuse(reason);
    if (!(reason = ResolvePart<Shoulder>("shoulder", loadout.Shoulder, PartTypeFilter::SHOULDER, limits.MaxPartLevel,
                                         AtRacePosition(catalogue.ShouldersDb.ShouldersByRace, &Shoulders::Shoulder),
                                         resolved.Shoulder))
             .empty())
        return Refuse(reason);
    if (!(reason = ResolvePart<Tail>("tail", loadout.Tail, PartTypeFilter::TAIL, limits.MaxPartLevel, ByRaceGroup(catalogue.TailDb),
                                     resolved.Tail))
             .empty())
        return Refuse(reason);

    MechGameData& data = resolved.Data;
    data.Vorpel = resolved.Pilot;
    // The records can be dereferenced here because ResolvePart has already refused a loadout in
    // which one is absent.
    data.BodyInfo = WithEntry(*loadout.Body, resolved.Body);
    data.LeftArmInfo = WithEntry(*loadout.LeftArm, resolved.LeftArm);
    data.RightArmInfo = WithEntry(*loadout.RightArm, resolved.RightArm);
    data.ShoulderInfo = WithEntry(*loadout.Shoulder, resolved.Shoulder);
    data.TailInfo = WithEntry(*loadout.Tail, resolved.Tail);

    if (!(reason = ComputeSetupStats(resolved)).empty()) return Refuse(reason);
    return LoadoutValidation{std::move(resolved), {}};
}

// Needs Data filled with full catalogue entries. The four stats are written before the limits are
// tested, so after a refusal the loadout is only partly filled and should be dropped.
std::string ComputeSetupStats(ResolvedLoadout& loadout) {
    const MechGameData& data = loadout.Data;
    loadout.Hp = MechStaticData::CalculateStats(StatType::HEALTH_POINTS, data);
    loadout.Speed = MechStaticData::CalculateStats(StatType::SPEED, data);
    loadout.Skill = MechStaticData::CalculateStats(StatType::SKILL, data);
    loadout.Morale = MechStaticData::CalculateStats(StatType::MORAL, data);

    // Life and the skill charge are 16-bit: a loadout past them cannot be set up.
    constexpr int32_t int16Max = std::numeric_limits<int16_t>::max();
    // Multiplied as 32-bit so the product can be compared before it is narrowed. If the factor
    // were 10, Hp 3276 would pass with 32760 and 3277 would be refused with 32770.
    if (static_cast<int32_t>(loadout.Hp) * StatsRules::HEALTH_FACTOR > int16Max)
        return "life " + std::to_string(static_cast<int32_t>(loadout.Hp) * StatsRules::HEALTH_FACTOR) +
               " is beyond " + std::to_string(int16Max);
    if (!loadout.LeftArm) return "left arm: missing";
    // The charge joins two parts: the damage of the right arm times the left arm's
    // DamageToRecharge. Damage of 12.5 with a factor of 3 gives 37.5, kept as 37.
    float product = MechStaticData::CalculateDamage(data.RightArmInfo.get(), data) *
                    static_cast<float>(loadout.LeftArm->DamageToRecharge);
    double recharge = std::trunc(static_cast<double>(product));
    // Tested after truncation, so 32767.9 still passes as 32767, and before the cast, because
    // converting an out-of-range floating value to int16_t is undefined.
    if (!(recharge <= int16Max && recharge >= std::numeric_limits<int16_t>::min()))
        return "skill charge " + std::to_string(static_cast<int64_t>(recharge)) + " is beyond " +
               std::to_string(int16Max);
    loadout.DamageToRechargeLeftArm = static_cast<int16_t>(recharge);
    return {};
}

}  // namespace mech
