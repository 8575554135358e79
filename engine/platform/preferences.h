#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Typed key/value settings kept as one JSON object in a file under the app data folder.
// Changes stay in memory until Save(), which replaces the file atomically (temp file, fsync,
// rename), so a crash mid-save leaves the old file or the new one, never half of one.
// A file that cannot be read is reported, treated as empty, and left alone until a Save.
class Preferences {
public:
    // Loads `file` (a missing file is simply empty).
    explicit Preferences(std::filesystem::path file);
    // The process's preferences: AppDataDir()/preferences.json, loaded on first use.
    static Preferences& Default();

    // The fallback is returned for a missing key or a value of another type (an integer is
    // accepted as a float).
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.f) const;
    std::string GetString(std::string_view key, const std::string& fallback = "") const;
    void SetInt(std::string_view key, int value);
    // Non-finite values cannot be stored in JSON: refused and logged.
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the file; false (logged) when it could not, in which case the old file is intact.
    bool Save();

    const std::filesystem::path& File() const { return _file; }
    // Why the file could not be read at load, empty when it was fine or absent.
    const std::string& LoadError() const { return _loadError; }
    bool Dirty() const { return _dirty; }

private:
    const nlohmann::ordered_json* Find(std::string_view key) const;
    void Load();

    std::filesystem::path _file;
    nlohmann::ordered_json _values = nlohmann::ordered_json::object();
    std::string _loadError;
    bool _dirty = false;
};

}  // namespace engine
