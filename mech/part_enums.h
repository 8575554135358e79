#pragma once
// Enumerations shared by the catalogue, the loadout records and their network form.
// Values are fixed: they are stored as int32 on the wire and in saved data.

#include <cstdint>
#include <optional>
#include <string_view>

namespace mech {

enum class PartTypeFilter : int32_t {
    ALL = 0, NONE = 1, CHEST = 2, RIGHT_ARM = 3, LEFT_ARM = 4, SHOULDER = 5, TAIL = 6, VORPEL = 7, BODY = 8,
};

enum class PartRaceFilter : int32_t {
    Aquatic = 0, Beast = 1, Plant = 2, Bird = 3, Bug = 4, Reptile = 5, Dawn = 6, Mech = 7, Dusk = 8,
    ALL = 9, NONE = 10,
};

// Races 0..8 are real races; ALL and NONE only filter menus.
inline constexpr int kRaceCount = 9;

enum class Rarity : int32_t { Common = 0, Rare = 1, Epic = 2, Mystical = 3 };

enum class StatType : int32_t {
    DAMAGE = 0, COLDOWN = 1, ENERGY_USE = 2, RECOVER = 3, HEALTH_POINTS = 4, MORAL = 5, SPEED = 6, SKILL = 7,
};

enum class PassiveType : int32_t {
    HP_INCREASE = 0, SPEED_INCREASE = 1, SKILL_INCREASE = 2, MORALE_INCREASE = 3, DAMAGE_REDUCTION = 4,
    DAMAGE_INCREASE = 5,
};

enum class DamageType : int32_t { ALL = 0, PHYSICAL = 1, POISON = 2 };

enum class MarkerForm : int32_t {
    MOVEMENT_STRAIGHT = 0, BULLET_STRAIGHT = 1, SHOTGUN = 2, MELEE = 3, AREAL = 4, AREAL_SMALL = 5,
    AREAL_PARABOL = 6, NO_MARKER = 7, AREAL_PARABOL_SMALL = 8,
};

// Fired at a point on the ground rather than in a direction.
inline bool IsAreal(MarkerForm form) {
    return form == MarkerForm::AREAL || form == MarkerForm::AREAL_SMALL || form == MarkerForm::AREAL_PARABOL ||
           form == MarkerForm::AREAL_PARABOL_SMALL;
}

// Flying there on an arc.
inline bool IsParabolic(MarkerForm form) {
    return form == MarkerForm::AREAL_PARABOL || form == MarkerForm::AREAL_PARABOL_SMALL;
}

enum class SkillType : int32_t { MOVEMENT = 0, INMUNITY = 1, LAUNCH = 2, STEALTH = 3, JUMP = 4 };

enum class LeftArmAnimation : int32_t { MELEE_SWIPE = 0, SHOOT = 1, MELEE_THRUST = 2 };
enum class RightArmAnimation : int32_t { SHOOT = 0, MELEE_SWIPE = 1, MELEE_THRUST = 2 };
enum class TailAnimation : int32_t { JUMP = 0, DASH = 1, CAST = 2, NONE = 3 };

// Member names exactly as written in the enumerations; values outside the
// enumeration give an empty view.
std::string_view ToString(PartTypeFilter v);
std::string_view ToString(PartRaceFilter v);
std::string_view ToString(Rarity v);
std::string_view ToString(StatType v);
std::string_view ToString(PassiveType v);
std::string_view ToString(DamageType v);
std::string_view ToString(MarkerForm v);
std::string_view ToString(SkillType v);
std::string_view ToString(LeftArmAnimation v);
std::string_view ToString(RightArmAnimation v);
std::string_view ToString(TailAnimation v);

// Exact, case-sensitive match of a member name.
template <typename E>
std::optional<E> ParseEnum(std::string_view name);

// True for the nine real races (Aquatic..Dusk).
constexpr bool IsRace(PartRaceFilter r) {
    return static_cast<int32_t>(r) >= 0 && static_cast<int32_t>(r) < kRaceCount;
}

}  // namespace mech
