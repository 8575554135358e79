#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/component.h"

namespace config {

// A typed property: its value, or why there is none. The message names the
// key and never carries the value, so it is safe to log for every key.
template <typename T>
class PropertyResult {
public:
    static PropertyResult Ok(T value) { return PropertyResult(std::move(value), {}); }
    static PropertyResult Fail(std::string error) { return PropertyResult(std::nullopt, std::move(error)); }

    bool HasValue() const { return _value.has_value(); }
    explicit operator bool() const { return HasValue(); }
    const T& Value() const { return *_value; }
    const std::string& Error() const { return _error; }
    // Copies the value into field, or adds the error (which names the key) to errors and
    // leaves field as it was.
    template <typename Field>
    void TakeInto(Field& field, std::vector<std::string>& errors) const {
        if (_value) {
            field = *_value;
        } else {
            errors.push_back(_error);
        }
    }

private:
    PropertyResult(std::optional<T> value, std::string error)
        : _value(std::move(value)), _error(std::move(error)) {}

    std::optional<T> _value;
    std::string _error;
};

// The properties file "application.config" of the application's data folder.
// One instance serves the process: the first to start becomes Instance(); a
// later one destroys its object. Starts before every component that reads it.
class AppConfiguration : public engine::Component {
public:
    static constexpr std::string_view FileName = "application.config";
    static constexpr std::string_view FailLine = "=== FAIL READING CONFIG FILY ===";
    // Its value is a credential of the server and never reaches the log.
    static constexpr std::string_view ApiKeyProperty = "serverApiKey";

    // Reads from the application's data folder (engine::AppDataDir()).
    AppConfiguration();
    explicit AppConfiguration(std::filesystem::path dataFolder);
    ~AppConfiguration() override;

    static AppConfiguration* Instance();

    // Becomes Instance() and reads the file, unless another instance is live.
    void Start() override;
    // Adds the file's properties to Properties(); a fault stops the reading
    // and keeps what came before it.
    void ReadPropertyFile();

    std::optional<std::string> GetProperty(std::string_view key) const;

    PropertyResult<std::int16_t> GetInt16(std::string_view key) const;
    PropertyResult<std::int32_t> GetInt32(std::string_view key) const;
    PropertyResult<std::uint16_t> GetUInt16(std::string_view key) const;
    PropertyResult<float> GetDecimal(std::string_view key) const;
    PropertyResult<bool> GetTruthValue(std::string_view key) const;

    const std::map<std::string, std::string, std::less<>>& Properties() const { return _properties; }
    const std::filesystem::path& FilePath() const { return _filePath; }

private:
    template <typename T, typename Parse>
    PropertyResult<T> GetTyped(std::string_view key, std::string_view typeName, Parse parse) const;

    std::map<std::string, std::string, std::less<>> _properties;
    std::filesystem::path _filePath;
};

// True for the api key's name, also when blanks or letter case make it a
// different key: a slip in the file must not put the credential in the log.
bool IsSecretProperty(std::string_view key);

}  // namespace config
