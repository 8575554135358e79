#pragma once
// Records decoded from a creature's genes and the rows of the genes tables.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "creature/core/ordered_map.h"

namespace creature::VorpelCore::VorpelMixer {

enum class CharacterClass : int32_t {
    beast = 0,
    bug = 1,
    bird = 2,
    plant = 3,
    aquatic = 4,
    reptile = 5,
    mech = 6,
    dawn = 7,
    dusk = 8,
    none = 9,
};

enum class VorpelPartType : int32_t { eyes = 0, mouth = 1, ears = 2, horn = 3, back = 4, tail = 5 };

inline constexpr int kCharacterClassCount = 10;
inline constexpr int kVorpelPartTypeCount = 6;

// Lower-case member names ("beast" .. "none", "eyes" .. "tail"); values outside give empty text.
std::string_view ToString(CharacterClass value);
std::string_view ToString(VorpelPartType value);
// Exact member names only.
std::optional<CharacterClass> ParseCharacterClass(std::string_view text);
std::optional<VorpelPartType> ParseVorpelPartType(std::string_view text);

// The adult combo: part key to sample name. A part whose genes match no sample keeps its key with no
// name. Insertion order is the order in which the builders walk it.
using AdultCombo = OrderedMap<std::string, std::optional<std::string>>;

struct VorpelPartGroupStructure {
    CharacterClass class_ = CharacterClass::beast;
    int32_t value = 0;
    friend bool operator==(const VorpelPartGroupStructure&, const VorpelPartGroupStructure&) = default;
};

struct VorpelPartStructure {
    int32_t stageCap = 0;
    int32_t stage = 0;
    int32_t reservation = 0;
    bool skinInheritAbility = false;
    int32_t skin = 0;
    std::vector<VorpelPartGroupStructure> groups;
    friend bool operator==(const VorpelPartStructure&, const VorpelPartStructure&) = default;
};

struct VorpelBodyStructure {
    CharacterClass class_ = CharacterClass::beast;
    std::vector<int32_t> body;
    int32_t bodySkin = 0;
    std::vector<int32_t> primaryColors;
    std::vector<int32_t> secondaryColors;
    OrderedMap<VorpelPartType, VorpelPartStructure> parts;
};

struct VorpelSkinColor {
    int32_t skin = 0;
    CharacterClass class_ = CharacterClass::beast;  // none: any class
    int32_t colorValue = 0;                         // -1: any primary colour
    int32_t primary1 = 0;
    int32_t shaded1 = 0;
    int32_t primary2 = 0;
    int32_t shaded2 = 0;
    int32_t line = 0;
    int32_t partColorShift = 0;
    friend bool operator==(const VorpelSkinColor&, const VorpelSkinColor&) = default;
};

struct VorpelBodySample {
    int32_t skin = 0;
    int32_t bodyValue = 0;    // -1: any
    int32_t mysticValue = 0;  // -1: any, else 0 or 1
    std::string bodyName;
    friend bool operator==(const VorpelBodySample&, const VorpelBodySample&) = default;
};

struct VorpelPartSample {
    CharacterClass class_ = CharacterClass::beast;
    VorpelPartType partType = VorpelPartType::eyes;
    int32_t partValue = 0;
    std::vector<std::string> skins;  // index 0 is the plain skin
    friend bool operator==(const VorpelPartSample&, const VorpelPartSample&) = default;
};

}  // namespace creature::VorpelCore::VorpelMixer
