// Bots: how they are built, how they pick their targets, fire their tail,
// dodge, keep out of the zone and stop with their match.

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "arena/grass_component.h"
#include "arena/shooter_bot_weapons.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "records/bot_names.h"
#include "records/match_extensions.h"
#include "tests/arena/bot_rig.h"

namespace arena {
namespace {

using lobby::MatchTeamMode;
using test::BotArena;

// The controller's own height for bots, used for nearly everything placed below, so that distances
// are those along the floor.
constexpr float kY = BotMechController::kArenaY;

// In the first three rows the team is the number of humans plus the bot's index, as in 1 + 6 = 7.
// With teams of three it is whether that sum is odd: 3 + 1 = 4 gives team 0, 3 + 2 = 5 gives team
// 1.
TEST(Bots, TeamsFollowTheHumans) {
    struct Case {
        MatchTeamMode mode;
        int humans;
        int bot;
        int16_t team;
    };
    const Case cases[] = {
        {MatchTeamMode::ALONE, 1, 0, 1},
        {MatchTeamMode::ALONE, 1, 6, 7},
        {MatchTeamMode::TWO_PLAYERS_TEAM, 2, 1, 3},
        // Three humans (teams 0, 1, 0), then the bots go on alternating: 1, 0, 1.
        {MatchTeamMode::THREE_PLAYERS_TEAM, 3, 0, 1},
        {MatchTeamMode::THREE_PLAYERS_TEAM, 3, 1, 0},
        {MatchTeamMode::THREE_PLAYERS_TEAM, 3, 2, 1},
    };
    for (const Case& c : cases) {
        lobby::MirrorLobby::Match match;
        match.MatchTeamMode = c.mode;
        match.Players->resize(static_cast<size_t>(c.humans));
        EXPECT_EQ(BotsController::GetPlayerTeam(match, c.bot), c.team)
            << c.humans << " humans, bot " << c.bot;
    }
    lobby::MirrorLobby::Match odd;
    // A value outside the named modes must throw, not put the bot in some team.
    odd.MatchTeamMode = static_cast<MatchTeamMode>(7);
    EXPECT_THROW(BotsController::GetPlayerTeam(odd, 0), std::out_of_range);
}

TEST(Bots, ABotIsBuiltForItsMatch) {
    BotArena arena(test::kCrater, MatchTeamMode::ALONE, /*humans*/ 1);
    BotMechController& bot = arena.AddBot(2, /*mmr*/ 1234);
    mech::PlayerMechController& hub = BotArena::Hub(bot);

    // Start point: humans + bot index.
    engine::Transform* start = MapsController::Of(arena.World())->GetInitialPosition(test::kCrater, 3);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(hub.GetTransform().Position(), start->Position());
    EXPECT_EQ(hub.GetTransform().Parent(), &arena.bots->GetTransform()) << "under the match object";
    EXPECT_EQ(hub.MatchId, "bot-match");
    // The record names the match by a string and the network identity by a Guid; both have to mean
    // the same match.
    EXPECT_EQ(hub.GetComponent<net::NetworkIdentity>()->MatchKey(),
              lobby::MatchExtensions::ToGuid("bot-match"));
    EXPECT_TRUE(hub.GetComponent<net::NetworkIdentity>()->IsServer()) << "spawned";
    EXPECT_EQ(hub.Stats->PlayerTeam.Get(), 3);
    EXPECT_EQ(hub.Stats->CurrentMMR.Get(), 1234);
    EXPECT_EQ(hub.Stats->PlayerNetId.Get(), BotsController::kBotPlayerNetId);
    EXPECT_TRUE(lobby::BotNames::NameMatchBotName(hub.Stats->Name.Get()));
    EXPECT_EQ(hub.GetComponent<GrassComponent>()->MapIndex, test::kCrater);

    // Equipped from parts marked for bots, the agent waiting for the start.
    ASSERT_TRUE(hub.Loadout.has_value());
    EXPECT_TRUE(hub.Loadout->RightArm->BotUse);
    EXPECT_TRUE(hub.Loadout->LeftArm->BotUse);
    EXPECT_TRUE(hub.Loadout->Tail->BotUse);
    // Building a bot does not wake it. Agent and controller both stay off until the bot is
    // initialized, which lets the decision tests below call its methods one at a time.
    EXPECT_FALSE(bot.Agent->Enabled());
    EXPECT_FALSE(bot.Enabled());
    ASSERT_EQ(arena.bots->ActiveBots.size(), 1u);
}

TEST(Bots, OnlyPartsMarkedForBotsAreDrawn) {
    BotArena arena;
    // An empty list would pass the loops without a single check.
    ASSERT_FALSE(arena.bots->RightArms.empty());
    for (const auto& arm : arena.bots->RightArms)
        EXPECT_TRUE(arm->BotUse);
    for (const auto& arm : arena.bots->LeftArms)
        EXPECT_TRUE(arm->BotUse);
    for (const auto& tail : arena.bots->Tails)
        EXPECT_TRUE(tail->BotUse);
    // Counting the marked tails in the catalogue covers the other direction: none that is marked
    // may be left out of the draw.
    size_t marked = 0;
    for (const auto& group : mech::test::ShippedCatalogue()->TailDb.Tails)
        for (const auto& tail : group.Tails)
            marked += tail->BotUse ? 1 : 0;
    EXPECT_EQ(arena.bots->Tails.size(), marked);
}

// Draws ten names more than the list holds. The first ones must all come from the list without a
// repeat; the ten after them must still be new, but no longer match a listed name.
TEST(Bots, NamesStayUniqueEvenPastTheList) {
    BotArena arena;
    std::set<std::string> names;
    const size_t listed = lobby::BotNames::All().size();
    for (size_t i = 0; i < listed + 10; ++i) {
        const std::string name = arena.bots->GenerateRandomBotName();
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(lobby::BotNames::NameMatchBotName(name), i < listed) << name;
    }
}

TEST(Bots, ASeedGivesTheSameBotsAndTemperaments) {
    // Writes name, parts and temperament of three bots into one string, so a single comparison
    // covers them all. Each call builds its own arena, so the generator starts from the seed and
    // not from where the last call left it.
    auto draw = [](uint64_t seed) {
        BotArena arena(test::kCrater, MatchTeamMode::ALONE, 0, seed);
        std::string out;
        for (int i = 0; i < 3; ++i) {
            BotMechController& bot = arena.AddBot(i);
            // The temperament values read below are set up here, so this has to come before the
            // string is put together.
            bot.Initialize();
            const auto& loadout = *BotArena::Hub(bot).Loadout;
            out += BotArena::Hub(bot).Stats->Name.Get() + ":" + loadout.Body->Name + "," +
                   loadout.RightArm->Name + "," + loadout.Tail->Name + "," +
                   std::to_string(bot.ReactionTime) + "," + std::to_string(bot.HPAdvantageToPersuit) + ";";
        }
        return out;
    };
    EXPECT_EQ(draw(42), draw(42));
    // Guards against a draw that ignores its seed, which the comparison above would not notice.
    EXPECT_NE(draw(42), draw(43));
}

TEST(Bots, TemperamentAndPatrolPointsStayInTheirRanges) {
    BotArena arena;
    for (int i = 0; i < 8; ++i) {
        BotMechController& bot = arena.AddBot(i);
        bot.Initialize();
        EXPECT_TRUE(bot.Agent->Enabled());
        EXPECT_GE(bot.ReactionTime, 0.2f);
        EXPECT_LE(bot.ReactionTime, 1.2f);
        EXPECT_GE(bot.ShootSpeed, 0.2f);
        EXPECT_LE(bot.ShootSpeed, 0.5f);
        EXPECT_GE(bot.BoosterAdvantageToPersuit, -7);
        EXPECT_LE(bot.BoosterAdvantageToPersuit, 0);
        EXPECT_GE(bot.HPAdvantageToPersuit, -400);
        EXPECT_LE(bot.HPAdvantageToPersuit, 0);
        EXPECT_GE(bot.MinBoostersToPersuit, 0);
        EXPECT_LE(bot.MinBoostersToPersuit, 2);
        // Each coordinate by itself must be between 2 and 6 units from zero, in either direction.
        // A point like (3, -5) passes; (0.5, 4) does not, although it is far enough away in z.
        for (const engine::Vector3& p : bot.PatrolPoints()) {
            EXPECT_FLOAT_EQ(p.y, kY);
            for (float c : {p.x, p.z}) {
                EXPECT_GE(std::abs(c), 2.0f);
                EXPECT_LE(std::abs(c), 6.0f);
            }
        }
    }
}

// The decisions, with the bot at the origin of an open field and the others
// placed by the case.
struct Scene {
    BotArena arena;
    BotMechController* bot = nullptr;
    BotMechController* other = nullptr;  // a second bot
    mech::PlayerMechController* near = nullptr;
    mech::PlayerMechController* far = nullptr;

