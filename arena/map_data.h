#pragma once

#include "engine/nav/nav_mesh.h"
#include "records/lobby_enums.h"

#include <glm/vec3.hpp>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace arena {

// Mechs stand on this plane; every map's floor has its top here.
inline constexpr float kArenaPlaneHeight = 1.08f;

// The match modes and team modes as the map files name them, indexed by value.
inline constexpr std::array<std::string_view, 4> kMatchModeNames = {"LAST_STANDING", "QUORL_COLLECTION",
                                                                    "TRAINING", "TUTORIAL"};
inline constexpr std::array<std::string_view, 3> kMatchTeamModeNames = {"ALONE", "TWO_PLAYERS_TEAM",
                                                                        "THREE_PLAYERS_TEAM"};

// An oriented box: full size, rotated by YawDegrees about +Y round its centre.
struct MapBox {
    glm::vec3 Center{0.0f};
    glm::vec3 Size{0.0f};
    float YawDegrees = 0.0f;

    float Top() const { return Center.y + Size.y * 0.5f; }
    // Whether (x, z) lies inside the box's footprint.
    bool FootprintContains(float x, float z) const;
};

struct MapPoint {
    glm::vec3 Position{0.0f};
    float YawDegrees = 0.0f;
};

// Where the shrinking zone pauses: it waits TimeToWait there, then goes on
// with NewAcceleration.
struct MapZoneStopPoint {
    glm::vec3 Position{0.0f};
    float Radius = 0.0f;
    float TimeToWait = 0.0f;
    float NewAcceleration = 0.0f;
};

// One arena, as read from its file. Geometry feeds both the navmesh bake and
// the static colliders, so the two always agree.
struct MapData {
    std::string File;  // file name under the maps folder, for messages
    std::string Name;
    std::vector<MapBox> Floor;
    std::vector<MapBox> Walls;  // tag "Wall"
    std::vector<MapBox> Grass;  // tag "Grass", triggers only
    std::vector<MapPoint> StartPoints;
    std::vector<MapPoint> TeamStartPoints;
    std::vector<MapPoint> BoxPoints;
    std::vector<MapZoneStopPoint> ZoneStopPoints;
    std::vector<engine::NavAreaVolume> NavAreas;
    std::vector<lobby::MatchMode> ModesAllowed;
    std::vector<lobby::MatchTeamMode> TeamModesAllowed;

    bool Allows(lobby::MatchMode mode, lobby::MatchTeamMode teamMode) const;
};

// The bake input of a map: floors walkable, walls as obstacles, nav areas.
engine::NavBakeInput BuildNavInput(const MapData& map);

// Names for messages; "?" for values outside the enumerations.
std::string_view ModeName(lobby::MatchMode mode);
std::string_view TeamModeName(lobby::MatchTeamMode teamMode);

}  // namespace arena
