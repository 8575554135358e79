#pragma once
// The game's language: which language the localisation table shows, how the choice is stored
// ("LANGUAGE_KEY") and how every text on screen follows a change. Texts read by language index
// come from InternationalizationDb, made from the same table.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"

namespace engine {
class LocalizationTable;
}

namespace frontend {

struct LanKey {
    std::string KeyId;
    std::vector<std::string> Word;  // one per language index
};

class InternationalizationDb {
public:
    std::vector<LanKey> Words;

    // Every key of the table, its texts in the order of `languages` (empty where missing).
    static InternationalizationDb FromTable(const engine::LocalizationTable& table,
                                            const std::vector<std::string>& languages);

    // The key's word in that language; the key itself (after two log lines) when the key or the
    // index is not there.
    std::string GetWord(int langIndex, std::string_view key) const;
};

namespace OrvaneTranslations {

class Internationalization : public engine::Component {
public:
    static constexpr const char* kLanguageKey = "LANGUAGE_KEY";
    static Internationalization* Instance;
    // Language index to language name, also the names the table and the store use.
    static const std::vector<std::string> Languages;
    static int LANGUAGE_INDEX;

    // Switches the language; an index with no language is logged and ignored.
    static void SetLangIndexAndUpdateScene(int index);
    static void UpdateSceneTexts();
    static void TranslateSelectedDescription();
    // The words by index, made from the table at the last start.
    static const InternationalizationDb& Db();

    void Awake() override;
    void OnDestroy() override;

private:
    static void LoadTable();
    static void ApplyDeviceLanguage();
};

}  // namespace OrvaneTranslations

// The language drop-down; its options must be in the order of Internationalization::Languages.
class SimpleChoseLanguage : public engine::Component {
public:
    struct Dropdown {
        std::vector<std::string> Options = OrvaneTranslations::Internationalization::Languages;
        int Value = 0;
    };
    Dropdown LanguageDropdown;

    // The drop-down's change handler.
    void SetThisLanguage(int index);

    // Shows the stored language without raising the change handler.
    void Awake() override;
};

}  // namespace frontend
