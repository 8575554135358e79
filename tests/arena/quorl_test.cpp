// Quorl tokens on the server: taking, lifetime, matches kept apart, the drop
// of a killed mech, the placing at box points and the winning rule.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "arena/quorl.h"
#include "engine/core/clock.h"
#include "engine/scene/world.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"
#include "records/match_extensions.h"
#include "tests/mech/mech_rig.h"

namespace arena {
namespace {

// Everything the tests place uses this height and z 0, so x alone sets how far a mech stands from
// a token.
constexpr float kY = mech::MovementController::GROUNDED_Y;

// Each test, or each case in a loop, builds its own arena, so no token, count or elapsed time
// carries over.
struct Arena {
    Arena() { world.SetTemplateRegistry(&mech::test::MechTemplates()); }

    // The match is set right after the mech is created and before any time runs, so the first
    // world step already sees the right one.
    engine::GameObject& Mech(float x, const std::string& match = "match-a",
                             engine::Transform* under = nullptr) {
        engine::GameObject* mech = world.Instantiate(mech::PlayerMechController::kTemplateId, {x, kY, 0.0f},
                                                     engine::kQuaternionIdentity, under);
        EXPECT_NE(mech, nullptr);
        mech->GetComponent<mech::PlayerMechController>()->MatchId = match;
        return *mech;
    }
    // The result is held in a Ref so that a test can ask Valid() after the world has removed the
    // token. The match name goes through ToGuid, as the spawner's key does, so equal names give
    // equal keys.
    engine::Ref<engine::GameObject> Token(float x, const std::string& match = "match-a") {
        return engine::Ref<engine::GameObject>(
            CreateQuorlToken(world, kQuorlTemplate, {x, kY, 0.0f}, engine::kQuaternionIdentity,
                             lobby::MatchExtensions::ToGuid(match), nullptr, nullptr));
    }
    // Time adds up over calls: the moments checked in a test are the sum of its runs so far.
    void Run(double seconds) { world.RunFor(seconds); }
    // Objects marked destroyed can still be listed by the world, so they are skipped. A token that
    // was taken but still glides is not destroyed yet and is counted.
    std::vector<QuorlItem*> TokenItems() const {
        std::vector<QuorlItem*> tokens;
        for (size_t i = 0; i < world.ObjectCount(); ++i)
            if (auto* token = world.ObjectAt(i).GetComponent<QuorlItem>();
                token && !world.ObjectAt(i).IsDestroyed())
                tokens.push_back(token);
        return tokens;
    }
    size_t Tokens() const { return TokenItems().size(); }

