#include "config/app_configuration.h"

#include "engine/core/log.h"
#include "engine/platform/app_paths.h"
#include "engine/scene/world.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "config/property_text.h"
#include "config/property_value.h"

namespace config {
namespace {

AppConfiguration* instance = nullptr;

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        return std::nullopt;
    }
    return text;
}

std::string DescribeFault(const PropertyTextError& error) {
    // The line's text is never quoted: it may hold the api key.
    const std::string where =
        std::string(AppConfiguration::FileName) + " line " + std::to_string(error.LineNumber);
    switch (error.Fault) {
        case PropertyLineFault::NO_EQUALS_SIGN:
            return where + " has no \"=\"";
        case PropertyLineFault::REPEATED_KEY:
            return where + " repeats the key \"" + error.Key + "\"";
    }
    return where + " cannot be read";
}

}  // namespace

bool IsSecretProperty(std::string_view key) {
    constexpr std::string_view secret = AppConfiguration::ApiKeyProperty;
    while (!key.empty() && (key.front() == ' ' || key.front() == '\t')) {
        key.remove_prefix(1);
    }
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) {
        key.remove_suffix(1);
    }
    if (key.size() != secret.size()) {
        return false;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(key[i]) != lower(secret[i])) {
            return false;
        }
    }
    return true;
}

AppConfiguration::AppConfiguration() : AppConfiguration(engine::AppDataDir()) {}

AppConfiguration::AppConfiguration(std::filesystem::path dataFolder)
    : _filePath(std::move(dataFolder) / std::string(FileName)) {}

AppConfiguration::~AppConfiguration() {
    if (instance == this) {
        instance = nullptr;
    }
}

AppConfiguration* AppConfiguration::Instance() {
    return instance;
}

void AppConfiguration::Start() {
    if (instance != nullptr && instance != this) {
        World().Destroy(&GetGameObject());
        return;
    }
    instance = this;
    ReadPropertyFile();
}

void AppConfiguration::ReadPropertyFile() {
    const std::optional<std::string> text = ReadWholeFile(_filePath);
    if (!text) {
        engine::Log::Error(FailLine);
        engine::Log::Error("Cannot read " + _filePath.string());
        return;
    }
    const PropertyTextResult parsed = ParsePropertyText(*text);
    for (const auto& [key, value] : parsed.Entries) {
        if (!_properties.emplace(key, value).second) {
            // A key already read before (ReadPropertyFile called twice) counts as repeated.
            engine::Log::Error(FailLine);
            engine::Log::Error(std::string(FileName) + " repeats the key \"" + key + "\"");
            return;
        }
        if (IsSecretProperty(key)) {
            engine::Log::Info("---Prop: " + key);
        } else {
            engine::Log::Info("---Prop: " + key + " Value:" + value);
        }
    }
    if (parsed.Error) {
        engine::Log::Error(FailLine);
        engine::Log::Error(DescribeFault(*parsed.Error));
    }
}

std::optional<std::string> AppConfiguration::GetProperty(std::string_view key) const {
    const auto found = _properties.find(key);
    if (found == _properties.end()) {
        return std::nullopt;
    }
    return found->second;
}

template <typename T, typename Parse>
PropertyResult<T> AppConfiguration::GetTyped(std::string_view key, std::string_view typeName,
                                             Parse parse) const {
    const std::optional<std::string> text = GetProperty(key);
    if (!text) {
        return PropertyResult<T>::Fail("Property \"" + std::string(key) + "\" is missing from " +
                                       _filePath.string());
    }
    const std::optional<T> value = parse(*text);
    if (!value) {
        return PropertyResult<T>::Fail("Property \"" + std::string(key) + "\" is not " +
                                       std::string(typeName));
    }
    return PropertyResult<T>::Ok(*value);
}

PropertyResult<std::int16_t> AppConfiguration::GetInt16(std::string_view key) const {
    return GetTyped<std::int16_t>(key, "a 16-bit integer", ParseInt16);
}

PropertyResult<std::int32_t> AppConfiguration::GetInt32(std::string_view key) const {
    return GetTyped<std::int32_t>(key, "a 32-bit integer", ParseInt32);
}

PropertyResult<std::uint16_t> AppConfiguration::GetUInt16(std::string_view key) const {
    return GetTyped<std::uint16_t>(key, "an unsigned 16-bit integer (0 to 65535)", ParseUInt16);
}

PropertyResult<float> AppConfiguration::GetDecimal(std::string_view key) const {
    return GetTyped<float>(key, "a decimal number with a point (e.g. 0.5)", ParseDecimal);
}

PropertyResult<bool> AppConfiguration::GetTruthValue(std::string_view key) const {
    return GetTyped<bool>(key, "\"True\" or \"False\"", ParseTruthValue);
}

}  // namespace config
