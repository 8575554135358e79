#pragma once

#include <filesystem>

namespace app {

// $XDG_DATA_HOME/clanqor, else ~/.local/share/clanqor.
std::filesystem::path DefaultAppDataFolder();

}  // namespace app
