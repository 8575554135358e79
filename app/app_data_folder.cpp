/*
 * Builds the per-user data folder path from the environment; it neither creates the folder nor
 * checks that it exists.
 */
#include "app/app_data_folder.h"

#include <cstdlib>

namespace app {

std::filesystem::path DefaultAppDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and ignored.
    if (dataHome != nullptr && dataHome[0] == '/') {
        return std::filesystem::path(dataHome) / "clanqor";
    }
    const char* home = std::getenv("HOME");
    // Without a usable HOME the path is relative: ./.local/share/clanqor.
    const std::filesystem::path base = (home != nullptr && home[0] != '\0') ? home : ".";
    return base / ".local" / "share" / "clanqor";
}

}  // namespace app
