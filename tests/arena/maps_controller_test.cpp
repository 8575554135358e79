/*
 * Loads the shipped maps into whole game worlds and checks that colliders, navigation, points and
 * map selection agree with the catalogue's data. Catalogue() loads the maps once and shares them,
 * while each test makes its own world, so what a match changes stays in that match. LoadMatchMap
 * puts a single map into a match, whereas Create with MapsLoad::All builds them all and
 * SetMapSelected decides which one is active. Most wall checks go through Below, a ray cast
 * straight down on chosen layers. The last tests cover PrefabSpawner, which uses templates written
 * to a temporary directory.
 */
#include "arena/maps_controller.h"
#include "arena/map_catalogue.h"
#include "arena/prefab_spawner.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/template_registry.h"
#include "engine/scene/world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

namespace arena {
namespace {

using engine::Vector3;
using lobby::MatchMode;
using lobby::MatchTeamMode;

// Layer masks hold one bit per layer, so layer must lie in 0..31; a larger shift is undefined.
constexpr uint32_t Bit(int layer) {
    return 1u << layer;
}
// An index into the catalogue, which tests use both to load the map and to look up its data.
constexpr int kCanyon = 1;

// The static result is filled on the first call and kept for the whole run. Tests compare mesh
// addresses with it, so it has to be the same catalogue each time. A failed load aborts, because
// no test here can go on without maps.
std::shared_ptr<const MapCatalogue> Catalogue() {
    static const MapCatalogue::LoadResult loaded = MapCatalogue::Load(CLANQOR_ASSETS_DIR "/maps");
    if (!loaded.Catalogue) {
        ADD_FAILURE() << loaded.Errors.at(0);
        std::abort();
    }
    return loaded.Catalogue;
}

// What a downward ray meets at (x, z) on the given layers.
engine::Collider* Below(engine::World& world, float x, float z, uint32_t mask, bool triggers = false) {
    engine::RaycastHit hit;
    // Starting at height 20 with a length of 40, the ray reaches down to -20. Triggers are skipped
    // unless asked for, so grass and zone stops stay invisible by default.
    if (!engine::PhysicsWorld::Of(world).Raycast({x, 20.0f, z}, {0, -1, 0}, &hit, 40.0f, mask, triggers))
        return nullptr;
    return hit.HitCollider;
}

struct MatchWorld {
    engine::ManualClock Clock;
    // Takes the clock declared above it, so the order of these two members matters.
    engine::World World{Clock, 11};
    MapsController* Maps = nullptr;
};

TEST(MatchMap, TwoMatchesOnOneMapEachHaveTheirOwnBodiesAndAgents) {
    MatchWorld first;
    MatchWorld second;
    first.Maps = MapsController::LoadMatchMap(first.World, Catalogue(), kCanyon);
    second.Maps = MapsController::LoadMatchMap(second.World, Catalogue(), kCanyon);
    ASSERT_NE(first.Maps, nullptr);
    ASSERT_NE(second.Maps, nullptr);
    const MapData& data = *Catalogue()->Find(kCanyon);
    const MapLayers layers;

    // The map's walls are in both worlds, tagged, and know their map.
    for (MatchWorld* match : {&first, &second}) {
        engine::Collider* wall =
            Below(match->World, data.Walls[4].Center.x, data.Walls[4].Center.z, Bit(layers.Wall));
        ASSERT_NE(wall, nullptr);
        EXPECT_EQ(wall->GetGameObject().Tag(), "Wall");
        // The collider does not store its map; the map is found by walking up from the wall's
        // object to a parent with a Map component.
        const Map* owner = wall->GetGameObject().GetComponentInParent<Map>();
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->MapIndex(), kCanyon);
        EXPECT_EQ(match->Maps->GetMap(kCanyon), owner);
    }

