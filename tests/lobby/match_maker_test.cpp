/*
 * Drives a MatchMaker inside a small simulated world and checks both sides of each call: the
 * result code and output arguments the caller gets, and what the fake members were told. The
 * fixture builds the world, the maker and numbered members, and its Host and Search helpers cover
 * the usual public free-for-all path. Tests then push a match through hosting, joining, beginning,
 * leaving and closing, mostly re-reading the shared match record from FindMatch after each step.
 * Settings are changed directly on the maker between calls, so the order of assignments and calls
 * inside a test matters.
 */
#include "lobby/match_maker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "config/app_configuration.h"
#include "tests/config/config_test_support.h"
#include "tests/lobby/fake_member.h"

namespace lobby {
namespace {

using MirrorLobby::PlayerRef;
using test::FakeMember;

// GoogleTest builds a new fixture for each test, so matches, member numbers and the list of begun
// matches start empty. Expected values throughout rely on the two settings made here: a rating
// window of 100 and six places in a free-for-all.
class MatchMakerTest : public ::testing::Test {
protected:
    MatchMakerTest() {
        auto& object = world.CreateGameObject("MatchMaker");
        maker = &object.AddComponent<MatchMaker>();
        maker->Settings.MaxMmrDifToMatch = 100;
        maker->Settings.AloneMaxPlayers = 6;
        // Records each begun match in order, which lets tests check both that a match began and
        // that it did not begin twice.
        maker->OnBeginMatch = [this](const auto& match) { begun.push_back(match->MatchId); };
        // The settings and the callback are in place before the first frame runs, so the maker's
        // first update already sees them.
        world.Frame();
    }

    // Without an id the member gets the next number: the first call yields "user-1", the second
    // "user-2". An explicit id leaves the counter alone. The default rating is the same for
    // everyone, so members made without arguments always differ by zero.
    FakeMember& Member(int32_t rating = 1000, std::string id = "") {
        auto& object = world.CreateGameObject("Player");
        auto& member = object.AddComponent<FakeMember>();
        member.Rating = rating;
        member.Id = id.empty() ? "user-" + std::to_string(++_members) : id;
        return member;
    }

    // Hosts a public free-for-all and returns its identifier.
    std::string Host(FakeMember& host, bool publicMatch = true, MatchMode mode = MatchMode::LAST_STANDING,
                     MatchTeamMode team = MatchTeamMode::ALONE, bool isPlayer = true) {
        // HostGame writes the host's place here; this helper drops it. The check below is an
        // EXPECT because the ASSERT macros return void and cannot be used in a function that
        // returns a string.
        int16_t index = -1;
        const std::string id = maker->GetRandomMatchId();
        EXPECT_TRUE(maker->HostGame(id, PlayerRef(&host), publicMatch, mode, team, index, isPlayer, true, 0));
        return id;
    }

    // For tests that care only about the result code: the place and the identifier found are
    // dropped. Mode and team match Host's defaults, so it looks for the kind of match Host opens.
    // The extra value is added to the rating window.
    MatchResult Search(FakeMember& member, int32_t extra = 0) {
        int16_t index = -1;
        std::string id;
        bool publicId = false;
        return maker->SearchPublicGame(PlayerRef(&member), index, id, MatchMode::LAST_STANDING, MatchTeamMode::ALONE,
                                       publicId, extra);
    }

