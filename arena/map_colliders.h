#pragma once

#include "arena/map_data.h"
#include "arena/map_layers.h"
#include "engine/physics/physics_scene.h"

#include <cstdint>
#include <vector>

namespace arena {

// The bodies of one map in one physics scene.
struct MapColliders {
    std::vector<engine::BodyHandle> Floor;
    std::vector<engine::BodyHandle> Walls;
    std::vector<engine::BodyHandle> Grass;      // triggers
    std::vector<engine::BodyHandle> ZoneStops;  // triggers

    std::size_t Count() const { return Floor.size() + Walls.size() + Grass.size() + ZoneStops.size(); }
};

// Creates a map's static colliders in a scene: floor and walls solid, grass
// and zone stop points as triggers. Each match calls this on its own scene,
// so matches on the same map never share a body. userData is stored on
// every body (for instance to find the owning object again).
MapColliders LoadMapColliders(engine::PhysicsScene& scene, const MapData& map, const MapLayers& layers = {},
                              uint64_t userData = 0);
void UnloadMapColliders(engine::PhysicsScene& scene, MapColliders& colliders);

// Rotation of a map yaw (degrees about +Y).
glm::quat YawRotation(float yawDegrees);

}  // namespace arena
