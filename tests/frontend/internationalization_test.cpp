// The language at start and on change, the word lookup by index, and the shipped table.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/localization_table.h"
#include "frontend/internationalization.h"
#include "tests/frontend/frontend_fixture.h"

namespace frontend {
namespace {

using OrvaneTranslations::Internationalization;

// The language index and the default table outlive a single test, so SetUp resets the index and
// the listener is taken off again at the end.
struct InternationalizationTest : FrontendFixture {
    int relocalized = 0;
    engine::EventHandle listener;

    void SetUp() override {
        FrontendFixture::SetUp();
        Internationalization::LANGUAGE_INDEX = 0;
        listener = engine::LocalizationTable::Default().LanguageChanged.Add([this] { ++relocalized; });
    }
    void TearDown() override {
        // The handler captures this fixture and must not stay in the shared table after it.
        engine::LocalizationTable::Default().LanguageChanged.Remove(listener);
        FrontendFixture::TearDown();
    }
    // Adding the component is enough to choose the language: the tests read the outcome without
    // running a frame.
    Internationalization& Start() {
        return world->CreateGameObject("Languages").AddComponent<Internationalization>();
    }
    // Reads the file anew, so a language that was set but not saved does not show up here.
    std::string Stored() const { return Reloaded().GetString(Internationalization::kLanguageKey, "<none>"); }
};

TEST_F(InternationalizationTest, TheLanguageAtStartComesFromTheStoreOrTheDevice) {
    // A stored name that is a known language wins. Otherwise Spanish is picked for an "es" device,
    // and any other device language in the table leaves the index as it was: "fr" with index 2
    // gives "Tagalo". "Klingon" counts as nothing stored, so the "es" device decides.
    const struct {
        const char* Name;
        const char* Stored;  // null: nothing stored
        const char* Device;
        int IndexBefore;
        const char* Language;
        int Index;
    } cases[] = {
        {"first start on a Spanish device", nullptr, "es", 0, "Español", 1},
        {"first start on an English device", nullptr, "en", 0, "English", 0},
        {"first start on a French device", nullptr, "fr", 0, "English", 0},
        {"a device with no language", nullptr, "", 0, "English", 0},
        {"another device language keeps the index", nullptr, "fr", 2, "Tagalo", 2},
        {"a stored language, device ignored", "Tagalo", "es", 0, "Tagalo", 2},
        {"a stored language sets its index too", "Español", "en", 0, "Español", 1},
        {"a stored name that is no language", "Klingon", "es", 0, "Español", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Wipes the stored language of the row before; the row's own has to be written after this
        // and before Start.
        Restart();
        relocalized = 0;
        if (c.Stored) {
            prefs->SetString(Internationalization::kLanguageKey, c.Stored);
            prefs->Save();
        }
        deviceLanguage = c.Device;
        Internationalization::LANGUAGE_INDEX = c.IndexBefore;
        // The table is shared by all rows, so the language left by the last one is replaced before
        // the start under test.
        engine::LocalizationTable::Default().SetCurrentLanguage("English");
        Internationalization& i = Start();
        EXPECT_EQ(Internationalization::Instance, &i);
        EXPECT_EQ(engine::LocalizationTable::Default().CurrentLanguage(), c.Language);
        EXPECT_EQ(Internationalization::LANGUAGE_INDEX, c.Index);
        EXPECT_EQ(Stored(), c.Language);
        EXPECT_EQ(relocalized, 1);
        // Texts by key and by index agree.
        EXPECT_EQ(engine::LocalizationTable::Default().Localize("SETTINGS_TITLE"),
                  Internationalization::Db().GetWord(Internationalization::LANGUAGE_INDEX, "SETTINGS_TITLE"));
    }
}

TEST_F(InternationalizationTest, TheTableIsReadOnEveryStart) {
    prefs->SetString(Internationalization::kLanguageKey, "Español");
    prefs->Save();
    // A start with a stored language still reads the table, so its texts are there.
    ASSERT_TRUE(engine::LocalizationTable::Default().LoadText(
                    R"({"languages": ["English"], "entries": []})", "empty").empty());
    // The shared table now holds one language and no entries, so the Spanish title below can only
    // come from a new read.
    Start();
    EXPECT_EQ(engine::LocalizationTable::Default().Localize("SETTINGS_TITLE"), "Ajustes");
    EXPECT_EQ(Internationalization::Db().GetWord(1, "SETTINGS_LOG_OUT"), "Cerrar sesión");
}

TEST_F(InternationalizationTest, ChangingTheLanguageStoresItAndRefreshesEveryText) {
    Start();
    const struct {
        int Index;
        const char* Language;
        const char* Title;
    } cases[] = {
        {2, "Tagalo", "Mga Setting"},
        {1, "Español", "Ajustes"},
        {0, "English", "Settings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // Cleared for each row, so that the checks see the effects of a single change.
        screens.Calls.clear();
        relocalized = 0;
        Internationalization::SetLangIndexAndUpdateScene(c.Index);
        EXPECT_EQ(Internationalization::LANGUAGE_INDEX, c.Index);
        EXPECT_EQ(Stored(), c.Language);
        EXPECT_EQ(engine::LocalizationTable::Default().Localize("SETTINGS_TITLE"), c.Title);
        EXPECT_EQ(relocalized, 1);
        // Comparing the whole list also proves that no scene was loaded: the texts are refreshed
        // in place.
        EXPECT_EQ(screens.Calls, std::vector<std::string>{"Translate"});
    }
    // Begins after the valid changes. The bad indices lie just outside 0 to 2 on either side, and
    // each must give one warning and leave both the index and the stored language alone.
    engine::LogCapture log;
    for (int bad : {-1, 3}) {
        Internationalization::SetLangIndexAndUpdateScene(bad);
    }
    EXPECT_EQ(Internationalization::LANGUAGE_INDEX, 0);
    EXPECT_EQ(Stored(), "English");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u);
}

TEST_F(InternationalizationTest, ALaterCopyRemovesItselfAndLeavesTheChoice) {
    Internationalization& first = Start();
    // Chosen before the copy appears, so a copy that ran the usual start could disturb it.
    Internationalization::SetLangIndexAndUpdateScene(2);
    engine::GameObject& copy = world->CreateGameObject("copy");
    copy.AddComponent<Internationalization>();
    // The copy is looked up after a full frame, which gives its removal time to take effect.
    Frames(1);
    EXPECT_EQ(Internationalization::Instance, &first);
    EXPECT_EQ(Internationalization::LANGUAGE_INDEX, 2);
    EXPECT_EQ(world->FindGameObject("copy"), nullptr);
}

TEST_F(InternationalizationTest, TheDropDownShowsTheStoredLanguageAndSwitchesOnChange) {
    prefs->SetString(Internationalization::kLanguageKey, "Tagalo");
    prefs->Save();
    Start();
    // Start itself raises the event once, so the count begins again here.
    relocalized = 0;
    auto& dropdown = world->CreateGameObject("dropdown").AddComponent<SimpleChoseLanguage>();
    EXPECT_EQ(dropdown.LanguageDropdown.Value, 2);
    EXPECT_EQ(relocalized, 0);  // set without raising the change handler
    // Stands for the user's pick: unlike the initial value, it stores the language and raises the
    // event.
    dropdown.SetThisLanguage(1);
    EXPECT_EQ(Stored(), "Español");
    EXPECT_EQ(relocalized, 1);
}

TEST_F(InternationalizationTest, GetWordFallsBackToTheKeyWithTwoLogLines) {
    InternationalizationDb db;
    // The same key twice: the first entry wins, so "Shadowed" must never come back. With two words
    // per entry, index 2 is already out of range.
    db.Words = {{"HELLO", {"Hello", "Hola"}}, {"HELLO", {"Shadowed", "Sombra"}}};
    const struct {
        int Index;
        const char* Key;
        const char* Word;
        bool Problem;
    } cases[] = {
        {0, "HELLO", "Hello", false},
        {1, "HELLO", "Hola", false},
        {2, "HELLO", "HELLO", true},
        {-1, "HELLO", "HELLO", true},
        {0, "MISSING", "MISSING", true},
        {0, "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Key) + " " + std::to_string(c.Index));
        // A new capture for each row keeps the counts apart. A good lookup must log nothing at
        // all.
        engine::LogCapture log;
        EXPECT_EQ(db.GetWord(c.Index, c.Key), c.Word);
        if (c.Problem) {
            // Stops the test here on a wrong count, because the next check reads the first line by
            // position.
            ASSERT_EQ(log.Count(engine::LogLevel::Error), 2u);
            EXPECT_EQ(log.Lines()[0],
                      "Problem on langIndex: " + std::to_string(c.Index) + " key id: " + std::string(c.Key));
        } else {
            EXPECT_TRUE(log.Lines().empty());
        }
    }
}

TEST(ShippedLocalizationTest, EveryKeyHasATextInEachOfTheThreeLanguages) {
    // A table of its own, so nothing that other tests did to the shared one can hide a gap in the
    // file.
    engine::LocalizationTable table;
    // An empty string means the file loaded; anything else is shown as the error.
    ASSERT_EQ(table.LoadFile(std::string(CLANQOR_ASSETS_DIR) + "/localization/Localization.json"), "");
    EXPECT_EQ(table.Languages(), Internationalization::Languages);
    // With no keys the loops below would pass without checking anything.
    ASSERT_FALSE(table.Keys().empty());
    for (const std::string& key : table.Keys()) {
        for (const std::string& language : Internationalization::Languages) {
            EXPECT_TRUE(table.Find(key, language).has_value()) << key << " in " << language;
        }
    }
}

}  // namespace
}  // namespace frontend