    // Must stay declared before the world, because members are initialized in declaration order
    // and the world is constructed from the clock.
    engine::ManualClock clock;
    engine::World world{clock, 7};
    MatchMaker* maker = nullptr;
    std::vector<std::string> begun;

private:
    int _members = 0;
};

TEST(MatchMakerSettings, TheLobbyCountdownsComeFromTheConfigurationWhenItSetsThem) {
    struct Case {
        const char* lines;
        int16_t countdown, perJoin, close;
        bool logsAnError;
    };
    // Expected fallbacks are read from a default-constructed settings object rather than written
    // as numbers, so changing a default does not break the table.
    const arena::LobbyStageSettings defaults;
    const Case cases[] = {
        {"", defaults.TimeToWaitForPublicMatch, defaults.TimeToWaitJoinForPublicMatch, defaults.TimeToClose, false},
        {"lobbyCountdownSeconds=45\nlobbyCountdownPerJoinSeconds=5\nlobbyCloseSeconds=12\n", 45, 5, 12, false},
        {"lobbyCountdownSeconds=0\n", defaults.TimeToWaitForPublicMatch, defaults.TimeToWaitJoinForPublicMatch,
         defaults.TimeToClose, true},
        {"lobbyCloseSeconds=soon\n", defaults.TimeToWaitForPublicMatch, defaults.TimeToWaitJoinForPublicMatch,
         defaults.TimeToClose, true},
    };
    // Each row gets its own folder, world and maker, so no value carries over. Zero seconds and
    // the word "soon" are both rejected: the default stays and an error is logged. An empty file
    // also keeps the defaults, but silently.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        config::testing::TempFolder folder;
        folder.Write(config::AppConfiguration::FileName, c.lines);
        engine::ManualClock clock;
        engine::World world{clock, 7};
        // The capture has to exist before the components are added and the frame runs, or errors
        // logged while the configuration is read would be missed.
        engine::LogCapture capture;
        world.CreateGameObject("Configuration").AddComponent<config::AppConfiguration>(folder.Path());
        MatchMaker& maker = world.CreateGameObject("MatchMaker").AddComponent<MatchMaker>();
        world.Frame();
        EXPECT_EQ(maker.Settings.LobbyStage.TimeToWaitForPublicMatch, c.countdown);
        EXPECT_EQ(maker.Settings.LobbyStage.TimeToWaitJoinForPublicMatch, c.perJoin);
        EXPECT_EQ(maker.Settings.LobbyStage.TimeToClose, c.close);
        const auto entries = capture.Entries();
        // Only an Error entry whose text contains "lobby" counts, so unrelated log lines neither
        // satisfy nor fail a row.
        const bool errorNamesAKey = std::any_of(entries.begin(), entries.end(), [](const engine::LogEntry& e) {
            return e.Level == engine::LogLevel::Error && e.Text.find("lobby") != std::string::npos;
        });
        EXPECT_EQ(errorNamesAKey, c.logsAnError);
    }
}

TEST_F(MatchMakerTest, IdentifiersAreFiveSymbolsOfTheAlphabetAndNeverALiveOne) {
    // Symbols 0 to 25 stand for A to Z and 26 to 35 for the digits 0 to 9. The ten leading zeros
    // spell "AAAAA" twice; the last five draws, 25, 26, 35, 1, 2, spell "Z09BC" and touch both
    // ends of each range.
    std::vector<int> draws = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 25, 26, 35, 1, 2};
    size_t next = 0;
    maker->DrawIdSymbol = [&] { return draws[next++ % draws.size()]; };
    EXPECT_EQ(maker->GetRandomMatchId(), "AAAAA");
    auto& host = Member();
    // Drawing an identifier does not reserve it. It becomes taken only once a match is hosted
    // under it, hence this step before the second draw.
    int16_t index = -1;
    ASSERT_TRUE(maker->HostGame("AAAAA", PlayerRef(&host), true, MatchMode::LAST_STANDING, MatchTeamMode::ALONE, index,
                                true, true, 0));
    // Rewinds the script, so the next identifier is drawn as "AAAAA" twice, refused both times,
    // and accepted on the third round.
    next = 0;
    // "AAAAA" is live now: the whole draw repeats.
    EXPECT_EQ(maker->GetRandomMatchId(), "Z09BC");
    // Covers the empty string, one symbol too few, one too many, lower case, and characters
    // outside the alphabet at the right length.
    for (const char* bad : {"", "AAAA", "AAAAAA", "aaaaa", "AA-AA", "AA AA"})
        EXPECT_FALSE(MatchMaker::IsMatchIdShape(bad)) << bad;
}

// With an even source, the chance that a given symbol is absent after 4000 draws is (35/36)^4000,
// about 1 in 10^49, so requiring all 36 does not make the test flaky.
TEST_F(MatchMakerTest, TheCryptographicSourceCoversTheWholeAlphabet) {
    std::set<int> seen;
    for (int i = 0; i < 4000; ++i) {
        const int symbol = CryptoIdSymbol();
        ASSERT_GE(symbol, 0);
        ASSERT_LE(symbol, 35);
        seen.insert(symbol);
    }
    EXPECT_EQ(seen.size(), 36u);
}

