/*
 * Checks the way from genes text to sample names and colours: text becomes a 512-bit number,
 * BitExtractor cuts it into fields from the top, and VorpelGenesStuff looks those fields up in
 * tables loaded from JSON. The layout tests use an unloaded VorpelGenesStuff, as decoding needs no
 * tables, while the lookup tests load the small file below. Row order in that file matters,
 * because the first matching row wins and row 0 is the fallback for bodies and colours.
 */
#include <gtest/gtest.h>

#include <string>

#include "creature/core/bit_extractor.h"
#include "creature/core/data_error.h"
#include "creature/core/vorpel_genes_stuff.h"
#include "tests/creature/core/genes_test_encoder.h"

namespace creature::VorpelCore::VorpelMixer {
namespace {

using Extensions::BitExtractor;
using Extensions::VorpelGenesStuffExtensions;
using testing::GenesEncoder;

// For digits known to be good: value() fails the test if FromHex refuses them.
Genes512 FromDigits(const std::string& digits) {
    return Genes512::FromHex(digits).value();
}

// Fills up with zeros on the right to 128 hex digits, which is 512 bits, so head lands in the
// topmost bits, where the class field starts. It may be at most 128 characters long, because the
// subtraction is unsigned.
std::string Digits(const std::string& head) {
    return head + std::string(128 - head.size(), '0');
}

// A small genes table: enough rows to tell first-match, wildcard and fallback apart.
constexpr const char* kGenesFile = R"({
  "version": 2,
  "items": {
    "colors": [
      {"index": 0, "skin": 0, "class": "any",   "color_value": -1, "primary1": "F3EDED", "shaded1": "101010",
       "primary2": "0000ff", "shaded2": "00ff00", "line": "000000", "partColorShift": "1000001"},
      {"index": 1, "skin": 0, "class": "bug",   "color_value": 3,  "primary1": "ABCDEF"},
      {"index": 2, "skin": 0, "class": "beast", "color_value": -1, "partColorShift": "0000110"},
      {"index": 3, "skin": 1, "class": "any",   "color_value": 7}
    ],
    "bodies": [
      {"index": 0, "skin": 0, "bodyValue": 0,  "mysticValue": 0,  "bodyName": "body-round"},
      {"index": 1, "skin": 0, "bodyValue": 0,  "mysticValue": 1,  "bodyName": "body-round-mystic"},
      {"index": 2, "skin": 0, "bodyValue": -1, "mysticValue": -1, "bodyName": "body-any"},
      {"index": 3, "skin": 5, "bodyValue": 3,  "mysticValue": -1, "bodyName": "body-summer"}
    ],
    "parts": [
      {"class": "beast", "partType": "eyes",  "partValue": 0, "skins": ["beast-eyes-00", "beast-eyes-00-mystic"]},
      {"class": "beast", "partType": "eyes",  "partValue": 1, "skins": ["beast-eyes-01", ""]},
      {"class": "beast", "partType": "mouth", "partValue": 0, "skins": ["beast-mouth-00"]},
      {"class": "beast", "partType": "ears",  "partValue": 0, "skins": ["beast-ears-00"]},
      {"class": "beast", "partType": "horn",  "partValue": 0, "skins": ["beast-horn-00"]},
      {"class": "beast", "partType": "back",  "partValue": 0, "skins": ["beast-back-00"]},
      {"class": "beast", "partType": "tail",  "partValue": 0, "skins": ["beast-tail-00"]},
      {"class": "bug",   "partType": "tail",  "partValue": 9, "skins": ["bug-tail-09"]},
      {"class": "unknown-class", "partType": "tail", "partValue": 200, "skins": ["odd-tail"]}
    ]
  }
})";

VorpelGenesStuff LoadedStuff() {
    VorpelGenesStuff stuff;
    // EXPECT, because ASSERT expands to a plain return and cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(stuff.Load(kGenesFile));
    return stuff;
}

