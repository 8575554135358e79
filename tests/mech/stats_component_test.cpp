/*
 * Runs mech stats end to end: a server world and a client world joined by an in-memory network,
 * each on a clock the test advances by hand. Tests change stats on the server, then call Step so
 * that frames carry the changes across, and look at the client's copy through OnClient and ViewOf.
 * The fakes below stand in for the rest of the mech, supplying match facts on the server and
 * recording what a client is told to show. Values on the server can be checked at once, while
 * client values need frames in between.
 */
#include "mech/stats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/scene/component_factory.h"
#include "mech/player_in_game_stats.h"
#include "mech/stats_components.h"
#include "mech/stats_surroundings.h"
#include "mech/stats_view.h"
#include "net/memory_transport.h"
#include "net/network_client.h"
#include "net/network_identity.h"
#include "net/network_server.h"
#include "net/network_writer.h"

namespace mech {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The rest of a mech as the stats reach it on the server.
class FakeSurroundings : public engine::Component, public StatsSurroundings {
public:
    void SetCombatState(float seconds) override { CombatStates.push_back(seconds); }
    bool HiddenInGrass() const override { return false; }
    void SetMovementSpeed(float speed) override { MovementSpeed = speed; }
    void DropBooster() override { ++BoostersDropped; }
    bool IsPublicMatch() const override { return Public; }
    // Moves a fixed 12 points so that tests can tell a steal happened: killer 500 becomes 512,
    // victim 400 becomes 388. The casts are needed because int16_t arithmetic is done in int.
    void StealMMR(Stats& killer, Stats& dead) override {
        killer.SetNetworkCurrentMMR(static_cast<int16_t>(killer.CurrentMMR + 12));
        dead.SetNetworkCurrentMMR(static_cast<int16_t>(dead.CurrentMMR - 12));
    }
    uint16_t PenalizedMMR() const override { return 16; }
    void AddDeadPlayer(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                       bool penalized) override {
        DeadPlayers.emplace_back(id, name, kills, score, penalized);
    }
    void AddLivingPlayer(const std::string&, const std::string&, int32_t, int32_t, bool) override {}
    bool IsHuman() const override { return Human; }
    std::string PlayerDatabaseId() const override { return "user-" + std::to_string(Id); }

    bool Public = false;
    bool Human = false;
    int Id = 0;
    std::vector<float> CombatStates;
    float MovementSpeed = 0.0f;
    int BoostersDropped = 0;
    std::vector<PlayerInGameStats> DeadPlayers;
};

// What a client would show.
class RecordingView : public engine::Component, public StatsView {
public:
    void UpdateLifeBars(Stats&, int16_t oldLife, int16_t newLife) override {
        LifeChanges.push_back({oldLife, newLife});
    }
    // Folds one hit into a single string, so 40 critical damage from source 77 reads "40! from 77"
    // and an ordinary hit lacks the mark.
    void ShowHitText(Stats&, int16_t damage, bool critical, uint32_t source) override {
        HitTexts.push_back(std::to_string(damage) + (critical ? "!" : "") + " from " + std::to_string(source));
    }
    void KillerPanel(Stats&, uint32_t killer) override { Killers.push_back(killer); }
    void SetDeadState(Stats&, const std::string& id, const std::string& name, int32_t kills, int32_t score,
                      bool penalized) override {
        Dead.emplace_back(id, name, kills, score, penalized);
    }
    void PlayerDead(Stats&, uint32_t id) override { PlayerDeadIds.push_back(id); }

    std::vector<std::pair<int16_t, int16_t>> LifeChanges;
    std::vector<std::string> HitTexts;
    std::vector<uint32_t> Killers;
    std::vector<PlayerInGameStats> Dead;
    std::vector<uint32_t> PlayerDeadIds;
};

// Both ends must use the same id: the server puts it on the identity it spawns, and the client
// looks up its spawn handler by it.
constexpr const char* kTemplate = "tests/stats_mech";

engine::GameObject& BuildClientMech(engine::World& world) {
    auto& object = world.CreateGameObject("mech");
    object.AddComponent<net::NetworkIdentity>().SetTemplateId(kTemplate);
    object.AddComponent<Stats>();
    object.AddComponent<RecordingView>();
    return object;
}

// One server world and one connected client world on manual clocks.
class StatsComponentTest : public ::testing::Test {
protected:
    // The spawn handler is registered before any mech can be spawned, and the server is started
    // first because Connect needs its port. The frames at the end let the connection complete;
    // SpawnMech takes connection 0 and relies on it being there.
    StatsComponentTest() {
        server = &serverWorld.AddSystem(std::make_unique<net::NetworkServer>(network.CreateServer()));
        client = &clientWorld.AddSystem(std::make_unique<net::NetworkClient>(network.CreateClient()));
        client->RegisterSpawnHandler(kTemplate, [](engine::World& w) { return &BuildClientMech(w); });
        EXPECT_TRUE(server->Start(0));
        EXPECT_TRUE(client->Connect("", server->Port()));
        Step(5);
    }

