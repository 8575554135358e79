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
    const float localX = std::cos(r) * dx + std::sin(r) * dz;
    const float localZ = -std::sin(r) * dx + std::cos(r) * dz;
    return std::abs(localX) <= Size.x * 0.5f && std::abs(localZ) <= Size.z * 0.5f;
}

bool MapData::Allows(int mode, int teamMode) const {
    return std::find(ModesAllowed.begin(), ModesAllowed.end(), mode) != ModesAllowed.end() &&
           std::find(TeamModesAllowed.begin(), TeamModesAllowed.end(), teamMode) != TeamModesAllowed.end();
}

engine::NavBakeInput BuildNavInput(const MapData& map) {
    engine::NavBakeInput input;
    for (const MapBox& box : map.Floor)
        input.AddBox(box.Center, box.Size * 0.5f, box.YawDegrees, true);
    for (const MapBox& box : map.Walls)
        input.AddBox(box.Center, box.Size * 0.5f, box.YawDegrees, false);
    for (const engine::NavAreaVolume& volume : map.NavAreas)
        input.AddAreaVolume(volume);
    return input;
}

int MatchCapacities::MechsFor(int mode, int teamMode) const {
    if (mode < 0 || mode > kModeTutorial)
        return -1;
    int humans = 0;
    switch (teamMode) {
        case kTeamModeAlone:
            humans = mode == kModeTraining ? TrainingHumans : Alone;
            break;
        case kTeamModeTwoPlayers:
            humans = TwoPlayersTeam;
            break;
        case kTeamModeThreePlayers:
            humans = ThreePlayersTeam;
            break;
        default:
            return -1;
    }
    // A training match is created with its bots already counted in.
    return humans + (mode == kModeTraining ? TrainingBots : 0);
}

}  // namespace arena
