/*
 * Reads the colour, body and part tables from JSON and uses them to turn a 512-bit gene value into
 * sample names and a colour row. Load fills the tables; the member methods of VorpelGenesStuff
 * then pass the object itself to the static functions in Extensions, which read the tables through
 * IVorpelGenesStuff. Data goes from genes to body structure, from there to the adult combo and to
 * a colour row index, and from that index to a part shift. Decoding the genes needs no tables, but
 * the later steps do. In the table searches the first matching row wins, so row order in the file
 * matters.
 */
#include "creature/core/vorpel_genes_stuff.h"

#include "creature/core/bit_extractor.h"
#include "creature/core/data_error.h"
#include "creature/core/json_fields.h"

namespace creature::VorpelCore::VorpelMixer {
namespace {

// The position of a name is its enum value, so both arrays must keep the order of CharacterClass
// and VorpelPartType. ToString indexes them and the parsers cast the position back: "plant" at
// index 3 becomes CharacterClass::plant.
constexpr std::string_view kClassNames[] = {"beast",   "bug",  "bird", "plant", "aquatic",
                                            "reptile", "mech", "dawn", "dusk",  "none"};
constexpr std::string_view kPartTypeNames[] = {"eyes", "mouth", "ears", "horn", "back", "tail"};

using JsonFields::Json;

// Hexadecimal or binary digits of a colour row; an absent text reads as 0.
int32_t ReadDigits(const Json& row, std::string_view key, int base) {
    std::string text = JsonFields::Text(row, key);
    if (text.empty()) {
        return 0;
    }
    uint64_t value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        // Catches both a character that is no digit (still -1) and a digit too large for the base:
        // '7' is fine in base 16 but refused in base 2.
        if (digit < 0 || digit >= base) {
            throw DataError("key \"" + std::string(key) + "\": \"" + text + "\" is not a base " +
                            std::to_string(base) + " number");
        }
        // The limit is tested after each digit, so the value entering a step is at most 0xFFFFFFFF
        // and the 64-bit product cannot wrap. It bounds the value and not the length, so leading
        // zeros pass. "1f" gives 1, then 1 * 16 + 15 = 31.
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFULL) {
            throw DataError("key \"" + std::string(key) + "\": \"" + text + "\" is too long");
        }
    }
    // Eight hexadecimal digits may set the top bit; the row keeps the 32-bit pattern.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// An absent number becomes 0 and is no error. The searches treat only -1 as a wildcard, so a row
// has to spell out -1 to match any value.
int32_t RequiredWhole(const Json& row, std::string_view key) {
    return JsonFields::Whole(row, key).value_or(0);
}

// The result refers into items, so the parsed document must stay alive while the rows are read.
const Json& RequiredArray(const Json& items, std::string_view key) {
    const Json* array = JsonFields::Array(items, key);
    if (array == nullptr) {
        throw DataError("genes file: \"items\" has no \"" + std::string(key) + "\" array");
    }
    return *array;
}

// Collects the rows in a local vector, so a failure hands nothing half built to the caller. A row
// reader's error names just the key; the catch adds the table and the zero-based row, as in "genes
// file: parts[2]: ...".
template <typename Row, typename ReadRow>
std::vector<Row> ReadRows(const Json& array, std::string_view table, ReadRow readRow) {
    std::vector<Row> rows;
    rows.reserve(array.size());
    for (size_t i = 0; i < array.size(); ++i) {
        try {
            JsonFields::RequireObject(array[i], "row");
            rows.push_back(readRow(array[i]));
        } catch (const DataError& e) {
            throw DataError("genes file: " + std::string(table) + "[" + std::to_string(i) + "]: " + e.what());
        }
    }
    return rows;
}

}  // namespace

std::string_view ToString(CharacterClass value) {
    auto i = static_cast<int32_t>(value);
    return i >= 0 && i < kCharacterClassCount ? kClassNames[i] : std::string_view{};
}

std::string_view ToString(VorpelPartType value) {
    auto i = static_cast<int32_t>(value);
    return i >= 0 && i < kVorpelPartTypeCount ? kPartTypeNames[i] : std::string_view{};
}

// The word "any" is no class name and gives nothing here; Load handles it itself for the colour
// rows.
std::optional<CharacterClass> ParseCharacterClass(std::string_view text) {
    for (int i = 0; i < kCharacterClassCount; ++i) {
        if (kClassNames[i] == text) {
            return static_cast<CharacterClass>(i);
        }
    }
    return std::nullopt;
}

