#pragma once

#include <string>

namespace engine {

// The user's language as a lower-case ISO 639 code ("en", "es", "fr"), from the environment the
// way programs here read it (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG); empty when none is set or
// the locale is the plain "C"/"POSIX" one.
std::string DeviceLanguage();

}  // namespace engine
