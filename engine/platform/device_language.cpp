/*
 * Finds a language code by trying the locale variables in order and taking the first that yields a
 * usable one.
 */
#include "engine/platform/device_language.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace engine {
namespace {

// "es_ES.UTF-8@euro" or "es:en" -> "es".
std::string CodeOf(std::string_view value) {
    value = value.substr(0, value.find(':'));
    std::string code;
    for (char c : value) {
        // The cast is needed because isalpha is undefined for negative char values.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            break;
        }
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // "C.UTF-8" stops at the dot and gives "c", which is refused; so is a full name such as
    // "english", with its seven letters.
    if (code == "c" || code == "posix" || code.size() < 2 || code.size() > 3) {
        return {};
    }
    return code;
}

}  // namespace

std::string DeviceLanguage() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            std::string code = CodeOf(value);
            if (!code.empty()) {
                return code;
            }
        }
    }
    return {};
}

}  // namespace engine
