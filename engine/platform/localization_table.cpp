/*
 * Loads a JSON table of texts per language and looks them up by key. LoadResource and LoadFile
 * lead to LoadText, which checks the whole document before it replaces the table. Loading returns
 * an empty string on success and otherwise a message that names the place of the error. Lookups
 * use the current language unless given another, and Localize falls back to the key itself.
 */
#include "engine/platform/localization_table.h"

#include <fstream>
#include <sstream>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/platform/app_paths.h"

namespace engine {

LocalizationTable& LocalizationTable::Default() {
    static LocalizationTable table;
    return table;
}

std::string LocalizationTable::LoadResource(std::string_view name) {
    return LoadFile(ResourcesDir() / "localization" / (std::string(name) + ".json"));
}

std::string LocalizationTable::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return file.string() + ": cannot be read";
    }
    std::stringstream s;
    s << in.rdbuf();
    return LoadText(s.str(), file.string());
}

std::string LocalizationTable::LoadText(std::string_view json, std::string_view origin) {
    const std::string where(origin);
    // The false turns exceptions off: bad JSON comes back as a discarded value, which the next
    // check reports.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        return where + ": not a JSON object";
    }
    // Unknown fields are refused, so a misspelt name is reported under that name instead of being
    // skipped.
    for (const auto& [field, value] : doc.items()) {
        (void)value;
        if (field != "languages" && field != "entries") {
            return where + ": " + field + ": unknown field";
        }
    }
    const auto languages = doc.find("languages");
    if (languages == doc.end() || !languages->is_array() || languages->empty()) {
        return where + ": languages: must be a list of at least one language name";
    }
    std::vector<std::string> names;
    for (size_t i = 0; i < languages->size(); ++i) {
        const auto& l = (*languages)[i];
        if (!l.is_string() || l.get<std::string>().empty()) {
            return where + ": languages[" + std::to_string(i) + "]: must be a non-empty text";
        }
        // Names must be unique because a name is turned into a column number by its first match; a
        // second column of the same name could never be reached.
        for (const auto& n : names) {
            if (n == l.get<std::string>()) {
                return where + ": languages[" + std::to_string(i) + "]: repeats " + n;
            }
        }
        names.push_back(l.get<std::string>());
    }
    const auto entries = doc.find("entries");
    if (entries == doc.end() || !entries->is_array()) {
        return where + ": entries: must be a list";
    }
    // Keys are kept in a list of their own because the unordered map loses the order of the file.
    std::vector<std::string> keys;
    std::unordered_map<std::string, std::vector<std::string>> texts;
    for (size_t i = 0; i < entries->size(); ++i) {
        const auto& e = (*entries)[i];
        const std::string at = where + ": entries[" + std::to_string(i) + "]";
        if (!e.is_object() || e.size() != 2 || !e.contains("key") || !e.contains("texts")) {
            return at + ": must hold exactly key and texts";
        }
        const auto& key = e["key"];
        if (!key.is_string() || key.get<std::string>().empty()) {
            return at + ".key: must be a non-empty text";
        }
        const auto& t = e["texts"];
        // Every row must be as long as the language list. Find relies on this when it indexes a
        // row without a bounds check.
        if (!t.is_array() || t.size() != names.size()) {
            return at + ".texts: must hold one text per language (" + std::to_string(names.size()) + ")";
        }
        std::vector<std::string> row;
        for (size_t j = 0; j < t.size(); ++j) {
            if (!t[j].is_string()) {
                return at + ".texts[" + std::to_string(j) + "]: must be a text";
            }
            row.push_back(t[j].get<std::string>());
        }
        // emplace inserts nothing when the key is there already and reports false, which is how
        // duplicates are caught.
        if (!texts.emplace(key.get<std::string>(), std::move(row)).second) {
            return at + ".key: repeats " + key.get<std::string>();
        }
        keys.push_back(key.get<std::string>());
    }
    // Nothing in the table changes before this point, so a failed load leaves the previous texts
    // in use. A successful one replaces them whole; nothing is merged.
    _languages = std::move(names);
    _keys = std::move(keys);
    _texts = std::move(texts);
    // The chosen language survives a reload if the new table still has it; otherwise the first
    // listed one takes over, as on the first load when none matches.
    if (LanguageIndex(_current) < 0) {
        _current = _languages.front();
    }
    return {};
}

int LocalizationTable::LanguageIndex(std::string_view language) const {
    for (size_t i = 0; i < _languages.size(); ++i) {
        if (_languages[i] == language) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// An unknown language is refused and the current one stays, so a language has to be chosen after
// the table that holds it is loaded.
bool LocalizationTable::SetCurrentLanguage(std::string_view language) {
    if (LanguageIndex(language) < 0) {
        return false;
    }
    _current = std::string(language);
    return true;
}

std::optional<std::string> LocalizationTable::Find(std::string_view key) const {
    return Find(key, _current);
}

std::optional<std::string> LocalizationTable::Find(std::string_view key, std::string_view language) const {
    int index = LanguageIndex(language);
    auto it = _texts.find(std::string(key));
    // The index is tested before it is used, since -1 would turn into a huge size_t. An empty text
    // counts as missing: with languages en and es and the row "Play", "", asking for es finds
    // nothing and Localize shows the key.
    if (index < 0 || it == _texts.end() || it->second[static_cast<size_t>(index)].empty()) {
        return std::nullopt;
    }
    return it->second[static_cast<size_t>(index)];
}

std::string LocalizationTable::Localize(std::string_view key) const {
    return Find(key).value_or(std::string(key));
}

std::vector<std::string> LocalizationTable::Keys() const {
    return _keys;
}

}  // namespace engine