    // A mech of the first match on a start point is not in the second.
    const Vector3 spot = data.StartPoints[0].Position + Vector3(0, 1, 0);
    engine::GameObject& mech = first.World.CreateGameObject("Mech");
    // Layer 9 is used by nothing else the test creates, so a hit under Bit(9) can only be this
    // mech.
    mech.SetLayer(9);
    mech.GetTransform().SetPosition(spot);
    mech.AddComponent<engine::CapsuleCollider>(0.5f, 2.0f);
    first.World.RunFor(0.02);
    // Both worlds advance by the same step before the queries, so the empty result of the second
    // is not owed to it having stood still.
    second.World.RunFor(0.02);
    EXPECT_EQ(engine::PhysicsWorld::Of(first.World).OverlapSphere(spot, 0.6f, Bit(9)).size(), 1u);
    EXPECT_TRUE(engine::PhysicsWorld::Of(second.World).OverlapSphere(spot, 0.6f, Bit(9)).empty());

    // Both navigate on the one baked mesh with crowds of their own.
    ASSERT_NE(engine::NavSystem::Of(first.World), nullptr);
    // Addresses are compared, not contents: the baked mesh must be shared by the matches and not
    // copied for each one.
    EXPECT_EQ(&engine::NavSystem::Of(first.World)->Crowd().Mesh(), Catalogue()->NavMesh(kCanyon).get());
    EXPECT_EQ(&engine::NavSystem::Of(second.World)->Crowd().Mesh(), Catalogue()->NavMesh(kCanyon).get());
    // Adding the agent to a mech of the first world must raise the count of that world's crowd
    // alone.
    engine::NavMeshAgent& agent = mech.AddComponent<engine::NavMeshAgent>();
    ASSERT_TRUE(agent.SetDestination(data.StartPoints[1].Position));
    EXPECT_EQ(engine::NavSystem::Of(first.World)->Crowd().AgentCount(), 1);
    EXPECT_EQ(engine::NavSystem::Of(second.World)->Crowd().AgentCount(), 0);
}

// Colliders and navmesh come from the same data: where a wall collider
// stands there is no walkable ground, on every shipped map.
TEST(MatchMap, WallsBlockTheNavmeshWhereTheyStand) {
    for (int i = 0; i < Catalogue()->Count(); ++i) {
        MatchWorld match;
        ASSERT_NE(MapsController::LoadMatchMap(match.World, Catalogue(), i), nullptr);
        const MapData& map = *Catalogue()->Find(i);
        const engine::NavCrowd& crowd = engine::NavSystem::Of(match.World)->Crowd();
        for (std::size_t w = 0; w < map.Walls.size(); ++w) {
            // The middle of the wall's footprint, brought down to the height at which mechs walk.
            const Vector3 base{map.Walls[w].Center.x, kArenaPlaneHeight, map.Walls[w].Center.z};
            EXPECT_NE(Below(match.World, base.x, base.z, Bit(MapLayers{}.Wall)), nullptr)
                << map.File << " wall " << w;
            // The search reaches only 0.3 around the point, so walkable ground beside the wall
            // does not count as a hit.
            EXPECT_FALSE(crowd.SamplePosition(base, 0.3f).has_value()) << map.File << " wall " << w;
        }
        // Start points stand on the floor collider at the arena plane.
        for (const MapPoint& start : map.StartPoints) {
            engine::RaycastHit hit;
            // No mask is given here, so anything solid above the start point would be hit first
            // and fail the height check.
            ASSERT_TRUE(engine::PhysicsWorld::Of(match.World)
                            .Raycast(start.Position + Vector3(0, 5, 0), {0, -1, 0}, &hit));
            EXPECT_NEAR(hit.Point.y, kArenaPlaneHeight, 1e-3f) << map.File;
        }
    }
}

// Every match on a map fits its crowd (one agent per start point), and the
// crowd's searches reach across the whole map from every start point.
TEST(MatchMap, TheCrowdHoldsAMechOnEveryStartPointAndPlansAcrossTheMap) {
    for (int i = 0; i < Catalogue()->Count(); ++i) {
        MatchWorld match;
        ASSERT_NE(MapsController::LoadMatchMap(match.World, Catalogue(), i), nullptr);
        const MapData& map = *Catalogue()->Find(i);
        engine::NavCrowd& crowd = engine::NavSystem::Of(match.World)->Crowd();
        // The longer of the two lists sets how many agents the crowd must hold; when they are
        // equal the free-for-all points are taken.
        const std::vector<MapPoint>& points = map.StartPoints.size() >= map.TeamStartPoints.size()
                                                  ? map.StartPoints
                                                  : map.TeamStartPoints;
        for (const MapPoint& point : points)
            EXPECT_NE(crowd.AddAgent(point.Position), engine::kNoNavAgent) << map.File;
        // Farthest is measured in a straight line, as a simple way to choose a long route. Each
        // point gets its own search, so a start area cut off from the rest of the map shows up.
        for (const MapPoint& from : points) {
            const MapPoint* farthest = &points.front();
            for (const MapPoint& to : points)
                if (glm::length(to.Position - from.Position) > glm::length(farthest->Position - from.Position))
                    farthest = &to;
            std::vector<Vector3> corners;
            // A path that stops short of its goal has another status, so this also catches
            // searches that run out before they cross the map.
            EXPECT_EQ(crowd.CalculatePath(from.Position, farthest->Position, corners),
                      engine::NavPathStatus::PathComplete)
                << map.File;
        }
    }
}

// A bot's mech walks from its start point to a box point across the map's
// grass: the agent drives the object, and physics sees it pass the grass of
// this map.
TEST(MatchMap, ABotWalksToABoxPointThroughTheGrass) {
    // Records the map index of each grass patch the mech enters, in order, so the test can tell
    // that the patch belongs to the loaded map.
    struct GrassLog : engine::Component {
        std::vector<int> MapsOfGrassEntered;
        void OnTriggerEnter(engine::Collider& other) override {
            if (!other.GetGameObject().CompareTag("Grass"))
                return;
            const Map* map = other.GetGameObject().GetComponentInParent<Map>();
            // Grass without a Map above it is logged as -1, which fails the later comparison
            // instead of crashing on a null pointer.
            MapsOfGrassEntered.push_back(map ? map->MapIndex() : -1);
        }
    };
    MatchWorld match;
    match.Maps = MapsController::LoadMatchMap(match.World, Catalogue(), kCanyon);
    ASSERT_NE(match.Maps, nullptr);
    engine::Transform* start = match.Maps->GetInitialPosition(kCanyon, 0);
    engine::Transform* box = match.Maps->GetMap(kCanyon)->BoxPosition(1);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(box, nullptr);

    engine::GameObject& mech = match.World.CreateGameObject("Bot");
    mech.SetLayer(9);
    mech.GetTransform().SetPositionAndRotation(start->Position(), start->Rotation());
    // The capsule is 2 high and raised by 1, so its lower end sits at the object's position on the
    // arena plane.
    mech.AddComponent<engine::CapsuleCollider>(0.5f, 2.0f, Vector3(0, 1, 0), true);
    GrassLog& grass = mech.AddComponent<GrassLog>();
    engine::NavMeshAgent& agent =
        mech.AddComponent<engine::NavMeshAgent>(engine::NavAgentSettings{.Speed = 5.0f});
    ASSERT_TRUE(agent.SetDestination(box->Position()));

    // At a speed of 5, twelve seconds allow at most 60 units of walking; a slower agent or a
    // longer route needs more time here.
    match.World.RunFor(12.0);
    EXPECT_LT(engine::Distance(mech.GetTransform().Position(), box->Position()), 0.2f);
    // The agent drives the object over the ground without lifting it or letting it sink.
    EXPECT_FLOAT_EQ(mech.GetTransform().Position().y, kArenaPlaneHeight);
    // Stops the test if no grass was met, since the next line reads the first entry. A changed
    // route around the grass would fail here.
    ASSERT_FALSE(grass.MapsOfGrassEntered.empty());
    EXPECT_EQ(grass.MapsOfGrassEntered[0], kCanyon);
}

TEST(MatchMap, StartPointsByNumberAndRefusals) {
    MatchWorld match;
    match.Maps = MapsController::LoadMatchMap(match.World, Catalogue(), kCanyon);
    ASSERT_NE(match.Maps, nullptr);
    const MapData& data = *Catalogue()->Find(kCanyon);
    // Points are numbered from 0, so with n points the last is n - 1, and last + 1 below is the
    // first number to be refused.
    const int last = static_cast<int>(data.StartPoints.size()) - 1;

    engine::Transform* point = match.Maps->GetInitialPosition(kCanyon, last);
    ASSERT_NE(point, nullptr);
    EXPECT_LT(engine::Distance(point->Position(), data.StartPoints.back().Position), 1e-5f);
    engine::Transform* team = match.Maps->GetTeamInitialPosition(kCanyon, 1);
    ASSERT_NE(team, nullptr);
    EXPECT_LT(engine::Distance(team->Position(), data.TeamStartPoints[1].Position), 1e-5f);
    // Facing as the data says: team point 1 (east side) looks west.
    EXPECT_GT(glm::dot(team->Forward(), Vector3(-1, 0, 0)), 0.999f);

    engine::LogCapture log;
    EXPECT_EQ(match.Maps->GetInitialPosition(kCanyon, last + 1), nullptr);
    EXPECT_EQ(match.Maps->GetTeamInitialPosition(kCanyon, -1), nullptr);
    EXPECT_EQ(match.Maps->GetInitialPosition(0, 0), nullptr);  // another map: not loaded in this match
    EXPECT_EQ(match.Maps->GetInitialPosition(99, 0), nullptr);
    // One warning for each of the four refusals above: a number past the end, a negative one, a
    // map that is not loaded and a map index of 99.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 4u);

    // Only the match's map has bodies here.
    const MapData& crater = *Catalogue()->Find(0);
    // The ray is cast where Crater has a wall, and null shows that no wall of that map came along.
    EXPECT_EQ(Below(match.World, crater.Walls[8].Center.x, crater.Walls[8].Center.z, Bit(MapLayers{}.Wall)),
              nullptr);

    // A refused load is reported by a null pointer and not by an exception.
    EXPECT_EQ(MapsController::LoadMatchMap(match.World, Catalogue(), 3), nullptr);
}

TEST(MapsControllerChoice, RandomMapOnlyAmongThoseAllowingTheModes) {
    engine::ManualClock clock;
    engine::World lobby(clock, 5);
    // No map objects are built with MapsLoad::None, yet choosing still works, because the choice
    // needs the catalogue's data and not the colliders.
    MapsController& maps = MapsController::Create(lobby, Catalogue(), MapsLoad::None);
    EXPECT_EQ(MapsController::Instance(), &maps);
    EXPECT_EQ(MapsController::Of(lobby), &maps);
    struct Case {
        MatchMode Mode;
        MatchTeamMode TeamMode;
        std::set<int> Allowed;
    };
    // Crater (0) hosts free-for-all only: it is never drawn for a team match.
    const Case cases[] = {
        {MatchMode::LAST_STANDING, MatchTeamMode::THREE_PLAYERS_TEAM, {1, 2}},
        {MatchMode::LAST_STANDING, MatchTeamMode::ALONE, {0, 1}},
        {MatchMode::TUTORIAL, MatchTeamMode::ALONE, {0}},
    };
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 200; ++i)
            seen.insert(maps.SelectRandomMap(c.Mode, c.TeamMode));
        // Comparing whole sets checks two things: no forbidden map was drawn, and each allowed one
        // came up. With two maps drawn evenly, 200 draws missing one of them is practically
        // impossible.
        EXPECT_EQ(seen, c.Allowed);
    }
    engine::LogCapture log;
    // -1 stands for no map, so a caller has to test the result before using it as an index.
    EXPECT_EQ(maps.SelectRandomMap(MatchMode::TRAINING, MatchTeamMode::THREE_PLAYERS_TEAM), -1);
    EXPECT_TRUE(log.Contains("No map allows TRAINING with THREE_PLAYERS_TEAM"));
    EXPECT_THROW(MapsController(nullptr), std::invalid_argument);
    // Valid indices end at Count() - 1, so Count() is the first one refused.
    EXPECT_EQ(BuildMapObject(lobby, nullptr, Catalogue(), Catalogue()->Count()), nullptr);
}