    // The clock must stay above the world: members are built in order of declaration, and the
    // world is constructed from it.
    engine::ManualClock clock;
    engine::World world{clock, 11};
};

uint16_t Count(engine::GameObject& mech) {
    return mech.GetComponent<QuorlController>()->Quorl;
}

TEST(Quorl, AnUntakenTokenGoesAfterFifteenPointOneSeconds) {
    Arena a;
    engine::Ref<engine::GameObject> token = a.Token(0.0f);
    ASSERT_TRUE(token.Valid());
    a.Run(0.06);
    EXPECT_FALSE(token->GetComponent<QuorlItem>()->Active) << "not takeable for its first 0.1 s";
    // This brings the total to exactly 15.0 s, just short of the end at 15.1 s; the next run
    // reaches 15.16 s.
    a.Run(15.0 - 0.06);
    EXPECT_TRUE(token.Valid());
    EXPECT_TRUE(token->GetComponent<QuorlItem>()->Active);
    a.Run(0.16);
    EXPECT_FALSE(token.Valid());
}

// Both mechs stand 0.5 from the token, so neither is nearer. The test doesn't care which one wins,
// hence the sum of the two counts.
TEST(Quorl, TwoMechsOnOneTokenInOneStepTakeItOnce) {
    Arena a;
    engine::Ref<engine::GameObject> token = a.Token(0.0f);
    engine::GameObject& first = a.Mech(0.5f);
    engine::GameObject& second = a.Mech(-0.5f);
    a.Run(0.3);
    EXPECT_EQ(Count(first) + Count(second), 1);
    ASSERT_TRUE(token.Valid()) << "it stays for the glide";
    EXPECT_FALSE(token->GetComponent<QuorlItem>()->Active);
    // The take falls between 0.1 and 0.3 s, so the token must go between 1.6 and 1.8 s. It is
    // checked at 1.6 s, still there, and at 1.9 s, gone.
    a.Run(1.3);
    EXPECT_TRUE(token.Valid());
    a.Run(0.3);
    EXPECT_FALSE(token.Valid()) << "gone 1.5 s after it was taken";
    EXPECT_EQ(Count(first) + Count(second), 1);
}

TEST(Quorl, AnotherMatchsTokenIsIgnored) {
    Arena a;
    engine::Ref<engine::GameObject> token = a.Token(0.0f, "match-b");
    // The mech stands right on the token for far longer than the first 0.1 s, which leaves the
    // differing match as the only reason not to take it.
    engine::GameObject& mech = a.Mech(0.0f, "match-a");
    a.Run(1.0);
    EXPECT_EQ(Count(mech), 0);
    ASSERT_TRUE(token.Valid());
    EXPECT_TRUE(token->GetComponent<QuorlItem>()->Active);
}

TEST(Quorl, AMechWalkingOntoATokenTakesIt) {
    Arena a;
    a.Token(6.0f);
    engine::GameObject& mech = a.Mech(0.0f);
    // Besides showing that 6 units is out of reach, this wait takes the token past its first 0.1
    // s, so the short run after the move is enough.
    a.Run(0.5);
    EXPECT_EQ(Count(mech), 0);
    mech.GetTransform().SetPosition({6.0f, kY, 0.0f});
    a.Run(0.1);
    EXPECT_EQ(Count(mech), 1);
}

// A real death: the mech is hidden at once, so the drop must come from the
// death itself, whether another mech or the arena dealt the last damage.
TEST(Quorl, AMechKilledThroughItsDamageLeavesWhatItCarriedForOthersOnce) {
    using Kill = void (*)(mech::Stats & victim, mech::Stats & killer);
    // The carried amount is also the number of tokens expected on the ground, one for each Quorl.
    struct Case {
        const char* death;
        Kill kill;
        uint16_t carried;
    };
    const Case cases[] = {
        {"shot by a mech",
         [](mech::Stats& victim, mech::Stats& killer) {
             mech::DamageRecord shot;
             shot.DamagePower = 30000;
             victim.Damage(shot, engine::Ref<mech::Stats>(&killer), 0);
         },
         3},
        {"hurt by the arena", [](mech::Stats& victim, mech::Stats&) { victim.DirectDamage(30000); }, 2},
        {"carrying nothing", [](mech::Stats& victim, mech::Stats&) { victim.DirectDamage(30000); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.death);
        Arena a;
        engine::GameObject& match = a.world.CreateGameObject("Match");
        engine::GameObject& victim = a.Mech(0.0f, "match-a", &match.GetTransform());
        // At 20 units the killer can't pick up the drop before the test moves it.
        engine::GameObject& killer = a.Mech(20.0f, "match-a", &match.GetTransform());
        a.Run(0.1);
        victim.GetComponent<QuorlController>()->AddQuorl(c.carried);
        mech::Stats& stats = *victim.GetComponent<mech::Stats>();
        c.kill(stats, *killer.GetComponent<mech::Stats>());
        ASSERT_TRUE(stats.IsDead.Get());
        EXPECT_FALSE(victim.ActiveInHierarchy()) << "a dead mech is hidden";
        EXPECT_EQ(Count(victim), 0);
        // No time has run since the kill, so the tokens must have been created inside the damage
        // call itself.
        ASSERT_EQ(a.Tokens(), c.carried);
        for (QuorlItem* token : a.TokenItems()) {
            EXPECT_EQ(token->GetTransform().Parent(), &match.GetTransform()) << "it leaves with its match";
            EXPECT_EQ(token->MatchKey, lobby::MatchExtensions::ToGuid("match-a"));
            EXPECT_NEAR(token->GetTransform().Position().x, 0.0f, 1e-4f) << "where the mech fell";
        }
        // Hurting the dead mech again must not drop anything more. The half second also makes the
        // tokens takeable before the killer is moved onto them.
        stats.DirectDamage(30000);
        a.Run(0.5);
        EXPECT_EQ(a.Tokens(), c.carried) << "dropping happens once";
        killer.GetTransform().SetPosition({0.0f, kY, 0.0f});
        a.Run(0.1);
        EXPECT_EQ(Count(killer), c.carried) << "another mech of the match takes them";
    }
}

TEST(Quorl, TheSpawnerFillsFreeBoxPointsOnly) {
    Arena a;
    auto& match = a.world.CreateGameObject("Match");
    auto& spawner = match.AddComponent<QuorlSpawner>();
    spawner.MatchKey = lobby::MatchExtensions::ToGuid("match-a");
    for (float x : {-8.0f, 8.0f}) {
        auto& point = a.world.CreateGameObject("BoxPoint");
        point.GetTransform().SetPosition({x, kY, 0.0f});
        spawner.Points.emplace_back(&point.GetTransform());
    }
    // The timing is set before Begin. Rounds then fall at 1.0 s and 3.0 s, and the checks come at
    // 0.9, 1.1, 1.3 and 3.3 s.
    spawner.FirstDelay = 1.0;
    spawner.Interval = 2.0;
    spawner.Begin();
    a.Run(0.9);
    EXPECT_EQ(spawner.LiveTokens(), 0);
    a.Run(0.2);
    EXPECT_EQ(spawner.LiveTokens(), 2);
    engine::GameObject& mech = a.Mech(8.0f);
    a.Run(0.2);
    EXPECT_EQ(Count(mech), 1);
    EXPECT_EQ(a.Tokens(), 2u) << "the taken one lingers for its glide";
    // The token taken by 1.3 s is gone by 2.8 s. The round at 3.0 s refills only the point at 8,
    // where the waiting mech takes the new token. That one, still gliding, and the untouched one
    // at -8 make two; filling both points would give three.
    a.Run(2.0);
    EXPECT_EQ(Count(mech), 2) << "its point got a new token at the next round";
    EXPECT_EQ(a.Tokens(), 2u) << "the other point was never filled twice";
}

TEST(Quorl, WinningRule) {
    const QuorlRules rules{/*TargetCount*/ 10, /*TeamTargetCount*/ 20, /*TimeLimit*/ 180.0f};
    struct Single {
        std::vector<uint16_t> counts;
        float time;
        bool ends;
    };
    // One player at the target of 10 ends the match, 9 does not, and an empty list is no reason to
    // end. The time limit is inclusive: at exactly 180 s it ends with any counts.
    const Single singles[] = {
        {{0, 3, 9}, 60.0f, false},
        {{0, 10, 9}, 60.0f, true},
        {{}, 60.0f, false},
        {{1, 2}, 180.0f, true},
    };
    for (const Single& c : singles)
        EXPECT_EQ(rules.SingleEnds(c.counts, c.time), c.ends) << c.time;

    struct Team {
        uint32_t team0, team1;
        float time;
        // An empty value means the match goes on. It has to differ from 0, which is a winning
        // team.
        std::optional<uint16_t> winner;
    };
    // Before the time limit a team needs at least 20, and 25 counts too. At the limit the higher
    // count wins, and a tie goes to team 1, even at 0:0.
    const Team teams[] = {
        {19, 19, 100.0f, std::nullopt},
        {20, 3, 100.0f, 0},
        {3, 25, 100.0f, 1},
        {7, 5, 180.0f, 0},
        {5, 5, 180.0f, 1},
        {0, 0, 200.0f, 1},
    };
    for (const Team& c : teams)
        EXPECT_EQ(rules.TeamWinner(c.team0, c.team1, c.time), c.winner) << c.team0 << ":" << c.team1;
}

}  // namespace
}  // namespace arena
