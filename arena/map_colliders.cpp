/*
 * Turns a map's boxes and zone stop points into static bodies of a physics scene, and removes them
 * again. LoadMapColliders returns the handles sorted by kind. The caller has to keep them, since
 * UnloadMapColliders destroys just the bodies in those lists, and must pass the same scene to
 * both.
 */
#include "arena/map_colliders.h"

namespace arena {
namespace {

engine::BodyHandle AddBox(engine::PhysicsScene& scene, const MapBox& box, int layer, bool trigger,
                          uint64_t userData) {
    engine::BodyDesc desc;
    // The full size goes in here, while BuildNavInput passes half extents for the same box.
    desc.Shape = engine::ShapeDesc::Box(box.Size);
    desc.Motion = engine::BodyMotion::Static;
    desc.IsTrigger = trigger;
    desc.Layer = layer;
    desc.Position = box.Center;
    desc.Rotation = YawRotation(box.YawDegrees);
    desc.UserData = userData;
    return scene.CreateBody(desc);
}

}  // namespace

glm::quat YawRotation(float yawDegrees) {
    return glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0.0f, 1.0f, 0.0f));
}

MapColliders LoadMapColliders(engine::PhysicsScene& scene, const MapData& map, const MapLayers& layers,
                              uint64_t userData) {
    MapColliders colliders;
    for (const MapBox& box : map.Floor)
        colliders.Floor.push_back(AddBox(scene, box, layers.Floor, false, userData));
    for (const MapBox& box : map.Walls)
        colliders.Walls.push_back(AddBox(scene, box, layers.Wall, false, userData));
    for (const MapBox& box : map.Grass)
        colliders.Grass.push_back(AddBox(scene, box, layers.Grass, true, userData));
    // A sphere is the same from every side, so no rotation is set. The stop's waiting time and
    // acceleration do not reach the body.
    for (const MapZoneStopPoint& stop : map.ZoneStopPoints) {
        engine::BodyDesc desc;
        desc.Shape = engine::ShapeDesc::Sphere(stop.Radius);
        desc.Motion = engine::BodyMotion::Static;
        desc.IsTrigger = true;
        desc.Layer = layers.ZoneStop;
        desc.Position = stop.Position;
        desc.UserData = userData;
        colliders.ZoneStops.push_back(scene.CreateBody(desc));
    }
    return colliders;
}

void UnloadMapColliders(engine::PhysicsScene& scene, MapColliders& colliders) {
    for (auto* list : {&colliders.Floor, &colliders.Walls, &colliders.Grass, &colliders.ZoneStops}) {
        for (engine::BodyHandle body : *list)
            scene.DestroyBody(body);
        // Emptied so that a second unload finds no stale handles to destroy.
        list->clear();
    }
}

}  // namespace arena