TEST(Genes512, TextInputAlwaysGivesADefinedNumber) {
    // "ab" followed by 126 zeros, so the value sits at the top. The bare text "ab" in the cases is
    // instead filled up on the left and sits at the bottom.
    std::string full = Digits("ab");
    struct Case {
        std::string text;
        Genes512 expected;
    };
    // A blank before 128 digits does no harm because it falls outside the last 128 characters,
    // just like the extra "ff" in the case after it. The literal with the zero byte is split so
    // that \0 does not swallow the 3 and 4 as octal digits, and its length of 5 keeps the text
    // after the zero byte.
    Case cases[] = {
        {full, FromDigits(full)},
        {"0x" + full.substr(1), FromDigits("0" + full.substr(1))},  // 127 digits after the prefix
        {"ab", FromDigits(std::string(126, '0') + "ab")},
        {"", Genes512{}},
        {"0x", Genes512{}},
        {"not hex at all", Genes512{}},
        {"0X" + full.substr(2), Genes512{}},  // only a lower-case prefix is removed
        {"ab \t\n", FromDigits(std::string(126, '0') + "ab")},
        {" ab", Genes512{}},  // padded before trimming: the space sits inside the digits
        {" " + full, FromDigits(full)},
        {"ff" + full, FromDigits(full)},  // digits above bit 511 are never seen
        {std::string(5000, 'f'), FromDigits(std::string(128, 'f'))},
        {std::string("12\0"
                     "34",
                     5),
         Genes512{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Genes512::FromGenesText(c.text), c.expected) << "text: \"" << c.text << "\"";
    }
    // ToHex writes the full 128 lower-case digits without a prefix, so the text survives the round
    // trip unchanged.
    EXPECT_EQ(FromDigits(full).ToHex(), full);
}

TEST(Genes512, ShiftAndBits) {
    Genes512 g;
    g.SetBit(511);
    g.SetBit(64);
    EXPECT_TRUE(g.Bit(511));
    // Bit 64 moves to bit 0 and gives 1. Bit 511 moves to 447, which is outside the low 64 bits
    // and so does not show.
    EXPECT_EQ(g.ShiftedRight(64).Low64(), 1U);
    EXPECT_EQ(g.ShiftedRight(511).Low64(), 1U);
    // Bit 64 moves to bit 4, which is worth 16.
    EXPECT_EQ(g.ShiftedRight(60).Low64(), 16U);
    // Shifting by the full width has a defined result here, unlike a built-in integer shift by its
    // own width.
    EXPECT_TRUE(g.ShiftedRight(512).IsZero());
    g.SetBit(600);  // out of range writes are ignored
    EXPECT_FALSE(g.Bit(600));
}

TEST(BitExtractor, TakesFromTheTopAndEndsWithMinusOne) {
    Genes512 g = FromDigits(Digits("f0"));  // 1111 0000 ...
    BitExtractor bits(g, 512);
    // peek leaves the position alone, so the count stays at 512 and the next extract starts with
    // the same bits.
    EXPECT_EQ(bits.peek(4), 0xF);
    EXPECT_EQ(bits.bitsLeft, 512);
    // The first six bits are 111100, which is 0x3C.
    EXPECT_EQ(bits.extract(6), 0x3C);
    EXPECT_EQ(bits.bitsLeft, 506);
    // Taking 500 of the remaining 506 bits leaves 6, so the request for 10 that follows asks for
    // more than there is and empties the extractor.
    EXPECT_EQ(bits.extract(500), static_cast<int32_t>(0));  // low 32 bits of a zero field
    EXPECT_EQ(bits.extract(10), 0);                         // more than is left: the rest, unshifted
    EXPECT_EQ(bits.bitsLeft, 0);
    // -1 marks an empty extractor and so differs from a field that holds zero.
    EXPECT_EQ(bits.extract(1), -1);

    // Starts with only 3 bits left, and 5 is 101 in binary. A shift by 3 - 8 would be negative, so
    // the value has to come back as it is.
    BitExtractor small(FromDigits(std::string(127, '0') + "5"), 3);
    EXPECT_EQ(small.peek(8), 5);  // asking for more than is left reads the value unshifted
}

TEST(VorpelGenesStuffExtensions, ClassValues) {
    struct Case {
        int32_t value;
        CharacterClass expected;
    };
    // Classes are named by 0 to 5 and 16 to 18. The values tested in the gap and outside give
    // none, including -1, which an empty BitExtractor returns.
    Case cases[] = {{0, CharacterClass::beast}, {1, CharacterClass::bug},     {2, CharacterClass::bird},
                    {3, CharacterClass::plant}, {4, CharacterClass::aquatic}, {5, CharacterClass::reptile},
                    {6, CharacterClass::none},  {15, CharacterClass::none},   {16, CharacterClass::mech},
                    {17, CharacterClass::dawn}, {18, CharacterClass::dusk},   {19, CharacterClass::none},
                    {31, CharacterClass::none}, {-1, CharacterClass::none},   {1000, CharacterClass::none}};
    for (const Case& c : cases) {
        EXPECT_EQ(VorpelGenesStuffExtensions::CharacterClassFromValue(c.value), c.expected) << c.value;
    }
}

TEST(GenesLayout, ZeroDecodesToTheBeastOfAllZeroFields) {
    VorpelGenesStuff stuff;
    VorpelBodyStructure s = stuff.GetVorpelBodyStructure512(Genes512::FromGenesText(std::string(128, '0')));
    EXPECT_EQ(s.class_, CharacterClass::beast);
    EXPECT_EQ(s.bodySkin, 0);
    EXPECT_EQ(s.body, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(s.primaryColors, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(s.secondaryColors, (std::vector<int32_t>{0, 0, 0}));
    // Must hold before the loop, which uses i to index the list of part types.
    ASSERT_EQ(s.parts.size(), 6U);
    size_t i = 0;
    for (const auto& [type, part] : s.parts) {
        // The parts come out in the order of VORPEL_PART_TYPES, the same order as the blocks in
        // the genes.
        EXPECT_EQ(type, VorpelGenesStuffExtensions::VORPEL_PART_TYPES[i++]);
        // The leading 2 is stageCap, which has this value even though each bit of the genes is
        // zero.
        VorpelPartStructure expected{2, 0, 0, false, 0, {{}, {}, {}}};
        EXPECT_EQ(part, expected);
    }
}

TEST(GenesLayout, LeadingDigitsGiveTheClass) {
    VorpelGenesStuff stuff;
    struct Case {
        std::string head;
        CharacterClass expected;
    };
    // The class is the top five bits, so it spans the first digit and one bit of the second: "80"
    // is 10000 or 16, mech; "90" is 10010 or 18, dusk; "30" is 00110 or 6, none; "08" is 00001 or
    // 1, bug; "f8" is 11111 or 31, none.
    Case cases[] = {{"80", CharacterClass::mech},
                    {"90", CharacterClass::dusk},
                    {"30", CharacterClass::none},
                    {"08", CharacterClass::bug},
                    {"f8", CharacterClass::none}};
    for (const Case& c : cases) {
        auto s = stuff.GetVorpelBodyStructure512(Genes512::FromGenesText(Digits(c.head)));
        EXPECT_EQ(s.class_, c.expected) << c.head;
    }
}

TEST(GenesLayout, SingleBitsLandInTheirFields) {
    VorpelGenesStuff stuff;
    Genes512 bit368;
    // Bits are numbered from the lowest, so 511 is the first one read. Bit 368 is the inherit flag
    // of the eyes and must not show up in another part.
    bit368.SetBit(368);
    auto s = stuff.GetVorpelBodyStructure512(bit368);
    for (const auto& [type, part] : s.parts) {
        EXPECT_EQ(part.skinInheritAbility, type == VorpelPartType::eyes) << ToString(type);
    }

    Genes512 bit0;
    // The last bit read is the lowest bit of the tail's third group value, so a layout that is one
    // bit too long or too short fails here.
    bit0.SetBit(0);
    s = stuff.GetVorpelBodyStructure512(bit0);
    EXPECT_EQ(s.parts.Find(VorpelPartType::tail)->groups[2].value, 1);
    EXPECT_EQ(s.parts.Find(VorpelPartType::tail)->groups[1].value, 0);

    // The discarded bits between the class and the body skin change nothing that is read.
    GenesEncoder discarded;
    // Put takes the top bit, the width and the value. 32 ones from bit 506 reach down to 475, and
    // 19 more from 474 reach down to 456, filling the 51 bits with ones.
    discarded.Put(506, 51, 0).Put(506, 32, 0xFFFFFFFF).Put(474, 19, 0x7FFFF);
    s = stuff.GetVorpelBodyStructure512(discarded.Genes());
    EXPECT_EQ(s.class_, CharacterClass::beast);
    EXPECT_EQ(s.bodySkin, 0);
}

TEST(GenesLayout, EncodedFieldsDecodeToTheirPlaces) {
    VorpelGenesStuff stuff;
    GenesEncoder e;
    // Each field gets its own value, many with the field's top bit set, so a field read at the
    // wrong place or with the wrong width does not match.
    e.Class(17).BodySkin(0x1A5).Body(0, 0x1FF).Body(1, 3).Body(2, 0x100);
    e.Primary(0, 63).Primary(1, 1).Primary(2, 32).Secondary(0, 2).Secondary(1, 62).Secondary(2, 0x15);
    // The block number goes into the values so that swapped blocks show. The largest group value
    // is 0xE0 + 5 * 3 + 2 = 0xF1, which still fits in eight bits.
    for (int b = 0; b < 6; ++b) {
        e.Stage(b, static_cast<uint32_t>(b % 4))
            .Reservation(b, 0x1ABC + static_cast<uint32_t>(b))
            .Inherit(b, b % 2)
            .Skin(b, 0x100 + static_cast<uint32_t>(b));
        for (int g = 0; g < 3; ++g) {
            e.GroupClass(b, g, static_cast<uint32_t>(16 + g))
                .GroupValue(b, g, static_cast<uint32_t>(0xE0 + b * 3 + g));
        }
    }
    // Round trip through text as the web service would send it.
    auto s = stuff.GetVorpelBodyStructure512(Genes512::FromGenesText("0x" + e.Genes().ToHex()));
    EXPECT_EQ(s.class_, CharacterClass::dawn);
    EXPECT_EQ(s.bodySkin, 0x1A5);
    EXPECT_EQ(s.body, (std::vector<int32_t>{0x1FF, 3, 0x100}));
    EXPECT_EQ(s.primaryColors, (std::vector<int32_t>{63, 1, 32}));
    EXPECT_EQ(s.secondaryColors, (std::vector<int32_t>{2, 62, 0x15}));
    int b = 0;
    // b counts along with the iteration, which relies on the parts coming in block order.
    for (const auto& [type, part] : s.parts) {
        SCOPED_TRACE(std::string(ToString(type)));
        EXPECT_EQ(part.stageCap, 2);
        EXPECT_EQ(part.stage, b % 4);
        EXPECT_EQ(part.reservation, 0x1ABC + b);
        EXPECT_EQ(part.skinInheritAbility, b % 2 == 1);
        EXPECT_EQ(part.skin, 0x100 + b);
        ASSERT_EQ(part.groups.size(), 3U);
        // The classes for the values 16, 17 and 18 written to groups 0, 1 and 2 above.
        CharacterClass classes[] = {CharacterClass::mech, CharacterClass::dawn, CharacterClass::dusk};
        for (int g = 0; g < 3; ++g) {
            EXPECT_EQ(part.groups[g].class_, classes[g]);
            EXPECT_EQ(part.groups[g].value, 0xE0 + b * 3 + g);
        }
        ++b;
    }
}

TEST(GenesFile, LoadsRowsInFileOrder) {
    VorpelGenesStuff stuff = LoadedStuff();
    ASSERT_EQ(stuff.vorpelSkinColors().size(), 4U);
    const VorpelSkinColor& c0 = stuff.vorpelSkinColors()[0];
    // "any" is stored as none, and the colour lookup treats such a row as matching each class.
    EXPECT_EQ(c0.class_, CharacterClass::none);
    EXPECT_EQ(c0.colorValue, -1);
    EXPECT_EQ(c0.primary1, 0xF3EDED);
    EXPECT_EQ(c0.shaded2, 0x00FF00);
    // This text is read in base 2, while the colour texts around it are read in base 16.
    EXPECT_EQ(c0.partColorShift, 0b1000001);
    EXPECT_EQ(stuff.vorpelSkinColors()[1].shaded1, 0);  // absent text reads as 0
    ASSERT_EQ(stuff.bodySamples().size(), 4U);
    EXPECT_EQ(stuff.bodySamples()[3].bodyName, "body-summer");
    ASSERT_EQ(stuff.partSamples().size(), 9U);
    EXPECT_EQ(stuff.partSamples()[7].class_, CharacterClass::bug);
    EXPECT_EQ(stuff.partSamples()[7].partType, VorpelPartType::tail);
    EXPECT_EQ(stuff.partSamples()[8].class_, CharacterClass::beast);  // unknown names give member 0
}

TEST(GenesFile, OtherVersionsLeaveTheTablesAlone) {
    VorpelGenesStuff stuff = LoadedStuff();
    // Another version is not an error: Load returns false before it misses the three arrays, whose
    // absence would throw in a version 2 file.
    EXPECT_FALSE(stuff.Load(R"({"version": 1, "items": {}})"));
    // A file without a version counts as another version too.
    EXPECT_FALSE(stuff.Load(R"({"items": {}})"));
    EXPECT_EQ(stuff.partSamples().size(), 9U);
    EXPECT_TRUE(stuff.IsLoaded());
}

TEST(GenesFile, UnreadableFilesGiveClearErrors) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each message is only a part of the expected text, searched for inside what(). Errors within
    // a row name the section and the row index, as in "bodies[0]", and where a key is at fault,
    // the key.
    Case cases[] = {
        {"{", "genes file: not valid JSON"},
        {"[2]", "genes file: expected an object"},
        {R"({"version": 2})", "no \"items\""},
        {R"({"version": 2, "items": {"colors": [], "bodies": []}})", "no \"parts\" array"},
        {R"({"version": 2, "items": {"colors": {}, "bodies": [], "parts": []}})", "expected an array"},
        {R"({"version": 2, "items": {"colors": [{"primary1": "F3EDEG"}], "bodies": [], "parts": []}})",
         "colors[0]: key \"primary1\": \"F3EDEG\" is not a base 16 number"},
        {R"({"version": 2, "items": {"colors": [{"partColorShift": "102"}], "bodies": [], "parts": []}})",
         "is not a base 2 number"},
        {R"({"version": 2, "items": {"colors": [], "bodies": [{"skin": "0"}], "parts": []}})",
         "bodies[0]: key \"skin\": expected a number"},
        {R"({"version": 2, "items": {"colors": [], "bodies": [{"skin": 1e300}], "parts": []}})",
         "out of range"},
        {R"({"version": 2, "items": {"colors": [], "bodies": [], "parts": [{"skins": [1]}]}})",
         "parts[0]: key \"skins\""},
        {R"({"version": 2, "items": {"colors": [], "bodies": [], "parts": [7]}})", "parts[0]: row"},
        {R"({"version": [], "items": {}})", "key \"version\""},
    };
    for (const Case& c : cases) {
        // Loaded anew for each case, so that the row count below shows what this one failed load
        // did.
        VorpelGenesStuff stuff = LoadedStuff();
        try {
            stuff.Load(c.json);
            // Reached only when Load returns normally; without it a file that was wrongly accepted
            // would pass, since the message check sits in the catch block.
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // Several cases fail after earlier sections were read without error, so new rows may
        // replace the old ones only when the whole file is good.
        EXPECT_EQ(stuff.partSamples().size(), 9U) << "a failed load must not change the tables";
    }
}

TEST(AdultCombo, KeysInOrderWithEarCopyAndClassName) {
    VorpelGenesStuff stuff = LoadedStuff();
    GenesEncoder e;
    // Sets the class of the body alone. Each part has a class of its own, so the eyes still come
    // from the beast rows while "body-class" says mech.
    e.Class(16);
    e.Part(5, 1, 9);  // a bug tail
    AdultCombo combo = stuff.GetAdultCombo(stuff.GetVorpelBodyStructure512(e.Genes()));
    std::vector<std::string> keys;
    for (const auto& [key, value] : combo) {
        keys.push_back(key);
    }
    // The body and the parts come in alphabetical order, with "body-class" and "ear" added behind
    // them, so the order is not sorted as a whole.
    EXPECT_EQ(keys, (std::vector<std::string>{"back", "body", "ears", "eyes", "horn", "mouth", "tail",
                                              "body-class", "ear"}));
    EXPECT_EQ(*combo.Find("body"), "body-round");
    EXPECT_EQ(*combo.Find("eyes"), "beast-eyes-00");
    EXPECT_EQ(*combo.Find("tail"), "bug-tail-09");
    // "ear" repeats the name found for "ears"; no row in the table has that part type.
    EXPECT_EQ(*combo.Find("ear"), *combo.Find("ears"));
    EXPECT_EQ(*combo.Find("body-class"), "mech");
}

TEST(AdultCombo, PartSkinsAndMysticBodies) {
    VorpelGenesStuff stuff = LoadedStuff();
    struct Case {
        const char* name;
        GenesEncoder genes;
        const char* key;
        std::optional<std::string> expected;
    };
    std::vector<Case> cases;
    // Part takes the block, class, value and skin. Skin 1 picks the second entry of the row's
    // skins list.
    cases.push_back({"mystic skin picks the mystic sample", GenesEncoder().Part(0, 0, 0, 1), "eyes",
                     "beast-eyes-00-mystic"});
    // The tail's skin 1 makes the body look for mysticValue 1, so row 0, which wants 0, is passed
    // over and row 1 matches.
    cases.push_back({"any part with skin 1 makes the body mystic", GenesEncoder().Part(5, 0, 0, 1), "body",
                     "body-round-mystic"});
    // The row has two skins, so index 7 is past its end and entry 0 is used.
    cases.push_back({"skin past the list falls back to skin 0", GenesEncoder().Part(0, 0, 0, 7), "eyes",
                     "beast-eyes-00"});
    cases.push_back({"an empty skin entry falls back to skin 0", GenesEncoder().Part(0, 0, 1, 1), "eyes",
                     "beast-eyes-01"});
    cases.push_back({"no part row leaves no name", GenesEncoder().Part(1, 0, 77), "mouth", std::nullopt});
    // Sets the second group to bug 9, which has a tail row of its own; the name still comes from
    // the first group, beast 0.
    cases.push_back({"only the first group chooses", GenesEncoder().GroupClass(5, 1, 1).GroupValue(5, 1, 9),
                     "tail", "beast-tail-00"});
    // Rows 0 and 1 want body value 0, so 42 passes them and reaches row 2, where -1 matches any
    // value.
    cases.push_back({"a wildcard body row", GenesEncoder().Body(0, 42), "body", "body-any"});
    // Row 3 is the only one for skin 5 and wants body value 3. With 4 nothing matches, and the
    // result is row 0 although its skin differs.
    cases.push_back({"an unmatched body falls back to row 0", GenesEncoder().BodySkin(5).Body(0, 4), "body",
                     "body-round"});
    cases.push_back({"the second body value does not choose",
                     GenesEncoder().BodySkin(5).Body(0, 3).Body(1, 9), "body", "body-summer"});
    for (Case& c : cases) {
        AdultCombo combo = stuff.GetAdultCombo(stuff.GetVorpelBodyStructure512(c.genes.Genes()));
        const auto* value = combo.Find(c.key);
        // The key is there even when no sample was found: a null pointer would mean a missing key,
        // an empty optional means a missing name.
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_EQ(*value, c.expected) << c.name;
    }
}

TEST(AdultCombo, EmptyTablesGiveNoNamesAndNoCrash) {
    VorpelGenesStuff stuff;
    AdultCombo combo = stuff.GetAdultCombo(stuff.GetVorpelBodyStructure512(Genes512{}));
    // The number of keys does not depend on the tables; only the names are missing.
    EXPECT_EQ(combo.size(), 9U);
    EXPECT_EQ(*combo.Find("body"), std::nullopt);
    EXPECT_EQ(*combo.Find("tail"), std::nullopt);
    // The class name comes from the genes, so it is there without any rows.
    EXPECT_EQ(*combo.Find("body-class"), "beast");
    // The colour row falls back to 0 even when there is no row 0, so the shift lookup has to
    // accept that index and give 0.
    EXPECT_EQ(stuff.GetVorpelColorVariant(VorpelBodyStructure{}), 0);
    EXPECT_EQ(stuff.GetVorpelColorPartShift(0), 0);
}

TEST(ColorVariant, FirstMatchingRowWithWildcards) {
    VorpelGenesStuff stuff = LoadedStuff();
    struct Case {
        const char* name;
        GenesEncoder genes;
        int32_t expected;
    };
    std::vector<Case> cases;
    // Row 1 fits bug with colour 3 exactly, but the wildcard row 0 stands before it and wins.
    cases.push_back({"class any and colour -1 match everything", GenesEncoder().Class(1).Primary(0, 3), 0});
    // The first three rows are for skin 0, so only row 3 is left, and it wants colour 7.
    cases.push_back({"another skin", GenesEncoder().BodySkin(1).Primary(0, 7), 3});
    cases.push_back({"another skin, other colour: fallback 0", GenesEncoder().BodySkin(1).Primary(0, 8), 0});
    cases.push_back(
        {"only the first primary colour counts", GenesEncoder().BodySkin(1).Primary(0, 8).Primary(1, 7), 0});
    // Here 0 is the fallback, not a match: a caller cannot tell the two apart from the number.
    cases.push_back({"no row for skin 9", GenesEncoder().BodySkin(9), 0});
    for (Case& c : cases) {
        auto s = stuff.GetVorpelBodyStructure512(c.genes.Genes());
        EXPECT_EQ(stuff.GetVorpelColorVariant(s), c.expected) << c.name;
    }

    // Without the wildcard row in front, class rows decide.
    VorpelGenesStuff classRows;
    ASSERT_TRUE(classRows.Load(R"({"version": 2, "items": {"bodies": [], "parts": [], "colors": [
        {"skin": 0, "class": "bug", "color_value": 3},
        {"skin": 0, "class": "beast", "color_value": -1},
        {"skin": 0, "class": "any", "color_value": 5}]}})"));
    // Bug with colour 3 matches row 0 itself.
    EXPECT_EQ(classRows.GetVorpelColorVariant(
                  classRows.GetVorpelBodyStructure512(GenesEncoder().Class(1).Primary(0, 3).Genes())),
              0);
    // Also 0, but by fallback: row 0 wants colour 3, row 1 is for beasts, and row 2 takes any
    // class but wants colour 5.
    EXPECT_EQ(classRows.GetVorpelColorVariant(
                  classRows.GetVorpelBodyStructure512(GenesEncoder().Class(1).Primary(0, 4).Genes())),
              0);
    // Row 1 has colour -1, so a beast matches it with any colour, here 40.
    EXPECT_EQ(classRows.GetVorpelColorVariant(
                  classRows.GetVorpelBodyStructure512(GenesEncoder().Class(0).Primary(0, 40).Genes())),
              1);
    // Class 2 is bird, which has no row of its own, so the "any" row with colour 5 is the first
    // match.
    EXPECT_EQ(classRows.GetVorpelColorVariant(
                  classRows.GetVorpelBodyStructure512(GenesEncoder().Class(2).Primary(0, 5).Genes())),
              2);
}

TEST(ColorVariant, PartShiftOutsideTheTableIsZero) {
    VorpelGenesStuff stuff = LoadedStuff();
    EXPECT_EQ(stuff.GetVorpelColorPartShift(0), 0b1000001);
    EXPECT_EQ(stuff.GetVorpelColorPartShift(2), 0b0000110);
    EXPECT_EQ(stuff.GetVorpelColorPartShift(-1), 0);
    // The size is the first index past the end, 4 here, so this checks the upper limit exactly.
    EXPECT_EQ(stuff.GetVorpelColorPartShift(static_cast<int32_t>(stuff.vorpelSkinColors().size())), 0);
}

}  // namespace
}  // namespace creature::VorpelCore::VorpelMixer