    ~StatsComponentTest() override { server->Stop(); }

    // The server's frame runs before the client's, both 0.02 s long, so 50 steps make one second
    // on each side.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            serverClock.Advance(0.02);
            serverWorld.Frame();
            clientClock.Advance(0.02);
            clientWorld.Frame();
        }
    }

    // A mech spawned for the client's connection, set up with 300 life.
    Stats& SpawnMech(const std::string& name, FakeSurroundings** surroundings = nullptr) {
        // The surroundings are attached before SetupStats runs, because setup already reports a
        // movement speed to them. Setup comes after Spawn, so the life of 300 and the name are set
        // on an object that is already networked.
        auto& object = serverWorld.CreateGameObject(name);
        object.AddComponent<net::NetworkIdentity>().SetTemplateId(kTemplate);
        auto& stats = object.AddComponent<Stats>();
        auto& around = object.AddComponent<FakeSurroundings>();
        if (surroundings) *surroundings = &around;
        EXPECT_TRUE(server->Spawn(object, server->Connections().at(0)));
        stats.SetupStats(20, 10, 5, 10, 100, std::make_shared<Shoulder>());
        stats.SetGroup(PartRaceFilter::Beast);
        stats.Rules().MechRace = PartRaceFilter::Beast;
        stats.SetNetworkName(name);
        return stats;
    }

    Stats* OnClient(const Stats& serverStats) {
        // Each world has its own objects, so the net id is the link between the two copies. The
        // result is null while the client has no object with that id, and ViewOf passes that null
        // on.
        net::NetworkIdentity* identity = client->Find(serverStats.NetId());
        return identity ? identity->GetGameObject().GetComponent<Stats>() : nullptr;
    }
    RecordingView* ViewOf(const Stats& serverStats) {
        Stats* stats = OnClient(serverStats);
        return stats ? stats->GetComponent<RecordingView>() : nullptr;
    }

    DamageRecord Hit(int32_t power) {
        DamageRecord hit;
        hit.DamagePower = power;
        // Matches the race SpawnMech gives every mech, so power reaches life unscaled: a hit of 40
        // takes 300 to 260.
        hit.RaceOfPartMakingDamage = PartRaceFilter::Beast;
        return hit;
    }

    // Members are destroyed in reverse order, so the network and the clocks outlive the worlds
    // built on them. The two raw pointers refer to systems owned by the worlds.
    net::MemoryNetwork network;
    engine::ManualClock serverClock, clientClock;
    engine::World serverWorld{serverClock, 1};
    engine::World clientWorld{clientClock, 1};
    net::NetworkServer* server = nullptr;
    net::NetworkClient* client = nullptr;
};

// The component's full write must match, byte for byte, that of the plain state record it mirrors;
// a variable declared in another order on either side shows up here.
TEST_F(StatsComponentTest, SynchronisedBlockFollowsTheDeclaredOrder) {
    Stats& stats = SpawnMech("a");
    net::NetworkWriter component;
    stats.WriteSyncFull(component);
    net::NetworkWriter plain;
    StatsSyncState state = stats.Rules().Sync;
    WriteSyncFull(plain, state);
    EXPECT_TRUE(std::ranges::equal(component.Data(), plain.Data()));
}