std::optional<VorpelPartType> ParseVorpelPartType(std::string_view text) {
    for (int i = 0; i < kVorpelPartTypeCount; ++i) {
        if (kPartTypeNames[i] == text) {
            return static_cast<VorpelPartType>(i);
        }
    }
    return std::nullopt;
}

VorpelBodyStructure VorpelGenesStuff::GetVorpelBodyStructure512(const Genes512& genes) const {
    return Extensions::VorpelGenesStuffExtensions::GetVorpelBodyStructure512(*this, genes);
}

AdultCombo VorpelGenesStuff::GetAdultCombo(const VorpelBodyStructure& bodyStructure) const {
    return Extensions::VorpelGenesStuffExtensions::GetAdultCombo(*this, bodyStructure);
}

int32_t VorpelGenesStuff::GetVorpelColorVariant(const VorpelBodyStructure& bodyStructure) const {
    return Extensions::VorpelGenesStuffExtensions::GetVorpelColorsVariant(*this, bodyStructure);
}

int32_t VorpelGenesStuff::GetVorpelColorPartShift(int32_t variantIndex) const {
    return Extensions::VorpelGenesStuffExtensions::GetVorpelColorPartShift(*this, variantIndex);
}

// Works in three stages: check the version, read each table into a local, then move the locals
// into the members. A missing version counts as 0 and returns false before "items" is looked at.
// After false or an exception IsLoaded also keeps its earlier value, so a failed reload leaves the
// old tables in use.
bool VorpelGenesStuff::Load(std::string_view jsonStr) {
    Json root = JsonFields::Parse(jsonStr, "genes file");
    JsonFields::RequireObject(root, "genes file");
    std::optional<int32_t> version;
    try {
        version = JsonFields::Whole(root, "version");
    } catch (const DataError& e) {
        throw DataError(std::string("genes file: ") + e.what());
    }
    if (version.value_or(0) != VersionNumber) {
        return false;
    }
    const Json* items = nullptr;
    try {
        items = JsonFields::Object(root, "items");
    } catch (const DataError& e) {
        throw DataError(std::string("genes file: ") + e.what());
    }
    if (items == nullptr) {
        throw DataError("genes file: no \"items\" object");
    }
    // The three arrays are looked up before a single row is read, so a missing table is reported
    // ahead of a bad row.
    const Json& colors = RequiredArray(*items, "colors");
    const Json& bodies = RequiredArray(*items, "bodies");
    const Json& parts = RequiredArray(*items, "parts");

    auto bodyRows = ReadRows<VorpelBodySample>(bodies, "bodies", [](const Json& row) {
        VorpelBodySample s;
        s.skin = RequiredWhole(row, "skin");
        s.bodyValue = RequiredWhole(row, "bodyValue");
        s.mysticValue = RequiredWhole(row, "mysticValue");
        s.bodyName = JsonFields::Text(row, "bodyName");
        return s;
    });
    auto partRows = ReadRows<VorpelPartSample>(parts, "parts", [](const Json& row) {
        VorpelPartSample s;
        // An unknown class falls back to beast and an unknown part type to eyes without an error,
        // so such a row takes part in the searches for those values.
        s.class_ = ParseCharacterClass(JsonFields::Text(row, "class")).value_or(CharacterClass::beast);
        s.partType = ParseVorpelPartType(JsonFields::Text(row, "partType")).value_or(VorpelPartType::eyes);
        s.partValue = RequiredWhole(row, "partValue");
        if (const Json* skins = JsonFields::Array(row, "skins")) {
            for (const Json& skin : *skins) {
                if (!skin.is_string() && !skin.is_null()) {
                    throw DataError("key \"skins\": expected texts");
                }
                // A null skin is kept as empty text and not skipped, because GetPartSample uses
                // the skin number of the part as the index. With ["a", null, "b"], skin 2 still
                // finds "b", while skin 1 falls back to "a".
                s.skins.push_back(skin.is_string() ? skin.get<std::string>() : std::string());
            }
        }
        return s;
    });
    auto colorRows = ReadRows<VorpelSkinColor>(colors, "colors", [](const Json& row) {
        VorpelSkinColor c;
        // In a colour row CharacterClass::none means that the class is not compared. Both "any"
        // and the class name "none" lead to it, while unknown text becomes beast.
        std::string cls = JsonFields::Text(row, "class");
        c.class_ =
            cls == "any" ? CharacterClass::none : ParseCharacterClass(cls).value_or(CharacterClass::beast);
        c.skin = RequiredWhole(row, "skin");
        c.colorValue = RequiredWhole(row, "color_value");
        c.primary1 = ReadDigits(row, "primary1", 16);
        c.shaded1 = ReadDigits(row, "shaded1", 16);
        c.primary2 = ReadDigits(row, "primary2", 16);
        c.shaded2 = ReadDigits(row, "shaded2", 16);
        c.line = ReadDigits(row, "line", 16);
        // The shift is written in binary digits, unlike the colours above: "101" is 5 here and
        // would be 257 in base 16.
        c.partColorShift = ReadDigits(row, "partColorShift", 2);
        return c;
    });

    // The members are first touched here, after the last step that can reject the file, so the
    // three tables change together and indexes into them stay consistent.
    _bodySamples = std::move(bodyRows);
    _partSamples = std::move(partRows);
    _vorpelSkinColors = std::move(colorRows);
    _loaded = true;
    return true;
}

