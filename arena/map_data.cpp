/*
 * Holds the calculations on map data that the rest of the arena code shares: the footprint test,
 * the allowed modes, the input of the navmesh bake, the names of modes and the number of mechs a
 * match needs. The functions change nothing in the map. Enumeration values index the name tables
 * directly, so both must keep the same order.
 */
#include "arena/map_data.h"
#include "arena/match_capacities.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace arena {

bool MapBox::FootprintContains(float x, float z) const {
    // Into the box's own frame: undo the yaw about +Y.
    const float r = -YawDegrees * std::numbers::pi_v<float> / 180.0f;
    const float dx = x - Center.x;
    const float dz = z - Center.z;
    // A yaw of 90 makes r -90 degrees, so localX is -dz and localZ is dx. A box of size 4 in x and
    // 2 in z then holds a point 1.5 along z from its centre, as 1.5 <= 2; without the yaw it would
    // be tested against 1 and fall outside.
    const float localX = std::cos(r) * dx + std::sin(r) * dz;
    const float localZ = -std::sin(r) * dx + std::cos(r) * dz;
    return std::abs(localX) <= Size.x * 0.5f && std::abs(localZ) <= Size.z * 0.5f;
}

bool MapData::Allows(lobby::MatchMode mode, lobby::MatchTeamMode teamMode) const {
    return std::find(ModesAllowed.begin(), ModesAllowed.end(), mode) != ModesAllowed.end() &&
           std::find(TeamModesAllowed.begin(), TeamModesAllowed.end(), teamMode) != TeamModesAllowed.end();
}

engine::NavBakeInput BuildNavInput(const MapData& map) {
    engine::NavBakeInput input;
    for (const MapBox& box : map.Floor)
        input.AddBox(box.Center, box.Size * 0.5f, box.YawDegrees, true);
    for (const MapBox& box : map.Walls)
        input.AddBox(box.Center, box.Size * 0.5f, box.YawDegrees, false);
    // Grass is not passed on, so it neither carries nor blocks walking in the bake.
    for (const engine::NavAreaVolume& volume : map.NavAreas)
        input.AddAreaVolume(volume);
    return input;
}

std::string_view ModeName(lobby::MatchMode mode) {
    const auto value = static_cast<std::size_t>(mode);
    return value < kMatchModeNames.size() ? kMatchModeNames[value] : "?";
}

std::string_view TeamModeName(lobby::MatchTeamMode teamMode) {
    const auto value = static_cast<std::size_t>(teamMode);
    return value < kMatchTeamModeNames.size() ? kMatchTeamModeNames[value] : "?";
}

int MatchCapacities::MechsFor(lobby::MatchMode mode, lobby::MatchTeamMode teamMode) const {
    // An unknown mode gives -1, as an unknown team mode does below, so callers must test for a
    // positive number before using it as a count.
    if (ModeName(mode) == "?")
        return -1;
    int humans = 0;
    switch (teamMode) {
        case lobby::MatchTeamMode::ALONE:
            // Only the ALONE layout has its own human count for training; with a team layout,
            // training takes that layout's humans and adds the bots.
            humans = mode == lobby::MatchMode::TRAINING ? TrainingHumans : Alone;
            break;
        case lobby::MatchTeamMode::TWO_PLAYERS_TEAM:
            humans = TwoPlayersTeam;
            break;
        case lobby::MatchTeamMode::THREE_PLAYERS_TEAM:
            humans = ThreePlayersTeam;
            break;
        default:
            return -1;
    }
    // A training match is created with its bots already counted in.
    return humans + (mode == lobby::MatchMode::TRAINING ? TrainingBots : 0);
}

}  // namespace arena
