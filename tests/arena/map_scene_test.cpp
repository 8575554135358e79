/*
 * Runs map components inside a small world on a manual clock, so waits of seconds pass at once and
 * at known times. The tests set a component's public fields, advance the world with RunFor and
 * then read what the component shows or has spawned. The timing checks come in pairs, one just
 * before a moment and one just after it. The last test takes the other way in, building components
 * by type name from JSON fields and checking that bad fields are refused by name.
 */
#include "arena/arena_map_components.h"
#include "arena/map.h"
#include "arena/prefab_spawner.h"
#include "arena/show_pings.h"
#include "arena/spawn_item.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/template_registry.h"
#include "engine/scene/world.h"
#include "net/memory_transport.h"
#include "net/network_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace arena {
namespace {

namespace fs = std::filesystem;
using engine::Vector3;

class SceneTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    // Built from the clock, so it has to stay declared after it.
    engine::World world{clock, 3};
};

using ShowPingsTest = SceneTest;

TEST_F(ShowPingsTest, RefreshesOnceASecondWithTheRoundTripRule) {
    ShowPings& pings = world.CreateGameObject("MatchScreen").AddComponent<ShowPings>();
    double rtt = 45.7;
    // The lambda captures by reference, so later changes to rtt are what the next refresh reads.
    pings.RoundTripMilliseconds = [&] { return rtt; };

    world.RunFor(0.02);
    // 45.7 shows as 45: the fraction is dropped, not rounded.
    EXPECT_EQ(pings.Text(), "45 ms");
    EXPECT_EQ(pings.TextColor(), pings.NormalColor);
    EXPECT_EQ(pings.FontSize(), pings.FontSizeNormal);

    // The next reading waits for the refresh second to pass.
    rtt = 250.0;
    world.RunFor(0.9);
    EXPECT_EQ(pings.Text(), "45 ms");
    // 0.02 + 0.9 = 0.92 seconds was still too early; this step brings the total to 1.12 and lets
    // the refresh through.
    world.RunFor(0.2);
    EXPECT_EQ(pings.Text(), "250 ms");
    EXPECT_EQ(pings.TextColor(), pings.BadColor);
    EXPECT_EQ(pings.FontSize(), pings.FontSizeBad);
    EXPECT_EQ(pings.Ping(), 250);

    rtt = 12.0;
    world.RunFor(1.0);
    // A low round trip shows no text at all, so an empty label does not mean that the reading
    // failed.
    EXPECT_EQ(pings.Text(), "");
    pings.HidePings = true;
    // 500 would be shown as a bad ping, which proves that HidePings wins over the value.
    rtt = 500.0;
    world.RunFor(1.0);
    EXPECT_EQ(pings.Text(), "");
}

TEST(ShowPings, ReadsTheClientsRoundTripTimeAsItComes) {
    // The transport's figure goes in unconverted: one unit, milliseconds, from end to end.
    net::MemoryNetwork network;
    network.SetFaults({.DelayPolls = 40});
    engine::ManualClock clock;
    engine::World world(clock, 3);  // after the network: its client goes first
    auto server = network.CreateServer();
    ASSERT_TRUE(server->Start(0));
    net::NetworkClient& client = world.AddSystem(std::make_unique<net::NetworkClient>(network.CreateClient()));
    ASSERT_TRUE(client.Connect("", server->Port()));
    std::vector<net::TransportEvent> events;
    // Both ends have to be pumped: the server polls its events and the client moves on with the
    // world. The limit of 100 rounds, two simulated seconds, keeps a failed connection from
    // looping for ever.
    for (int i = 0; i < 100 && !client.IsConnected(); ++i) {
        server->Poll(events);
        world.RunFor(0.02);
    }
    ASSERT_TRUE(client.IsConnected());
    ShowPings& pings = world.CreateGameObject("MatchScreen").AddComponent<ShowPings>();
    pings.RoundTripMilliseconds = [&] { return client.RoundTripMilliseconds(); };
    world.RunFor(0.02);
    EXPECT_EQ(pings.Text(), "41 ms");
}