    // Sets the near human 4 units away, the far one 8 and the second bot 15. The bots are not
    // initialized, so they do nothing between the calls a test makes.
    Scene() {
        bot = &arena.AddBot(0);
        other = &arena.AddBot(1);
        for (BotMechController* b : {bot, other}) {
            // The same round life for all: nobody starts hurt or with a life advantage, and
            // percentages are plain to see.
            BotArena::Hub(*b).Stats->MaxLife.Set(1000);
            BotArena::Hub(*b).Stats->Life.Set(1000);
        }
        // With no boosters required, the bot goes for enemies at once. Cases about boxes raise
        // this again.
        bot->MinBoostersToPersuit = 0;
        BotArena::Place(*bot, {0.0f, kY, 0.0f});
        BotArena::Place(*other, {0.0f, kY, 15.0f});
        near = &arena.AddHuman({4.0f, kY, 0.0f});
        far = &arena.AddHuman({8.0f, kY, 0.0f});
        // An open field: the map's walls and grass would stand in the cases' way.
        arena.World().Destroy(&MapsController::Of(arena.World())->GetGameObject());
        arena.Run(0.02);  // every mech started: standing on the floor
    }
    engine::Transform* T(mech::PlayerMechController* m) const { return &m->GetTransform(); }
};

TEST(BotTargets, ABoosterItemComesBeforeAnyEnemy) {
    Scene s;
    engine::Transform& item = s.arena.AddItem({-6.0f, kY, 0.0f});
    s.arena.AddItem({-9.0f, kY, 0.0f});
    s.bot->AssignTargets();
    EXPECT_EQ(s.bot->Target.Get(), &item);
    EXPECT_EQ(s.bot->ShootTarget.Get(), s.T(s.near)) << "it still shoots the nearest enemy";
    // A stopping distance of 0 lets it walk right onto the item; stopping short, as it does for an
    // enemy, would leave the item lying.
    EXPECT_FLOAT_EQ(s.bot->Agent->StoppingDistance(), 0.0f);
}

TEST(BotTargets, WithoutItemsItWalksToItsEnemyOrABox) {
    {
        Scene s;
        s.bot->AssignTargets();
        EXPECT_EQ(s.bot->Target.Get(), s.T(s.near));
        // An enemy is approached only up to this distance, as the bot shoots from there and has no
        // need to touch it.
        EXPECT_FLOAT_EQ(s.bot->Agent->StoppingDistance(), static_cast<float>(s.bot->MinTargetDistance));
    }
    {
        // Too few boosters: to the nearest box, still shooting the enemy.
        Scene s;
        // The bot has no entry in the match's booster list and so counts 0, fewer than the 2 it
        // now wants before chasing an enemy.
        s.bot->MinBoostersToPersuit = 2;
        // Beyond the arms' reach, so the enemy stays the one shot at.
        s.arena.AddBox({0.0f, kY, -30.0f});
        engine::Transform& nearBox = s.arena.AddBox({0.0f, kY, -15.0f});
        s.arena.AddBox({0.0f, kY, -3.0f}, /*life*/ 0);  // destroyed: does not count
        s.bot->AssignTargets();
        EXPECT_EQ(s.bot->Target.Get(), &nearBox);
        EXPECT_EQ(s.bot->ShootTarget.Get(), s.T(s.near));
        // As long as a box is left, the bot's demands stay as they were; the next block shows what
        // changes them.
        EXPECT_EQ(s.bot->MinBoostersToPersuit, 2);
    }
    {
        // The last box gone: fully aggressive for good.
        Scene s;
        s.bot->MinBoostersToPersuit = 2;
        // The only box has life 0, which to the bot is the same as no box. The demand for boosters
        // falls from 2 to 0 and both advantage limits drop so far that being behind hardly holds
        // it back.
        s.arena.AddBox({0.0f, kY, -5.0f}, /*life*/ 0);
        s.bot->AssignTargets();
        EXPECT_EQ(s.bot->Target.Get(), s.T(s.near));
        EXPECT_EQ(s.bot->MinBoostersToPersuit, 0);
        EXPECT_EQ(s.bot->BoosterAdvantageToPersuit, -10);
        EXPECT_EQ(s.bot->HPAdvantageToPersuit, -99999);
    }
}

// Each case changes one thing about a scene in which the near human, at 4 units, would win. The
// expected number then tells who takes its place.
TEST(BotTargets, WhoIsTheNearestEnemy) {
    enum class Change {
        None,
        NearHidden,
        NearHiddenAlreadyShot,
        NearHiddenFarAirborne,
        NearStealth,
        NearImmune,
        NearDead,
        NearOutOfSight,
        BothHumansGone
    };
    struct Case {
        const char* name;
        Change change;
        int expect;  // 0 none, 1 near, 2 far, 3 the other bot
    };
    const Case cases[] = {
        {"the nearest visible", Change::None, 1},
        {"a newly seen hidden one is passed over", Change::NearHidden, 2},
        {"a hidden one already shot at stays", Change::NearHiddenAlreadyShot, 1},
        {"airborne beats hidden", Change::NearHiddenFarAirborne, 2},
        {"stealth is not seen", Change::NearStealth, 2},
        {"immune is skipped", Change::NearImmune, 2},
        {"dead is skipped", Change::NearDead, 2},
        {"beyond sight is ignored", Change::NearOutOfSight, 2},
        {"bots of the same team still count", Change::BothHumansGone, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        GrassComponent* nearGrass = s.near->GetComponent<GrassComponent>();
        switch (c.change) {
            case Change::None:
                break;
            case Change::NearHidden:
                nearGrass->Hidden.Set(true);
                break;
            case Change::NearHiddenAlreadyShot:
                // Only without a visible enemy.
                nearGrass->Hidden.Set(true);
                // The hidden mech has to be the current shoot target to be kept. The far human and
                // the other bot are marked dead so that no visible enemy is preferred to it.
                s.bot->ShootTarget = engine::Ref<engine::Transform>(s.T(s.near));
                s.far->Stats->IsDead.Set(true);
                BotArena::Hub(*s.other).Stats->IsDead.Set(true);
                break;
            case Change::NearHiddenFarAirborne:
                nearGrass->Hidden.Set(true);
                // Marks the far mech as off the floor without moving it, so its distance of 8
                // stays the same.
                s.far->MovementController->NetworkOnFloor(false);
                BotArena::Hub(*s.other).Stats->IsDead.Set(true);
                break;
            case Change::NearStealth:
                nearGrass->Stealth = true;
                break;
            case Change::NearImmune:
                s.near->Stats->Rules().IsDamageImmune = true;
                break;
            case Change::NearDead:
                s.near->Stats->IsDead.Set(true);
                break;
            case Change::NearOutOfSight:
                // Sight is cut to 6 units: the far human at 5.5 is inside it, the near one at 7 is
                // not.
                s.bot->ReactionDistance = 6.0f;
                s.far->GetTransform().SetPosition({5.5f, kY, 0.0f});
                s.near->GetTransform().SetPosition({0.0f, kY, -7.0f});
                break;
            case Change::BothHumansGone:
                // The other bot shares the bot's team in a team match; teams are not looked at.
                BotArena::Hub(*s.other).Stats->PlayerTeam.Set(BotArena::Hub(*s.bot).Stats->PlayerTeam.Get());
                // Destroyed rather than marked dead, so the search also has to cope with humans
                // that no longer exist.
                s.arena.World().Destroy(&s.near->GetGameObject());
                s.arena.World().Destroy(&s.far->GetGameObject());
                break;
        }
        // Looked up after the change was made; the destroyed humans are not touched, because that
        // case expects the other bot.
        engine::Transform* expected = c.expect == 1   ? s.T(s.near)
                                      : c.expect == 2 ? s.T(s.far)
                                      : c.expect == 3 ? &s.other->GetTransform()
                                                      : nullptr;
        EXPECT_EQ(s.bot->FindNearestEnemy(), expected);
    }
}

TEST(BotTargets, ANearlyDeadTargetIsFinishedFirst) {
    Scene s;
    s.bot->ShootTarget = engine::Ref<engine::Transform>(s.T(s.far));
    // Exactly 30 % still counts as nearly dead, so the bot stays with its target at 8 units
    // although another enemy stands at 4. One point more, 301, and the nearer enemy is chosen
    // again.
    s.far->Stats->Life.Set(300);  // 30 % of 1000
    s.bot->AssignTargets();
    EXPECT_EQ(s.bot->ShootTarget.Get(), s.T(s.far));
    // It also walks to the weak target, so movement and fire agree.
    EXPECT_EQ(s.bot->Target.Get(), s.T(s.far));

    s.far->Stats->Life.Set(301);
    s.bot->AssignTargets();
    EXPECT_EQ(s.bot->ShootTarget.Get(), s.T(s.near)) << "above 30 % the nearer enemy wins";
}

TEST(BotTargets, AHighTargetIsNotFought) {
    Scene s;
    s.bot->ShootTarget = engine::Ref<engine::Transform>(s.T(s.near));
    // The target keeps its distance and only rises to 2.5. The second half lowers it again and
    // expects shots, which shows that the height alone held the fire.
    s.near->GetTransform().SetPosition({4.0f, 2.5f, 0.0f});
    s.bot->CombatBehavior();
    EXPECT_TRUE(BotArena::Weapons(*s.bot).Uses.empty());
    s.near->GetTransform().SetPosition({4.0f, kY, 0.0f});
    s.bot->CombatBehavior();
    EXPECT_FALSE(BotArena::Weapons(*s.bot).Uses.empty());
}

TEST(BotCombat, ArmsFireAtTheShootTargetsNetworkId) {
    Scene s;
    s.bot->ShootTarget = engine::Ref<engine::Transform>(s.T(s.near));
    auto loadout = *BotArena::Hub(*s.bot).Loadout;
    // The arms are copied before their reach is changed, so the parts the loadout was built from
    // keep their values for other bots and tests.
    auto right = std::make_shared<mech::RightArm>(*loadout.RightArm);
    auto left = std::make_shared<mech::LeftArm>(*loadout.LeftArm);
    // A reach of 10 covers both the human at 4 units and the box at 3.
    right->Distance = left->Distance = 10.0f;
    BotArena::Hub(*s.bot).Loadout->RightArm = right;
    BotArena::Hub(*s.bot).Loadout->LeftArm = left;
    s.bot->CombatBehavior();
    const auto& weapons = BotArena::Weapons(*s.bot);
    // At least two, since a tail use may follow the arms in the same call; the order of the first
    // two is what counts.
    ASSERT_GE(weapons.Uses.size(), 2u);
    EXPECT_EQ(weapons.Uses[0], "right");
    EXPECT_EQ(weapons.Uses[1], "left") << "the left arm fires in the same tick";
    EXPECT_EQ(weapons.Targets[0], s.near->GetComponent<net::NetworkIdentity>()->NetId());

    // A box is shot with the right arm alone.
    Scene box;
    // The id 4242 is given to the box in the match's list alone, so finding it in the log shows
    // that the bot looked the box up there.
    engine::Transform& target = box.arena.AddBox({3.0f, kY, 0.0f}, 100, 4242);
    box.bot->ShootTarget = engine::Ref<engine::Transform>(&target);
    BotArena::Hub(*box.bot).Loadout->RightArm = right;
    BotArena::Hub(*box.bot).Loadout->LeftArm = left;
    box.bot->CombatBehavior();
    // Compares the whole log, so a left arm or a tail used on a box would fail.
    ASSERT_EQ(BotArena::Weapons(*box.bot).Uses, (std::vector<std::string>{"right"}));
    EXPECT_EQ(BotArena::Weapons(*box.bot).Targets[0], 4242u);
}

// Goes through the skill types with the arms kept from firing. Skills aimed at a mech are logged
// with its id as "tail", those that work on the bot itself as "tail-no-id"; a nullptr means the
// tail must stay unused.
TEST(BotCombat, TailUse) {
    struct Case {
        const char* name;
        mech::SkillType type;
        bool rightArmAims;  // in reach and aimable (so it dodges a mech it walks to)
        bool advantage;     // the bot has the advantage over its target
        bool targetIsMovementTarget;
        bool wallAhead;
        const char* use;  // expected tail call, or nullptr
        bool agentAfter;
    };
    const Case cases[] = {
        {"launch without the advantage", mech::SkillType::LAUNCH, false, false, true, false, "tail", true},
        {"launch with the advantage at its quarry", mech::SkillType::LAUNCH, false, true, true, false,
         nullptr, true},
        {"launch with the advantage at another", mech::SkillType::LAUNCH, false, true, false, false, "tail",
         true},
        {"immunity while dodging", mech::SkillType::INMUNITY, true, false, true, false, "tail-no-id", true},
        {"immunity when not dodging", mech::SkillType::INMUNITY, false, false, true, false, nullptr, true},
        {"dash when the arm cannot aim", mech::SkillType::MOVEMENT, false, false, true, false, "tail-no-id",
         false},
        {"no dash into a wall", mech::SkillType::MOVEMENT, false, false, true, true, nullptr, true},
        {"no dash while the arm aims", mech::SkillType::MOVEMENT, true, false, true, false, nullptr, true},
        {"stealth never", mech::SkillType::STEALTH, false, false, true, false, nullptr, true},
        {"jump never", mech::SkillType::JUMP, false, false, true, false, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        // The scene's bots are not initialized and their agents are off. It is turned on here so
        // that the final check can tell a dash, which takes the agent away, from all other
        // outcomes.
        s.bot->Agent->SetEnabled(true);
        auto tail = std::make_shared<mech::Tail>(*BotArena::Hub(*s.bot).Loadout->Tail);
        tail->Type = c.type;
        tail->Distance = 10.0f;
        BotArena::Hub(*s.bot).Loadout->Tail = tail;
        auto right = std::make_shared<mech::RightArm>(*BotArena::Hub(*s.bot).Loadout->RightArm);
        // The target is 4 units off, so 10 puts it in reach of the right arm and 1 does not. The
        // left arm is kept at 1 in every case.
        right->Distance = c.rightArmAims ? 10.0f : 1.0f;
        BotArena::Hub(*s.bot).Loadout->RightArm = right;
        // The arms aim but neither fires, so the tail gets its turn.
        auto left = std::make_shared<mech::LeftArm>(*BotArena::Hub(*s.bot).Loadout->LeftArm);
        left->Distance = 1.0f;
        BotArena::Hub(*s.bot).Loadout->LeftArm = left;
        BotArena::Weapons(*s.bot).RightFires = false;
        s.bot->ShootTarget = engine::Ref<engine::Transform>(s.T(s.near));
        // With the far human as movement target, the bot shoots at one mech while walking to
        // another, which decides whether a launch is held back despite the advantage.
        s.bot->Target = engine::Ref<engine::Transform>(c.targetIsMovementTarget ? s.T(s.near) : s.T(s.far));
        s.bot->BoosterAdvantageToPersuit = -10;
        // Both sides have 1000 life and no boosters, a difference of 0. That is above -99999 and
        // below 99999, so this limit alone decides who has the advantage.
        s.bot->HPAdvantageToPersuit = c.advantage ? -99999 : 99999;
        // Facing +x, towards the target; a wall 5 units ahead when asked.
        s.bot->GetTransform().LookAt({10.0f, kY, 0.0f});
        if (c.wallAhead) {
            auto& wall = s.arena.World().CreateGameObject("Wall");
            wall.SetLayer(MapLayers{}.Wall);
            wall.GetTransform().SetPosition({5.0f, 2.0f, 0.0f});
            // The near face of the wall is at x = 4.75, straight ahead of the bot and just behind
            // its target at 4, so a dash forward would run into it.
            wall.AddComponent<engine::BoxCollider>(engine::Vector3(0.5f, 4.0f, 4.0f));
        }
        s.arena.Run(0.04);
        s.bot->CombatBehavior();
        std::vector<std::string> tailUses;
        // Refused arm shots are logged as well, so the log is reduced to entries that begin with
        // "tail", which takes in both kinds of tail call.
        for (const std::string& use : BotArena::Weapons(*s.bot).Uses)
            if (use.rfind("tail", 0) == 0)
                tailUses.push_back(use);
        if (c.use)
            EXPECT_EQ(tailUses, std::vector<std::string>{c.use});
        else
            EXPECT_TRUE(tailUses.empty());
        EXPECT_EQ(s.bot->Agent->Enabled(), c.agentAfter);
    }
}

}  // namespace
}  // namespace arena

namespace arena {
namespace {

// A bot alive on the crater, away from its walls: (-10, -11.5) lies in the
// open lane along the south wall.
struct LiveBot {
    // Unlike Scene, this keeps the map and initializes the bot, so it decides and moves by itself
    // while time passes. A test therefore sets up its situation before it calls Run().
    explicit LiveBot(uint64_t seed = 5) : arena(test::kCrater, MatchTeamMode::ALONE, 0, seed) {
        bot = &arena.AddBot(0);
        // Placed before it is initialized, so the agent is turned on at this point and not at the
        // map's start point.
        BotArena::Place(*bot, {-10.0f, kY, -11.5f});
        bot->Initialize();
        arena.Run(0.1);
    }
    BotArena arena;
    BotMechController* bot = nullptr;
};

TEST(BotMoves, DodgePointsAreInTheOpenAndAwayFromTheTarget) {
    LiveBot live;
    BotMechController& bot = *live.bot;
    engine::Transform& target = live.arena.AddItem({-6.0f, kY, -11.5f});
    const engine::Vector3 here = bot.GetTransform().Position();
    const uint32_t walls = 1u << MapLayers{}.Wall;
    int dodged = 0;
    // Dodge points are random, so one try proves little. A try may also end without a dodge; it is
    // skipped, and the count at the end makes sure that not all of them were.
    for (int i = 0; i < 30; ++i) {
        // Set anew for each try, so that every dodge starts from the same target. No time passes
        // in the loop, so the bot's own position stays the same too.
        bot.Target = engine::Ref<engine::Transform>(&target);
        bot.EvasiveManeuvers();
        if (!bot.Evading())
            continue;
        ++dodged;
        std::optional<engine::Vector3> point = bot.Agent->Destination();
        ASSERT_TRUE(point.has_value());
        // Only the wall layer is tested along the straight line from the bot to its dodge point,
        // so the mechs themselves do not count as obstacles.
        EXPECT_FALSE(engine::PhysicsWorld::Of(live.arena.World())
                         .Linecast({here.x, kY, here.z}, *point, nullptr, walls))
            << "dodging through a wall";
        EXPECT_GT(engine::Distance(*point, target.Position()), static_cast<float>(bot.MinTargetDistance));
    }
    EXPECT_GT(dodged, 0);
}

TEST(BotMoves, ABotKeepsOutOfTheZoneOfItsMatch) {
    LiveBot live;
    BotMechController& bot = *live.bot;
    // The zone's damaging area between the bot and the item it wants.
    auto& zone = live.arena.World().CreateGameObject("MapDamage");
    zone.SetTag("MapDamage");
    zone.SetLayer(16);
    zone.GetTransform().SetPosition({-4.0f, 1.5f, -11.5f});
    // Covers x from -4.5 to -3.5 on the line from the bot at -10 to the item at 0, so the direct
    // way leads through it.
    zone.AddComponent<engine::BoxCollider>(engine::Vector3(1.0f, 3.0f, 3.0f), engine::kVectorZero, true);
    live.arena.AddItem({0.0f, kY, -11.5f});
    // A short reaction time lets the bot decide more than once within the 0.3 s that follow.
    bot.ReactionTime = 0.1f;
    live.arena.Run(0.3);
    std::optional<engine::Vector3> destination = bot.Agent->Destination();
    ASSERT_TRUE(destination.has_value());
    // Half a unit is allowed for, as the agent's destination need not be exactly the patrol point.
    bool patrolling = false;
    for (const engine::Vector3& p : bot.PatrolPoints())
        patrolling = patrolling || engine::Distance(p, *destination) < 0.5f;
    EXPECT_TRUE(patrolling) << "walks its patrol instead of through the zone";

    // The same item without the zone must be wanted again. This shows that the zone, and not
    // something else on the map, kept the bot away.
    live.arena.World().Destroy(&zone);
    live.arena.Run(0.3);
    destination = bot.Agent->Destination();
    ASSERT_TRUE(destination.has_value());
    EXPECT_LT(engine::Distance(*destination, {0.0f, kY, -11.5f}), 0.5f)
        << "with the zone gone it goes for the item";
}

TEST(BotMoves, BotsStopTwoSecondsAfterTheirMatchEnds) {
    // The end can come from the match's own report or from a call to the controller; both must
    // lead to the same delay.
    for (bool byTheMatch : {true, false}) {
        SCOPED_TRACE(byTheMatch ? "the match reports its end" : "EndGame called");
        LiveBot live;
        BotMechController& bot = *live.bot;
        bot.ReactionTime = 0.2f;
        live.arena.Run(1.0);
        const uint64_t before = bot.Decisions();
        // The bot must have been deciding before the end, or a count that stays the same
        // afterwards would mean nothing.
        EXPECT_GT(before, 0u);
        if (byTheMatch)
            live.arena.match.HasEnded = true;
        else
            live.arena.bots->EndGame();
        // 1.9 s after the end the bots are still active, at 2.1 s they must have stopped, which
        // encloses the 2 s limit from both sides.
        live.arena.Run(1.9);
        EXPECT_FALSE(bot.Stopped());
        live.arena.Run(0.2);
        EXPECT_TRUE(bot.Stopped());
        EXPECT_FALSE(bot.Agent->Enabled());
        const uint64_t atStop = bot.Decisions();
        live.arena.Run(2.0);
        EXPECT_EQ(bot.Decisions(), atStop);
    }
}

TEST(BotMoves, TheMatchStartWakesTheBotsAfterFourAndAHalfSeconds) {
    BotArena arena;
    BotMechController& bot = arena.AddBot(0);
    arena.bots->StartMatch();
    // Checks on both sides of the start: at 4.4 s the agent is still off, at 4.6 s it is on.
    arena.Run(4.4);
    EXPECT_FALSE(bot.Agent->Enabled());
    arena.Run(0.2);
    EXPECT_TRUE(bot.Agent->Enabled());
    EXPECT_TRUE(bot.Enabled());
    // The agent must walk at the speed of its mech and not at a value of its own.
    EXPECT_FLOAT_EQ(bot.Agent->Speed(), BotArena::Hub(bot).MovementController->Speed.Get());
}

}  // namespace
}  // namespace arena

namespace arena {
namespace {

// Eight bots with their mechs' own weapons on the crater: they fight, and
// none stands still for long without fighting.
TEST(BotMatchRun, EightBotsFightAndNoneGetsStuck) {
    BotArena arena(test::kCrater, MatchTeamMode::ALONE, 0, /*seed*/ 2024);
    // Cleared before any bot is added, so that the bots get real weapons, which can hit and kill,
    // instead of the recording ones. The casts below confirm it.
    arena.bots->WeaponsOf = nullptr;
    std::vector<BotMechController*> bots;
    for (int i = 0; i < 8; ++i)
        bots.push_back(&arena.AddBot(i));
    for (BotMechController* bot : bots)
        EXPECT_NE(dynamic_cast<ShooterBotWeapons*>(bot->Weapons), nullptr);
    arena.bots->StartMatch();
    arena.Run(BotsController::kStartDelay + 0.1);

    // Position and weapon uses at the last sign of activity, the time passed since then and the
    // longest such pause so far.
    struct Watch {
        engine::Vector3 at;
        uint64_t uses = 0;
        double since = 0.0;
        double longest = 0.0;
    };
    std::vector<Watch> watches(bots.size());
    for (size_t i = 0; i < bots.size(); ++i)
        watches[i].at = bots[i]->GetTransform().Position();
    constexpr double kStep = 0.02;
    int damaged = 0;
    // 30 s in steps of 0.02 s, about 1500 looks at every living bot.
    for (double t = 0.0; t < 30.0; t += kStep) {
        arena.Run(kStep);
        for (size_t i = 0; i < bots.size(); ++i) {
            mech::PlayerMechController& hub = BotArena::Hub(*bots[i]);
            // A dead bot is no longer timed, or lying still would count as being stuck. Its
            // longest pause from before its death is still checked.
            if (hub.Stats->IsDead.Get())
                continue;
            Watch& w = watches[i];
            const engine::Vector3 here = hub.GetTransform().Position();
            // Distance is measured from the last marked place and not from the last step. Slow
            // walking therefore adds up to 1.5 units and counts, while trembling on the spot never
            // resets the clock.
            if (engine::Distance(here, w.at) >= 1.5f || bots[i]->WeaponUses() > w.uses) {
                w.at = here;
                w.uses = bots[i]->WeaponUses();
                w.since = 0.0;
            } else {
                w.since += kStep;
                w.longest = std::max(w.longest, w.since);
            }
        }
    }
    for (size_t i = 0; i < bots.size(); ++i) {
        mech::PlayerMechController& hub = BotArena::Hub(*bots[i]);
        // A patrolling bot may wait at its point up to twice its patrol time.
        EXPECT_LT(watches[i].longest, 2.0 * bots[i]->PatrolTime + 2.0)
            << "bot " << i << " stood still without fighting";
        // A bot killed early cannot have made many decisions, so only survivors are held to this
        // number.
        if (!hub.Stats->IsDead.Get()) {
            EXPECT_GT(bots[i]->Decisions(), 20u) << "bot " << i;
        }
        // Dead bots count as damaged along with living ones that lost life; one of them is enough
        // to show that the real weapons hit.
        if (hub.Stats->Life.Get() < hub.Stats->MaxLife.Get() || hub.Stats->IsDead.Get())
            ++damaged;
    }
    EXPECT_GT(damaged, 0) << "nobody was hit";
}

}  // namespace
}  // namespace arena

namespace arena {
namespace {

// A zone without a collider of its own: everything beyond x = -7 burns.
class BurningEast : public test::ScriptedMatch {
public:
    // Looks at the two ends alone. From the bot at x = -10 to the item at 0 the far end burns,
    // while a way that begins and ends at or west of -7 is free.
    bool CrossesHazard(const engine::Vector3& from, const engine::Vector3& to) const override {
        return from.x > -7.0f || to.x > -7.0f;
    }
};

TEST(BotMoves, AZoneTheMatchReportsIsAvoidedToo) {
    LiveBot live;
    BurningEast zone;
    // This bot now reads its surroundings from the new match and no longer from the arena's. The
    // item must therefore be put in this match's own list too, or the bot would have nothing to be
    // kept from.
    live.bot->Match = &zone;
    zone.Items.emplace_back(&live.arena.AddItem({0.0f, kY, -11.5f}));
    live.bot->ReactionTime = 0.1f;
    live.arena.Run(0.3);
    std::optional<engine::Vector3> destination = live.bot->Agent->Destination();
    ASSERT_TRUE(destination.has_value());
    // It is enough that the bot does not head for the item; where it goes instead is left open.
    EXPECT_GT(engine::Distance(*destination, {0.0f, kY, -11.5f}), 1.0f);
}

TEST(BotMoves, AKnockedOutBotLetsGoOfItsAgentUntilControlReturns) {
    LiveBot live;
    mech::MovementController& movement = *BotArena::Hub(*live.bot).MovementController;
    // The agent has to be on at first, or finding it off after the knock-out would show nothing.
    ASSERT_TRUE(live.bot->Agent->Enabled());
    movement.KnockOut(1.0f);
    live.arena.Run(0.1);
    EXPECT_FALSE(live.bot->Agent->Enabled());
    const engine::Vector3 held = live.bot->GetTransform().Position();
    live.arena.Run(0.5);
    // With the agent let go, nothing may move the bot on: in half a second it stays within 0.01
    // units of its place.
    EXPECT_LT(engine::Distance(held, live.bot->GetTransform().Position()), 0.01f);
    // Control is given back by hand 0.6 s after the knock-out began, and the bot must take up its
    // agent again by itself.
    movement.RegainControl();
    live.arena.Run(0.1);
    EXPECT_TRUE(live.bot->Agent->Enabled());
}

}  // namespace
}  // namespace arena
