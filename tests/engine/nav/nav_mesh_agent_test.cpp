/*
 * Exercises NavMeshAgent in a World that runs on a ManualClock, so RunFor alone decides how far an
 * agent gets. The fixture bakes the wall map and installs the mesh before a test adds its agent;
 * the order matters because an agent looks for the mesh as soon as it is added. Tests then set
 * destinations, run the world and read back the Transform that the agent drives. The last two
 * tests use worlds without a mesh.
 */
#include "engine/nav/nav_mesh_agent.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/nav/nav_components.h"
#include "engine/nav/nav_system.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/world.h"
#include "tests/engine/nav/nav_test_maps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using testing::kFloorTop;

// Height is left out, so a small vertical offset cannot hide or fake an arrival in the x-z plane.
float FlatDistance(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

class NavMeshAgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        NavBakeResult baked = NavMesh::Bake(testing::WallMap());
        ASSERT_NE(baked.Mesh, nullptr) << baked.Error;
        mesh = baked.Mesh;
        NavSystem::Install(world, mesh);
    }

    NavMeshAgent& MakeAgent(Vector3 at, NavAgentSettings settings = {.Speed = 4.0f}) {
        GameObject& object = world.CreateGameObject("Bot");
        // Placed before the component is added, because the tests expect the agent to be on the
        // mesh right after AddComponent, at this spot.
        object.GetTransform().SetPosition(at);
        return object.AddComponent<NavMeshAgent>(settings);
    }

    ManualClock clock;
    // Declared after clock, since members are initialised in that order and the world is built on
    // the clock.
    World world{clock, 7};
    std::shared_ptr<const NavMesh> mesh;
};

TEST_F(NavMeshAgentTest, MovesItsObjectRoundTheWallAndFacesTheWay) {
    NavMeshAgent& agent = MakeAgent({-6.0f, kFloorTop, -6.0f});
    Transform& transform = agent.GetTransform();
    const Vector3 goal{-6.0f, kFloorTop, 6.0f};
    ASSERT_TRUE(agent.IsOnNavMesh());
    ASSERT_TRUE(agent.SetDestination(goal));

    world.RunFor(1.0);
    // Heading east along the wall towards its open end.
    EXPECT_GT(transform.Position().x, -5.0f);
    EXPECT_GT(glm::dot(transform.Forward(), Normalized(agent.Velocity())), 0.9f);
    // The wall ends at x = 6, so the way round is roughly 27 units; at speed 4 that takes about 7
    // of the 15 seconds run in all.
    world.RunFor(14.0);
    EXPECT_LT(FlatDistance(transform.Position(), goal), 0.2f);
    // Flat arenas: the object keeps the height its mover holds.
    EXPECT_FLOAT_EQ(transform.Position().y, kFloorTop);
    EXPECT_LT(agent.RemainingDistance(), 0.2f);
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::PathComplete);
}

TEST_F(NavMeshAgentTest, DisabledAgentLeavesTheObjectAloneAndRejoinsWhereItIs) {
    NavMeshAgent& agent = MakeAgent({-6.0f, kFloorTop, -6.0f});
    Transform& transform = agent.GetTransform();
    ASSERT_TRUE(agent.SetDestination({6.0f, kFloorTop, -6.0f}));
    world.RunFor(0.5);

    agent.SetEnabled(false);
    EXPECT_FALSE(agent.SetDestination({6.0f, kFloorTop, -6.0f}));
    // Disabling takes the agent out of the crowd at once, without a frame in between.
    EXPECT_EQ(NavSystem::Of(world)->Crowd().AgentCount(), 0);
    // Something else (a dash) moves the mech meanwhile.
    transform.SetPosition({0.0f, kFloorTop, 5.0f});
    world.RunFor(0.5);
    EXPECT_EQ(transform.Position(), Vector3(0.0f, kFloorTop, 5.0f));

    agent.SetEnabled(true);
    EXPECT_TRUE(agent.IsOnNavMesh());
    // The destination set before the disable is forgotten, so a new one is needed to move again.
    EXPECT_FALSE(agent.HasPath());
    ASSERT_TRUE(agent.SetDestination({-6.0f, kFloorTop, 6.0f}));
    world.RunFor(5.0);
    EXPECT_LT(FlatDistance(transform.Position(), {-6.0f, kFloorTop, 6.0f}), 0.2f);
}

TEST_F(NavMeshAgentTest, WarpSpeedAndDestroy) {
    NavMeshAgent& agent = MakeAgent({-6.0f, kFloorTop, -6.0f});
    ASSERT_TRUE(agent.Warp({5.0f, kFloorTop, 5.0f}));
    EXPECT_LT(FlatDistance(agent.GetTransform().Position(), {5.0f, kFloorTop, 5.0f}), 0.01f);
    // A point far outside the 20 x 20 floor is refused; the agent stays at the earlier warp
    // target.
    EXPECT_FALSE(agent.Warp({90.0f, kFloorTop, 90.0f}));

    agent.SetSpeed(-1.0f);  // refused
    agent.SetSpeed(std::nanf(""));
    EXPECT_EQ(agent.Speed(), 4.0f);
    // Zero is a valid speed, unlike the two values before it: the destination is accepted but the
    // agent stands still.
    agent.SetSpeed(0.0f);
    ASSERT_TRUE(agent.SetDestination({-5.0f, kFloorTop, 5.0f}));
    world.RunFor(1.0);
    EXPECT_LT(FlatDistance(agent.GetTransform().Position(), {5.0f, kFloorTop, 5.0f}), 0.01f);

    world.Destroy(&agent.GetGameObject());
    // The count is read only after a frame has run on the destroyed object.
    world.Frame();
    EXPECT_EQ(NavSystem::Of(world)->Crowd().AgentCount(), 0);
}

TEST(NavMeshAgentWithoutMesh, SaysSoAndRefusesToMove) {
    ManualClock clock;
    World world(clock, 1);
    LogCapture log;
    NavMeshAgent& agent = world.CreateGameObject("Lost").AddComponent<NavMeshAgent>();
    EXPECT_TRUE(log.Contains("NavMeshAgent on Lost: this world has no navigation mesh"));
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.SetDestination({1.0f, 0.0f, 1.0f}));
    // Has no expectation after it: a frame with an agent that lacks a mesh only has to complete.
    world.RunFor(0.1);
}

TEST(NavMeshAgentTemplate, ReadsAndChecksItsFields) {
    // Build and Check look the component up by name, so it has to be registered first.
    RegisterNavComponents();
    LogCapture quiet;  // the world has no mesh: the agent says so
    ManualClock clock;
    World world(clock, 1);
    GameObject& object = world.CreateGameObject("Bot");
    ComponentFactory::Build(
        "NavMeshAgent", object,
        {{"speed", 6.5}, {"stoppingDistance", 2}, {"angularSpeed", 1000}, {"enabled", false}});
    const NavMeshAgent* agent = object.GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->Speed(), 6.5f);
    EXPECT_EQ(agent->StoppingDistance(), 2.0f);
    EXPECT_EQ(agent->AngularSpeed(), 1000.0f);
    EXPECT_FALSE(agent->Enabled());
    for (const char* field : {"speed", "radius", "angularSpeed"}) {
        try {
            ComponentFactory::Check("NavMeshAgent", {{field, -1}});
            // Reached only when Check did not throw, which would mean that -1 was accepted for
            // this field.
            ADD_FAILURE() << field << " accepted";
        } catch (const TemplateFieldError& e) {
            EXPECT_EQ(e.Field(), field);
        }
    }
}

}  // namespace
}  // namespace engine
