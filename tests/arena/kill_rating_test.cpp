// A public match's rating on the server: a kill hands the dead mech and its killer to the
// match's environment, which moves the rating, and a death without a killer costs the
// environment's penalty; a private match moves nothing. Real mechs, killed through their damage.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "arena/match_manager.h"
#include "arena/match_seams.h"
#include "engine/core/clock.h"
#include "engine/scene/world.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"
#include "tests/mech/mech_rig.h"

namespace arena {
namespace {

using lobby::MirrorLobby::Match;
using lobby::MirrorLobby::PlayerRef;

// The least a MatchManager needs to be initialised: each match id counts as live, and closing a
// match or adding a bot does nothing.
class Registry : public MatchRegistry {
public:
    bool IsLive(const std::string&) const override { return true; }
    void CloseMatch(Match&, int32_t) override {}
    void AddBot(Match&) override {}
};

// Moves a fixed amount, as the hosting's rule would for two mechs of equal rating.
class Environment : public MatchEnvironment {
public:
    static constexpr int16_t kSteal = 8;
    static constexpr uint16_t kPenalty = 10;
    // Killer first, dead mech second, in the order of StealMMR's parameters. The size shows how
    // often the manager asked for a steal.
    std::vector<std::pair<mech::Stats*, mech::Stats*>> Steals;
    void StealMMR(mech::Stats& killer, mech::Stats& dead) override {
        Steals.emplace_back(&killer, &dead);
        // Adding two int16_t values gives an int, hence the cast back. Reading and writing the
        // current rating lets the test see the change on the mechs themselves.
        killer.SetNetworkCurrentMMR(static_cast<int16_t>(killer.Rules().CurrentMMR() + kSteal));
        dead.SetNetworkCurrentMMR(static_cast<int16_t>(dead.Rules().CurrentMMR() - kSteal));
    }
    uint16_t PenalizedMMR() const override { return kPenalty; }
};

TEST(KillRating, AKillInAPublicMatchMovesRatingAndADeathWithoutAKillerCostsThePenalty) {
    struct Case {
        const char* name;
        bool publicMatch;
        bool byMech;
        size_t steals;
        int16_t victimAfter, killerAfter;
    };
    // It has to be constexpr: the table's sums are ints, and braces accept them for an int16_t
    // field only as constants that fit. The results are 492 and 508 after a steal, and 490 after
    // the penalty.
    constexpr int16_t kStart = 500;
    const Case cases[] = {
        {"public, shot by a mech", true, true, 1, kStart - Environment::kSteal, kStart + Environment::kSteal},
        {"public, hurt by the arena", true, false, 0, kStart - Environment::kPenalty, kStart},
        {"private, shot by a mech", false, true, 0, kStart, kStart},
        {"private, hurt by the arena", false, false, 0, kStart, kStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ManualClock clock;
        engine::World world{clock, 11};
        world.SetTemplateRegistry(&mech::test::MechTemplates());
        Registry registry;
        Environment environment;
        auto match = std::make_shared<Match>("MATCH", PlayerRef(), lobby::MatchMode::LAST_STANDING,
                                             lobby::MatchTeamMode::ALONE, c.publicMatch, int16_t{6}, false,
                                             true, int16_t{0});
        auto& object = world.CreateGameObject("Match");
        auto& manager = object.AddComponent<MatchManager>();
        manager.Initialize(match, registry, environment, nullptr);

        // Each mech is created under the match object and carries the match's own id, which ties
        // it to the manager there. The starting rating and the current one are both set to 500, so
        // a later difference comes from the death alone.
        auto mechAt = [&](float x) -> mech::Stats& {
            engine::GameObject* mech = world.Instantiate(mech::PlayerMechController::kTemplateId,
                                                         {x, mech::MovementController::GROUNDED_Y, 0.0f},
                                                         engine::kQuaternionIdentity, &object.GetTransform());
            EXPECT_NE(mech, nullptr);
            mech->GetComponent<mech::PlayerMechController>()->MatchId = "MATCH";
            auto& stats = *mech->GetComponent<mech::Stats>();
            stats.Rules().MMR = kStart;
            stats.SetNetworkCurrentMMR(kStart);
            return stats;
        };
        mech::Stats& victim = mechAt(0.0f);
        mech::Stats& killer = mechAt(20.0f);
        world.RunFor(0.1);

        if (c.byMech) {
            mech::DamageRecord shot;
            // Far more than a mech can take, so one hit kills, as the assertion on IsDead
            // confirms.
            shot.DamagePower = 30000;
            victim.Damage(shot, engine::Ref<mech::Stats>(&killer), 0);
        } else {
            // The same amount with no mech named as its source, so the death has no killer to
            // reward.
            victim.DirectDamage(30000);
        }
        // The world is not run again after the damage. Death, rating change and the DeadPlayers
        // line must all have happened inside the damage call.
        ASSERT_TRUE(victim.IsDead.Get());
        // This stops the test on a wrong count, so Steals[0] below is read only when it exists.
        ASSERT_EQ(environment.Steals.size(), c.steals);
        if (c.steals == 1) {
            EXPECT_EQ(environment.Steals[0].first, &killer);
            EXPECT_EQ(environment.Steals[0].second, &victim);
        }
        EXPECT_EQ(victim.Rules().CurrentMMR(), c.victimAfter);
        EXPECT_EQ(killer.Rules().CurrentMMR(), c.killerAfter);
        // The dead mech's line is written after the rating moved: its score is what it ends with.
        ASSERT_EQ(manager.DeadPlayers.size(), 1u);
        // In the public kill the line must say 492; a manager that wrote it before the steal would
        // leave 500.
        EXPECT_EQ(manager.DeadPlayers[0].Score, c.victimAfter);
    }
}

}  // namespace
}  // namespace arena
