#pragma once
// Draws an arena from its map data: the floor, the walls and the grass each
// as one mesh (one draw each, whatever the number of boxes), and the map's
// scenery model around it when there is one.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "arena/map_data.h"
#include "engine/render/mesh.h"

namespace engine {
class GameObject;
class Transform;
class World;
}  // namespace engine

namespace engine::render {
class ModelLibrary;
}

namespace arena::view {

struct ArenaColours {
    glm::vec4 Floor{0.46f, 0.44f, 0.38f, 1.0f};
    glm::vec4 Wall{0.55f, 0.50f, 0.45f, 1.0f};
    // See-through: mechs hide in it.
    glm::vec4 Grass{0.25f, 0.65f, 0.25f, 0.55f};
};

// The boxes as one mesh; floor tiles alternate slightly in shade so motion reads.
engine::render::MeshData BoxesMesh(const std::vector<MapBox>& boxes, const glm::vec4& colour, bool checkered);

// Builds the drawing under `parent`; scenery is "maps/<file stem>" in the library.
engine::GameObject& BuildArenaView(engine::World& world, const MapData& map, engine::render::ModelLibrary* models,
                                   engine::Transform* parent = nullptr, const ArenaColours& colours = {});

}  // namespace arena::view
