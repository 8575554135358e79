/*
 * Checks the parsers that turn property text into integers, decimals and truth values, each giving
 * an empty optional for text it refuses. The cases cover range limits, blanks, signs and malformed
 * text. The last test repeats a few parses under a comma-decimal global locale, which it must put
 * back because that locale is shared by the whole process.
 */
#include "config/property_value.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

namespace config {
namespace {

TEST(PropertyValue, IntegersHonourTheirRange) {
    EXPECT_EQ(ParseInt16("-32768"), std::int16_t{-32768});
    EXPECT_EQ(ParseInt16("32767"), std::int16_t{32767});
    EXPECT_EQ(ParseInt16("32768"), std::nullopt);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating that
    // literal would start from a wider type.
    EXPECT_EQ(ParseInt32("-2147483648"), std::int32_t{-2147483647 - 1});
    EXPECT_EQ(ParseInt32("2147483648"), std::nullopt);
    EXPECT_EQ(ParseUInt16("65535"), std::uint16_t{65535});
    EXPECT_EQ(ParseUInt16("65536"), std::nullopt);
    // A negative number is refused, not wrapped round to 65535.
    EXPECT_EQ(ParseUInt16("-1"), std::nullopt);
}

TEST(PropertyValue, IntegersAcceptBlanksAndOnePlusOnly) {
    EXPECT_EQ(ParseInt32(" 42\t"), 42);
    EXPECT_EQ(ParseInt32("+42"), 42);
    EXPECT_EQ(ParseInt32("-42"), -42);
    for (const char* bad : {"", " ", "+", "+-1", "--1", "4 2", "42x", "0x10", "1.0", "1e3", "1,000"}) {
        EXPECT_EQ(ParseInt32(bad), std::nullopt) << '"' << bad << '"';
    }
}

TEST(PropertyValue, DecimalsUseAPointAndStayFinite) {
    // Exact comparison works here because 0.5, -1.25, 2 and 100 have exact float representations.
    EXPECT_EQ(ParseDecimal("0.5"), 0.5f);
    EXPECT_EQ(ParseDecimal(" -1.25 "), -1.25f);
    EXPECT_EQ(ParseDecimal("+2"), 2.0f);
    EXPECT_EQ(ParseDecimal(".5"), 0.5f);
    EXPECT_EQ(ParseDecimal("1e2"), 100.0f);
    // "1e99" is well formed but exceeds the largest float, about 3.4e38, so it must be refused and
    // not become infinity.
    for (const char* bad : {"", "0,5", "1.2.3", "nan", "inf", "-infinity", "0x1p3", "1e", "1e99", "five"}) {
        EXPECT_EQ(ParseDecimal(bad), std::nullopt) << '"' << bad << '"';
    }
}

TEST(PropertyValue, TruthValuesInAnyLetterCase) {
    EXPECT_EQ(ParseTruthValue("True"), true);
    EXPECT_EQ(ParseTruthValue("TRUE"), true);
    EXPECT_EQ(ParseTruthValue("false"), false);
    EXPECT_EQ(ParseTruthValue(" fAlSe "), false);
    for (const char* bad : {"", "1", "0", "yes", "Tru", "Truee", "T rue"}) {
        EXPECT_EQ(ParseTruthValue(bad), std::nullopt) << '"' << bad << '"';
    }
}

// Writes numbers the way much of Europe does: 1.234,5
struct CommaDecimalPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The byte value 3, not the character '3': digits are grouped in threes, so a stream would
    // write 1000 as 1.000.
    std::string do_grouping() const override { return "\3"; }
};

TEST(PropertyValue, ProcessLocaleWithCommaDecimalsChangesNothing) {
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previousCLocale = std::setlocale(LC_ALL, nullptr);
    const std::locale previousLocale;
    try {
        std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
        // Not installed here: a home-made comma locale serves the same purpose for streams.
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimalPunct));
    }

    // EXPECT, not ASSERT: a failed ASSERT would return before the locales are restored and affect
    // later tests.
    EXPECT_EQ(ParseDecimal("0.5"), 0.5f);
    EXPECT_EQ(ParseDecimal("0,5"), std::nullopt);
    EXPECT_EQ(ParseInt32("1000"), 1000);

    // The C++ locale goes first, since setting a named one also sets the C locale; the setlocale
    // call then has the last word.
    std::locale::global(previousLocale);
    std::setlocale(LC_ALL, previousCLocale.c_str());
}

}  // namespace
}  // namespace config