TEST(ClientMaps, OnlyTheSelectedMapIsActive) {
    engine::ManualClock clock;
    engine::World client(clock, 5);
    MapsController& maps = MapsController::Create(client, Catalogue(), MapsLoad::All);
    const MapLayers layers;
    const MapData& crater = *Catalogue()->Find(0);
    const MapData& canyon = *Catalogue()->Find(kCanyon);
    // The lambdas cast a new ray at each call, so the same check can be repeated after each change
    // of selection.
    auto craterWallThere = [&] {
        return Below(client, crater.Walls[8].Center.x, crater.Walls[8].Center.z, Bit(layers.Wall)) != nullptr;
    };
    auto canyonWallThere = [&] {
        return Below(client, canyon.Walls[4].Center.x, canyon.Walls[4].Center.z, Bit(layers.Wall)) != nullptr;
    };
    // Loading all the maps activates none of them: until one is selected, no wall can be hit.
    EXPECT_FALSE(craterWallThere());
    EXPECT_FALSE(canyonWallThere());

    maps.SetMapSelected(kCanyon);
    for (int i = 0; i < Catalogue()->Count(); ++i) {
        ASSERT_NE(maps.GetMap(i), nullptr);
        // Maps that are not selected stay loaded and can still be fetched with GetMap; only their
        // objects are switched off, which takes their colliders out of the ray's way.
        EXPECT_EQ(maps.GetMap(i)->GetGameObject().ActiveSelf(), i == kCanyon) << i;
        EXPECT_EQ(maps.GetMap(i)->MapIndex(), i);
    }
    EXPECT_TRUE(canyonWallThere());
    EXPECT_FALSE(craterWallThere());

    maps.SetMapSelected(0);
    // Selecting another map must also switch the previous one off, so both walls are checked.
    EXPECT_TRUE(craterWallThere());
    EXPECT_FALSE(canyonWallThere());
    engine::LogCapture quiet;
    maps.SetMapSelected(Catalogue()->Count());  // refused: the selection stays
    EXPECT_TRUE(craterWallThere());
}

