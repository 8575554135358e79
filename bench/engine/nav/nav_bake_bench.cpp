// Bake time and memory of each shipped map's navmesh, the cost of one crowd
// step with a full match of agents, and of loading a match's map.
#include "arena/map_catalogue.h"
#include "arena/map_loader.h"
#include "arena/maps_controller.h"
#include "engine/core/clock.h"
#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh.h"
#include "engine/scene/world.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace {

std::vector<arena::MapData> ShippedMaps() {
    std::vector<arena::MapData> maps;
    const std::string folder = CLANQOR_ASSETS_DIR "/maps/";
    std::ifstream in(folder + arena::MapCatalogue::kIndexFile);
    const auto index = nlohmann::ordered_json::parse(in);
    for (const auto& name : index["maps"]) {
        arena::MapParseResult parsed = arena::LoadMapFile(folder + name.get<std::string>());
        if (parsed.Map)
            maps.push_back(*parsed.Map);
    }
    return maps;
}

const std::vector<arena::MapData>& Maps() {
    static const std::vector<arena::MapData> maps = ShippedMaps();
    return maps;
}

void BM_BakeMap(benchmark::State& state) {
    const arena::MapData& map = Maps().at(static_cast<std::size_t>(state.range(0)));
    const engine::NavBakeInput input = arena::BuildNavInput(map);
    std::shared_ptr<const engine::NavMesh> mesh;
    for (auto _ : state) {
        mesh = engine::NavMesh::Bake(input).Mesh;
        benchmark::DoNotOptimize(mesh.get());
    }
    state.SetLabel(map.Name);
    if (mesh) {
        state.counters["mesh_bytes"] = static_cast<double>(mesh->MemoryBytes());
        state.counters["polygons"] = mesh->PolygonCount();
    }
}
BENCHMARK(BM_BakeMap)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// One fixed step of eight agents crossing the map between start points.
void BM_CrowdStep(benchmark::State& state) {
    const arena::MapData& map = Maps().at(0);
    auto mesh = engine::NavMesh::Bake(arena::BuildNavInput(map)).Mesh;
    engine::NavCrowd crowd(mesh);
    const std::size_t count = std::min<std::size_t>(8, map.StartPoints.size());
    std::vector<engine::NavAgentId> agents;
    for (std::size_t i = 0; i < count; ++i)
        agents.push_back(crowd.AddAgent(map.StartPoints[i].Position));
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 100 == 0) {
            for (std::size_t i = 0; i < agents.size(); ++i) {
                crowd.SetDestination(
                    agents[i],
                    map.StartPoints[(i + count / 2 + static_cast<std::size_t>(frame)) % count].Position);
            }
        }
        crowd.Update(0.02f);
    }
}
BENCHMARK(BM_CrowdStep)->Unit(benchmark::kMicrosecond);

// What a server pays when a match starts: its map's objects and colliders in
// a fresh world, navigation on the already baked mesh.
void BM_LoadMatchMap(benchmark::State& state) {
    static const auto catalogue = arena::MapCatalogue::Load(CLANQOR_ASSETS_DIR "/maps").Catalogue;
    const int index = static_cast<int>(state.range(0));
    for (auto _ : state) {
        engine::ManualClock clock;
        engine::World world(clock, 1);
        benchmark::DoNotOptimize(arena::MapsController::LoadMatchMap(world, catalogue, index));
        world.Frame();
    }
    state.SetLabel(catalogue->Find(index)->Name);
}
BENCHMARK(BM_LoadMatchMap)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
