#pragma once

#include "arena/map_data.h"
#include "arena/match_capacities.h"
#include "engine/nav/nav_mesh.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace arena {

// Every arena of the game in map-index order, with its navmesh baked once at
// load. Immutable after load: all matches on a map share its data and mesh.
class MapCatalogue {
public:
    struct LoadResult {
        std::shared_ptr<const MapCatalogue> Catalogue;  // null when there are errors
        std::vector<std::string> Errors;
    };

    // The index file lists the map files, in map-index order.
    static constexpr const char* kIndexFile = "maps.json";

    // Reads folder/maps.json and every map it lists, checks them, and bakes
    // the navmeshes.
    static LoadResult Load(const std::filesystem::path& folder, const MatchCapacities& capacities = {},
                           const engine::NavBakeSettings& bake = {});
    // Same checks over maps already read (the index order is the vector's).
    static LoadResult FromMaps(std::vector<MapData> maps, const engine::NavBakeSettings& bake = {});

    // The (mode, team mode) pairs that players can ask for; some map must allow each.
    static const std::vector<std::pair<lobby::MatchMode, lobby::MatchTeamMode>>& RequestableModes();

    int Count() const { return static_cast<int>(_maps.size()); }
    // Null for an index that is not a map.
    const MapData* Find(int index) const;
    std::shared_ptr<const engine::NavMesh> NavMesh(int index) const;
    // Indices of the maps allowing both, in map-index order.
    std::vector<int> MapsAllowing(lobby::MatchMode mode, lobby::MatchTeamMode teamMode) const;
    // One of MapsAllowing, drawn uniformly: drawBelow(n) returns a whole
    // number in [0, n). -1 when no map allows the pair.
    int SelectRandomMap(lobby::MatchMode mode, lobby::MatchTeamMode teamMode,
                        const std::function<int(int)>& drawBelow) const;

private:
    std::vector<MapData> _maps;
    std::vector<std::shared_ptr<const engine::NavMesh>> _navMeshes;
};

}  // namespace arena