// Capacity and playability are separate answers: a combination that cannot be played may still
// report a capacity, such as 4 for teams of two. In these rows the mode changes the capacity only
// for solo training, which takes 1; an unknown team mode gives -1.
TEST_F(MatchMakerTest, CapacitiesAndPlayableCombinations) {
    struct Case {
        MatchMode Mode;
        MatchTeamMode Team;
        bool Playable;
        int16_t Capacity;
    };
    const Case cases[] = {
        {MatchMode::LAST_STANDING, MatchTeamMode::ALONE, true, 6},
        {MatchMode::QUORL_COLLECTION, MatchTeamMode::ALONE, true, 6},
        {MatchMode::TRAINING, MatchTeamMode::ALONE, true, 1},
        {MatchMode::TUTORIAL, MatchTeamMode::ALONE, true, 6},
        {MatchMode::LAST_STANDING, MatchTeamMode::THREE_PLAYERS_TEAM, true, 6},
        {MatchMode::QUORL_COLLECTION, MatchTeamMode::THREE_PLAYERS_TEAM, true, 6},
        {MatchMode::TRAINING, MatchTeamMode::THREE_PLAYERS_TEAM, false, 6},
        {MatchMode::TUTORIAL, MatchTeamMode::THREE_PLAYERS_TEAM, false, 6},
        {MatchMode::LAST_STANDING, MatchTeamMode::TWO_PLAYERS_TEAM, false, 4},
        {static_cast<MatchMode>(9), MatchTeamMode::ALONE, false, 6},
        {MatchMode::LAST_STANDING, static_cast<MatchTeamMode>(-1), false, -1},
    };
    for (const Case& c : cases) {
        // Packs mode and team into one number to identify a failing row, for example 90 plus the
        // team value for the unknown mode 9.
        SCOPED_TRACE(static_cast<int>(c.Mode) * 10 + static_cast<int>(c.Team));
        EXPECT_EQ(MatchMaker::IsPlayable(c.Mode, c.Team), c.Playable);
        EXPECT_EQ(maker->GetMaxPlayerMatchNumber(c.Mode, c.Team), c.Capacity);
    }
}

TEST_F(MatchMakerTest, ARefusedHostLeavesNoTrace) {
    auto& host = Member();
    // Starts at 5 so that the -1 checked at the end can only have been written by HostGame.
    int16_t index = 5;
    maker->SelectMap = [](MatchMode, MatchTeamMode) -> int16_t { return -1; };
    EXPECT_FALSE(maker->HostGame("ABCDE", PlayerRef(&host), true, MatchMode::LAST_STANDING, MatchTeamMode::ALONE,
                                 index, true, true, 0));
    // A maker without a map selector can host, so clearing it makes sure the next two refusals
    // come from the unplayable team mode and the lower-case identifier, not from the map.
    maker->SelectMap = nullptr;
    EXPECT_FALSE(maker->HostGame("ABCDE", PlayerRef(&host), true, MatchMode::LAST_STANDING,
                                 MatchTeamMode::TWO_PLAYERS_TEAM, index, true, true, 0));
    EXPECT_FALSE(maker->HostGame("abcde", PlayerRef(&host), true, MatchMode::LAST_STANDING, MatchTeamMode::ALONE,
                                 index, true, true, 0));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(maker->Matches().empty());
    EXPECT_EQ(host.Record, nullptr);
    EXPECT_TRUE(host.Counts.empty());
}

TEST_F(MatchMakerTest, HostingMakesTheRecordTheStageAndTellsTheHost) {
    auto& host = Member();
    maker->SelectMap = [](MatchMode, MatchTeamMode) -> int16_t { return 2; };
    const std::string id = Host(host);
    auto match = maker->FindMatch(id);
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->MapIndex, 2);
    EXPECT_EQ(match->MatchMaxPlayers, 6);
    EXPECT_EQ(host.Record, match);
    // Stops the test here if the list is empty, since the next lines index into it.
    ASSERT_EQ(host.Counts.size(), 1u);
    EXPECT_EQ(host.Counts[0].Players, 1);
    EXPECT_EQ(host.Counts[0].Max, 6);
    EXPECT_NE(maker->StageOf(id), nullptr);
    int16_t index = 0;
    // The identifier is already live, so a second host is refused and the first match stays the
    // only one.
    EXPECT_FALSE(maker->HostGame(id, PlayerRef(&Member()), true, MatchMode::LAST_STANDING, MatchTeamMode::ALONE, index,
                                 true, true, 0));
    EXPECT_EQ(maker->Matches().size(), 1u);
}

