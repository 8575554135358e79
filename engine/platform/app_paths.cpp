/*
 * Works out where user data and shipped resources live. A folder set by the program wins over the
 * defaults, which come from the environment or the build. Both overrides share one mutex, and an
 * empty path in either means that none is set.
 */
#include "engine/platform/app_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace engine {
namespace {

std::mutex& PathMutex() {
    static std::mutex mutex;
    return mutex;
}

std::filesystem::path& Override() {
    static std::filesystem::path path;
    return path;
}

std::filesystem::path& ResourcesOverride() {
    static std::filesystem::path path;
    return path;
}

std::filesystem::path HomeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    // A return of 0 with a null result means the user has no entry, so both are checked before
    // pw_dir is read.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_dir) {
        return result->pw_dir;
    }
    return std::filesystem::current_path();
}

}  // namespace

std::filesystem::path AppDataDir() {
    {
        std::lock_guard lock(PathMutex());
        if (!Override().empty()) {
            return Override();
        }
    }
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return std::filesystem::path(xdg) / "clanqor";
    }
    return HomeDir() / ".local" / "share" / "clanqor";
}

void SetAppDataDir(const std::filesystem::path& path) {
    std::lock_guard lock(PathMutex());
    // Made absolute now, so a later change of working directory does not move the folder. Empty is
    // kept as it is, because it stands for the default.
    Override() = path.empty() ? path : std::filesystem::absolute(path);
}

std::filesystem::path ResourcesDir() {
    std::lock_guard lock(PathMutex());
    return ResourcesOverride().empty() ? std::filesystem::path(CLANQOR_DEFAULT_RESOURCES_DIR) : ResourcesOverride();
}

void SetResourcesDir(const std::filesystem::path& path) {
    std::lock_guard lock(PathMutex());
    ResourcesOverride() = path.empty() ? path : std::filesystem::absolute(path);
}

}  // namespace engine
