/*
 * Gives the resources folder, which is the override if one is set and the compiled-in default
 * otherwise, with one mutex guarding both reads and changes.
 */
#include "engine/platform/resources.h"

#include <mutex>

namespace engine {
namespace {
std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}
std::filesystem::path& Override() {
    static std::filesystem::path path;
    return path;
}
}  // namespace

std::filesystem::path ResourcesDir() {
    std::lock_guard lock(Mutex());
    return Override().empty() ? std::filesystem::path(CLANQOR_DEFAULT_RESOURCES_DIR) : Override();
}

void SetResourcesDir(const std::filesystem::path& path) {
    std::lock_guard lock(Mutex());
    Override() = path;
}

}  // namespace engine
