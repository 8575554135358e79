// The referee of a match and the lobby stage before it, on a manual clock
// with fake participants.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "arena/match_lobby_stage.h"
#include "arena/match_manager.h"
#include "engine/core/clock.h"
#include "engine/scene/world.h"
#include "mech/player_mech_controller.h"
#include "tests/support/match_fakes.h"

namespace arena {
namespace {

using lobby::MatchMode;
using lobby::MatchTeamMode;
using lobby::MirrorLobby::Match;
using lobby::MirrorLobby::PlayerRef;
using testsupport::FakeMech;
using testsupport::FakeParticipant;

// Fake match maker for both the referee and the lobby stage. It closes nothing for real:
// CloseMatch only notes the extra value it was given, so a test can check how many closings were
// asked for and with what allowance.
class Registry : public MatchRegistry {
public:
    // Answers IsLive for any match id. A test sets it to false to act out the match maker dropping
    // the match while it runs.
    bool Live = true;
    std::vector<int32_t> Closed;
    int BotsAdded = 0;
    bool IsLive(const std::string&) const override { return Live; }
    void CloseMatch(Match&, int32_t extra) override { Closed.push_back(extra); }
    // Raises the match's own BotCount as well as the tally, because the lobby stage is expected to
    // stop adding once the match is full.
    void AddBot(Match& match) override {
        ++BotsAdded;
        ++match.BotCount;
    }
};

// Counts what the referee asks of its surroundings. Assigning a new Environment clears the
// counters in place, so the object handed to a manager keeps its address.
class Environment : public MatchEnvironment {
public:
    int BoxSpawns = 0, BoxRemovals = 0, Moons = 0, Scored = 0, Uploads = 0, TokenStarts = 0;
    std::vector<std::string> Spent;
    // One delay per removal request. Tests compare the whole vector, which checks the number of
    // requests and their delays together.
    std::vector<double> Removals;
    void SpawnBoosterBoxes(MatchManager&) override { ++BoxSpawns; }
    void RemoveBoosterBoxes(MatchManager&) override { ++BoxRemovals; }
    void SpawnBloodMoon(MatchManager&) override { ++Moons; }
    void StartQuorlTokens(MatchManager&) override { ++TokenStarts; }
    void SpendEnergy(const std::string& id) override { Spent.push_back(id); }
    void AssignScores(MatchManager&) override { ++Scored; }
    void UploadRanking(MatchManager&) override { ++Uploads; }
    void RemoveMatch(MatchManager&, double delay) override { Removals.push_back(delay); }
};

// Fake bot side of a match. The mechs are stored by value and handed out as pointers, so Mechs
// must be resized before the match starts and left at that size afterwards.
class Bots : public MatchBots {
public:
    std::vector<FakeMech> Mechs;
    int Initialized = 0, Started = 0;
    void InitializeBot(MatchManager&, int) override { ++Initialized; }
    void StartMatch() override { ++Started; }
    // Returns dead mechs too, so the referee has to leave them out of its own count of the living.
    std::vector<MatchMech*> ActiveBots() override {
        std::vector<MatchMech*> out;
        for (auto& m : Mechs) out.push_back(&m);
        return out;
    }
};

// Shared base of the referee, Quorl and lobby tests. NewMatch builds the match data, Manager puts
// a referee on it and Run lets time pass; the fakes then hold what happened.
class MatchRulesTest : public ::testing::Test {
protected:
    // Builds a match whose humans all have a mech and are in the match, in alternating teams: four
    // humans get teams 0, 1, 0, 1. They are appended to players, so a test that builds a second
    // match clears that list first if it wants index 0 to be the new match's first human.
    std::shared_ptr<Match> NewMatch(int humans, MatchMode mode = MatchMode::LAST_STANDING,
                                    MatchTeamMode team = MatchTeamMode::ALONE, bool publicMatch = true) {
        auto match = std::make_shared<Match>("MATCH", PlayerRef(), mode, team, publicMatch, int16_t{6}, false, true,
                                             int16_t{0});
        match->Admin.Reset();
        for (int i = 0; i < humans; ++i) {
            auto& p = world.CreateGameObject("Player").AddComponent<FakeParticipant>();
            p.Id = "user-" + std::to_string(i);
            p.HasMech = true;
            p.InTheMatch = true;
            p.MechState.Team = static_cast<int16_t>(i % 2);
            players.push_back(&p);
            match->Players->push_back(PlayerRef(&p));
        }
        return match;
    }

