/*
 * Feeds ParsePropertyText small texts and compares the entries it returns, in order, along with
 * the kind and line of the fault that stopped it. The table sets the contract: entries read before
 * a fault are still returned, and nothing from the faulty line onward is. Repeated-key faults also
 * carry the key, which the table does not compare, so a separate test covers it.
 */
#include "config/property_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace config {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

struct ParseCase {
    const char* Name;
    std::string Text;
    Entries Expected;
    // A case that leaves this out gets an empty optional, meaning the text must parse to its end.
    std::optional<PropertyLineFault> Fault;
    // Counted from 1: a fault on "third line" after two good lines expects 3.
    std::size_t FaultLine = 0;
};

// gtest finds this by argument-dependent lookup and prints a failing case by its name.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.Name;
}

class PropertyTextTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PropertyTextTable, YieldsTheEntriesUpToTheFirstFault) {
    const ParseCase& c = GetParam();
    const PropertyTextResult result = ParsePropertyText(c.Text);
    EXPECT_EQ(result.Entries, c.Expected);
    // ASSERT, because the block below dereferences result.Error, which may only happen once both
    // sides agree that there is a fault.
    ASSERT_EQ(result.Error.has_value(), c.Fault.has_value());
    if (c.Fault) {
        EXPECT_EQ(result.Error->Fault, *c.Fault);
        EXPECT_EQ(result.Error->LineNumber, c.FaultLine);
    }
}

// Name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores. A second equals sign is no fault: "a=b=c=d" yields a with value "b" and the rest is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyTextTable,
    ::testing::Values(
        ParseCase{"LfLines",
                  "serverPort=7772\nslowPercent=0.5\n",
                  {{"serverPort", "7772"}, {"slowPercent", "0.5"}}},
        ParseCase{"NoFinalLineEnding", "a=1\nb=2", {{"a", "1"}, {"b", "2"}}},
        ParseCase{"CrLfLines",
                  "serverPort=7772\r\nisInternalTesting=False\r\n",
                  {{"serverPort", "7772"}, {"isInternalTesting", "False"}}},
        ParseCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBFserverPort=7772\n", {{"serverPort", "7772"}}},
        ParseCase{"EmptyText", "", {}}, ParseCase{"EmptyValue", "serverApiKey=\n", {{"serverApiKey", ""}}},
        ParseCase{"BlanksKeptExactly", " my key = a value \t\n", {{" my key ", " a value \t"}}},
        ParseCase{"KeysAreCaseSensitive", "Key=1\nkey=2\n", {{"Key", "1"}, {"key", "2"}}},
        ParseCase{"ValueEndsAtSecondEquals", "a=b=c=d\n", {{"a", "b"}}},
        ParseCase{"ValueEmptyBeforeSecondEquals", "a==c\n", {{"a", ""}}},
        ParseCase{"ThirdLineWithoutEquals",
                  "a=1\nb=2\nthird line\nd=4\n",
                  {{"a", "1"}, {"b", "2"}},
                  PropertyLineFault::NO_EQUALS_SIGN,
                  3},
        ParseCase{"BlankLineHasNoEquals", "a=1\n\nb=2\n", {{"a", "1"}}, PropertyLineFault::NO_EQUALS_SIGN, 2},
        ParseCase{
            "LoneCarriageReturnLine", "a=1\r\n\r\n", {{"a", "1"}}, PropertyLineFault::NO_EQUALS_SIGN, 2},
        ParseCase{"RepeatedKeyKeepsFirstValue",
                  "a=1\nb=2\na=3\nc=4\n",
                  {{"a", "1"}, {"b", "2"}},
                  PropertyLineFault::REPEATED_KEY,
                  3},
        // Only a final CR is a line ending; blanks after it stay part of the value.
        ParseCase{"InnerCarriageReturnKept", "a=1\r \n", {{"a", "1\r "}}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.Name); });

TEST(PropertyText, RepeatedKeyErrorNamesTheKey) {
    const PropertyTextResult result = ParsePropertyText("slowPercent=0.5\nslowPercent=0.7\n");
    ASSERT_TRUE(result.Error.has_value());
    EXPECT_EQ(result.Error->Key, "slowPercent");
}

}  // namespace
}  // namespace config
