/*
 * Loads the list of arenas, checks it as a whole and bakes one navmesh per map. Load reads the
 * index and the files it names, then hands the maps to FromMaps, which tests mode coverage, bakes,
 * and gives out a catalogue only when no error was collected. Errors from separate maps are
 * gathered instead of stopping at the first. Maps and navmeshes sit in two parallel vectors, and
 * one index reads both.
 */
#include "arena/map_catalogue.h"

#include "arena/map_loader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace arena {

const std::vector<std::pair<lobby::MatchMode, lobby::MatchTeamMode>>& MapCatalogue::RequestableModes() {
    // Training and tutorial are hosted alone; the fighting modes are searched
    // or hosted with every team layout.
    static const std::vector<std::pair<lobby::MatchMode, lobby::MatchTeamMode>> modes = {
        {lobby::MatchMode::LAST_STANDING, lobby::MatchTeamMode::ALONE},
        {lobby::MatchMode::LAST_STANDING, lobby::MatchTeamMode::TWO_PLAYERS_TEAM},
        {lobby::MatchMode::LAST_STANDING, lobby::MatchTeamMode::THREE_PLAYERS_TEAM},
        {lobby::MatchMode::QUORL_COLLECTION, lobby::MatchTeamMode::ALONE},
        {lobby::MatchMode::QUORL_COLLECTION, lobby::MatchTeamMode::TWO_PLAYERS_TEAM},
        {lobby::MatchMode::QUORL_COLLECTION, lobby::MatchTeamMode::THREE_PLAYERS_TEAM},
        {lobby::MatchMode::TRAINING, lobby::MatchTeamMode::ALONE},
        {lobby::MatchMode::TUTORIAL, lobby::MatchTeamMode::ALONE},
    };
    return modes;
}

MapCatalogue::LoadResult MapCatalogue::Load(const std::filesystem::path& folder,
                                            const MatchCapacities& capacities,
                                            const engine::NavBakeSettings& bake) {
    using Json = nlohmann::ordered_json;
    LoadResult result;
    std::ifstream in(folder / kIndexFile, std::ios::binary);
    if (!in) {
        result.Errors.push_back(std::string(kIndexFile) + ": cannot be read from " + folder.string());
        return result;
    }
    Json index;
    try {
        index = Json::parse(in);
    } catch (const Json::parse_error& e) {
        result.Errors.push_back(std::string(kIndexFile) + ": is not valid JSON (byte " +
                                std::to_string(e.byte) + ")");
        return result;
    }
    const auto maps = index.is_object() ? index.find("maps") : index.end();
    // The order of these conditions matters: the iterator may be dereferenced only once the index
    // is known to be an object and the key was found. An empty array is refused here too.
    if (!index.is_object() || maps == index.end() || !maps->is_array() || maps->empty()) {
        result.Errors.push_back(std::string(kIndexFile) + ": maps: must be a non-empty array of file names");
        return result;
    }
    std::vector<MapData> loaded;
    for (std::size_t i = 0; i < maps->size(); ++i) {
        const Json& entry = (*maps)[i];
        const std::string field = std::string(kIndexFile) + ": maps[" + std::to_string(i) + "]";
        // Only plain names: the index must not reach outside the maps folder.
        const std::string name = entry.is_string() ? entry.get<std::string>() : std::string();
        const std::filesystem::path asPath(name);
        // Rejects a path with a folder part: for "sub/a.json" or "../a.json" filename() gives
        // "a.json", which differs from the whole path. An entry that is not a string became an
        // empty name above and fails here as well. So does ".json" alone, since its extension is
        // empty.
        if (name.empty() || asPath.filename() != asPath || name == "." || name == ".." ||
            asPath.extension() != ".json") {
            result.Errors.push_back(field + ": must be the plain name of a .json file in the maps folder");
            continue;
        }
        MapParseResult parsed = LoadMapFile(folder / asPath, capacities);
        result.Errors.insert(result.Errors.end(), parsed.Errors.begin(), parsed.Errors.end());
        if (parsed.Map)
            loaded.push_back(std::move(*parsed.Map));
    }
    // Stop before building anything: a file that was skipped would shift the index of the maps
    // after it, and the index is how a map is identified.
    if (!result.Errors.empty())
        return result;
    return FromMaps(std::move(loaded), bake);
}

MapCatalogue::LoadResult MapCatalogue::FromMaps(std::vector<MapData> maps,
                                                const engine::NavBakeSettings& bake) {
    LoadResult result;
    if (maps.empty()) {
        result.Errors.push_back(std::string(kIndexFile) + ": maps: no map");
        return result;
    }
    for (const auto& requested : RequestableModes()) {
        // Named copies, not structured bindings: clang 14 cannot capture those in the lambda.
        const lobby::MatchMode mode = requested.first;
        const lobby::MatchTeamMode teamMode = requested.second;
        const bool covered =
            std::any_of(maps.begin(), maps.end(), [&](const MapData& m) { return m.Allows(mode, teamMode); });
        // Each uncovered pair gets its own error. If the maps allow all modes but only ALONE, the
        // four team pairs of the fighting modes are reported.
        if (!covered) {
            result.Errors.push_back(std::string(kIndexFile) + ": maps: no map allows " +
                                    std::string(ModeName(mode)) + " with " +
                                    std::string(TeamModeName(teamMode)));
        }
    }
    auto catalogue = std::make_shared<MapCatalogue>();
    for (const MapData& map : maps) {
        // Baking goes on even when coverage failed, so both kinds of problem are reported
        // together. A failed bake still pushes its null mesh, which keeps the two vectors in step;
        // that null is not handed out, because the error blocks the catalogue below.
        engine::NavBakeResult baked = engine::NavMesh::Bake(BuildNavInput(map), bake);
        if (!baked.Mesh)
            result.Errors.push_back(map.File + ": navmesh: " + baked.Error);
        catalogue->_navMeshes.push_back(std::move(baked.Mesh));
    }
    if (!result.Errors.empty())
        return result;
    // Moved only now, because the coverage test and the bake above still read from maps.
    catalogue->_maps = std::move(maps);
    result.Catalogue = std::move(catalogue);
    return result;
}

const MapData* MapCatalogue::Find(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return &_maps[static_cast<std::size_t>(index)];
}

std::shared_ptr<const engine::NavMesh> MapCatalogue::NavMesh(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return _navMeshes[static_cast<std::size_t>(index)];
}

std::vector<int> MapCatalogue::MapsAllowing(lobby::MatchMode mode, lobby::MatchTeamMode teamMode) const {
    std::vector<int> indices;
    for (int i = 0; i < Count(); ++i) {
        if (_maps[static_cast<std::size_t>(i)].Allows(mode, teamMode))
            indices.push_back(i);
    }
    return indices;
}

int MapCatalogue::SelectRandomMap(lobby::MatchMode mode, lobby::MatchTeamMode teamMode,
                                  const std::function<int(int)>& drawBelow) const {
    const std::vector<int> candidates = MapsAllowing(mode, teamMode);
    if (candidates.empty())
        return -1;
    // The draw picks a place among the candidates, not a map index: with candidates 0, 2 and 5, a
    // draw of 1 returns map 2.
    const int drawn = drawBelow(static_cast<int>(candidates.size()));
    // A draw outside the range would be a fault of the source; never index past the end.
    if (drawn < 0 || drawn >= static_cast<int>(candidates.size()))
        return candidates.front();
    return candidates[static_cast<std::size_t>(drawn)];
}

}  // namespace arena
