// The whole game on loopback: accounts made through the web service, the
// dedicated server and scripted clients playing matches to their end.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "lobby/match_maker.h"
#include "lobby/player.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"
#include "tests/e2e/match_rig.h"

namespace e2e {
namespace {

using scripted::ClientRole;
using scripted::Phase;
using scripted::ScriptedClient;

bool All(const MatchRig& rig, const std::function<bool(const ScriptedClient&)>& pred) {
    return std::all_of(rig.Clients.begin(), rig.Clients.end(), [&](const auto& c) { return pred(*c); });
}

TEST(MatchesEndToEnd, SixPlayersFillAPublicMatchFightToTheEndAndAreScoredOnce) {
    MatchRig rig;
    ASSERT_TRUE(rig.StartServer());
    // Signing up and logging in run frames too, so the pilots already connected keep playing while
    // the later ones are still being made.
    for (int i = 0; i < 6; ++i) rig.Join("pilot" + std::to_string(i), ClientRole::PublicPlayer);

    ASSERT_TRUE(rig.RunUntil([&] { return All(rig, [](const auto& c) { return c.SawBegin(); }); }));
    const std::string matchId = rig.Clients[0]->MatchId();
    EXPECT_TRUE(All(rig, [&](const auto& c) { return c.MatchId() == matchId; }));
    // Every player got a start point of its own.
    std::vector<int16_t> indices;
    // Join order need not be index order, hence the sort. Comparing with 0 to 5 catches a shared
    // start point as well as a gap: 0, 1, 1, 3, 4, 5 would fail.
    for (const auto& c : rig.Clients) indices.push_back(c->PlayerIndex());
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, (std::vector<int16_t>{0, 1, 2, 3, 4, 5}));

    const bool ended = rig.RunUntil(
        [&] { return All(rig, [](const auto& c) { return c.CurrentPhase() == Phase::Ended; }); },
        std::chrono::seconds(30));
    ASSERT_TRUE(ended);
    EXPECT_TRUE(All(rig, [](const auto& c) { return c.SawEndPanel(); }));
    EXPECT_TRUE(All(rig, [](const auto& c) { return c.MostMechsSeen() == 6; })) << "every client saw the six mechs";
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ScoreUploads() >= 1; }));
    // The wait above returns at the first upload. These extra frames give a second one time to
    // arrive, without which the count of one would prove little.
    rig.RunFor(std::chrono::milliseconds(300));
    EXPECT_EQ(rig.ScoreUploads(), 1u);
    // Everybody left: the match is gone from the server's lists.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Server->Matches()->Matches().empty(); }));
}

TEST(MatchesEndToEnd, APrivateMatchWithAnAdminAKickABanAndASpectator) {
    MatchRig rig;
    ASSERT_TRUE(rig.StartServer());
    ScriptedClient& admin = rig.Join("admin", ClientRole::PrivateAdmin, "", 0, true);
    // The joiners' plans carry this id, so they cannot be made before the server has told the
    // admin what it is.
    ASSERT_TRUE(rig.RunUntil([&] { return !admin.MatchId().empty(); }));
    const std::string matchId = admin.MatchId();

    ScriptedClient& kept = rig.Join("kept", ClientRole::PrivateJoiner, matchId);
    ScriptedClient& kicked = rig.Join("kicked", ClientRole::PrivateJoiner, matchId);
    ScriptedClient& banned = rig.Join("banned", ClientRole::PrivateJoiner, matchId);
    ScriptedClient& watcher = rig.Join("watcher", ClientRole::Spectator, matchId);
    // Five clients are connected but the count is 3: it covers the joiners and leaves out the
    // admin and the spectator, whose arrival is therefore checked by its phase.
    ASSERT_TRUE(rig.RunUntil([&] { return admin.PlayerCount() == 3 && watcher.CurrentPhase() == Phase::Lobby; }));

    auto netIdOf = [](ScriptedClient& c) { return c.Lobby()->NetId(); };
    // A kick from someone who is not the admin changes nothing.
    kept.Lobby()->CmdKickPlayer(netIdOf(kicked));
    // A refused kick gives no event to wait for, so the test runs frames for a while and then
    // checks that the target is still in the lobby.
    rig.RunFor(std::chrono::milliseconds(300));
    EXPECT_EQ(kicked.CurrentPhase(), Phase::Lobby);

    admin.Lobby()->CmdKickPlayer(netIdOf(kicked));
    admin.Lobby()->CmdBanPlayer(netIdOf(banned));
    ASSERT_TRUE(rig.RunUntil([&] {
        return kicked.CurrentPhase() == Phase::Disconnected && banned.CurrentPhase() == Phase::Disconnected;
    }));
    ASSERT_TRUE(rig.RunUntil([&] { return admin.PlayerCount() == 1; }));
    const auto bannedUser = rig.Service.Api->FindUser("banned");
    // The ban is also stored on the account, which may happen later than the disconnect, so it is
    // polled by itself. Checking the kicked account afterwards shows that a kick only removes the
    // player from the match.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Service.Api->FindUser("banned")->Banned; }));
    EXPECT_FALSE(rig.Service.Api->FindUser("kicked")->Banned);

    // The admin starts the match once the one player left is ready; the spectator watches it.
    admin.Lobby()->CmdStartMatchByCommand(matchId);
    ASSERT_TRUE(rig.RunUntil([&] { return kept.SawBegin() && watcher.SawBegin(); }));
    ASSERT_TRUE(rig.RunUntil([&] { return kept.SawEndPanel() && watcher.SawEndPanel(); }, std::chrono::seconds(30)));
    EXPECT_EQ(watcher.MostMechsSeen(), 1u) << "the spectator saw the match's mech";
    // A private match is not ranked.
    EXPECT_EQ(rig.ScoreUploads(), 0u);
}

TEST(MatchesEndToEnd, TheGamePortOpensOnlyAfterThePartCatalogueReachedTheWebService) {
    {
        MatchRig rig;
        rig.Service.StopService();
        // Start is called directly because StartServer also runs frames until the port opens or
        // the server gives up, and both outcomes are what this test looks at.
        ASSERT_TRUE(rig.Server->Start());
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Server->GaveUp(); }, std::chrono::seconds(15)));
        EXPECT_FALSE(rig.Server->Listening());
        EXPECT_EQ(rig.Server->Run(std::atomic<bool>{false}), 1) << "a server that never listens exits non-zero";
    }
    {
        // The service comes back during the retries: the port opens then.
        MatchRig rig;
        rig.Service.StopService();
        ASSERT_TRUE(rig.Server->Start());
        // Longer than the 0.05 s first retry delay set by QuickMatches, so the service is still
        // down when the first retry is due.
        rig.RunFor(std::chrono::milliseconds(80));
        EXPECT_FALSE(rig.Server->Listening());
        rig.Service.StartService();
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Server->Listening(); }, std::chrono::seconds(15)));
    }
}

}  // namespace
}  // namespace e2e