class SpawnItemTest : public SceneTest {
protected:
    void SetUp() override {
        // The directory carries the test's name, so tests of this fixture running side by side do
        // not delete each other's files.
        dir =
            fs::temp_directory_path() /
            ("clanqor_spawn_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir);
        std::ofstream(dir / "coin.json") << R"({"root": {"name": "Coin"}})";
        ASSERT_TRUE(registry.LoadFile(dir / "coin.json", "items/coin"));
        world.SetTemplateRegistry(&registry);
        GameObject& spot = world.CreateGameObject("Spawner");
        spot.GetTransform().SetPosition({3.0f, 1.08f, -2.0f});
        // A turn of 90 degrees makes the spawner face +x, which lets the test tell whether a copy
        // takes over the rotation.
        spot.GetTransform().SetRotation(engine::Euler(0.0f, 90.0f, 0.0f));
        spawner = &spot.AddComponent<SpawnItem>();
        spawner->Item = "items/coin";
    }
    void TearDown() override { fs::remove_all(dir); }
    using GameObject = engine::GameObject;

    fs::path dir;
    engine::TemplateRegistry registry;
    SpawnItem* spawner = nullptr;
};

TEST_F(SpawnItemTest, ACopyComesFourSecondsAfterTheStartAndAfterEachRemoval) {
    world.RunFor(3.9);
    EXPECT_EQ(spawner->CurrentItem(), nullptr);
    // 3.9 + 0.2 = 4.1 seconds, just past the wait of four.
    world.RunFor(0.2);
    engine::GameObject* first = spawner->CurrentItem();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), "Coin");
    EXPECT_LT(engine::Distance(first->GetTransform().Position(), {3.0f, 1.08f, -2.0f}), 1e-5f);
    EXPECT_GT(glm::dot(first->GetTransform().Forward(), Vector3(1, 0, 0)), 0.999f);

    // While the copy exists, nothing more appears.
    world.RunFor(10.0);
    EXPECT_EQ(spawner->CurrentItem(), first);

    // The wait starts anew from the removal; the ten seconds spent with a copy in place do not
    // count towards it.
    world.Destroy(first);  // picked up
    world.RunFor(3.9);
    EXPECT_EQ(spawner->CurrentItem(), nullptr);
    world.RunFor(0.2);
    ASSERT_NE(spawner->CurrentItem(), nullptr);

    // Spawning by hand replaces the copy rather than adding one.
    engine::Ref<engine::GameObject> second = spawner->CurrentItem();
    // The old copy is watched through a Ref, which can tell that its object is gone; a raw pointer
    // could not be asked.
    spawner->SpawnTheItem();
    EXPECT_FALSE(second.Valid());
    EXPECT_NE(spawner->CurrentItem(), nullptr);
}

TEST_F(SpawnItemTest, AnUnknownTemplateIsRetriedAfterTheNextWait) {
    spawner->Item = "items/missing";
    engine::LogCapture log;
    world.RunFor(4.1);
    EXPECT_EQ(spawner->CurrentItem(), nullptr);
    // Exactly one message means one attempt: a failed spawn is not tried again on each step.
    EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning), 1u);
    spawner->Item = "items/coin";
    // The failed attempt at 4 seconds starts a new wait that ends at 8. Here the time is 4.1 + 3.8
    // = 7.9, and the next step takes it to 8.2.
    world.RunFor(3.8);
    EXPECT_EQ(spawner->CurrentItem(), nullptr);
    world.RunFor(0.3);
    EXPECT_NE(spawner->CurrentItem(), nullptr);
}

using MapPointsTest = SceneTest;

