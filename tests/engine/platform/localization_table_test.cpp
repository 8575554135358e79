// The localisation table: its file format, lookups in the current language, and language names.

#include "engine/platform/localization_table.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// Texts are matched to languages by position, so "Hola" at index 1 belongs to "Español". The empty
// second text of ONLY_EN is there for the fallback check.
const char* kTable = R"({
  "languages": ["English", "Español"],
  "entries": [
    {"key": "HELLO", "texts": ["Hello", "Hola"]},
    {"key": "ONLY_EN", "texts": ["Only", ""]}
  ]
})";

TEST(LocalizationTableTest, TextsFollowTheCurrentLanguageAndFallBackToTheKey) {
    LocalizationTable table;
    ASSERT_EQ(table.LoadText(kTable, "table"), "");
    EXPECT_EQ(table.CurrentLanguage(), "English");  // the first, until set
    EXPECT_EQ(table.Localize("HELLO"), "Hello");
    int heard = 0;
    // The listener counts notifications, which shows that choosing a language does not announce
    // it; only Relocalize raises the count to 1.
    table.LanguageChanged.Add([&] { ++heard; });
    EXPECT_TRUE(table.SetCurrentLanguage("Español"));
    EXPECT_EQ(heard, 0);  // texts follow at the next refresh
    table.Relocalize();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(table.Localize("HELLO"), "Hola");
    // An empty text counts as missing and gives the key, not the English "Only".
    EXPECT_EQ(table.Localize("ONLY_EN"), "ONLY_EN");
    EXPECT_EQ(table.Localize("MISSING"), "MISSING");
    // Find takes the language by name, so it returns the English text while Spanish is current.
    EXPECT_EQ(table.Find("HELLO", "English"), "Hello");
    // An unknown name is refused and leaves the current language alone.
    EXPECT_FALSE(table.SetCurrentLanguage("Tagalo"));
    EXPECT_EQ(table.CurrentLanguage(), "Español");
    EXPECT_EQ(table.LanguageIndex("Español"), 1);
    // Language names are compared with case, so the lower-case spelling is not found and gives -1.
    EXPECT_EQ(table.LanguageIndex("español"), -1);
    EXPECT_EQ(table.Keys(), (std::vector<std::string>{"HELLO", "ONLY_EN"}));
}

// An error starts with the source name given to LoadText, followed by the path of the field with
// indexes from zero: a second "A" in languages is reported at languages[1].
TEST(LocalizationTableTest, AFaultyFileNamesTheFieldAndKeepsTheTable) {
    const struct {
        const char* Json;
        const char* Error;
    } cases[] = {
        {"", "not a JSON object"},
        {"[]", "not a JSON object"},
        {R"({"languages": [], "entries": []})", "languages: must be a list"},
        {R"({"languages": ["A", "A"], "entries": []})", "languages[1]: repeats A"},
        {R"({"languages": ["A", 3], "entries": []})", "languages[1]: must be a non-empty text"},
        {R"({"languages": ["A"]})", "entries: must be a list"},
        {R"({"languages": ["A"], "entries": [], "extra": 1})", "extra: unknown field"},
        {R"({"languages": ["A"], "entries": [{"key": "K"}]})", "entries[0]: must hold exactly key and texts"},
        {R"({"languages": ["A"], "entries": [{"key": "", "texts": ["a"]}]})", "entries[0].key: must be a non-empty"},
        {R"({"languages": ["A", "B"], "entries": [{"key": "K", "texts": ["a"]}]})", "entries[0].texts: must hold one"},
        {R"({"languages": ["A"], "entries": [{"key": "K", "texts": [1]}]})", "entries[0].texts[0]: must be a text"},
        {R"({"languages": ["A"], "entries": [{"key": "K", "texts": ["a"]}, {"key": "K", "texts": ["b"]}]})",
         "entries[1].key: repeats K"},
    };
    // One table serves all cases. Its good content must outlive each failed load, so a loader that
    // cleared or partly filled the table before finding the fault would fail the HELLO check.
    LocalizationTable table;
    ASSERT_EQ(table.LoadText(kTable, "table"), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Json);
        std::string error = table.LoadText(c.Json, "bad.json");
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(error.rfind("bad.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.Error), std::string::npos) << error;
        EXPECT_EQ(table.Localize("HELLO"), "Hello");
    }
    EXPECT_NE(table.LoadFile("/nonexistent/Localization.json").find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace engine
