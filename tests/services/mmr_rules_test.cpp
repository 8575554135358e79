/*
 * Pins the rules for ratings, placement scores and match energy with worked numbers. Most tests
 * call free functions on the fixed settings from Rules. The placement tests build their records
 * with Players at a base score of 1000 and read them with Scores, which takes that base off again,
 * so the expected lists show just the points gained. The controller test instead starts real
 * components in a small world over a written configuration file.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "services/match_energy_controller.h"
#include "config/app_configuration.h"
#include "engine/core/log.h"
#include "services/mmr_controller.h"
#include "tests/config/config_test_support.h"

namespace services {
namespace {

using lobby::MatchMode;
using lobby::MatchTeamMode;
using Records = std::vector<mech::PlayerInGameStats>;

// With these values a kill moves 10 points plus 5 for each full 100 the victim is ahead, for at
// most three steps, so between 10 and 25. The placement table runs from first place down.
MMRSettings Rules() {
    MMRSettings s;
    s.MaxRange = 3;
    s.MMRRange = 100;
    s.MMRAugment = 5;
    s.MinMMRToSteal = 10;
    s.ScoresLastStanding = {70, 60, 50, 40, 30, 20, 10};
    return s;
}

// For 1000 against 1250 the gap of 250 holds two full steps, so 10 + 2 * 5 = 20. In the last row
// the gap is 4294967295, which does not fit int32_t, so the subtraction has to be done in a wider
// type.
TEST(MMRSteal, StepsFollowTheStartRatingsTruncatedAndCapped) {
    const struct {
        int32_t Killer, Dead, Amount;
    } cases[] = {
        {1000, 800, 10},   // weaker victim: the minimum
        {1000, 1000, 10},  // equal
        {1000, 1099, 10},  // one point short of a step
        {1000, 1100, 15},  // one step
        {1000, 1250, 20},  // two steps, the rest truncated
        {1000, 9000, 25},  // capped at three steps
        {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 25},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MMRToSteal(Rules(), c.Killer, c.Dead), c.Amount) << c.Killer << " kills " << c.Dead;
    }
    // The range is the divisor of the gap; at 0 there are no steps and the minimum of 10 remains,
    // even for a gap of 5000.
    MMRSettings noRange = Rules();
    noRange.MMRRange = 0;
    EXPECT_EQ(MMRToSteal(noRange, 0, 5000), 10);
}

TEST(MMRSteal, SixteenBitRatingsSaturate) {
    EXPECT_EQ(AfterSteal(100, 5, 10), (std::pair<int16_t, int16_t>(110, -5)));  // below 0 is allowed
    // 32760 + 25 is 32785 and -32765 - 25 is -32790; both stop at the int16_t limits instead of
    // wrapping to the other sign.
    EXPECT_EQ(AfterSteal(32760, -32765, 25), (std::pair<int16_t, int16_t>(32767, -32768)));
}

// 302 / 3 is 100.67 and comes out as 100. No players gives 0 rather than a division by zero.
TEST(MatchRating, MeanOfThePlayersTruncated) {
    EXPECT_EQ(MatchMMR({}), 0.0f);
    const std::vector<int32_t> ratings{100, 101, 101};
    EXPECT_EQ(MatchMMR(ratings), 100.0f);
}

// Ids count from "1" within one list, so a living and a dead list share ids. The functions under
// test are told apart by position and list, not by id.
Records Players(const std::vector<bool>& penalized) {
    Records records;
    for (std::size_t i = 0; i < penalized.size(); ++i) {
        records.emplace_back(std::to_string(i + 1), "p" + std::to_string(i + 1), 0, 1000, penalized[i]);
    }
    return records;
}

std::vector<int32_t> Scores(const Records& records) {
    std::vector<int32_t> scores;
    for (const auto& r : records) scores.push_back(r.Score - 1000);
    return scores;
}

// Three participants take the first three entries, 70, 60 and 50: the living player first, then
// dead[1], then dead[0].
TEST(PlacementScores, ServerKeepsTheTopAndWalksLivingThenDeadFromTheLast) {
    Records living = Players({false});
    Records dead = Players({false, false});  // dead[1] died last, ranks second
    ServerAssignScores(Rules(), MatchMode::LAST_STANDING, MatchTeamMode::ALONE, living, dead);
    EXPECT_EQ(Scores(living), (std::vector<int32_t>{70}));
    EXPECT_EQ(Scores(dead), (std::vector<int32_t>{50, 60}));
}

// The same three players as in the server test get the third to fifth entries, 50, 40 and 30, in
// the same walking order.
TEST(PlacementScores, ClientKeepsAMiddleStretch) {
    Records living = Players({false});
    Records dead = Players({false, false});
    ClientAssignScores(Rules(), MatchMode::LAST_STANDING, MatchTeamMode::ALONE, living, dead);
    EXPECT_EQ(Scores(living), (std::vector<int32_t>{50}));
    EXPECT_EQ(Scores(dead), (std::vector<int32_t>{30, 40}));
}

TEST(PlacementScores, PenalisedRecordsUseNoEntry) {
    Records living = Players({false});
    Records dead = Players({false, true, false});  // walked as dead[2], dead[1] (penalised), dead[0]
    ServerAssignScores(Rules(), MatchMode::LAST_STANDING, MatchTeamMode::ALONE, living, dead);
    EXPECT_EQ(Scores(living), (std::vector<int32_t>{70}));
    // The penalised record gets 0 and the next one continues with 50, not 40.
    EXPECT_EQ(Scores(dead), (std::vector<int32_t>{50, 0, 60}));

    Records allLiving = Players({true, true});
    Records none;
    ServerAssignScores(Rules(), MatchMode::LAST_STANDING, MatchTeamMode::ALONE, allLiving, none);
    EXPECT_EQ(Scores(allLiving), (std::vector<int32_t>{0, 0}));
}

TEST(PlacementScores, OneParticipantScoresOnTheServerOnly) {
    Records server = Players({false}), client = Players({false}), none;
    ServerAssignScores(Rules(), MatchMode::LAST_STANDING, MatchTeamMode::ALONE, server, none);
    ClientAssignScores(Rules(), MatchMode::LAST_STANDING, MatchTeamMode::ALONE, client, none);
    EXPECT_EQ(Scores(server), (std::vector<int32_t>{70}));
    EXPECT_EQ(Scores(client), (std::vector<int32_t>{0}));
}

TEST(PlacementScores, OnlyAFreeForAllLastStandingScoresAndTheMatchsOwnModeDecides) {
    const struct {
        MatchMode Mode;
        MatchTeamMode Team;
        bool Scores;
    } cases[] = {
        {MatchMode::LAST_STANDING, MatchTeamMode::ALONE, true},
        {MatchMode::LAST_STANDING, MatchTeamMode::TWO_PLAYERS_TEAM, false},
        {MatchMode::LAST_STANDING, MatchTeamMode::THREE_PLAYERS_TEAM, false},
        {MatchMode::QUORL_COLLECTION, MatchTeamMode::ALONE, false},
        {MatchMode::TRAINING, MatchTeamMode::ALONE, false},
        {MatchMode::TUTORIAL, MatchTeamMode::ALONE, false},
    };
    for (const auto& c : cases) {
        Records living = Players({false, false}), dead;
        ServerAssignScores(Rules(), c.Mode, c.Team, living, dead);
        // The first table entry is 70, so a score still at 1000 means that nothing was assigned.
        EXPECT_EQ(living[0].Score != 1000, c.Scores) << static_cast<int>(c.Mode) << "/" << static_cast<int>(c.Team);
        // Energy follows the same condition as the scores: a match that costs energy is one that
        // can change them.
        EXPECT_EQ(SpendsEnergy(c.Mode, c.Team), c.Scores);
    }
}

// A value that is no number and a missing key end alike: the start counts as failed, the default
// window stays and the log names the key.
TEST(MMRControllerStart, TakesTheMatchWindowFromTheConfiguration) {
    const struct {
        const char* File;
        bool Fails;
        int32_t Window;
    } cases[] = {
        {"maxMmrDifToMatch=350\n", false, 350},
        {"maxMmrDifToMatch=wide\n", true, MMRSettings{}.MaxMmrDifToMatch},
        {"serverPort=7772\n", true, MMRSettings{}.MaxMmrDifToMatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        config::testing::TempFolder folder;
        folder.Write("application.config", c.File);
        config::testing::TestWorld world;
        engine::GameObject& shell = world.World.CreateGameObject("Application");
        shell.AddComponent<config::AppConfiguration>(folder.Path());
        auto& mmr = shell.AddComponent<MMRController>();
        // The capture must exist before StartComponents, because the controller reads the file and
        // logs during its start.
        engine::LogCapture log;
        world.StartComponents();
        EXPECT_EQ(MMRController::Instance(), &mmr);
        EXPECT_EQ(mmr.StartFailed(), c.Fails);
        EXPECT_EQ(mmr.Settings().MaxMmrDifToMatch, c.Window);
        EXPECT_EQ(log.Contains("\"maxMmrDifToMatch\""), c.Fails);
    }
}

TEST(EnergyTime, ReadsTheServicesLocalTimeAndRefusesAnythingElse) {
    const auto utc = ParseEnergyTime("2030-01-02T03:04:05Z");
    ASSERT_TRUE(utc);
    // 2030-01-02T00:00:00Z is 1893542400, and 3:04:05 adds 11045 seconds.
    EXPECT_EQ(std::chrono::system_clock::to_time_t(*utc), 1893553445);
    EXPECT_TRUE(ParseEnergyTime("2030-01-02T03:04:05"));
    for (const char* bad : {"", "tomorrow", "2030-13-02T03:04:05", "2030-01-02 03:04:05", "2030-01-02T03:04:05+01",
                            "2030-01-02T25:00:00", "2030-01-02T-1:00:00", "1969-12-31T23:59:59Z",
                            "9999-12-31T23:59:59Z"}) {
        EXPECT_FALSE(ParseEnergyTime(bad)) << bad;
    }
}

}  // namespace
}  // namespace services