TEST_F(MapPointsTest, PointsOutsideTheListAreRefused) {
    engine::GameObject& root = world.CreateGameObject("Map-0");
    Map& map = root.AddComponent<Map>();
    engine::GameObject& starts = world.CreateGameObject("InitialPositions", &root.GetTransform());
    for (int i = 0; i < 3; ++i)
        world.CreateGameObject("StartPoint-" + std::to_string(i), &starts.GetTransform());
    // The points are the children of this transform, numbered from 0 in the order in which they
    // were created.
    map.InitialPositionsTransforms = &starts.GetTransform();

    EXPECT_EQ(map.InitialPositionCount(), 3);
    ASSERT_NE(map.InitialPosition(2), nullptr);
    EXPECT_EQ(map.InitialPosition(2)->GetGameObject().Name(), "StartPoint-2");
    engine::LogCapture log;
    EXPECT_EQ(map.InitialPosition(3), nullptr);
    EXPECT_EQ(map.InitialPosition(-1), nullptr);
    EXPECT_TRUE(log.Contains("Map Map-0 has no start point 3 (it has 3)"));
    // No team list at all: every number is refused.
    EXPECT_EQ(map.TeamInitialPosition(0), nullptr);
    EXPECT_EQ(map.TeamInitialPositionCount(), 0);
}

TEST(ArenaMapComponents, TemplatesBuildAndCheckThem) {
    // The type names must be registered before the factory can build or check them.
    RegisterArenaMapComponents();
    engine::ManualClock clock;
    engine::World world(clock, 1);
    engine::GameObject& object = world.CreateGameObject("Screen");
    engine::ComponentFactory::Build("ShowPings", object,
                                    {{"FontSizeBad", 40}, {"BadColor", {1, 0, 0, 1}}, {"HidePings", true}});
    const ShowPings* pings = object.GetComponent<ShowPings>();
    ASSERT_NE(pings, nullptr);
    EXPECT_EQ(pings->FontSizeBad, 40);
    EXPECT_EQ(pings->BadColor, glm::vec4(1, 0, 0, 1));
    EXPECT_TRUE(pings->HidePings);
    engine::ComponentFactory::Build("SpawnItem", object, {{"Item", "items/coin"}});
    EXPECT_EQ(object.GetComponent<SpawnItem>()->Item, "items/coin");
    engine::ComponentFactory::Build("PrefabSpawner", object, {{"prefabs", {"props/rock", "props/tree"}}});
    EXPECT_EQ(object.GetComponent<PrefabSpawner>()->prefabs,
              (std::vector<std::string>{"props/rock", "props/tree"}));
    engine::ComponentFactory::Build("MapDamageEffects", object, {});
    EXPECT_NE(object.GetComponent<MapDamageEffects>(), nullptr);

    struct Case {
        const char* Type;
        nlohmann::ordered_json Fields;
        const char* Field;
    };
    // In order: a font size of zero, a colour with three channels, a channel above 1, a required
    // field left out, and a list entry that is not a string.
    const Case bad[] = {
        {"ShowPings", {{"FontSizeNormal", 0}}, "FontSizeNormal"},
        {"ShowPings", {{"NormalColor", {1, 1, 1}}}, "NormalColor"},
        {"ShowPings", {{"BadColor", {2, 0, 0, 1}}}, "BadColor"},
        {"SpawnItem", nlohmann::ordered_json::object(), "Item"},
        {"PrefabSpawner", {{"prefabs", {"props/rock", 3}}}, "prefabs"},
    };
    for (const Case& c : bad) {
        try {
            engine::ComponentFactory::Check(c.Type, c.Fields);
            // Reached only when Check does not throw. It records the failure without leaving the
            // loop, so the remaining rows still run.
            ADD_FAILURE() << c.Type << " accepted " << c.Fields.dump();
        } catch (const engine::TemplateFieldError& e) {
            EXPECT_EQ(e.Field(), c.Field);
        }
    }
}

}  // namespace
}  // namespace arena