TEST(MatchMap, ZoneStopPointsCarryTheirValuesToTheZoneMarker) {
    // The fields start at -1 so that a marker which was never filled in cannot pass for one
    // holding the map's values.
    struct StopMarker : engine::Component {
        float TimeToWait = -1, NewAcceleration = -1;
    };
    // Must be registered before the map is loaded, because the zone stop objects get their marker
    // by this type name while the map is being built.
    engine::ComponentFactory::Register("FinalDamageStopPoint",
                                       [](engine::GameObject& o, const nlohmann::ordered_json& f) {
                                           StopMarker& m = o.AddComponent<StopMarker>();
                                           m.TimeToWait = engine::FieldFloat(f, "TimeToWait", 0);
                                           m.NewAcceleration = engine::FieldFloat(f, "NewAcceleration", 0);
                                       });
    MatchWorld match;
    match.Maps = MapsController::LoadMatchMap(match.World, Catalogue(), 0);
    // The factory is shared by all tests in the program. Unregistering comes straight after the
    // load and before the first ASSERT, which could leave the test early and let this local marker
    // type reach later tests.
    engine::ComponentFactory::Unregister("FinalDamageStopPoint");
    const MapData& crater = *Catalogue()->Find(0);
    const MapZoneStopPoint& stop = crater.ZoneStopPoints[1];
    // Zone stops are triggers, so the last argument has to be true; without it the ray would pass
    // through and find nothing.
    engine::Collider* trigger =
        Below(match.World, stop.Position.x, stop.Position.z, Bit(MapLayers{}.ZoneStop), true);
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsTrigger());
    const StopMarker* marker = trigger->GetGameObject().GetComponent<StopMarker>();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->TimeToWait, stop.TimeToWait);
    EXPECT_EQ(marker->NewAcceleration, stop.NewAcceleration);
}

class PrefabSpawnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / "clanqor_prefab_spawner";
        std::filesystem::create_directories(dir);
        for (const char* name : {"rock", "tree"}) {
            // The pieces join up to {"root": {"name": "rock"}}, and likewise for tree: the
            // smallest template used here, a root object with a name.
            std::ofstream(dir / (std::string(name) + ".json"))
                << R"({"root": {"name": ")" << name << R"("}})";
            // Registered under props/rock and props/tree, the same ids that the spawner's list
            // holds below.
            ASSERT_TRUE(registry.LoadFile(dir / (std::string(name) + ".json"), std::string("props/") + name));
        }
        world.SetTemplateRegistry(&registry);
        engine::GameObject& floor = world.CreateGameObject("Floor");
        // The box is 1 high, so its top lies at 0.58 + 0.5 = 1.08, the height at which a placed
        // object is expected.
        floor.GetTransform().SetPosition({0, 0.58f, 0});
        floor.AddComponent<engine::BoxCollider>(Vector3(20, 1, 20));
        spawner = &world.CreateGameObject("Tool").AddComponent<PrefabSpawner>();
        spawner->prefabs = {"props/rock", "props/tree"};
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    engine::TemplateRegistry registry;
    engine::ManualClock clock;
    engine::World world{clock, 1};
    PrefabSpawner* spawner = nullptr;
};