TEST_F(MatchMakerTest, TrainingTakesOneHumanAndSevenBots) {
    auto& host = Member();
    const std::string id = Host(host, false, MatchMode::TRAINING);
    auto match = maker->FindMatch(id);
    EXPECT_EQ(match->BotCount, 7);
    EXPECT_EQ(match->MatchMaxPlayers, 1);
    // Preset to Success so that the later MatchFull must come from JoinGame. The host takes the
    // single human place; the seven bots are not counted against that limit.
    MatchResult result = MatchResult::Success;
    int16_t index = 0;
    bool publicId = false;
    EXPECT_FALSE(maker->JoinGame(result, id, PlayerRef(&Member()), index, publicId, false));
    EXPECT_EQ(result, MatchResult::MatchFull);
}

TEST_F(MatchMakerTest, SearchPicksTheSmallestDifferenceEarlierOnTies) {
    auto& a = Member(1000);
    auto& b = Member(1200);
    const std::string first = Host(a);
    Host(b);
    // The searcher at 1100 is exactly 100 away from both hosts, 1000 and 1200, and the window of
    // 150 admits both, so only hosting order can decide.
    auto& searcher = Member(1100);
    maker->Settings.MaxMmrDifToMatch = 150;
    int16_t index = -1;
    std::string id;
    bool publicId = false;
    EXPECT_EQ(maker->SearchPublicGame(PlayerRef(&searcher), index, id, MatchMode::LAST_STANDING, MatchTeamMode::ALONE,
                                      publicId, 0),
              MatchResult::Success);
    EXPECT_EQ(id, first);
    // The host holds place 0, so the first joiner gets 1.
    EXPECT_EQ(index, 1);
}

TEST_F(MatchMakerTest, OutsideTheWindowTheSearcherHostsOrWaitsByTheOpenMatchLimit) {
    Host(Member(1000));
    auto& searcher = Member(1500);
    maker->Settings.MaxMmrDifToMatch = 300;
    // The gap is 500 against a window of 300, so the one open match is out of reach. With a limit
    // of 2 there is room for another match and the result is LobbysEmpty; with a limit of 1 the
    // same search gives LobbysFull. The last search widens the window to 300 + 200 = 500, which
    // shows that the bound is inclusive.
    maker->Settings.MaxNumberOfNotFullMatchesPerType = 2;
    EXPECT_EQ(Search(searcher), MatchResult::LobbysEmpty);
    maker->Settings.MaxNumberOfNotFullMatchesPerType = 1;
    EXPECT_EQ(Search(searcher), MatchResult::LobbysFull);
    // A wider window reaches it.
    EXPECT_EQ(Search(searcher, 200), MatchResult::Success);
}

TEST_F(MatchMakerTest, APublicMatchIsNotJoinedThroughThePrivatePath) {
    const std::string id = Host(Member());
    MatchResult result = MatchResult::Success;
    int16_t index = 0;
    bool publicId = false;
    EXPECT_FALSE(maker->JoinGame(result, id, PlayerRef(&Member()), index, publicId, false));
    // The match has five free places, yet the private path answers MatchFull for a public one.
    // NotExists is kept for identifiers with no match.
    EXPECT_EQ(result, MatchResult::MatchFull);
    EXPECT_FALSE(maker->JoinGame(result, "ZZZZZ", PlayerRef(&Member()), index, publicId, false));
    EXPECT_EQ(result, MatchResult::NotExists);
}

TEST_F(MatchMakerTest, TheLastPlaceBeginsAPublicMatchAndOnlyFillsAPrivateOne) {
    auto& host = Member();
    const std::string publicId = Host(host);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Search(Member()), MatchResult::Success);
    // The host and five searchers make six. Comparing the whole list also proves the match began
    // only once.
    EXPECT_EQ(begun, std::vector<std::string>{publicId});
    EXPECT_TRUE(maker->FindMatch(publicId)->InMatch);
    EXPECT_EQ(host.Begun, 1);

    auto& privateHost = Member();
    const std::string privateId = Host(privateHost, false);
    for (int i = 0; i < 5; ++i) {
        MatchResult result{};
        int16_t index = 0;
        bool shown = false;
        ASSERT_TRUE(maker->JoinGame(result, privateId, PlayerRef(&Member()), index, shown, false));
        EXPECT_EQ(index, i + 1);
    }
    auto record = maker->FindMatch(privateId);
    EXPECT_TRUE(record->MatchFull);
    EXPECT_FALSE(record->InMatch);
    // A full private match waits for this explicit call. The second call must do nothing: the
    // total is 2, one entry for the public match and one for this.
    maker->BeginGame(privateId);
    maker->BeginGame(privateId);
    EXPECT_EQ(begun.size(), 2u);
}