    // Initializes the referee but does not start it. Settings that depend on BotCount must be on
    // the match before this call; a null bots pointer means a match without a bot side.
    MatchManager& Manager(std::shared_ptr<Match> match, MatchBots* bots = nullptr) {
        auto& object = world.CreateGameObject("Match");
        auto& manager = object.AddComponent<MatchManager>();
        manager.Initialize(std::move(match), registry, environment, bots);
        return manager;
    }

    // Moves the clock in frames of 0.02 s. Durations in the tests end a little past a deadline,
    // such as 15.1 for 15 s, so that the frame reaching it is surely included.
    void Run(double seconds) { world.RunFor(seconds, 0.02); }

    // Declared before the world, which is constructed from it; members are initialised in the
    // order of declaration.
    engine::ManualClock clock;
    engine::World world{clock, 11};
    Registry registry;
    Environment environment;
    std::vector<FakeParticipant*> players;
};

// ---- the referee ----

TEST_F(MatchRulesTest, EachModeGetsItsSetUpAndEndCondition) {
    // One row per mode and team form, with the calls expected from a single StartMatch. Energy is
    // spent once per human, so two humans give 2, and only in the LAST_STANDING row.
    struct Case {
        MatchMode Mode;
        MatchTeamMode Team;
        int Boxes, Moons, Tokens;
        size_t EnergySpent;
        // Whether a match of two ends once one of them is dead. In these rows that holds for the
        // free-for-all forms of LAST_STANDING and TRAINING.
        bool EndsWhenOneIsLeft;
    };
    const Case cases[] = {
        {MatchMode::LAST_STANDING, MatchTeamMode::ALONE, 1, 1, 0, 2, true},
        {MatchMode::TRAINING, MatchTeamMode::ALONE, 1, 1, 0, 0, true},
        {MatchMode::QUORL_COLLECTION, MatchTeamMode::ALONE, 0, 0, 1, 0, false},
        {MatchMode::TUTORIAL, MatchTeamMode::ALONE, 1, 0, 0, 0, false},
        {MatchMode::QUORL_COLLECTION, MatchTeamMode::THREE_PLAYERS_TEAM, 0, 0, 1, 0, false},
        {MatchMode::TRAINING, MatchTeamMode::THREE_PLAYERS_TEAM, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        // Joins mode and team in one number so that a failure can be traced to its row.
        SCOPED_TRACE(static_cast<int>(c.Mode) * 10 + static_cast<int>(c.Team));
        // Counters and players carry over from the previous row, so both are cleared before the
        // new match is built.
        environment = Environment();
        players.clear();
        auto& manager = Manager(NewMatch(2, c.Mode, c.Team));
        manager.StartMatch();
        EXPECT_TRUE(manager.Active);
        EXPECT_EQ(environment.BoxSpawns, c.Boxes);
        EXPECT_EQ(environment.Moons, c.Moons);
        EXPECT_EQ(environment.TokenStarts, c.Tokens);
        EXPECT_EQ(environment.Spent.size(), c.EnergySpent);
        players[1]->MechState.Dead = true;
        // Goes beyond 15.1 s, the time within which the other tests already see a decided match
        // end.
        Run(16.0);
        EXPECT_EQ(manager.MatchEnd, c.EndsWhenOneIsLeft);
        // The old referee shares the environment with the next row. The extra frame lets its
        // destruction take effect before the counters are used again.
        world.Destroy(&manager.GetGameObject());
        world.Frame();
    }
}

// The match starts when as many different mechs are ready as it has players. One mech reporting
// twice counts as 1 of 2, and the second mech tips it over; a direct StartMatch and a late report
// then change nothing.
TEST_F(MatchRulesTest, StartMatchRunsOnceAndReadyRepeatsCountOnce) {
    auto& manager = Manager(NewMatch(2));
    auto& mechObject = world.CreateGameObject("Mech", &manager.GetTransform());
    auto& mech = mechObject.AddComponent<mech::PlayerMechController>();
    manager.PlayerReadyToPlay(mech);
    manager.PlayerReadyToPlay(mech);
    EXPECT_EQ(manager.ReadyPlayerCount(), 1);
    EXPECT_FALSE(manager.Active);
    auto& other = world.CreateGameObject("Mech", &manager.GetTransform()).AddComponent<mech::PlayerMechController>();
    other.PlayerReady();  // through the mech's own parent link
    EXPECT_TRUE(manager.Active);
    EXPECT_EQ(players[0]->MechState.Started, 1);
    manager.StartMatch();
    manager.PlayerReadyToPlay(other);
    EXPECT_EQ(players[0]->MechState.Started, 1);
    // One entry for each of the two humans. A second start would have made it four.
    EXPECT_EQ(environment.Spent.size(), 2u);
}

// Nobody reports ready here, so only the 15 s fallback can start the match: at 14.9 s it is still
// waiting, at 15.1 s it runs although one player has no mech.
TEST_F(MatchRulesTest, TheFallbackStartsWithTheMechsThatExistOrClosesAnEmptyMatch) {
    auto& manager = Manager(NewMatch(2));
    players[1]->HasMech = false;
    Run(14.9);
    EXPECT_FALSE(manager.Active);
    Run(0.2);
    EXPECT_TRUE(manager.Active);

    // The first match stays in the world and shares the environment, so the single removal
    // expected below covers both matches. Clearing the list makes players[0] a human of the empty
    // match.
    players.clear();
    auto& empty = Manager(NewMatch(2));
    // Changed after the referee was initialized, so the mechs have to be looked up when the
    // fallback fires and not remembered from the set-up.
    for (auto* p : players) p->HasMech = false;
    Run(15.1);
    EXPECT_FALSE(empty.Active);
    EXPECT_TRUE(empty.MatchEnd);
    EXPECT_EQ(environment.Removals, std::vector<double>{3.0});
    EXPECT_EQ(players[0]->EndGames, 1);
}

// Both mechs die with no frame between them, so one check goes from two living to none and never
// sees a single survivor. Nobody is told of surviving, yet the scores and the ranking are still
// handled once.
TEST_F(MatchRulesTest, TheLastTwoDyingInOneCheckEndWithNoSurvivor) {
    auto& manager = Manager(NewMatch(2));
    manager.StartMatch();
    // The first check finds both alive: it shows the count of 2 and lets the match go on. The 2 s
    // run further down is enough to reach a later check.
    Run(15.1);
    EXPECT_FALSE(manager.MatchEnd);
    EXPECT_EQ(players[0]->MechState.LivingShown, 2);
    players[0]->MechState.Dead = true;
    players[1]->MechState.Dead = true;
    Run(2.0);
    EXPECT_TRUE(manager.MatchEnd);
    EXPECT_EQ(manager.CurrentPlayersInMatchAlive, 0);
    EXPECT_EQ(players[0]->MechState.LivingStates, 0);
    EXPECT_EQ(players[0]->ScoresAssigned, 1);
    EXPECT_EQ(environment.Scored, 1);
    EXPECT_EQ(environment.Uploads, 1);
    EXPECT_EQ(players[1]->LeftView, 1);
}

TEST_F(MatchRulesTest, ASurvivingBotEndsTheMatchAndBecomesImmune) {
    Bots bots;
    bots.Mechs.resize(2);
    auto match = NewMatch(1);
    // Set before the referee exists, because initializing it calls InitializeBot once for each bot
    // counted here.
    match->BotCount = 2;
    auto& manager = Manager(match, &bots);
    EXPECT_EQ(bots.Initialized, 2);
    manager.StartMatch();
    EXPECT_EQ(bots.Started, 1);
    // Leaves bot 1 as the only living mech of three, so the end has to come from counting humans
    // and bots together.
    players[0]->MechState.Dead = true;
    bots.Mechs[0].Dead = true;
    Run(15.1);
    EXPECT_TRUE(manager.MatchEnd);
    EXPECT_EQ(bots.Mechs[1].LivingStates, 1);
    EXPECT_TRUE(bots.Mechs[1].Immune);
    EXPECT_FALSE(bots.Mechs[0].Immune);
}

TEST_F(MatchRulesTest, TeamsOfThreeCountHumansOnlyAndAnEmptyCheckGivesTeamOne) {
    struct Case {
        std::vector<bool> Dead;  // by player index; even indices are team 0
        bool Ends;
    };
    const Case cases[] = {
        {{false, false, false, false}, false},
        {{true, false, true, false}, true},  // team 0 gone: team 1 wins
        {{false, true, false, true}, true},  // team 1 gone
        {{true, true, true, true}, true},    // both gone
    };
    for (const Case& c : cases) {
        players.clear();
        environment = Environment();
        Bots bots;
        bots.Mechs.resize(3);  // bots never keep a team alive
        auto& manager = Manager(NewMatch(4, MatchMode::LAST_STANDING, MatchTeamMode::THREE_PLAYERS_TEAM), &bots);
        manager.StartMatch();
        // Row two, for example, kills players 0 and 2, who are both of team 0, and leaves players
        // 1 and 3 of team 1.
        for (size_t i = 0; i < c.Dead.size(); ++i) players[i]->MechState.Dead = c.Dead[i];
        Run(15.1);
        EXPECT_EQ(manager.MatchEnd, c.Ends);
        if (c.Ends) {
            EXPECT_EQ(players[0]->TeamEndGames, 1);
            EXPECT_EQ(environment.Scored, 0);  // no scores for a team match
            EXPECT_EQ(environment.Removals, std::vector<double>{3.0});
        }
        world.Destroy(&manager.GetGameObject());
        world.Frame();
    }
}

// Spectators and the admin are not in the player list, so each has to be told separately. The
// second call names the other team and must be ignored: everybody hears of exactly one end.
TEST_F(MatchRulesTest, ATeamMatchEndReachesSpectatorsAndTheAdmin) {
    auto match = NewMatch(2, MatchMode::LAST_STANDING, MatchTeamMode::THREE_PLAYERS_TEAM);
    auto& watcher = world.CreateGameObject("Watcher").AddComponent<FakeParticipant>();
    auto& admin = world.CreateGameObject("Admin").AddComponent<FakeParticipant>();
    match->Spectators->push_back(PlayerRef(&watcher));
    // Set after NewMatch, which leaves the match without an admin.
    match->Admin = PlayerRef(&admin);
    auto& manager = Manager(match);
    manager.EndTeamMatch(1);
    manager.EndTeamMatch(0);
    EXPECT_EQ(watcher.TeamEndGames, 1);
    EXPECT_EQ(admin.TeamEndGames, 1);
    EXPECT_EQ(players[1]->TeamEndGames, 1);
}

// Leaving moves the entry from the living to the dead with its penalty flag false. Repeating the
// call must not add a second entry, and neither may a leaver after the match has ended.
TEST_F(MatchRulesTest, ALivingLeaverMovesToTheDeadUnpenalisedAndOnlyOnce) {
    auto& manager = Manager(NewMatch(3));
    manager.StartMatch();
    manager.AddLivingPlayer("user-2", "name", 0, 0, false);
    // The living entry was made with zeros. Values set only now prove that the dead entry takes
    // its kills and rating from the mech at the moment of leaving.
    players[2]->MechState.Kills = 3;
    players[2]->MechState.Rating = 1234;
    manager.DisconnectLivingPlayer(*players[2]);
    manager.DisconnectLivingPlayer(*players[2]);
    EXPECT_TRUE(manager.LivingPlayers.empty());
    ASSERT_EQ(manager.DeadPlayers.size(), 1u);
    EXPECT_EQ(manager.DeadPlayers[0], mech::PlayerInGameStats("user-2", "name", 3, 1234, false));
    manager.EndMatch();
    manager.DisconnectLivingPlayer(*players[1]);
    EXPECT_EQ(manager.DeadPlayers.size(), 1u);
}

// The dead are kept in the order they died and read backwards: a dies, then b, while c lives,
// which gives c, b, a.
TEST_F(MatchRulesTest, PlacementIsSurvivorsThenTheLastToDieFirst) {
    auto& manager = Manager(NewMatch(0));
    manager.AddDeadPlayer("a", "a", 0, 0, false);
    manager.AddDeadPlayer("b", "b", 0, 0, false);
    manager.AddLivingPlayer("c", "c", 0, 0, false);
    std::vector<std::string> order;
    for (const auto& r : manager.PlacementOrder()) order.push_back(r.Id);
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(MatchRulesTest, AMatchClosedByTheMatchMakerEndsAtTheNextFrame) {
    auto& manager = Manager(NewMatch(2, MatchMode::QUORL_COLLECTION));
    manager.StartMatch();
    Run(1.0);
    EXPECT_GT(manager.MatchTimer, 0.9f);
    registry.Live = false;
    // Exactly one frame, so the liveness check has to happen in every frame and not on the slower
    // check of the living.
    Run(0.02);
    EXPECT_FALSE(manager.Active);
    EXPECT_TRUE(manager.MatchEnd);
    EXPECT_EQ(players[0]->EndGames, 1);
}

// The start spawns the boxes once; by 15.1 s they have been removed and spawned again, hence one
// removal and two spawns. An abandoned tutorial is removed with delay 0, not the 3 s of a match
// that was closed or won.
TEST_F(MatchRulesTest, ATutorialRenewsItsBoxesAndGoesWhenItsPlayersHaveLeft) {
    auto match = NewMatch(1, MatchMode::TUTORIAL, MatchTeamMode::ALONE, false);
    auto& manager = Manager(match);
    manager.StartMatch();
    Run(15.1);
    EXPECT_EQ(environment.BoxRemovals, 1);
    EXPECT_EQ(environment.BoxSpawns, 2);
    // The referee shares this match object, so emptying the list here is what it sees as everyone
    // having left.
    match->Players->clear();
    Run(10.0);
    EXPECT_EQ(environment.Removals, std::vector<double>{0.0});
    EXPECT_FALSE(manager.Active);
}

// ---- the Quorl collection ----

class QuorlRulesTest : public MatchRulesTest {
protected:
    // A started Quorl match of `humans` and two bots (of teams 0 and 1), won
    // at the time limit after 30 s.
    MatchManager& QuorlMatch(MatchTeamMode team, int humans, Bots& bots) {
        // Called once per table row, so it first drops the players and counters of the row before.
        players.clear();
        environment = Environment();
        bots.Mechs.resize(2);
        bots.Mechs[0].Team = 0;
        bots.Mechs[1].Team = 1;
        auto match = NewMatch(humans, MatchMode::QUORL_COLLECTION, team);
        match->BotCount = 2;
        auto& manager = Manager(match, &bots);
        // Has to be set between Initialize and StartMatch, so that the shorter limit is in place
        // when the match begins.
        manager.Quorl.TimeLimit = 30.0f;
        manager.StartMatch();
        return manager;
    }
    // Gives the humans, then the bots, their tokens; the mechs in that order.
    std::vector<FakeMech*> HoldTokens(Bots& bots, const std::vector<uint16_t>& tokens) {
        std::vector<FakeMech*> mechs;
        for (auto* p : players)
            mechs.push_back(&p->MechState);
        for (auto& b : bots.Mechs)
            mechs.push_back(&b);
        // Index i is the mech index used in the tables: with three humans, 0 to 2 are humans and 3
        // and 4 are bots. at() throws if a row lists too few tokens.
        for (size_t i = 0; i < mechs.size(); ++i)
            mechs[i]->Tokens = tokens.at(i);
        return mechs;
    }
};

// Nine tokens do not end the match and ten do, whether a human or a bot holds them. At the time
// limit the most tokens win, however few they are.
TEST_F(QuorlRulesTest, AFreeForAllEndsAtTheTargetOrTheTimeLimitWithTheMostTokensFirst) {
    struct Case {
        const char* Name;
        std::vector<uint16_t> Tokens;  // humans 0-2, then bots 0-1
        double Seconds;
        bool Ends;
        // Most tokens first, and a tie keeps the mech order. In the last row the tokens 3, 2, 5, 2
        // of mechs 0, 1, 3, 4 give 3, 0, 1, 4, with human 1 before bot 4.
        std::vector<int> Order;  // survivors by mech index
    };
    const Case cases[] = {
        {"below the target", {3, 9, 0, 5, 0}, 20.0, false, {}},
        {"a bot reaches the target", {3, 9, 0, 10, 0}, 15.1, true, {3, 1, 0, 4}},
        {"a human reaches it", {3, 10, 0, 5, 0}, 15.1, true, {1, 3, 0, 4}},
        {"the time runs out", {3, 2, 0, 5, 2}, 31.0, true, {3, 0, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Bots bots;
        auto& manager = QuorlMatch(MatchTeamMode::ALONE, 3, bots);
        const std::vector<FakeMech*> mechs = HoldTokens(bots, c.Tokens);
        std::vector<const FakeMech*> survivors;
        // All mechs share one list, so it holds the order in which survivors were named across
        // humans and bots.
        for (FakeMech* mech : mechs)
            mech->Survivors = &survivors;
        // Mech 2 therefore appears in none of the expected orders.
        players[2]->MechState.Dead = true;  // dropped what it held
        Run(c.Seconds);
        EXPECT_EQ(manager.MatchEnd, c.Ends);
        std::vector<int> order;
        for (const FakeMech* s : survivors)
            order.push_back(static_cast<int>(std::find(mechs.begin(), mechs.end(), s) - mechs.begin()));
        EXPECT_EQ(order, c.Order);
        if (c.Ends) {
            EXPECT_EQ(environment.Scored, 1);
            EXPECT_EQ(environment.Uploads, 1);
            // Bot 0 is not first in every ending row, so this shows that immunity goes to the
            // survivors and not just to the winner.
            EXPECT_TRUE(bots.Mechs[0].Immune);
        }
        world.Destroy(&manager.GetGameObject());
        world.Frame();
    }
}

// A team's tokens are the sum over its humans and its bot. Sums of 10 and 10 leave the match
// running; 12 + 8 ends it for team 0, and 10 + 5 + 5 ends it for team 1 only if the bot is
// counted. A tie at the time limit goes to team 1.
TEST_F(QuorlRulesTest, ATeamMatchGoesToTheTeamThatCollectsBotsIncluded) {
    struct Case {
        const char* Name;
        std::vector<uint16_t> Tokens;  // humans 0-3 (teams 0, 1, 0, 1), then bots of teams 0 and 1
        double Seconds;
        const char* Winner;  // nullptr: still running
    };
    const Case cases[] = {
        {"nobody near the target", {5, 5, 5, 5, 0, 0}, 20.0, nullptr},
        {"team 0 reaches it", {12, 5, 8, 5, 0, 0}, 15.1, "Team 0 Win"},
        {"team 1 reaches it with its bot", {0, 10, 0, 5, 0, 5}, 15.1, "Team 1 Win"},
        {"the time runs out, team 0 ahead", {4, 1, 0, 1, 0, 0}, 31.0, "Team 0 Win"},
        {"the time runs out on a tie", {2, 2, 0, 0, 0, 0}, 31.0, "Team 1 Win"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Bots bots;
        auto& manager = QuorlMatch(MatchTeamMode::THREE_PLAYERS_TEAM, 4, bots);
        HoldTokens(bots, c.Tokens);
        Run(c.Seconds);
        EXPECT_EQ(manager.MatchEnd, c.Winner != nullptr);
        // Player 3 is of team 1, so the rows won by team 0 show that the losers get the same text.
        EXPECT_EQ(players[3]->TeamText, c.Winner ? c.Winner : "");
        EXPECT_EQ(environment.Scored, 0);  // a team match is not scored
        world.Destroy(&manager.GetGameObject());
        world.Frame();
    }
}

// ---- the lobby stage ----

class LobbyStageTest : public MatchRulesTest {
protected:
    MatchLobbyStage& Stage(std::shared_ptr<Match> match, int32_t extra = 0) {
        auto& stage = world.CreateGameObject("Stage").AddComponent<MatchLobbyStage>();
        // Replaces the settings before the stage starts. The tests rely on a countdown from 30 s
        // that a join lengthens by 10 s.
        stage.Settings = {30, 10, 20};
        stage.StartLobbyStage(std::move(match), extra, registry);
        return stage;
    }
};

TEST_F(LobbyStageTest, JoinsLengthenTheCountdownFiveTimesAtMost) {
    // The first sync starts the countdown and is not one of the five that lengthen it. The first
    // of those finds 5.1 s left, makes it 15.1 and sends 15; 5 s later 10.1 becomes 20.1 and sends
    // 20.
    auto match = NewMatch(1);
    auto& stage = Stage(match);
    stage.SyncLobbyTimers();
    EXPECT_EQ(players[0]->Timers.back(), 30);
    Run(24.9);
    // 5.1 s left (the fraction is dropped when sent), then each join adds 10 s (capped at 30) while 5 s pass between joins.
    const std::vector<int16_t> expected = {15, 20, 25, 30, 30};
    for (int16_t e : expected) {
        stage.SyncLobbyTimers();
        EXPECT_EQ(players[0]->Timers.back(), e);
        Run(5.0);
    }
}

// One sync starts the countdown, five lengthen it and the next must do nothing. After a reset the
// timer reads -1, and the next sync begins again at 30.
TEST_F(LobbyStageTest, TheSixthJoinLeavesTheCountdownAlone) {
    auto& stage = Stage(NewMatch(2));
    stage.SyncLobbyTimers();
    for (int i = 0; i < 5; ++i) stage.SyncLobbyTimers();
    // Brings the timer below its cap of 30. At the cap, a join that wrongly added time would go
    // unnoticed.
    Run(0.5);
    const float before = stage.TimerLobby();
    stage.SyncLobbyTimers();
    EXPECT_FLOAT_EQ(stage.TimerLobby(), before);
    stage.ResetLobbyTimer();
    EXPECT_EQ(stage.TimerLobby(), -1.0f);
    stage.SyncLobbyTimers();
    EXPECT_EQ(players[0]->Timers.back(), 30);
}

// With an allowance of 0 a lone player's match is closed after 20 s. With 50 it gets its first bot
// within about a second and fills up instead.
TEST_F(LobbyStageTest, AOnePlayerMatchWithoutAllowanceIsClosedElseBotsFillIt) {
    auto lonely = NewMatch(1);
    Stage(lonely, 0);
    Run(20.1);
    EXPECT_EQ(registry.Closed, std::vector<int32_t>{0});
    EXPECT_EQ(registry.BotsAdded, 0);

    auto widened = NewMatch(1);
    Stage(widened, 50);
    Run(1.1);
    EXPECT_EQ(registry.BotsAdded, 1);
    Run(30.0);
    EXPECT_EQ(widened->BotCount, 5);  // full: one human and five bots
    // The first stage is still running in this world, so a total of 1 means that it closed its
    // match only once and that the widened match was not closed.
    EXPECT_EQ(registry.Closed.size(), 1u);
}

TEST_F(LobbyStageTest, APrivateMatchNeitherClosesNorGetsBots) {
    auto& stage = Stage(NewMatch(1, MatchMode::LAST_STANDING, MatchTeamMode::ALONE, false));
    stage.SyncLobbyTimers();
    // Twice the length of the countdown and well past the 20 s after which a public match with one
    // player is closed.
    Run(60.0);
    EXPECT_TRUE(registry.Closed.empty());
    EXPECT_EQ(registry.BotsAdded, 0);
    EXPECT_TRUE(players[0]->Timers.empty());
}

// Repeated syncs sample the closing time 200 times, since one value would say little about a
// range. Casting to int and back changes nothing only for whole numbers.
TEST_F(LobbyStageTest, CloseTimesAreWholeSecondsInTheirRanges) {
    auto& stage = Stage(NewMatch(2));
    for (int i = 0; i < 200; ++i) {
        stage.SyncLobbyTimers();
        const float t = stage.TimerClose();
        EXPECT_EQ(t, static_cast<float>(static_cast<int>(t)));
        EXPECT_GE(t, 5.0f);
        EXPECT_LE(t, 19.0f);
    }
}

}  // namespace
}  // namespace arena
