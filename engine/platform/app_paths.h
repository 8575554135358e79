#pragma once

#include <filesystem>

namespace engine {

// Folder for the user's data (preferences, caches). Set from --data-dir at start-up; otherwise
// $XDG_DATA_HOME/clanqor, or ~/.local/share/clanqor. The folder is not created here: writers
// create it when they first save.
std::filesystem::path AppDataDir();
// An empty path goes back to the default.
void SetAppDataDir(const std::filesystem::path& path);

}  // namespace engine