TEST_F(MatchMakerTest, BotsCountTowardsTheCapacity) {
    const std::string id = Host(Member());
    auto record = maker->FindMatch(id);
    for (int i = 0; i < 4; ++i)
        maker->AddBot(*record);
    EXPECT_EQ(record->BotCount, 4);
    ASSERT_EQ(Search(Member()), MatchResult::Success);
    // One human and four bots plus this one: six, so it began; nothing joins after that.
    EXPECT_TRUE(record->InMatch);
    // Once the match has begun, AddBot leaves the record unchanged, and a search no longer sees it
    // as an open match, so it reports LobbysEmpty.
    maker->AddBot(*record);
    EXPECT_EQ(record->BotCount, 4);
    EXPECT_EQ(Search(Member()), MatchResult::LobbysEmpty);
}

TEST_F(MatchMakerTest, LeavingReopensThePlaceAndRenumbers) {
    auto& host = Member();
    const std::string id = Host(host, false);
    // The host has index 0, so the joiner at position i starts with index i + 1.
    std::vector<FakeMember*> joiners;
    for (int i = 0; i < 5; ++i) {
        joiners.push_back(&Member());
        MatchResult result{};
        int16_t index = 0;
        bool shown = false;
        ASSERT_TRUE(maker->JoinGame(result, id, PlayerRef(joiners.back()), index, shown, false));
    }
    auto record = maker->FindMatch(id);
    ASSERT_TRUE(record->MatchFull);
    EXPECT_EQ(joiners[2]->Index, 3);
    // The leaver held index 2, so everyone behind moves down by one: index 3 becomes 2 and index 5
    // becomes 4. The full flag is cleared because five of six places are taken.
    maker->PlayerDisconnected(PlayerRef(joiners[1]), id);
    EXPECT_FALSE(record->MatchFull);
    EXPECT_EQ(record->Players->size(), 5u);
    // No two players share an index (a start point, a team) after the leave.
    EXPECT_EQ(joiners[2]->Index, 2);
    EXPECT_EQ(joiners[4]->Index, 4);
    // A repeated leave finds the player no longer listed and changes nothing.
    const size_t notices = host.Counts.size();
    maker->PlayerDisconnected(PlayerRef(joiners[1]), id);
    EXPECT_EQ(host.Counts.size(), notices);
}

TEST_F(MatchMakerTest, AnAdminKeepsAPrivateMatchAliveAndItsLeaveSendsThePlayersAway) {
    auto& admin = Member();
    // Hosting with isPlayer false makes the host the match's admin: a spectator who is not in the
    // player list. The first real player therefore gets index 0.
    const std::string id = Host(admin, false, MatchMode::LAST_STANDING, MatchTeamMode::ALONE, false);
    auto record = maker->FindMatch(id);
    EXPECT_TRUE(admin.Spectating);
    EXPECT_TRUE(record->Players->empty());
    auto& player = Member();
    MatchResult result{};
    int16_t index = 0;
    bool shown = false;
    ASSERT_TRUE(maker->JoinGame(result, id, PlayerRef(&player), index, shown, false));
    EXPECT_EQ(index, 0);
    maker->PlayerDisconnected(PlayerRef(&player), id);
    EXPECT_TRUE(maker->IsLive(id));  // the admin is still there

    auto& again = Member();
    ASSERT_TRUE(maker->JoinGame(result, id, PlayerRef(&again), index, shown, false));
    // Unlike the player's leave above, the admin's leave removes the remaining player, through a
    // delayed disconnect of 1.0 rather than an immediate one, and clears the admin reference.
    maker->PlayerDisconnected(PlayerRef(&admin), id);
    EXPECT_EQ(again.DelayedDisconnects, std::vector<double>{1.0});
    EXPECT_FALSE(record->Admin.Valid());
}

