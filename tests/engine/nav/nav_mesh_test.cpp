/*
 * Checks what NavMesh::Bake accepts and what the resulting mesh says about the ground. Bad input
 * has to come back as a null Mesh with a telling Error, while a missing mesh makes the NavCrowd
 * constructor throw. Good input is probed through a crowd, whose SamplePosition finds walkable
 * points near a position.
 */
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_crowd.h"
#include "tests/engine/nav/nav_test_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace engine {
namespace {

using testing::kFloorTop;

TEST(NavMeshBake, RefusesInputItCannotBake) {
    struct Case {
        const char* Name;
        NavBakeInput Input;
        NavBakeSettings Settings;
        const char* ErrorPart;
    };
    NavBakeInput nonFinite = testing::WallMap();
    // One NaN coordinate on top of a good map, so the refusal can come only from the added
    // triangle.
    nonFinite.AddTriangle({0, 0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0, 0}, {0, 0, 1}, true);
    NavBakeInput badArea = testing::WallMap();
    NavAreaVolume volume;
    volume.Area = 63;
    badArea.AddAreaVolume(volume);
    NavBakeSettings zeroCell;
    zeroCell.CellSize = 0.0f;
    // Has geometry, but AddWall marks its box as not walkable, so this differs from the empty
    // case.
    NavBakeInput onlyWalls;
    testing::AddWall(onlyWalls, {0, 0, 0}, {1, 1, 1});

    Case cases[] = {
        {"empty", NavBakeInput{}, {}, "no geometry"},
        {"non-finite vertex", nonFinite, {}, "non-finite"},
        {"area id out of range", badArea, {}, "area id 63"},
        {"zero cell size", testing::WallMap(), zeroCell, "CellSize"},
        {"nothing walkable", onlyWalls, {}, "no walkable surface"},
    };
    for (const Case& c : cases) {
        const NavBakeResult result = NavMesh::Bake(c.Input, c.Settings);
        EXPECT_EQ(result.Mesh, nullptr) << c.Name;
        EXPECT_NE(result.Error.find(c.ErrorPart), std::string::npos) << c.Name << ": " << result.Error;
    }
}

TEST(NavCrowdWithoutMesh, IsRefused) {
    EXPECT_THROW(NavCrowd crowd(nullptr), std::invalid_argument);
}

TEST(NavMeshBake, FloorIsWalkableAtTheArenaPlaneAndWallTopsAreNot) {
    const NavBakeResult baked = NavMesh::Bake(testing::WallMap());
    ASSERT_NE(baked.Mesh, nullptr) << baked.Error;
    EXPECT_GT(baked.Mesh->PolygonCount(), 0);
    EXPECT_GT(baked.Mesh->MemoryBytes(), 0u);
    NavCrowd crowd(baked.Mesh);

    const auto onFloor = crowd.SamplePosition({-6.0f, kFloorTop, -6.0f}, 0.5f);
    ASSERT_TRUE(onFloor.has_value());
    // Baked heights are approximate, so the tolerance follows the CellHeight the mesh was baked
    // with.
    EXPECT_NEAR(onFloor->y, kFloorTop, 2 * baked.Mesh->Settings().CellHeight);

    // The wall's top face is flat and wide enough to stand on, but walls are
    // obstacles, never ground.
    const float wallTop = kFloorTop + 3.0f;
    EXPECT_FALSE(crowd.SamplePosition({-2.0f, wallTop, 0.0f}, 0.5f).has_value());
    // Next to the wall the agent radius is kept clear.
    EXPECT_FALSE(crowd.SamplePosition({-2.0f, kFloorTop, 0.5f}, 0.1f).has_value());
}

}  // namespace
}  // namespace engine
