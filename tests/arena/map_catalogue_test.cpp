/*
 * Checks the map catalogue in two ways. The first tests load the shipped maps once, share that
 * catalogue, and query it for allowed modes, random choice and navmesh paths. The later ones copy
 * the map files to a temporary folder, write an index of their own and compare the errors that
 * loading returns. A load gives either a catalogue or a list of errors, and maps are known by
 * their position in the index.
 */
#include "arena/map_catalogue.h"
#include "arena/map_loader.h"
#include "engine/nav/nav_crowd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace arena {
namespace {

constexpr int kNavAreaCentre = 0;

const MapCatalogue& Shipped() {
    // A static local is loaded on first use and kept for the whole process, so the tests share one
    // catalogue. The caller gets a reference, which cannot stand for a failed load, so the errors
    // are reported first and the process then ends.
    static const MapCatalogue::LoadResult result = MapCatalogue::Load(CLANQOR_ASSETS_DIR "/maps");
    if (!result.Catalogue) {
        for (const std::string& e : result.Errors)
            ADD_FAILURE() << e;
        std::abort();
    }
    return *result.Catalogue;
}

TEST(ShippedMaps, LoadAndCoverEveryModeAPlayerCanAskFor) {
    const MapCatalogue& maps = Shipped();
    EXPECT_GE(maps.Count(), 3);
    for (const auto& [mode, teamMode] : MapCatalogue::RequestableModes()) {
        EXPECT_FALSE(maps.MapsAllowing(mode, teamMode).empty())
            << ModeName(mode) << "/" << TeamModeName(teamMode);
    }
    // Valid indices run from 0 to Count() - 1. The values just outside both ends give null, not a
    // neighbouring map.
    EXPECT_EQ(maps.Find(-1), nullptr);
    EXPECT_EQ(maps.Find(maps.Count()), nullptr);
    EXPECT_EQ(maps.NavMesh(maps.Count()), nullptr);
}

// Every point a mech or box appears at is on the map's navmesh and can be
// walked to from every other, so no bot starts stuck.
TEST(ShippedMaps, EveryPointIsOnTheNavmeshAndReachable) {
    const MapCatalogue& maps = Shipped();
    for (int i = 0; i < maps.Count(); ++i) {
        const MapData& map = *maps.Find(i);
        ASSERT_NE(maps.NavMesh(i), nullptr) << map.File;
        engine::NavCrowd crowd(maps.NavMesh(i));
        // Start, team start and box points go into one list, so the index in a failure message
        // counts through all three in that order.
        std::vector<MapPoint> points = map.StartPoints;
        points.insert(points.end(), map.TeamStartPoints.begin(), map.TeamStartPoints.end());
        points.insert(points.end(), map.BoxPoints.begin(), map.BoxPoints.end());
        ASSERT_FALSE(points.empty()) << map.File;
        std::vector<glm::vec3> corners;
        for (std::size_t p = 0; p < points.size(); ++p) {
            const glm::vec3 at = points[p].Position;
            // The search reaches 0.5 units, but the found spot may lie at most 0.05 away on the
            // ground. A point 0.3 off the mesh is thus found and still fails. Height is left out
            // of the distance because the mesh need not lie exactly at the point's height.
            const auto snapped = crowd.SamplePosition(at, 0.5f);
            ASSERT_TRUE(snapped.has_value()) << map.File << " point " << p;
            EXPECT_LT(std::hypot(snapped->x - at.x, snapped->z - at.z), 0.05f) << map.File << " point " << p;
            // Paths are asked from the first point only. Where the ground can be walked both ways,
            // two other points are then joined by way of the first, which saves testing each pair.
            EXPECT_EQ(crowd.CalculatePath(points[0].Position, at, corners),
                      engine::NavPathStatus::PathComplete)
                << map.File << " point " << p;
        }
    }
}

TEST(ShippedMaps, RandomMapIsOneThatAllowsTheModes) {
    const MapCatalogue& maps = Shipped();
    using lobby::MatchMode;
    using lobby::MatchTeamMode;
    // Crater (0) allows free-for-all only; Ruins (2) team matches only.
    struct Case {
        MatchMode Mode;
        MatchTeamMode TeamMode;
        std::vector<int> Expected;
    };
    const Case cases[] = {
        {MatchMode::LAST_STANDING, MatchTeamMode::THREE_PLAYERS_TEAM, {1, 2}},
        {MatchMode::LAST_STANDING, MatchTeamMode::ALONE, {0, 1}},
        {MatchMode::TRAINING, MatchTeamMode::ALONE, {0}},
        {MatchMode::QUORL_COLLECTION, MatchTeamMode::TWO_PLAYERS_TEAM, {1, 2}},
    };
    for (const Case& c : cases) {
        // This must hold before the draws below, since Expected is both the number of choices and
        // the list the result is looked up in.
        ASSERT_EQ(maps.MapsAllowing(c.Mode, c.TeamMode), c.Expected);
        // Every outcome of the draw is one of the allowed maps, in order.
        for (int draw = 0; draw < static_cast<int>(c.Expected.size()); ++draw) {
            // Starts at a value no count can have, so the check on it also fails if the picker is
            // never called.
            int asked = -1;
            // The callback is given the number of allowed maps and returns a place in that list,
            // not a map index. For {1, 2} it is asked with 2, and a draw of 1 chooses map 2.
            const int chosen = maps.SelectRandomMap(c.Mode, c.TeamMode, [&](int n) {
                asked = n;
                return draw;
            });
            EXPECT_EQ(asked, static_cast<int>(c.Expected.size()));
            EXPECT_EQ(chosen, c.Expected[static_cast<std::size_t>(draw)]);
        }
    }
    // No map hosts training in teams of three.
    EXPECT_EQ(
        maps.SelectRandomMap(MatchMode::TRAINING, MatchTeamMode::THREE_PLAYERS_TEAM, [](int) { return 0; }),
        -1);
    // A mode value that no map allows ends like a known mode without a map: -1, and no index to
    // use.
    EXPECT_EQ(maps.SelectRandomMap(static_cast<MatchMode>(9), MatchTeamMode::ALONE, [](int) { return 0; }),
              -1);
    // A draw of 5 is outside the two allowed maps {0, 1}. The answer is still an allowed map, 0,
    // and nothing is read past the end of the list.
    EXPECT_EQ(maps.SelectRandomMap(MatchMode::LAST_STANDING, MatchTeamMode::ALONE, [](int) { return 5; }), 0);
}

// The free-for-all maps mark the zone's bands: pricing the inner band sends
// a bot round the outside instead of across the centre.
TEST(ShippedMaps, ZoneBandsCanBePricedOnTheFreeForAllMaps) {
    const MapCatalogue& maps = Shipped();
    for (int i : maps.MapsAllowing(lobby::MatchMode::LAST_STANDING, lobby::MatchTeamMode::ALONE)) {
        // From the first start point to the one most nearly opposite it.
        const std::vector<MapPoint>& starts = maps.Find(i)->StartPoints;
        const glm::vec3 west = starts[0].Position;
        glm::vec3 east = starts[1].Position;
        for (const MapPoint& p : starts) {
            // The sum is the dot product on the ground plane, and the lowest one wins. With west
            // at (10, 0), a start at (0, 10) gives 0 and one at (-10, 0) gives -100, so the latter
            // becomes east.
            if (p.Position.x * west.x + p.Position.z * west.z < east.x * west.x + east.z * west.z)
                east = p.Position;
        }
        // A cost of 1 is the control: it shows that the path does cross the middle when nothing
        // keeps it out. Each cost gets its own crowd, so no price carries over.
        for (float bandCost : {1.0f, 50.0f}) {
            engine::NavCrowd crowd(maps.NavMesh(i));
            ASSERT_TRUE(crowd.SetAreaCost(2, bandCost));
            ASSERT_TRUE(crowd.SetAreaCost(kNavAreaCentre, bandCost));
            std::vector<glm::vec3> corners;
            ASSERT_EQ(crowd.CalculatePath(west, east, corners), engine::NavPathStatus::PathComplete)
                << maps.Find(i)->File;
            // Checks points along the path, not only its corners.
            float closest = 1e9f;
            for (std::size_t c = 1; c < corners.size(); ++c) {
                // A straight path across the middle may have corners only at its two ends, both
                // far from the centre. Each segment is therefore sampled at 21 points, both ends
                // included.
                for (int k = 0; k <= 20; ++k) {
                    const glm::vec3 p =
                        corners[c - 1] + (corners[c] - corners[c - 1]) * (static_cast<float>(k) / 20.0f);
                    closest = std::min(closest, std::hypot(p.x, p.z));
                }
            }
            // Distances are measured from the origin, which the maps are centred on. The cheap
            // path must come within 5 units of it and the dear one must stay more than 9 away, so
            // the gap between the limits rules out a path that hardly changed.
            if (bandCost > 1.0f) {
                EXPECT_GT(closest, 9.0f) << maps.Find(i)->File;
            } else {
                EXPECT_LT(closest, 5.0f) << maps.Find(i)->File;
            }
        }
    }
}

// Gives each test a private folder holding the three shipped map files but no maps.json. A test
// has to call WriteIndex() before it can expect a load to succeed, and may break the index without
// touching the shipped assets.
class CatalogueFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name and the run's seed are part of the folder name, so tests of this fixture
        // do not share a folder. Whatever an earlier run left under the same name is removed
        // before the copy, which would fail on a file that already exists.
        _dir = std::filesystem::temp_directory_path() /
               ("clanqor_maps_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
        for (const char* name : {"crater.json", "canyon.json", "ruins.json"}) {
            std::filesystem::copy_file(std::filesystem::path(CLANQOR_ASSETS_DIR "/maps") / name, _dir / name);
        }
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the next load. Opening it also drops the previous index.
    void WriteIndex(const std::string& text) { std::ofstream(_dir / "maps.json") << text; }
    // Loads the folder afresh on each call, so the answer matches the files as they are at that
    // moment.
    std::vector<std::string> Errors() { return MapCatalogue::Load(_dir).Errors; }

    std::filesystem::path _dir;
};

TEST_F(CatalogueFolder, IndexProblemsAreReported) {
    struct Case {
        const char* Index;
        const char* Expected;
    };
    const Case cases[] = {
        {"{", "maps.json: is not valid JSON"},
        {"{\"maps\": []}", "maps.json: maps: must be a non-empty array"},
        {"{\"maps\": [\"../crater.json\", \"canyon.json\", \"ruins.json\"]}",
         "maps.json: maps[0]: must be the plain name of a .json file"},
        {"{\"maps\": [\"crater.json\", \"missing.json\"]}", "missing.json: cannot be read"},
        // The team-only map alone leaves free-for-all without an arena.
        {"{\"maps\": [\"ruins.json\"]}", "maps.json: maps: no map allows LAST_STANDING with ALONE"},
    };
    for (const Case& c : cases) {
        WriteIndex(c.Index);
        const std::vector<std::string> errors = Errors();
        ASSERT_FALSE(errors.empty()) << c.Index;
        // Only the first error is compared, and only for containing the expected text, so details
        // such as a parser's position may follow it.
        EXPECT_NE(errors[0].find(c.Expected), std::string::npos) << c.Index << " gave: " << errors[0];
    }
    // This comes after the loop because WriteIndex() would create the file again. A missing index
    // must be reported by name, like a missing map.
    std::filesystem::remove(_dir / "maps.json");
    ASSERT_FALSE(Errors().empty());
    EXPECT_NE(Errors()[0].find("maps.json: cannot be read"), std::string::npos);
}

TEST_F(CatalogueFolder, CapacitiesBeyondTheStartPointsAreRefused) {
    WriteIndex("{\"maps\": [\"crater.json\", \"canyon.json\", \"ruins.json\"]}");
    // The control: the same three files load without errors under the default capacities, so the
    // refusal below is due to the raised number alone.
    EXPECT_TRUE(Errors().empty());
    MatchCapacities big;
    // Canyon has 8 team start points, so a match of 12 would leave 4 mechs without a place.
    big.ThreePlayersTeam = 12;
    const auto result = MapCatalogue::Load(_dir, big);
    EXPECT_EQ(result.Catalogue, nullptr);
    ASSERT_FALSE(result.Errors.empty());
    // Canyon is second in the index but the first map that allows teams of three, so the first
    // error names it and not Crater.
    EXPECT_NE(
        result.Errors[0].find(
            "canyon.json: teamStartPoints: 8 points, but LAST_STANDING with THREE_PLAYERS_TEAM needs 12"),
        std::string::npos)
        << result.Errors[0];
}

}  // namespace
}  // namespace arena
