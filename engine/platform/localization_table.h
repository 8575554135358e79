#pragma once
// Texts by key, one per language, with a current language. Screens ask for the text of a key in
// the current language and are told when the language changes, so they can show it again.
//
// The table is the JSON resource "Localization" (assets/localization/Localization.json, format
// in assets/localization/README.md).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/event.h"

namespace engine {

class LocalizationTable {
public:
    static constexpr const char* kResourceName = "Localization";

    // The table every screen reads.
    static LocalizationTable& Default();

    // Replaces the whole table from the resource; on any fault the table stays as it was and the
    // error (file and field) is returned, empty on success.
    std::string LoadResource(std::string_view name = kResourceName);
    std::string LoadFile(const std::filesystem::path& file);
    std::string LoadText(std::string_view json, std::string_view origin);
    bool Loaded() const { return !_languages.empty(); }

    const std::vector<std::string>& Languages() const { return _languages; }
    // -1 when the table has no such language.
    int LanguageIndex(std::string_view language) const;
    const std::string& CurrentLanguage() const { return _current; }
    // False (and nothing changes) for a language the table does not have. Texts on screen
    // follow at the next Relocalize.
    bool SetCurrentLanguage(std::string_view language);
    // Every localised text shows itself again (listeners of LanguageChanged).
    void Relocalize() { LanguageChanged.Raise("LanguageChanged"); }

    // The key's text in the current language; nothing for a missing key, or when the key has no
    // text in that language.
    std::optional<std::string> Find(std::string_view key) const;
    std::optional<std::string> Find(std::string_view key, std::string_view language) const;
    // The key itself when there is no text, so a gap shows up on screen instead of a blank.
    std::string Localize(std::string_view key) const;
    std::vector<std::string> Keys() const;

    Event<> LanguageChanged;

private:
    std::vector<std::string> _languages;
    std::vector<std::string> _keys;  // file order
    std::unordered_map<std::string, std::vector<std::string>> _texts;
    std::string _current;
};

}  // namespace engine
