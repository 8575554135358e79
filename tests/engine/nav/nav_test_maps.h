#pragma once

#include "engine/nav/nav_mesh.h"

#include <glm/vec3.hpp>

namespace engine::testing {

inline constexpr float kFloorTop = 1.08f;

// A 20 x 20 floor whose top is the arena plane.
inline void AddFloor(NavBakeInput& input, float halfSize = 10.0f) {
    input.AddBox({0.0f, kFloorTop - 0.5f, 0.0f}, {halfSize, 0.5f, halfSize}, 0.0f, true);
}

inline void AddWall(NavBakeInput& input, glm::vec3 centerOnFloor, glm::vec3 halfExtents, float yaw = 0.0f) {
    input.AddBox({centerOnFloor.x, kFloorTop + halfExtents.y, centerOnFloor.z}, halfExtents, yaw, false);
}

// Floor with a wall across the middle (along z = 0) that leaves a gap only
// near x = +8: going from z = -6 to z = +6 at x = -6 means walking round it.
inline NavBakeInput WallMap() {
    NavBakeInput input;
    AddFloor(input);
    AddWall(input, {-2.0f, 0.0f, 0.0f}, {8.0f, 1.5f, 0.3f});
    return input;
}

// Two ways from west to east across a wall in the middle: a short gap in the
// wall's centre, marked as area 1, or a long way round the wall's north end.
inline NavBakeInput TwoRoutesMap() {
    NavBakeInput input;
    AddFloor(input);
    // Wall along x = 0 from z = -10 to z = +6, with a 2-unit gap at z in [-1, 1].
    AddWall(input, {0.0f, 0.0f, -5.5f}, {0.3f, 1.5f, 4.5f});
    AddWall(input, {0.0f, 0.0f, 3.5f}, {0.3f, 1.5f, 2.5f});
    NavAreaVolume hazard;
    hazard.Kind = NavAreaVolume::Shape::Box;
    hazard.Area = 1;
    hazard.Center = {0.0f, kFloorTop, 0.0f};
    hazard.HalfExtents = {2.0f, 1.0f, 1.5f};
    input.AddAreaVolume(hazard);
    return input;
}

}  // namespace engine::testing
