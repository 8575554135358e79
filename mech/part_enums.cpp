/*
 * Turns enumeration values into their member names and back, using one static table per
 * enumeration in which a name's index is its value. NameOf reads a table by position and FromName
 * searches it; the macro at the end binds both to each enumeration's public ToString and
 * ParseEnum. The returned views point at string literals, so they stay valid for the whole run.
 */
#include "mech/part_enums.h"

#include <cstddef>

namespace mech {
namespace {

// Names must stand in the order of the header's values, as nothing checks one against the other:
// TAIL is 6, so it must be the seventh name. A member appended to the enumeration but not here
// gives an empty view.
constexpr std::string_view kPartTypeFilter[] = {"ALL",      "NONE", "CHEST",  "RIGHT_ARM", "LEFT_ARM",
                                                "SHOULDER", "TAIL", "VORPEL", "BODY"};
constexpr std::string_view kPartRaceFilter[] = {"Aquatic", "Beast", "Plant", "Bird", "Bug", "Reptile",
                                                "Dawn",    "Mech",  "Dusk",  "ALL",  "NONE"};
constexpr std::string_view kRarity[] = {"Common", "Rare", "Epic", "Mystical"};
constexpr std::string_view kStatType[] = {"DAMAGE",        "COLDOWN", "ENERGY_USE", "RECOVER",
                                          "HEALTH_POINTS", "MORAL",   "SPEED",      "SKILL"};
constexpr std::string_view kPassiveType[] = {"HP_INCREASE",     "SPEED_INCREASE",   "SKILL_INCREASE",
                                             "MORALE_INCREASE", "DAMAGE_REDUCTION", "DAMAGE_INCREASE"};
constexpr std::string_view kDamageType[] = {"ALL", "PHYSICAL", "POISON"};
constexpr std::string_view kMarkerForm[] = {"MOVEMENT_STRAIGHT", "BULLET_STRAIGHT", "SHOTGUN",
                                            "MELEE",             "AREAL",           "AREAL_SMALL",
                                            "AREAL_PARABOL",     "NO_MARKER",       "AREAL_PARABOL_SMALL"};
constexpr std::string_view kSkillType[] = {"MOVEMENT", "INMUNITY", "LAUNCH", "STEALTH", "JUMP"};
constexpr std::string_view kLeftArmAnimation[] = {"MELEE_SWIPE", "SHOOT", "MELEE_THRUST"};
// Value 0 is SHOOT here but MELEE_SWIPE for the left arm, so the two tables cannot be swapped.
constexpr std::string_view kRightArmAnimation[] = {"SHOOT", "MELEE_SWIPE", "MELEE_THRUST"};
constexpr std::string_view kTailAnimation[] = {"JUMP", "DASH", "CAST", "NONE"};

template <typename E, size_t N>
std::string_view NameOf(E v, const std::string_view (&names)[N]) {
    // Signed and wide, so a negative value fails the range test instead of becoming a huge index.
    auto i = static_cast<int64_t>(v);
    return i >= 0 && i < static_cast<int64_t>(N) ? names[i] : std::string_view{};
}

// The caller must name the enumeration, since text alone is ambiguous: NONE is 1 as
// PartTypeFilter, 10 as PartRaceFilter and 3 as TailAnimation.
template <typename E, size_t N>
std::optional<E> FromName(std::string_view name, const std::string_view (&names)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace

// The header only declares ParseEnum, so an enumeration without a line below would compile for its
// callers but fail to link.
#define CLANQOR_ENUM_TEXT(E, table)                                                                 \
    std::string_view ToString(E v) { return NameOf(v, table); }                                     \
    template <>                                                                                     \
    std::optional<E> ParseEnum<E>(std::string_view name) {                                          \
        return FromName<E>(name, table);                                                            \
    }

CLANQOR_ENUM_TEXT(PartTypeFilter, kPartTypeFilter)
CLANQOR_ENUM_TEXT(PartRaceFilter, kPartRaceFilter)
CLANQOR_ENUM_TEXT(Rarity, kRarity)
CLANQOR_ENUM_TEXT(StatType, kStatType)
CLANQOR_ENUM_TEXT(PassiveType, kPassiveType)
CLANQOR_ENUM_TEXT(DamageType, kDamageType)
CLANQOR_ENUM_TEXT(MarkerForm, kMarkerForm)
CLANQOR_ENUM_TEXT(SkillType, kSkillType)
CLANQOR_ENUM_TEXT(LeftArmAnimation, kLeftArmAnimation)
CLANQOR_ENUM_TEXT(RightArmAnimation, kRightArmAnimation)
CLANQOR_ENUM_TEXT(TailAnimation, kTailAnimation)

#undef CLANQOR_ENUM_TEXT

}  // namespace mech
