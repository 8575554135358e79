#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

// Folder of the content that ships with the game (catalogue, maps, localisation, sounds).
// Defaults to the source tree's assets/ folder of this build; the client may point it elsewhere.
std::filesystem::path ResourcesDir();
// An empty path goes back to the default.
void SetResourcesDir(const std::filesystem::path& path);

}  // namespace engine