TEST_F(StatsComponentTest, HitsReachTheClientsAndChargeTheAttacker) {
    FakeSurroundings* around = nullptr;
    Stats& attacker = SpawnMech("attacker");
    Stats& target = SpawnMech("target", &around);
    // The speed comes from the second setup argument: 10 * 0.01 * 3 + 3 = 3.3. The comparison is
    // exact, so the order of the float operations matters.
    EXPECT_EQ(around->MovementSpeed, 10 * 0.01f * 3 + 3);
    Step(10);
    ASSERT_NE(OnClient(target), nullptr);
    EXPECT_EQ(OnClient(target)->Life.Get(), 300);
    EXPECT_EQ(OnClient(target)->Name.Get(), "target");

    DamageRecord hit = Hit(40);
    hit.Critical = true;
    target.Damage(hit, engine::Ref<Stats>(attacker), 77);
    EXPECT_EQ(target.Life.Get(), 260);
    EXPECT_EQ(attacker.SkillEnergyLevel.Get(), 40);
    EXPECT_THAT(around->CombatStates, ElementsAre(3.0f));
    Step(10);

    EXPECT_EQ(OnClient(target)->Life.Get(), 260);
    EXPECT_EQ(OnClient(attacker)->SkillEnergyLevel.Get(), 40);
    EXPECT_THAT(ViewOf(target)->HitTexts, ElementsAre("40! from 77"));
    // Only the last change is compared, since reaching 300 after the spawn may have left earlier
    // entries.
    EXPECT_EQ(ViewOf(target)->LifeChanges.back(), (std::pair<int16_t, int16_t>{300, 260}));
}

TEST_F(StatsComponentTest, KillerGoneBeforeTheKillIsStillRecorded) {
    FakeSurroundings* around = nullptr;
    Stats& attacker = SpawnMech("attacker");
    Stats& victim = SpawnMech("victim", &around);
    around->Public = true;
    around->Human = true;
    around->Id = 9;
    victim.SetNetworkCurrentMMR(400);
    engine::Ref<Stats> attackerRef(attacker);
    Step(5);

    // The attacker leaves while its projectile is in flight.
    server->Destroy(attacker.GetGameObject());
    // Destroying the object invalidates the reference at once, without a frame in between, so the
    // damage call below really runs without an attacker.
    ASSERT_FALSE(attackerRef.Valid());
    victim.Damage(Hit(400), attackerRef, 77);

    EXPECT_TRUE(victim.IsDead.Get());
    EXPECT_EQ(victim.Life.Get(), 0);
    EXPECT_EQ(victim.CurrentMMR.Get(), 400) << "no MMR moves without a killer";
    EXPECT_FALSE(victim.GetGameObject().ActiveSelf());
    EXPECT_EQ(around->BoostersDropped, 1);
    EXPECT_THAT(around->DeadPlayers, ElementsAre(PlayerInGameStats("user-9", "victim", 0, 400, false)));

    // The dead victim is inactive on the server but still known to the client, so ViewOf can find
    // it. The killer id arrives as 0 because the reference no longer leads to a mech to take an id
    // from.
    Step(10);
    RecordingView* view = ViewOf(victim);
    ASSERT_NE(view, nullptr);
    EXPECT_THAT(view->Dead, ElementsAre(PlayerInGameStats("user-9", "victim", 0, 400, false)));
    EXPECT_THAT(view->Killers, ElementsAre(0u));
    EXPECT_THAT(view->PlayerDeadIds, ElementsAre(0u));
}

// Kills through a damage-over-time tick instead of a hit. Public is set on the victim's
// surroundings alone, which shows that the victim's side decides whether MMR moves.
TEST_F(StatsComponentTest, KillInAPublicMatchMovesMMRAndCountsTheKill) {
    FakeSurroundings* around = nullptr;
    Stats& killer = SpawnMech("killer");
    Stats& victim = SpawnMech("victim", &around);
    around->Public = true;
    killer.SetNetworkCurrentMMR(500);
    victim.SetNetworkCurrentMMR(400);

    victim.DOT({400, DamageType::POISON}, engine::Ref<Stats>(killer), 77);
    EXPECT_TRUE(victim.IsDead.Get());
    EXPECT_EQ(killer.CurrentKillerCount.Get(), 1);
    EXPECT_EQ(killer.CurrentMMR.Get(), 512);
    // The record is made after the steal, so it holds 400 - 12 = 388. The id is "-1" because the
    // victim is not human.
    EXPECT_THAT(around->DeadPlayers, ElementsAre(PlayerInGameStats("-1", "victim", 0, 388, false)));

    Step(10);
    EXPECT_EQ(OnClient(killer)->CurrentKillerCount.Get(), 1);
    EXPECT_EQ(OnClient(killer)->CurrentMMR.Get(), 512);
    EXPECT_THAT(ViewOf(victim)->Killers, ElementsAre(killer.NetId()));
}

