#pragma once

#include "arena/map_data.h"
#include "arena/match_capacities.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace arena {

struct MapParseResult {
    std::optional<MapData> Map;       // set only when there are no errors
    std::vector<std::string> Errors;  // each "<file>: <field>: <problem>"
};

// Reads and checks one map. Every problem is reported, not just the first.
MapParseResult ParseMap(const nlohmann::ordered_json& json, const std::string& file,
                        const MatchCapacities& capacities = {});
MapParseResult LoadMapFile(const std::filesystem::path& path, const MatchCapacities& capacities = {});

}  // namespace arena