TEST_F(PrefabSpawnerTest, PlacesTheCurrentTemplateWhereTheRayHits) {
    // The name on display is brought up to date as the world runs, so one step is needed before it
    // can be read.
    world.RunFor(0.02);
    EXPECT_EQ(spawner->nameOfThePrefab, "rock");
    // The argument picks the direction, false for back. From index 0 of two entries this wraps to
    // 1, and the name follows without another step.
    spawner->ChangePrefabIntex(false);  // before the first comes the last
    EXPECT_EQ(spawner->index, 1);
    EXPECT_EQ(spawner->nameOfThePrefab, "tree");

    engine::GameObject* placed = spawner->SpawnPrefab({2, 10, 3}, {0, -1, 0});
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->Name(), "tree");
    // The ray falls from height 10 and the object is placed where it meets the floor, not where
    // the ray started.
    EXPECT_LT(engine::Distance(placed->GetTransform().Position(), {2, 1.08f, 3}), 1e-4f);
    EXPECT_EQ(placed->GetTransform().Rotation(), engine::kQuaternionIdentity);
    // An upward ray meets nothing, and then nothing is created.
    EXPECT_EQ(spawner->SpawnPrefab({2, 10, 3}, {0, 1, 0}), nullptr);  // into the sky

    spawner->ChangePrefabIntex(true);  // after the last comes the first
    EXPECT_EQ(spawner->index, 0);
    spawner->prefabs.clear();
    // After the list is emptied, a step clears the name, and spawning gives null instead of
    // reading past the end.
    world.RunFor(0.02);
    EXPECT_EQ(spawner->nameOfThePrefab, "");
    EXPECT_EQ(spawner->SpawnPrefab({2, 10, 3}, {0, -1, 0}), nullptr);
}

}  // namespace
}  // namespace arena