// A spectator does not keep a match alive the way an admin does. When the only player leaves, the
// match stops being live, the watcher is taken out of spectating, and the close callback fires
// once with the identifier.
TEST_F(MatchMakerTest, TheLastPlayerOutTearsTheMatchDownAndSendsSpectatorsBack) {
    auto& host = Member();
    const std::string id = Host(host);
    auto& watcher = Member();
    int16_t index = 0;
    bool shown = false;
    ASSERT_TRUE(maker->JoinGameAsSpectator(id, PlayerRef(&watcher), index, shown));
    EXPECT_TRUE(watcher.Spectating);
    std::vector<std::string> closed;
    maker->OnMatchClosed = [&](const std::string& m) { closed.push_back(m); };
    maker->PlayerDisconnected(PlayerRef(&host), id);
    EXPECT_FALSE(maker->IsLive(id));
    EXPECT_EQ(watcher.ExitedSpectating, 1);
    EXPECT_EQ(closed, std::vector<std::string>{id});
    // An empty identifier finds nothing.
    maker->PlayerDisconnected(PlayerRef(&host), "");
}

TEST_F(MatchMakerTest, ALivingLeaverOfABegunMatchIsReportedOnce) {
    auto& host = Member();
    const std::string id = Host(host);
    // The host and five searchers fill the match, so it has begun before the manager is attached
    // to its record.
    std::vector<FakeMember*> players{&host};
    for (int i = 0; i < 5; ++i) {
        players.push_back(&Member());
        ASSERT_EQ(Search(*players.back()), MatchResult::Success);
    }
    auto& object = world.CreateGameObject("Match");
    auto& manager = object.AddComponent<arena::MatchManager>();
    struct Registry : arena::MatchRegistry {
        bool IsLive(const std::string&) const override { return true; }
        void CloseMatch(MirrorLobby::Match&, int32_t) override {}
        void AddBot(MirrorLobby::Match&) override {}
    } registry;
    arena::MatchEnvironment environment;
    manager.Initialize(maker->FindMatch(id), registry, environment, nullptr);
    // Puts the fakes by hand into the state of players in the arena, each with a living mech,
    // because no real match start runs here.
    for (auto* p : players) {
        p->HasMech = true;
        p->InTheMatch = true;
    }
    maker->PlayerDisconnected(PlayerRef(players[3]), id);
    // The repeated leave must add no second entry: the lists below hold this player exactly once,
    // without a penalty.
    maker->PlayerDisconnected(PlayerRef(players[3]), id);
    ASSERT_EQ(manager.DeadPlayers.size(), 1u);
    EXPECT_EQ(manager.DeadPlayers[0].Id, players[3]->Id);
    EXPECT_FALSE(manager.DeadPlayers[0].Penalized);
    EXPECT_EQ(host.LeaversReported, std::vector<std::string>{players[3]->Id});
    // A dead leaver is not reported: its death already was.
    players[4]->MechState.Dead = true;
    maker->PlayerDisconnected(PlayerRef(players[4]), id);
    EXPECT_EQ(manager.DeadPlayers.size(), 1u);
}

TEST_F(MatchMakerTest, ClosingANonFillingMatchSendsItsPlayersBackToTheSearchWithAWiderWindow) {
    struct Case {
        int32_t Extra;
        int32_t Expected;
    };
    // The window widens by half the base width and stops at the base width, from any offer.
    for (const Case c : {Case{0, 50}, Case{80, 100}, Case{std::numeric_limits<int32_t>::max(), 100}}) {
        auto& host = Member();
        const std::string id = Host(host);
        maker->CloseMatch(*maker->FindMatch(id), c.Extra);
        EXPECT_FALSE(maker->IsLive(id));
        // The host is sent to search exactly once with the new offer, and its record is cleared so
        // it no longer points at the closed match.
        EXPECT_EQ(host.Searches, std::vector<int32_t>{c.Expected});
        EXPECT_EQ(host.Record, nullptr);
    }
}

TEST_F(MatchMakerTest, SpectatorSearchOffersOnlyBegunPublicMatchesFullOfHumans) {
    const std::string id = Host(Member());
    auto& watcher = Member();
    int16_t index = 0;
    std::string found;
    bool shown = false;
    // The match exists but holds only its host and has not begun, so there is nothing to watch
    // yet. After five more humans join, the same call finds it.
    EXPECT_FALSE(maker->SearchGameToSpectate(PlayerRef(&watcher), index, found, shown));
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Search(Member()), MatchResult::Success);
    EXPECT_TRUE(maker->SearchGameToSpectate(PlayerRef(&watcher), index, found, shown));
    EXPECT_EQ(found, id);
    EXPECT_EQ(watcher.BegunWatching, 1);
}

}  // namespace
}  // namespace lobby
