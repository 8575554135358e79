#include "arena/map_colliders.h"
#include "arena/map_catalogue.h"
#include "arena/map_loader.h"
#include "engine/nav/nav_crowd.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace arena {
namespace {

constexpr uint32_t Bit(int layer) {
    return 1u << layer;
}

const MapData& Crater() {
    static const MapParseResult parsed = LoadMapFile(CLANQOR_ASSETS_DIR "/maps/crater.json");
    if (!parsed.Map) {
        ADD_FAILURE() << parsed.Errors.at(0);
        std::abort();
    }
    return *parsed.Map;
}

TEST(MapColliders, FollowTheMapData) {
    const MapData& map = Crater();
    engine::PhysicsScene scene;
    MapColliders colliders = LoadMapColliders(scene, map);
    EXPECT_EQ(colliders.Walls.size(), map.Walls.size());
    EXPECT_EQ(colliders.Grass.size(), map.Grass.size());
    EXPECT_EQ(colliders.ZoneStops.size(), map.ZoneStopPoints.size());
    EXPECT_EQ(scene.BodyCount(), colliders.Count());
    const MapLayers layers;

    // Straight down on a start point: the floor, at the arena plane.
    engine::QueryHit hit;
    const glm::vec3 start = map.StartPoints[0].Position;
    ASSERT_TRUE(scene.Raycast(start + glm::vec3(0, 5, 0), {0, -1, 0}, 10, engine::kAllLayers, false, &hit));
    EXPECT_EQ(scene.GetLayer(hit.Body), layers.Floor);
    EXPECT_NEAR(hit.Point.y, kArenaPlaneHeight, 1e-3f);

    // A turned wall blocks where its footprint is, on the wall layer.
    const MapBox& turned = map.Walls.back();
    ASSERT_NE(turned.YawDegrees, 0.0f);
    ASSERT_TRUE(
        scene.Raycast(turned.Center + glm::vec3(0, 5, 0), {0, -1, 0}, 10, Bit(layers.Wall), false, &hit));
    EXPECT_EQ(hit.Body, colliders.Walls.back());

    // Grass is a trigger: rays see it only when asked.
    const glm::vec3 grassTop = map.Grass[0].Center + glm::vec3(0, 5, 0);
    ASSERT_TRUE(scene.Raycast(grassTop, {0, -1, 0}, 10, Bit(layers.Grass), true, &hit));
    EXPECT_TRUE(scene.IsTrigger(hit.Body));
    EXPECT_FALSE(scene.Raycast(grassTop, {0, -1, 0}, 10, Bit(layers.Grass), false, &hit));

    UnloadMapColliders(scene, colliders);
    EXPECT_EQ(scene.BodyCount(), 0u);
    EXPECT_EQ(colliders.Count(), 0u);
}

// Two matches on the same map each load the map into their own scene.
TEST(MapColliders, TwoScenesOnOneMapNeverSeeEachOthersBodies) {
    const MapData& map = Crater();
    engine::PhysicsScene first;
    engine::PhysicsScene second;
    MapColliders firstMap = LoadMapColliders(first, map);
    LoadMapColliders(second, map);

    // A mech of the first match standing on a start point.
    const glm::vec3 spot = map.StartPoints[0].Position + glm::vec3(0, 1, 0);
    engine::BodyDesc mech;
    mech.Shape = engine::ShapeDesc::Capsule(0.5f, 2.0f);
    mech.Motion = engine::BodyMotion::Kinematic;
    mech.Layer = 9;
    mech.Position = spot;
    const engine::BodyHandle body = first.CreateBody(mech);
    ASSERT_TRUE(body.Valid());

    EXPECT_EQ(first.OverlapSphere(spot, 0.6f, Bit(9), false).size(), 1u);
    EXPECT_TRUE(second.OverlapSphere(spot, 0.6f, Bit(9), false).empty());
    engine::QueryHit hit;
    EXPECT_FALSE(second.Raycast(spot + glm::vec3(0, 0, -3), {0, 0, 1}, 6, Bit(9), false, &hit));
    EXPECT_TRUE(first.Raycast(spot + glm::vec3(0, 0, -3), {0, 0, 1}, 6, Bit(9), false, &hit));

    // Tearing the first match's map down leaves the second one's intact.
    UnloadMapColliders(first, firstMap);
    const glm::vec3 wallTop = map.Walls[4].Center + glm::vec3(0, 5, 0);
    EXPECT_FALSE(first.Raycast(wallTop, {0, -1, 0}, 10, engine::kAllLayers, false, &hit));
    EXPECT_TRUE(second.Raycast(wallTop, {0, -1, 0}, 10, engine::kAllLayers, false, &hit));
}

// Both are built from the same data: where a wall collider stands there is
// no walkable ground, on every shipped map.
TEST(MapColliders, WallsBlockTheNavmeshWhereTheyStand) {
    const MapCatalogue::LoadResult loaded = MapCatalogue::Load(CLANQOR_ASSETS_DIR "/maps");
    ASSERT_NE(loaded.Catalogue, nullptr);
    for (int i = 0; i < loaded.Catalogue->Count(); ++i) {
        const MapData& map = *loaded.Catalogue->Find(i);
        engine::PhysicsScene scene;
        LoadMapColliders(scene, map);
        engine::NavCrowd crowd(loaded.Catalogue->NavMesh(i));
        for (std::size_t w = 0; w < map.Walls.size(); ++w) {
            const glm::vec3 base{map.Walls[w].Center.x, kArenaPlaneHeight, map.Walls[w].Center.z};
            engine::QueryHit hit;
            ASSERT_TRUE(
                scene.Raycast(base + glm::vec3(0, 10, 0), {0, -1, 0}, 20, Bit(MapLayers{}.Wall), false, &hit))
                << map.File << " wall " << w;
            EXPECT_FALSE(crowd.SamplePosition(base, 0.3f).has_value()) << map.File << " wall " << w;
        }
    }
}

}  // namespace
}  // namespace arena
