#pragma once

#include <filesystem>

namespace engine {

// Folder for the user's data (preferences, caches). Set from --data-dir at start-up; otherwise
// $XDG_DATA_HOME/clanqor, or ~/.local/share/clanqor. The folder is not created here: writers
// create it when they first save.
std::filesystem::path AppDataDir();
// An empty path goes back to the default.
void SetAppDataDir(const std::filesystem::path& path);

// Folder of the content that ships with the game (catalogue, maps, localisation, sounds).
// Defaults to the source tree's assets/ folder of this build; the client may point it elsewhere.
std::filesystem::path ResourcesDir();
// An empty path goes back to the default.
void SetResourcesDir(const std::filesystem::path& path);

}  // namespace engine
