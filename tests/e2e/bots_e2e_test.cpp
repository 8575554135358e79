// Matches with bots on loopback: the stand-in web service, a seeded dedicated
// server stepped frame by frame and scripted humans. A training match (one
// human, the seven bots it is created with) plays to its end the same way on
// every run with no bot standing about; a bot goes for a booster item lying
// near it; public matches that the lobby fills with bots play to their end by
// their mode's rule and are scored.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "arena/booster_item.h"
#include "arena/bot_mech_controller.h"
#include "arena/match_manager.h"
#include "arena/quorl.h"
#include "engine/scene/game_object.h"
#include "lobby/match_maker.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"
#include "net/network_identity.h"
#include "tests/e2e/match_rig.h"

namespace {

using scripted::ClientRole;

// Long enough for the bots to fight, short enough for a test: the zone waits
// a little, closes in two steps and hurts hard once it has.
app::ServerOptions TrainingMatches() {
    app::ServerOptions options = e2e::QuickMatches();
    options.Zone.FirstPause = 8.0f;
    options.Zone.StartSize = 20.0f;
    options.Zone.StopPositions = {10};
    options.Zone.TimesToWait = {6.0f};
    options.Zone.DamagePercent = 0.25f;
    return options;
}

// Distance a bot must cover from where it last stood to count as reaching a new point.
constexpr float kNewPoint = 1.5f;

struct TrainingRun {
    bool Ended = false;
    std::string Winner;  // the first placed, "" with no survivor
    int EndFrame = -1;   // match frames from the start to the end
    size_t Records = 0;  // living and dead records scored
    int BotsSeen = 0;
    double LongestIdle = 0;  // longest time a living bot neither reached a new point nor fired
    std::string IdlestBot;
    bool HumanSawEnd = false;
};

// What one bot last did.
struct BotProgress {
    engine::Vector3 Anchor{};
    double Since = 0.0;
    uint64_t Uses = 0;
};

template <class T, class Fn>
void ForEach(engine::World& world, Fn&& fn) {
    for (size_t i = 0; i < world.ObjectCount(); ++i)
        if (T* t = world.ObjectAt(i).GetComponent<T>(); t && !world.ObjectAt(i).IsDestroyed())
            fn(*t);
}

TrainingRun PlayTraining() {
    TrainingRun run;
    e2e::MatchRig rig(TrainingMatches(), "", e2e::GameTime::Stepped);
    if (!rig.StartServer()) {
        ADD_FAILURE() << "the server never listened";
        return run;
    }
    auto& human = rig.Join("trainee", ClientRole::Trainee, "", 1);

    int matchFrames = -1;  // from the start
    std::map<const arena::BotMechController*, BotProgress> bots;
    auto watch = [&] {
        rig.Server->Hosting()->ForEachWorld([&](engine::World& world) {
            ForEach<arena::MatchManager>(world, [&](arena::MatchManager& manager) {
                if (!manager.Active && !manager.MatchEnd)
                    return;
                if (!run.Ended)
                    ++matchFrames;
                if (manager.MatchEnd && !run.Ended) {
                    run.Ended = true;
                    run.EndFrame = matchFrames;
                    const auto order = manager.PlacementOrder();
                    run.Records = order.size();
                    if (!manager.LivingPlayers.empty())
                        run.Winner = manager.LivingPlayers.front().Username;
                }
            });
            if (run.Ended)
                return;
            const double now = matchFrames * e2e::MatchRig::kStep;
            ForEach<arena::BotMechController>(world, [&](arena::BotMechController& bot) {
                const bool alive = bot.Enabled() && !bot.Stopped() && bot.PlayerMechController &&
                                   bot.PlayerMechController->Stats &&
                                   !bot.PlayerMechController->Stats->IsDead.Get();
                const engine::Vector3 at = bot.GetTransform().Position();
                auto [entry, added] = bots.try_emplace(&bot, BotProgress{at, now, bot.WeaponUses()});
                BotProgress& p = entry->second;
                if (!alive || engine::Distance(at, p.Anchor) > kNewPoint || bot.WeaponUses() != p.Uses) {
                    p = BotProgress{at, now, bot.WeaponUses()};
                    return;
                }
                if (now - p.Since > run.LongestIdle) {
                    run.LongestIdle = now - p.Since;
                    run.IdlestBot = bot.PlayerMechController->Stats->Name.Get();
                }
            });
        });
        return run.Ended && human.SawEndPanel();
    };
    EXPECT_TRUE(rig.RunUntil(watch, std::chrono::seconds(40))) << "the training match did not end";
    run.BotsSeen = static_cast<int>(bots.size());
    run.HumanSawEnd = human.SawEndPanel();
    return run;
}

TEST(BotsE2eTest, ATrainingMatchOfOneHumanAndSevenBotsPlaysToTheSameEndOnEveryRun) {
    const TrainingRun first = PlayTraining();
    ASSERT_TRUE(first.Ended);
    EXPECT_EQ(first.BotsSeen, 7);
    EXPECT_EQ(first.Records, 8u);  // every mech placed once
    EXPECT_TRUE(first.HumanSawEnd);
    // Each bot reaches a new point or fires at something every few seconds.
    EXPECT_LT(first.LongestIdle, 5.0) << first.IdlestBot;

    const TrainingRun second = PlayTraining();
    ASSERT_TRUE(second.Ended);
    EXPECT_EQ(second.Winner, first.Winner);
    EXPECT_EQ(second.EndFrame, first.EndFrame);
    std::printf("training match: winner \"%s\" at match frame %d; longest idle bot %.2f s\n",
                first.Winner.c_str(), first.EndFrame, first.LongestIdle);
}

// The bots read the hosted match's booster items and counts, not a test's
// stand-in: an item dropped beside a bot at the start is what it heads for.
TEST(BotsE2eTest, ABotGoesForABoosterItemLyingNearItAndTakesIt) {
    e2e::MatchRig rig(TrainingMatches(), "", e2e::GameTime::Stepped);
    ASSERT_TRUE(rig.StartServer());
    rig.Join("trainee", ClientRole::Trainee, "", 1);
    engine::Ref<arena::BotMechController> bot;
    engine::Ref<arena::MatchManager> match;
    auto started = [&] {
        rig.Server->Hosting()->ForEachWorld([&](engine::World& world) {
            ForEach<arena::MatchManager>(world, [&](arena::MatchManager& manager) {
                if (manager.Active && !manager.MatchEnd)
                    match = engine::Ref<arena::MatchManager>(&manager);
            });
            ForEach<arena::BotMechController>(world, [&](arena::BotMechController& b) {
                if (!bot.Get() && b.Enabled() && b.PlayerMechController)
                    bot = engine::Ref<arena::BotMechController>(&b);
            });
        });
        return match.Get() && bot.Get();
    };
    ASSERT_TRUE(rig.RunUntil(started, std::chrono::seconds(40)));
    mech::PlayerMechController& hub = *bot->PlayerMechController;
    ASSERT_NE(bot->Match, nullptr);
    EXPECT_EQ(bot->Match->BoostersOf(hub), 0);

    // Three units to the side of the bot's way to the middle, where the bots
    // meet, so that only going for it brings the bot there.
    const engine::Vector3 at = hub.GetTransform().Position();
    engine::Vector3 inwards{-at.x, 0.0f, -at.z};
    inwards = glm::length(inwards) > 0.0f ? glm::normalize(inwards) : engine::Vector3{1.0f, 0.0f, 0.0f};
    const engine::Vector3 spot = at + engine::Vector3{-inwards.z, 0.0f, inwards.x} * 3.0f;
    engine::Ref<engine::GameObject> item(arena::CreateBoosterItem(
        match->World(), arena::kBoosterItemTemplate, spot, std::nullopt, hub.MatchKey(),
        &match->GetTransform(), rig.Server->Server(), /*scatter*/ false));
    ASSERT_TRUE(item.Valid());

    bool listed = false;
    bool headedFor = false;
    int frames = 0;
    auto takenOrTimeUp = [&] {
        if (engine::GameObject* lying = item.Get()) {
            for (engine::Transform* t : bot->Match->BoosterItems())
                listed = listed || t == &lying->GetTransform();
            headedFor = headedFor || bot->Target.Get() == &lying->GetTransform();
        }
        // Ten seconds of game time is many decisions of the bot.
        return !item.Valid() || !bot.Valid() || ++frames * e2e::MatchRig::kStep > 10.0;
    };
    ASSERT_TRUE(rig.RunUntil(takenOrTimeUp, std::chrono::seconds(40)));
    ASSERT_TRUE(bot.Valid()) << "the bot left before the item was taken";
    EXPECT_FALSE(item.Valid()) << "nobody took the item";
    EXPECT_TRUE(listed) << "the match lists the item for its bots";
    EXPECT_TRUE(headedFor) << "the bot made the item its target";
    EXPECT_EQ(bot->Match->BoostersOf(hub), 1) << "the bot took it and its count reads through the match";
}

TEST(BotsE2eTest, APublicMatchFilledWithBotsPlaysToItsEndAndIsScored) {
    e2e::MatchRig rig(TrainingMatches(), "", e2e::GameTime::Stepped);
    ASSERT_TRUE(rig.StartServer());
    auto& first = rig.Join("pilot0", ClientRole::PublicPlayer);
    auto& second = rig.Join("pilot1", ClientRole::PublicPlayer);
    ASSERT_TRUE(
        rig.RunUntil([&] { return first.SawBegin() && second.SawBegin(); }, std::chrono::seconds(40)));
    EXPECT_EQ(first.MatchId(), second.MatchId());
    std::set<uint32_t> botIds;
    auto ended = [&] {
        rig.Server->Hosting()->ForEachWorld([&](engine::World& world) {
            ForEach<arena::BotMechController>(world, [&](arena::BotMechController& bot) {
                if (const auto* identity = bot.GetComponent<net::NetworkIdentity>())
                    botIds.insert(identity->NetId());
            });
        });
        return first.SawEndPanel() && second.SawEndPanel();
    };
    ASSERT_TRUE(rig.RunUntil(ended, std::chrono::seconds(40)));
    EXPECT_EQ(botIds.size(), 4u);
    // Two humans and the bots that filled the match to six, each seen by the clients.
    EXPECT_EQ(first.MostMechsSeen(), 6u);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ScoreUploads() >= 1; }));
    rig.RunFor(std::chrono::milliseconds(300));
    EXPECT_EQ(rig.ScoreUploads(), 1u);
    const auto received = rig.Service.Received();
    const auto& upload = *std::find_if(received.begin(), received.end(),
                                       [](const auto& r) { return r.Path == "ranking/score"; });
    // The humans' scores; the bots were placed among them but have no account to score.
    EXPECT_NE(upload.Body.find("\"userId\":\"1\""), std::string::npos) << upload.Body;
    EXPECT_NE(upload.Body.find("\"userId\":\"2\""), std::string::npos) << upload.Body;
    EXPECT_EQ(upload.Body.find("\"-1\""), std::string::npos) << upload.Body;
    // Nothing of the match stays once it is removed.
    ASSERT_TRUE(
        rig.RunUntil([&] { return rig.Server->Hosting()->RunningMatches() == 0; }, std::chrono::seconds(20)));
    for (uint32_t id : botIds)
        EXPECT_EQ(rig.Server->Server()->Find(id), nullptr) << "bot " << id << " is still served";
}