namespace Extensions {

// This is the order in which the part blocks lie in the genes. Reordering it would give the bits
// of one part to another.
const std::vector<VorpelPartType> VorpelGenesStuffExtensions::VORPEL_PART_TYPES = {
    VorpelPartType::eyes, VorpelPartType::mouth, VorpelPartType::ears,
    VorpelPartType::horn, VorpelPartType::back,  VorpelPartType::tail,
};

// Gene classes 0 to 5 equal the enum values, but 16, 17 and 18 stand for mech, dawn and dusk,
// whose enum values are 6, 7 and 8. A plain cast would turn a gene value of 6 into mech, while
// here it is none, like the other values left over in a 5-bit field.
CharacterClass VorpelGenesStuffExtensions::CharacterClassFromValue(int32_t val) {
    if (val >= 0 && val <= 5) {
        return static_cast<CharacterClass>(val);
    }
    switch (val) {
        case 16:
            return CharacterClass::mech;
        case 17:
            return CharacterClass::dawn;
        case 18:
            return CharacterClass::dusk;
        default:
            return CharacterClass::none;
    }
}

// Each extract call moves on by its width, so the order and widths of the calls are the format.
// They add up to 512: a head of 5 + 45 + 5 + 1 + 9 + 3 * 9 + 6 * 6 = 128 bits, then six parts of 2
// + 13 + 1 + 9 + 3 * (5 + 8) = 64 bits. Changing one width shifts the fields after it.
VorpelBodyStructure VorpelGenesStuffExtensions::GetVorpelBodyStructure512(const IVorpelGenesStuff& /*stuff*/,
                                                                          const Genes512& genes) {
    BitExtractor bits(genes, Genes512::kBits);
    VorpelBodyStructure s;
    s.class_ = CharacterClassFromValue(bits.extract(5));
    // The results are dropped but the calls must stay: they skip 51 bits, so that bodySkin starts
    // at bit 56, counted from 0.
    bits.extract(45);
    bits.extract(5);
    bits.extract(1);
    s.bodySkin = bits.extract(9);
    s.body.reserve(3);
    for (int i = 0; i < 3; ++i) {
        s.body.push_back(bits.extract(9));
    }
    s.primaryColors.reserve(3);
    for (int i = 0; i < 3; ++i) {
        s.primaryColors.push_back(bits.extract(6));
    }
    s.secondaryColors.reserve(3);
    for (int i = 0; i < 3; ++i) {
        s.secondaryColors.push_back(bits.extract(6));
    }
    for (VorpelPartType type : VORPEL_PART_TYPES) {
        VorpelPartStructure part;
        // The stage cap is a constant and takes no bits from the genes.
        part.stageCap = 2;
        part.stage = bits.extract(2);
        part.reservation = bits.extract(13);
        part.skinInheritAbility = bits.extract(1) != 0;
        part.skin = bits.extract(9);
        part.groups.reserve(3);
        for (int g = 0; g < 3; ++g) {
            VorpelPartGroupStructure group;
            group.class_ = CharacterClassFromValue(bits.extract(5));
            group.value = bits.extract(8);
            part.groups.push_back(group);
        }
        s.parts.Set(type, std::move(part));
    }
    return s;
}

AdultCombo VorpelGenesStuffExtensions::GetAdultCombo(const IVorpelGenesStuff& stuff,
                                                     const VorpelBodyStructure& bodyStructure) {
    // Only the first of the decoded body values takes part in choosing the sample.
    int32_t bodyValue = bodyStructure.body.empty() ? 0 : bodyStructure.body[0];
    bool mystic = false;
    // One part with skin 1 is enough to make the creature mystic, whichever part it is. The flag
    // then narrows the body rows through their mysticValue.
    for (const auto& [type, part] : bodyStructure.parts) {
        if (part.skin == 1) {
            mystic = true;
        }
    }
    AdultCombo combo;
    combo.Set("back", GetPartSample(stuff, VorpelPartType::back, bodyStructure));
    combo.Set("body", GetBodySample(stuff, bodyValue, bodyStructure.bodySkin, mystic ? 1 : 0));
    combo.Set("ears", GetPartSample(stuff, VorpelPartType::ears, bodyStructure));
    combo.Set("eyes", GetPartSample(stuff, VorpelPartType::eyes, bodyStructure));
    combo.Set("horn", GetPartSample(stuff, VorpelPartType::horn, bodyStructure));
    combo.Set("mouth", GetPartSample(stuff, VorpelPartType::mouth, bodyStructure));
    combo.Set("tail", GetPartSample(stuff, VorpelPartType::tail, bodyStructure));
    combo.Set("body-class", std::string(ToString(bodyStructure.class_)));
    // The ears sample is stored under both "ears" and "ear", so a lookup by either key finds it.
    // The key was set above even when no sample matched, so Find cannot return null here.
    std::optional<std::string> ears = *combo.Find("ears");
    combo.Set("ear", std::move(ears));
    return combo;
}

// A -1 in mysticValue or bodyValue matches anything, so specific rows must stand before wildcard
// rows to be reached; skin has no wildcard. For value 7, skin 0 and isMystic 1, a row with skin 0,
// bodyValue -1 and mysticValue 0 fails, and a later one with mysticValue -1 is taken.
std::optional<std::string> VorpelGenesStuffExtensions::GetBodySample(const IVorpelGenesStuff& stuff,
                                                                     int32_t value, int32_t skin,
                                                                     int32_t isMystic) {
    const auto& rows = stuff.bodySamples();
    for (const VorpelBodySample& row : rows) {
        if (row.skin == skin && (row.mysticValue == -1 || row.mysticValue == isMystic) &&
            (row.bodyValue == -1 || row.bodyValue == value)) {
            return row.bodyName;
        }
    }
    if (rows.empty()) {
        return std::nullopt;
    }
    return rows[0].bodyName;
}

std::optional<std::string> VorpelGenesStuffExtensions::GetPartSample(
    const IVorpelGenesStuff& stuff, VorpelPartType partType, const VorpelBodyStructure& bodyStructure) {
    const VorpelPartStructure* part = bodyStructure.parts.Find(partType);
    if (part == nullptr || part->groups.empty()) {
        return std::nullopt;
    }
    // The first group alone decides the sample; the other groups are decoded but not read here.
    const VorpelPartGroupStructure& group = part->groups[0];
    for (const VorpelPartSample& row : stuff.partSamples()) {
        if (row.class_ == group.class_ && row.partType == partType && row.partValue == group.value) {
            // The first row that fits is final: if it lists no skins, later rows are not tried.
            if (row.skins.empty()) {
                return std::nullopt;
            }
            int32_t skin = part->skin;
            // A skin number past the end of the list, or one whose entry is empty, falls back to
            // entry 0.
            if (skin >= 0 && static_cast<size_t>(skin) < row.skins.size() && !row.skins[skin].empty()) {
                return row.skins[skin];
            }
            return row.skins[0];
        }
    }
    return std::nullopt;
}

// Returns a row index and not a colour. The 0 for "no match" looks the same as a match in row 0,
// and with an empty table it points at no row.
int32_t VorpelGenesStuffExtensions::GetVorpelColorsVariant(const IVorpelGenesStuff& stuff,
                                                           const VorpelBodyStructure& bodyStructure) {
    int32_t primary = bodyStructure.primaryColors.empty() ? 0 : bodyStructure.primaryColors[0];
    const auto& rows = stuff.vorpelSkinColors();
    for (size_t i = 0; i < rows.size(); ++i) {
        const VorpelSkinColor& row = rows[i];
        if (row.skin == bodyStructure.bodySkin &&
            (row.class_ == CharacterClass::none || row.class_ == bodyStructure.class_) &&
            (row.colorValue == -1 || row.colorValue == primary)) {
            return static_cast<int32_t>(i);
        }
    }
    return 0;
}

int32_t VorpelGenesStuffExtensions::GetVorpelColorPartShift(const IVorpelGenesStuff& stuff,
                                                            int32_t variantIndex) {
    const auto& rows = stuff.vorpelSkinColors();
    // The index may be the 0 that GetVorpelColorsVariant gives for an empty table, so it is
    // checked before use; an index outside the table means no shift.
    if (variantIndex < 0 || static_cast<size_t>(variantIndex) >= rows.size()) {
        return 0;
    }
    return rows[variantIndex].partColorShift;
}

}  // namespace Extensions
}  // namespace creature::VorpelCore::VorpelMixer
