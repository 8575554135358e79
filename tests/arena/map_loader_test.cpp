/*
 * Feeds small JSON maps to ParseMap and checks either the MapData that comes out or the exact
 * complaint. ValidMap builds one correct map, and the failure tests each spoil a fresh copy of it,
 * so an error can only stem from the change just made. A result carries a Map or a list of Errors,
 * and the messages start with the file name that was passed in. The last test goes through
 * LoadMapFile, where the file itself is the problem.
 */
#include "arena/map_loader.h"

#include <gtest/gtest.h>

#include <functional>

namespace arena {
namespace {

using Json = nlohmann::ordered_json;

// The height is fixed at 1.08, the arena plane, because a start point at any other height is
// refused.
Json Point(float x, float z) {
    return {{"position", {x, 1.08, z}}, {"yaw", 0}};
}

// A small valid map for two free-for-all and two team mechs.
Json ValidMap() {
    // The numbers depend on each other. The floor top is 0.58 + 1 / 2 = 1.08, which is the arena
    // plane, and the wall (2.58 - 1.5) and the grass (1.58 - 0.5) both begin there. The points
    // keep clear of the wall in the middle, so changing one box can make several checks fail at
    // once.
    Json map = {
        {"name", "Test"},
        {"modesAllowed", {"LAST_STANDING"}},
        {"teamModesAllowed", {"ALONE", "TWO_PLAYERS_TEAM"}},
        {"floor", {{{"center", {0, 0.58, 0}}, {"size", {20, 1, 20}}}}},
        {"walls", {{{"center", {0, 2.58, 0}}, {"size", {2, 3, 2}}, {"yaw", 45}}}},
        {"grass", {{{"center", {5, 1.58, 5}}, {"size", {2, 1, 2}}}}},
        {"startPoints", {Point(-5, -5), Point(5, -5)}},
        {"teamStartPoints", {Point(-5, 5), Point(5, 5)}},
        {"boxPoints", {Point(0, 4)}},
        {"zoneStopPoints",
         {{{"position", {6, 1.08, 0}}, {"radius", 0.5}, {"timeToWait", 3}, {"newAcceleration", 0.5}}}},
        {"navAreas",
         {{{"area", 1}, {"shape", "cylinder"}, {"center", {0, 1, 0}}, {"radius", 8}, {"height", 2}}}}};
    return map;
}

// Two per team mode matches the two start points and two team points of ValidMap; a higher number
// would make the valid map fail.
constexpr MatchCapacities kSmall{.Alone = 2, .TwoPlayersTeam = 2, .ThreePlayersTeam = 2};

TEST(MapLoader, ReadsAValidMap) {
    const MapParseResult result = ParseMap(ValidMap(), "test.json", kSmall);
    ASSERT_TRUE(result.Map.has_value()) << (result.Errors.empty() ? "" : result.Errors[0]);
    const MapData& map = *result.Map;
    EXPECT_EQ(map.Name, "Test");
    EXPECT_EQ(map.ModesAllowed, std::vector<lobby::MatchMode>{lobby::MatchMode::LAST_STANDING});
    EXPECT_EQ(map.TeamModesAllowed,
              (std::vector<lobby::MatchTeamMode>{lobby::MatchTeamMode::ALONE,
                                                 lobby::MatchTeamMode::TWO_PLAYERS_TEAM}));
    ASSERT_EQ(map.Walls.size(), 1u);
    EXPECT_EQ(map.Walls[0].YawDegrees, 45.0f);
    EXPECT_EQ(map.StartPoints.size(), 2u);
    // The JSON holds 1.08 as a double, so this exact comparison relies on it being narrowed to the
    // nearest float.
    EXPECT_EQ(map.TeamStartPoints[1].Position, glm::vec3(5, 1.08f, 5));
    ASSERT_EQ(map.ZoneStopPoints.size(), 1u);
    EXPECT_EQ(map.ZoneStopPoints[0].TimeToWait, 3.0f);
    ASSERT_EQ(map.NavAreas.size(), 1u);
    EXPECT_EQ(map.NavAreas[0].Kind, engine::NavAreaVolume::Shape::Cylinder);
    EXPECT_TRUE(map.Allows(lobby::MatchMode::LAST_STANDING, lobby::MatchTeamMode::TWO_PLAYERS_TEAM));
    // ALONE is on the team list but TRAINING is not on the mode list; both halves must be allowed.
    EXPECT_FALSE(map.Allows(lobby::MatchMode::TRAINING, lobby::MatchTeamMode::ALONE));
}

// Each row makes one change and names the message it must cause. A change that trips two checks
// does not fit here, because exactly one error is expected.
TEST(MapLoader, NamesTheFileAndFieldOfEachProblem) {
    struct Case {
        const char* Expected;  // part of the one error reported
        std::function<void(Json&)> Break;
    };
    const Case cases[] = {
        {"test.json: name: missing", [](Json& m) { m.erase("name"); }},
        {"test.json: name: must be a non-empty string", [](Json& m) { m["name"] = ""; }},
        {"test.json: modesAllowed[0]: must be one of LAST_STANDING",
         [](Json& m) { m["modesAllowed"] = {"DEATHMATCH"}; }},
        {"test.json: modesAllowed[1]: is listed twice",
         [](Json& m) {
             m["modesAllowed"] = {"LAST_STANDING", "LAST_STANDING"};
         }},
        {"test.json: teamModesAllowed: must be a non-empty array",
         [](Json& m) { m["teamModesAllowed"] = Json::array(); }},
        {"test.json: floor[0]: top (center.y + size.y / 2) must be the arena plane 1.08",
         [](Json& m) {
             // The top becomes 0 + 1 / 2 = 0.5 instead of 1.08.
             m["floor"][0]["center"] = {0, 0, 0};
         }},
        {"test.json: floor: must hold at least one box", [](Json& m) { m["floor"] = Json::array(); }},
        {"test.json: walls[0].size[2]: must be positive", [](Json& m) { m["walls"][0]["size"][2] = 0; }},
        {"test.json: walls[0].center: must be an array of 3 numbers",
         [](Json& m) {
             m["walls"][0]["center"] = {1, 2};
         }},
        {"test.json: grass[0].center[1]: must be a number",
         [](Json& m) { m["grass"][0]["center"][1] = "high"; }},
        {"test.json: walls[0].colour: unknown field", [](Json& m) { m["walls"][0]["colour"] = "red"; }},
        {"test.json: boxpoints: unknown field", [](Json& m) { m["boxpoints"] = Json::array(); }},
        {"test.json: startPoints[1].position: height must be the arena plane",
         [](Json& m) { m["startPoints"][1]["position"][1] = 2.0; }},
        {"test.json: startPoints[0].position: is not above the floor",
         [](Json& m) {
             // The floor spans -10 to 10 in x, so -50 is off it; the height stays 1.08 to keep the
             // height check quiet.
             m["startPoints"][0]["position"] = {-50, 1.08, 0};
         }},
        // The wall is turned by 45 degrees: (1.2, 0) is inside it, (1.2, 1.2) is not.
        {"test.json: boxPoints[0].position: lies inside walls[0]",
         [](Json& m) {
             // In the wall's own axes (1.2, 0) becomes about 0.85 along both, within the half size
             // of 1. If the yaw were ignored, 1.2 would count as outside and no error would come.
             m["boxPoints"][0]["position"] = {1.2, 1.08, 0};
         }},
        {"test.json: startPoints: 1 points, but LAST_STANDING with ALONE needs 2",
         [](Json& m) { m["startPoints"].erase(1); }},
        {"test.json: teamStartPoints: 0 points, but LAST_STANDING with TWO_PLAYERS_TEAM needs 2",
         [](Json& m) { m.erase("teamStartPoints"); }},
        {"test.json: zoneStopPoints[0].newAcceleration: must lie in 0..1",
         [](Json& m) { m["zoneStopPoints"][0]["newAcceleration"] = 2; }},
        {"test.json: navAreas[0].area: must be a whole number from 0 to 62",
         [](Json& m) { m["navAreas"][0]["area"] = 63; }},
        {"test.json: navAreas[0].shape: must be \"box\" or \"cylinder\"",
         [](Json& m) { m["navAreas"][0]["shape"] = "sphere"; }},
    };
    for (const Case& c : cases) {
        Json map = ValidMap();
        c.Break(map);
        const MapParseResult result = ParseMap(map, "test.json", kSmall);
        EXPECT_FALSE(result.Map.has_value()) << c.Expected;
        // This must stop the test when it fails, since the next check reads Errors[0].
        ASSERT_EQ(result.Errors.size(), 1u)
            << c.Expected << "\n first: " << (result.Errors.empty() ? "" : result.Errors[0]);
        EXPECT_NE(result.Errors[0].find(c.Expected), std::string::npos) << result.Errors[0];
    }
}

TEST(MapLoader, ReportsEveryProblemAndTrainingCountsItsBots) {
    Json map = ValidMap();
    map["name"] = 3;
    map["walls"][0]["size"][0] = -1;
    EXPECT_EQ(ParseMap(map, "test.json", kSmall).Errors.size(), 2u);

    // One human and seven bots need eight free-for-all points.
    Json training = ValidMap();
    // With ALONE as the one team mode, the two team points are not measured against anything,
    // which leaves a single error.
    training["modesAllowed"] = {"TRAINING"};
    training["teamModesAllowed"] = {"ALONE"};
    // The default capacities are used here, not kSmall, whose limit of two would hide the need for
    // eight.
    const MapParseResult result = ParseMap(training, "test.json", {});
    ASSERT_EQ(result.Errors.size(), 1u);
    EXPECT_NE(result.Errors[0].find("TRAINING with ALONE needs 8"), std::string::npos) << result.Errors[0];
}

TEST(MapLoader, FileProblems) {
    // The message carries the bare file name, not the path that was asked for.
    EXPECT_EQ(LoadMapFile(CLANQOR_SOURCE_DIR "/no/such/map.json").Errors,
              std::vector<std::string>{"map.json: cannot be read"});
    const MapParseResult notJson = LoadMapFile(CLANQOR_ASSETS_DIR "/maps/README.md");
    ASSERT_EQ(notJson.Errors.size(), 1u);
    EXPECT_NE(notJson.Errors[0].find("README.md: is not valid JSON"), std::string::npos);
    // The root must be an object; an array is reported as an error too.
    EXPECT_FALSE(ParseMap(Json::array(), "x.json").Errors.empty());
}

}  // namespace
}  // namespace arena