TEST_F(StatsComponentTest, RegenerationRunsOnServerFrames) {
    Stats& attacker = SpawnMech("attacker");
    Stats& mech = SpawnMech("mech");
    // Set before the hit, because a hit loads the countdown from this delay. Each tick then heals
    // 0.1 of 300, which is 30.
    mech.Rules().timeToRecover = 1.0f;
    mech.Rules().LifePercentToRecover = 0.1f;
    mech.Damage(Hit(100), engine::Ref<Stats>(attacker), 77);
    ASSERT_EQ(mech.Life.Get(), 200);

    Step(45);  // 0.9 s
    EXPECT_EQ(mech.Life.Get(), 200);
    Step(10);  // 1.1 s
    EXPECT_EQ(mech.Life.Get(), 230);
    // These frames end at 1.3 s. The next tick would follow half a delay after the first, at about
    // 1.5 s, so life is still 230 when the client is checked.
    Step(10);
    EXPECT_EQ(OnClient(mech)->Life.Get(), 230);
}

TEST_F(StatsComponentTest, RegeneratingEnergyReachesClientsInStepsAndSpendsAtOnce) {
    Stats& mech = SpawnMech("mech");  // morale 10: 3 energy a second
    Step(10);
    Stats* seen = OnClient(mech);
    ASSERT_NE(seen, nullptr);
    // The spend is written straight into the rules' state, and Publish follows before any frame
    // runs. From about 90 it leaves 60, and the 7 frames below regenerate only 0.42 more.
    mech.Rules().Sync.SetNetworkEnergy(mech.Energy.Get() - 30.0f);
    mech.Publish();
    Step(7);
    EXPECT_NEAR(seen->Energy.Get(), 60.0f, 1.0f) << "a spend goes out with the next changes";

    const float before = mech.Energy.Get();
    std::set<float> shown;
    // 150 frames are 3 s, so the server gains 3 * 3 = 9 energy. At two sends a second the client
    // sees about six new values plus the one it started with; sending every change would show far
    // more than 8.
    for (int frame = 0; frame < 150; ++frame) {
        Step();
        shown.insert(seen->Energy.Get());
    }
    EXPECT_NEAR(mech.Energy.Get(), before + 9.0f, 0.1f) << "the server's value regenerates every frame";
    EXPECT_GE(shown.size(), 5u);
    EXPECT_LE(shown.size(), 8u) << "about two steps a second, not one per change";

    // 12 s at 3 a second would give 36, well over the roughly 21 missing, so growth has stopped
    // before the end and the client can be compared exactly.
    Step(600);
    EXPECT_GT(mech.Energy.Get(), mech.MaxEnergy.Get());
    EXPECT_EQ(seen->Energy.Get(), mech.Energy.Get()) << "the value it stopped at goes out";
}

TEST(StatsTemplate, ReadsTheTemplateValuesAndRefusesBadOnes) {
    RegisterStatsComponents();
    engine::ManualClock clock;
    engine::World world(clock, 1);
    auto& object = world.CreateGameObject("mech");
    // The component is built by name, so it must be registered first. The template's TimeToRecover
    // lands in the rules' timeToRecover, the configured delay, and an integer is accepted for it.
    engine::ComponentFactory::Build(
        "Stats", object, {{"LifePercentToRecover", 0.1}, {"TimeToRecover", 4}, {"BoosterLifeToRecover", 30}});
    StatsRules& rules = object.GetComponent<Stats>()->Rules();
    EXPECT_EQ(rules.LifePercentToRecover, 0.1f);
    EXPECT_EQ(rules.timeToRecover, 4.0f);
    EXPECT_EQ(rules.BoosterLifeToRecover, 30);

    // The configuration, where it has the keys, wins over the template at start.
    Stats::ApplyConfiguration = [](StatsSettings& settings) { settings.TimeToRecover = 2.0f; };
    // The frame starts the component, which is when the callback is applied. A setting the
    // callback leaves alone keeps the template's 30 and does not fall back to the default of 20 in
    // StatsSettings.
    world.RunFor(0.02);
    // The callback is static and would otherwise apply to stats started by later tests.
    Stats::ApplyConfiguration = nullptr;
    EXPECT_EQ(rules.timeToRecover, 2.0f);
    EXPECT_EQ(rules.BoosterLifeToRecover, 30);

    // One bad value per case: a share above 1, text in place of a number, and a number above the
    // int16 maximum of 32767. Check refuses them without building an object.
    for (const char* bad : {R"({"LifePercentToRecover": 1.5})", R"({"TimeToRecover": "long"})",
                            R"({"BoosterLifeToRecover": 40000})"}) {
        EXPECT_THROW(engine::ComponentFactory::Check("Stats", nlohmann::ordered_json::parse(bad)),
                     engine::TemplateFieldError)
            << bad;
    }
}

}  // namespace
}  // namespace mech