TEST(BotsE2eTest, APublicQuorlMatchEndsByItsRulePlacingTheMostTokensFirst) {
    app::ServerOptions options = TrainingMatches();
    options.Quorl.TimeLimit = 20.0f;
    e2e::MatchRig rig(options, "", e2e::GameTime::Stepped);
    ASSERT_TRUE(rig.StartServer());
    std::vector<scripted::ScriptedClient*> players;
    for (int i = 0; i < 2; ++i) {
        const scripted::Account account = rig.SignUpAndLogIn("collector" + std::to_string(i));
        scripted::ClientPlan plan = rig.PlanOf(account, ClientRole::PublicPlayer);
        plan.Mode = lobby::MatchMode::QUORL_COLLECTION;
        players.push_back(&rig.Connect(std::move(plan)));
    }
    size_t mostTokensLying = 0;
    float endedAt = -1.0f;
    std::vector<uint16_t> survivorTokens;  // in placement order
    auto ended = [&] {
        rig.Server->Hosting()->ForEachWorld([&](engine::World& world) {
            size_t lying = 0;
            ForEach<arena::QuorlItem>(world, [&](arena::QuorlItem&) { ++lying; });
            mostTokensLying = std::max(mostTokensLying, lying);
            ForEach<arena::MatchManager>(world, [&](arena::MatchManager& manager) {
                if (!manager.MatchEnd || endedAt >= 0.0f)
                    return;
                endedAt = manager.MatchTimer;
                std::map<std::string, uint16_t> held;
                ForEach<arena::QuorlController>(world, [&](arena::QuorlController& quorl) {
                    if (quorl.PlayerMechController && quorl.PlayerMechController->Stats)
                        held[quorl.PlayerMechController->Stats->Name.Get()] = quorl.Quorl;
                });
                for (const auto& record : manager.LivingPlayers)
                    survivorTokens.push_back(held[record.Username]);
            });
        });
        return players[0]->SawEndPanel() && players[1]->SawEndPanel();
    };
    ASSERT_TRUE(rig.RunUntil(ended, std::chrono::seconds(40)));
    EXPECT_GT(mostTokensLying, 0u) << "tokens appeared at the map's points";
    EXPECT_GE(endedAt, 2.0f);
    EXPECT_LT(endedAt, 23.0f) << "the time limit or the target ended it, not the match maker";
    std::printf("quorl match ended at %.1f s with %zu survivors, the first holding %d tokens\n", endedAt,
                survivorTokens.size(), survivorTokens.empty() ? 0 : survivorTokens.front());
    ASSERT_FALSE(survivorTokens.empty());
    EXPECT_TRUE(std::is_sorted(survivorTokens.rbegin(), survivorTokens.rend()));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ScoreUploads() >= 1; }));
    rig.RunFor(std::chrono::milliseconds(300));
    EXPECT_EQ(rig.ScoreUploads(), 1u);
}

}  // namespace
