/*
 * Chooses the game's language at start, keeps the choice in the preferences and makes on-screen
 * text follow it. Awake loads the table, then takes the stored language or falls back to the
 * device's; later changes come through SetLangIndexAndUpdateScene, which needs no instance because
 * the state it uses is static. LANGUAGE_INDEX, the stored name and the table's current language
 * describe the same choice, so they must change together.
 */
#include "frontend/internationalization.h"

#include <string>

#include "engine/core/log.h"
#include "engine/platform/localization_table.h"
#include "engine/platform/preferences.h"
#include "engine/scene/world.h"
#include "frontend/frontend_services.h"

namespace frontend {

InternationalizationDb InternationalizationDb::FromTable(const engine::LocalizationTable& table,
                                                         const std::vector<std::string>& languages) {
    InternationalizationDb db;
    for (const std::string& key : table.Keys()) {
        LanKey entry{key, {}};
        for (const std::string& language : languages) {
            // A missing text still takes a slot, so Word[i] keeps matching languages[i]; skipping
            // it would shift the later languages down by one.
            entry.Word.push_back(table.Find(key, language).value_or(""));
        }
        db.Words.push_back(std::move(entry));
    }
    return db;
}

// Scans the entries in order, so the first of any duplicate keys wins. A key whose text is empty
// in that language returns the empty string, with no log line and no fallback to the key.
std::string InternationalizationDb::GetWord(int langIndex, std::string_view key) const {
    for (const LanKey& entry : Words) {
        if (entry.KeyId != key) {
            continue;
        }
        if (langIndex >= 0 && static_cast<size_t>(langIndex) < entry.Word.size()) {
            return entry.Word[static_cast<size_t>(langIndex)];
        }
        engine::Log::Error("Problem on langIndex: " + std::to_string(langIndex) + " key id: " + std::string(key));
        engine::Log::Error("Language index " + std::to_string(langIndex) + " is out of range (" +
                           std::to_string(entry.Word.size()) + " languages)");
        return std::string(key);
    }
    engine::Log::Error("Problem on langIndex: " + std::to_string(langIndex) + " key id: " + std::string(key));
    engine::Log::Error("No word has the key id " + std::string(key));
    return std::string(key);
}

namespace OrvaneTranslations {

Internationalization* Internationalization::Instance = nullptr;
const std::vector<std::string> Internationalization::Languages = {"English", "Español", "Tagalo"};
int Internationalization::LANGUAGE_INDEX = 0;

namespace {

InternationalizationDb& Words() {
    static InternationalizationDb db;
    return db;
}

int IndexOf(std::string_view language) {
    for (size_t i = 0; i < Internationalization::Languages.size(); ++i) {
        if (Internationalization::Languages[i] == language) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Stores the language; a store that fails is reported and the language still applies.
void StoreLanguage(const std::string& name) {
    engine::Preferences& prefs = Preferences();
    prefs.SetString(Internationalization::kLanguageKey, name);
    if (!prefs.Save()) {
        engine::Log::Error("Exception on saving data");
    }
}

}  // namespace

const InternationalizationDb& Internationalization::Db() {
    return Words();
}

void Internationalization::LoadTable() {
    engine::LocalizationTable& table = engine::LocalizationTable::Default();
    std::string error = table.LoadResource();
    if (!error.empty()) {
        engine::Log::Error("Localization table not loaded: " + error);
    }
    // Runs even after a failed load, building the words from whatever the table then holds. The
    // old entries are replaced, so a reference to a single entry taken through Db() does not
    // survive this.
    Words() = InternationalizationDb::FromTable(table, Languages);
}

// Only "en" and "es" are mapped; with "fr" the index stays as it was, which is 0 (English) unless
// something changed it earlier. The result is stored, so the next start finds a stored language
// and does not ask the device.
void Internationalization::ApplyDeviceLanguage() {
    std::string device = DeviceLanguage();
    if (device == "en") {
        LANGUAGE_INDEX = 0;
    } else if (device == "es") {
        LANGUAGE_INDEX = 1;
    }
    const std::string& name = Languages[static_cast<size_t>(LANGUAGE_INDEX)];
    StoreLanguage(name);
    engine::LocalizationTable::Default().SetCurrentLanguage(name);
}

void Internationalization::Awake() {
    // A duplicate leaves before loading anything, and the check in OnDestroy keeps its removal
    // from clearing the live Instance.
    if (Instance && Instance != this) {
        World().Destroy(&GetGameObject());
        return;
    }
    // Every start reads the table, whichever way the language is chosen.
    LoadTable();
    engine::Preferences& prefs = Preferences();
    if (prefs.HasKey(kLanguageKey)) {
        std::string stored = prefs.GetString(kLanguageKey);
        // The stored value is a language name such as "Español", not a code, so a stored "es"
        // gives -1 and takes the device branch.
        int index = IndexOf(stored);
        if (index >= 0) {
            // Texts read by index must follow the stored language too.
            LANGUAGE_INDEX = index;
            engine::LocalizationTable::Default().SetCurrentLanguage(stored);
        } else {
            engine::Log::Warning("Stored language is not one of the game's; the device language is used");
            ApplyDeviceLanguage();
        }
    } else {
        ApplyDeviceLanguage();
    }
    Instance = this;
    UpdateSceneTexts();
}

void Internationalization::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void Internationalization::SetLangIndexAndUpdateScene(int index) {
    if (index < 0 || static_cast<size_t>(index) >= Languages.size()) {
        engine::Log::Warning("No language at index " + std::to_string(index));
        return;
    }
    LANGUAGE_INDEX = index;
    const std::string& name = Languages[static_cast<size_t>(index)];
    StoreLanguage(name);
    engine::LocalizationTable::Default().SetCurrentLanguage(name);
    // Comes after SetCurrentLanguage, so the texts are refreshed in the new language rather than
    // the old one.
    UpdateSceneTexts();
    TranslateSelectedDescription();
}

void Internationalization::UpdateSceneTexts() {
    engine::LocalizationTable::Default().Relocalize();
}

void Internationalization::TranslateSelectedDescription() {
    Garage().Translate();
}

}  // namespace OrvaneTranslations

void SimpleChoseLanguage::Awake() {
    // With no matching option, Value keeps what it had. On a first start the key is filled by
    // ApplyDeviceLanguage, so a match is found here only if Internationalization woke earlier.
    std::string stored = Preferences().GetString(OrvaneTranslations::Internationalization::kLanguageKey);
    for (size_t i = 0; i < LanguageDropdown.Options.size(); ++i) {
        if (LanguageDropdown.Options[i] == stored) {
            LanguageDropdown.Value = static_cast<int>(i);
            return;
        }
    }
}

void SimpleChoseLanguage::SetThisLanguage(int index) {
    LanguageDropdown.Value = index;
    OrvaneTranslations::Internationalization::SetLangIndexAndUpdateScene(index);
}

}  // namespace frontend
