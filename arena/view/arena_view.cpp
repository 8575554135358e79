/*
 * Builds the visible arena from map data. BoxesMesh merges a list of boxes into one mesh, AddPart
 * hangs it under a common root as its own object, and a scenery model named after the map file
 * joins them when the library has one. The caller gets the root, which holds all the parts.
 */
#include "arena/view/arena_view.h"

#include <cmath>
#include <filesystem>

#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace arena::view {

engine::render::MeshData BoxesMesh(const std::vector<MapBox>& boxes, const glm::vec4& colour, bool checkered) {
    engine::render::MeshData data;
    for (const MapBox& box : boxes) {
        if (!checkered) {
            data.AddBox(box.Center, box.Size, box.YawDegrees, colour);
            continue;
        }
        // Tiles of about 2 units, so the floor shows movement under a moving camera.
        const int nx = std::max(1, static_cast<int>(std::round(box.Size.x / 2.0f)));
        // Whole tiles fill the side exactly: 5 units give round(2.5) = 3 tiles of about 1.67. A
        // side of 0.8 would round to 0 and divide by zero below, so at least one tile is kept.
        const int nz = std::max(1, static_cast<int>(std::round(box.Size.z / 2.0f)));
        const glm::vec3 tile(box.Size.x / nx, box.Size.y, box.Size.z / nz);
        const float yaw = glm::radians(box.YawDegrees);
        for (int i = 0; i < nx; ++i)
            for (int k = 0; k < nz; ++k) {
                // Tile centres relative to the box centre: a side of 6 with 3 tiles gives -2, 0
                // and 2.
                const float lx = -box.Size.x * 0.5f + tile.x * (i + 0.5f);
                const float lz = -box.Size.z * 0.5f + tile.z * (k + 0.5f);
                // The offset is turned by the box's yaw, so the grid stays aligned with the box.
                // At 90 degrees an offset of 1 along x becomes -1 along z.
                const glm::vec3 centre = box.Center + glm::vec3(lx * std::cos(yaw) + lz * std::sin(yaw), 0.0f,
                                                                -lx * std::sin(yaw) + lz * std::cos(yaw));
                // Neighbours differ by one in i + k, so light and dark alternate both ways.
                const float shade = (i + k) % 2 == 0 ? 1.0f : 0.88f;
                data.AddBox(centre, tile, box.YawDegrees, glm::vec4(glm::vec3(colour) * shade, colour.a));
            }
    }
    return data;
}

namespace {

void AddPart(engine::World& world, engine::Transform& parent, const std::string& name,
             engine::render::MeshData data, bool blended) {
    // A map without grass, for example, gets no grass object.
    if (data.Vertices.empty()) return;
    auto material = std::make_shared<engine::render::Material>("Standard", name);
    if (blended) {
        material->Blend = engine::render::BlendMode::Normal;
        // A blended part that wrote depth could hide things drawn after it that should show
        // through.
        material->DepthWrite = false;
    }
    auto& object = world.CreateGameObject(name, &parent);
    object.AddComponent<engine::render::MeshRenderer>(
        std::make_shared<engine::render::Mesh>(name, std::move(data)),
        std::vector<engine::render::MaterialRef>{material});
}

}  // namespace

engine::GameObject& BuildArenaView(engine::World& world, const MapData& map, engine::render::ModelLibrary* models,
                                   engine::Transform* parent, const ArenaColours& colours) {
    auto& root = world.CreateGameObject("ArenaView " + map.Name, parent);
    AddPart(world, root.GetTransform(), "ArenaFloor", BoxesMesh(map.Floor, colours.Floor, true), false);
    AddPart(world, root.GetTransform(), "ArenaWalls", BoxesMesh(map.Walls, colours.Wall, false), false);
    AddPart(world, root.GetTransform(), "ArenaGrass", BoxesMesh(map.Grass, colours.Grass, false), true);
    if (models) {
        // A map file "x/dunes.json" looks for the model "maps/dunes".
        const std::string scenery = "maps/" + std::filesystem::path(map.File).stem().string();
        if (models->Has(scenery))
            if (engine::render::ModelRef model = models->Get(scenery))
                engine::render::InstantiateModel(world, *model, &root.GetTransform());
    }
    return root;
}

}  // namespace arena::view
