/*
 * Bakes small maps into navigation meshes, walks agents over them in fixed time steps and compares
 * where they went with what the crowd reports. A test builds a crowd on a mesh, adds agents, gives
 * them destinations and then calls Update again and again, since agents move and paths are worked
 * out there. A mesh is shared and read-only, while agents and area costs belong to one crowd.
 * Positions are compared on the floor plane with small tolerances, as agents settle near a goal
 * and not exactly on it.
 */
#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh.h"
#include "tests/engine/nav/nav_test_maps.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {
namespace {

using testing::kFloorTop;

// Seconds per update, so 50 updates make one simulated second.
constexpr float kStep = 0.02f;

// Uses EXPECT because gtest's ASSERT macros work only in functions returning void. A failed bake
// is therefore reported with its error text, and the null mesh still goes back to the caller.
std::shared_ptr<const NavMesh> BakeOrDie(const NavBakeInput& input) {
    NavBakeResult result = NavMesh::Bake(input);
    EXPECT_NE(result.Mesh, nullptr) << result.Error;
    return result.Mesh;
}

// Leaves out y, so a height difference between an agent and its goal does not count as distance.
float FlatDistance(glm::vec3 a, glm::vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

class NavCrowdTest : public ::testing::Test {
protected:
    // Steps until the agent has stopped near its goal or the time runs out.
    // Returns the largest x and the largest |z| the agent passed through.
    struct Trace {
        // Starts far below any position on these maps, so the first step replaces it.
        float MaxX = -1e9f;
        float MaxAbsZ = 0.0f;
        bool EnteredWall = false;
    };
    // Runs for the whole time given, even after the agent has arrived, so the caller can check the
    // resting position and velocity afterwards. With kStep at 0.02, 20 seconds are about 1000
    // updates. The extremes are taken after each update, so the starting position itself is not
    // recorded.
    Trace Run(NavCrowd& crowd, NavAgentId agent, float seconds) {
        Trace trace;
        for (float t = 0.0f; t < seconds; t += kStep) {
            crowd.Update(kStep);
            const glm::vec3 p = crowd.Position(agent);
            trace.MaxX = std::max(trace.MaxX, p.x);
            trace.MaxAbsZ = std::max(trace.MaxAbsZ, std::abs(p.z));
            if (InsideWall && InsideWall(p))
                trace.EnteredWall = true;
        }
        return trace;
    }
    // A plain function pointer, so a test can set it from a lambda without captures. gtest builds
    // a new fixture for every test, which makes it null again, and Run then skips the check.
    bool (*InsideWall)(glm::vec3) = nullptr;
};

TEST_F(NavCrowdTest, AgentWalksRoundAWallToItsGoal) {
    NavCrowd crowd(BakeOrDie(testing::WallMap()));
    // The wall covers z = 0 for x below 6, so an agent that crosses z = 0 properly does so at x of
    // 6 or more. The MaxX check below is the other half of this.
    InsideWall = [](glm::vec3 p) { return p.x < 6.0f && std::abs(p.z) < 0.3f; };
    const glm::vec3 goal{-6.0f, kFloorTop, 6.0f};
    const NavAgentId agent = crowd.AddAgent({-6.0f, kFloorTop, -6.0f}, {.Speed = 4.0f});
    ASSERT_NE(agent, kNoNavAgent);
    ASSERT_TRUE(crowd.SetDestination(agent, goal));

    // The path is not ready when SetDestination returns; two updates are enough for the request to
    // be answered here.
    crowd.Update(kStep);
    crowd.Update(kStep);
    EXPECT_FALSE(crowd.PathPending(agent));
    EXPECT_EQ(crowd.PathStatus(agent), NavPathStatus::PathComplete);
    // Round the wall's open end: much longer than the 12 units straight across.
    EXPECT_GT(crowd.RemainingDistance(agent), 20.0f);

    // Two legs of 12 along x and 6 along z are about 13.4 each, so the way round is near 27 units.
    // At speed 4 that takes about 7 seconds, which leaves plenty of time to brake and settle.
    const Trace trace = Run(crowd, agent, 20.0f);
    EXPECT_FALSE(trace.EnteredWall);
    EXPECT_GT(trace.MaxX, 6.0f);
    EXPECT_LT(FlatDistance(crowd.Position(agent), goal), 0.2f);
    EXPECT_LT(crowd.RemainingDistance(agent), 0.2f);
    EXPECT_LT(glm::length(crowd.Velocity(agent)), 0.01f);
}

// The remaining distance is measured once per change, never kept past one:
// each step, a new goal and a warp show at the next ask.
TEST_F(NavCrowdTest, RemainingDistanceFollowsEveryStepGoalAndWarp) {
    NavCrowd crowd(BakeOrDie(testing::WallMap()));
    const NavAgentId agent = crowd.AddAgent({-6.0f, kFloorTop, -6.0f}, {.Speed = 4.0f});
    ASSERT_TRUE(crowd.SetDestination(agent, {-6.0f, kFloorTop, 0.0f}));
    crowd.Update(kStep);
    crowd.Update(kStep);
    float before = crowd.RemainingDistance(agent);
    for (int i = 0; i < 10; ++i) {
        crowd.Update(kStep);
        const float now = crowd.RemainingDistance(agent);
        EXPECT_LT(now, before) << "step " << i;
        // Asked again without an update in between, the answer must be exactly the same.
        EXPECT_EQ(crowd.RemainingDistance(agent), now);
        before = now;
    }
    const glm::vec3 here = crowd.Position(agent);
    ASSERT_TRUE(crowd.SetDestination(agent, here + glm::vec3(0.0f, 0.0f, -3.0f)));
    // No Update has run since the new goal was set, so the distance must already belong to that
    // goal and not to the old path.
    EXPECT_NEAR(crowd.RemainingDistance(agent), 3.0f, 0.3f);
    ASSERT_TRUE(crowd.Warp(agent, here + glm::vec3(2.0f, 0.0f, 0.0f)));
    EXPECT_EQ(crowd.RemainingDistance(agent), 0.0f);  // a warp drops the path
}

TEST_F(NavCrowdTest, CostlyAreaIsAvoidedWhenAnotherWayExists) {
    const auto mesh = BakeOrDie(testing::TwoRoutesMap());
    const glm::vec3 start{-5.0f, kFloorTop, 0.0f};
    const glm::vec3 goal{5.0f, kFloorTop, 0.0f};
    // The cost given to area 1 and whether the way round it should win. At cost 1 the area is like
    // any other floor and the short way is taken; at 20 the detour is cheaper.
    struct Case {
        float Cost;
        bool GoesRound;
    };
    for (const Case c : {Case{1.0f, false}, Case{20.0f, true}}) {
        // A new crowd for each case, so the cost set for one does not carry over to the next; the
        // mesh is reused.
        NavCrowd crowd(mesh);
        ASSERT_TRUE(crowd.SetAreaCost(1, c.Cost));
        std::vector<glm::vec3> corners;
        // Asks for the path without an agent first. The walk below then shows that a moving agent
        // obeys the same costs as the direct query.
        ASSERT_EQ(crowd.CalculatePath(start, goal, corners), NavPathStatus::PathComplete) << c.Cost;
        float maxZ = 0.0f;
        for (const glm::vec3& corner : corners)
            maxZ = std::max(maxZ, corner.z);
        // The short way stays below z = 6 and the detour goes beyond it, so a single comparison
        // tells the two routes apart.
        EXPECT_EQ(maxZ > 6.0f, c.GoesRound) << "cost " << c.Cost << " max z " << maxZ;

        const NavAgentId agent = crowd.AddAgent(start, {.Speed = 5.0f});
        ASSERT_TRUE(crowd.SetDestination(agent, goal));
        const Trace trace = Run(crowd, agent, 15.0f);
        EXPECT_EQ(trace.MaxAbsZ > 6.0f, c.GoesRound) << "cost " << c.Cost;
        EXPECT_LT(FlatDistance(crowd.Position(agent), goal), 0.2f) << "cost " << c.Cost;
    }
}

TEST_F(NavCrowdTest, AreaCostsBelongToOneCrowd) {
    const auto mesh = BakeOrDie(testing::TwoRoutesMap());
    NavCrowd careful(mesh);
    NavCrowd careless(mesh);
    ASSERT_TRUE(careful.SetAreaCost(1, 20.0f));
    // The second crowd on the same mesh still has the default cost of 1.
    EXPECT_EQ(careless.AreaCost(1), 1.0f);
    // Refused costs leave the old one.
    for (float bad : {0.5f, -1.0f, std::nanf("")})
        EXPECT_FALSE(careful.SetAreaCost(1, bad));
    // An area index past kNavAreaMax is refused like the costs below 1 and the NaN above, and the
    // 20 from the start still stands.
    EXPECT_FALSE(careful.SetAreaCost(kNavAreaMax + 1, 2.0f));
    EXPECT_EQ(careful.AreaCost(1), 20.0f);
}

TEST_F(NavCrowdTest, StoppingDistanceHaltsTheAgentShortOfTheGoal) {
    NavCrowd crowd(BakeOrDie(testing::WallMap()));
    const glm::vec3 goal{5.0f, kFloorTop, -5.0f};
    const NavAgentId agent =
        crowd.AddAgent({-5.0f, kFloorTop, -5.0f}, {.Speed = 4.0f, .StoppingDistance = 3.0f});
    ASSERT_TRUE(crowd.SetDestination(agent, goal));
    // Start and goal are 10 units apart, so the agent covers 7 and stops; at speed 4 that takes
    // about 2 of the 6 seconds.
    Run(crowd, agent, 6.0f);
    const float left = FlatDistance(crowd.Position(agent), goal);
    EXPECT_LE(left, 3.0f);
    // The lower bound matters as much as the upper: the agent has to halt at its stopping distance
    // and not drift further in.
    EXPECT_GT(left, 2.8f);
    EXPECT_LT(glm::length(crowd.Velocity(agent)), 0.01f);

    // A farther destination gets it moving again; stopping distance 0 goes all the way.
    crowd.SetStoppingDistance(agent, 0.0f);
    // The goal is sent again after the change, and the remaining 3 units are then walked to the
    // end.
    ASSERT_TRUE(crowd.SetDestination(agent, goal));
    Run(crowd, agent, 4.0f);
    EXPECT_LT(FlatDistance(crowd.Position(agent), goal), 0.2f);
}

// Bots send their goal again at every decision; an agent already holding at
// its stopping distance must not take a step each time.
TEST_F(NavCrowdTest, TheSameGoalAgainDoesNotCreepCloser) {
    NavCrowd crowd(BakeOrDie(testing::WallMap()));
    const glm::vec3 goal{5.0f, kFloorTop, -5.0f};
    const NavAgentId agent =
        crowd.AddAgent({-5.0f, kFloorTop, -5.0f}, {.Speed = 4.0f, .StoppingDistance = 3.0f});
    ASSERT_TRUE(crowd.SetDestination(agent, goal));
    Run(crowd, agent, 5.0f);
    const float held = FlatDistance(crowd.Position(agent), goal);
    EXPECT_LE(held, 3.0f);
    // 40 decisions of 0.25 seconds are 10 seconds of holding. All of them together may bring the
    // agent 0.05 closer, so even a tiny step per decision would add up and show.
    for (int decision = 0; decision < 40; ++decision) {
        ASSERT_TRUE(crowd.SetDestination(agent, goal));
        // Read straight after the goal was sent, before an update: the distance must already be
        // the true one, or the agent would take itself for far away and set off.
        EXPECT_LT(crowd.RemainingDistance(agent), 3.01f);
        Run(crowd, agent, 0.25f);
    }
    EXPECT_GT(FlatDistance(crowd.Position(agent), goal), held - 0.05f);
}

TEST_F(NavCrowdTest, UnreachableAndOffMeshDestinations) {
    NavBakeInput input;
    testing::AddFloor(input);
    // A closed pen round (6, 6): its inside is walkable but cannot be reached.
    testing::AddWall(input, {6.0f, 0.0f, 3.5f}, {3.0f, 1.5f, 0.3f});
    testing::AddWall(input, {6.0f, 0.0f, 8.5f}, {3.0f, 1.5f, 0.3f});
    testing::AddWall(input, {3.5f, 0.0f, 6.0f}, {0.3f, 1.5f, 3.0f});
    testing::AddWall(input, {8.5f, 0.0f, 6.0f}, {0.3f, 1.5f, 3.0f});
    NavCrowd crowd(BakeOrDie(input));
    const NavAgentId agent = crowd.AddAgent({-5.0f, kFloorTop, -5.0f});
    ASSERT_NE(agent, kNoNavAgent);

    ASSERT_TRUE(crowd.SetDestination(agent, {6.0f, kFloorTop, 6.0f}));
    for (int i = 0; i < 10; ++i)
        crowd.Update(kStep);
    // The inside of the pen is on the mesh, so the destination is accepted, but the path ends
    // where the agent can get no further.
    EXPECT_EQ(crowd.PathStatus(agent), NavPathStatus::PathPartial);

    // A goal off the mesh is refused in the call itself, and the partial path from before is
    // dropped with it.
    EXPECT_FALSE(crowd.SetDestination(agent, {60.0f, kFloorTop, 60.0f}));
    EXPECT_EQ(crowd.PathStatus(agent), NavPathStatus::PathInvalid);
    EXPECT_FALSE(crowd.HasPath(agent));

    // Adding an agent off the mesh gives kNoNavAgent and does not throw, so callers have to
    // compare the id.
    EXPECT_EQ(crowd.AddAgent({60.0f, kFloorTop, 60.0f}), kNoNavAgent);
}

TEST_F(NavCrowdTest, WarpDisableAndEnable) {
    NavCrowd crowd(BakeOrDie(testing::WallMap()));
    const NavAgentId agent = crowd.AddAgent({-5.0f, kFloorTop, -5.0f});
    ASSERT_TRUE(crowd.SetDestination(agent, {5.0f, kFloorTop, -5.0f}));
    crowd.Update(kStep);

    ASSERT_TRUE(crowd.Warp(agent, {-5.0f, kFloorTop, 5.0f}));
    EXPECT_LT(FlatDistance(crowd.Position(agent), {-5.0f, kFloorTop, 5.0f}), 0.01f);
    // A successful warp clears the path, because it began at the old position. The agent needs a
    // new destination to move on.
    EXPECT_FALSE(crowd.HasPath(agent));
    // Off the mesh: refused, the agent stays and keeps its path.
    ASSERT_TRUE(crowd.SetDestination(agent, {5.0f, kFloorTop, 5.0f}));
    EXPECT_FALSE(crowd.Warp(agent, {60.0f, kFloorTop, 60.0f}));
    EXPECT_LT(FlatDistance(crowd.Position(agent), {-5.0f, kFloorTop, 5.0f}), 0.01f);
    EXPECT_TRUE(crowd.HasPath(agent));

    ASSERT_TRUE(crowd.SetDestination(agent, {5.0f, kFloorTop, 5.0f}));
    // A disabled agent refuses destinations and is passed over by Update, so its position is
    // compared for exact equality after a second of steps.
    ASSERT_TRUE(crowd.SetEnabled(agent, false, {}));
    EXPECT_FALSE(crowd.Enabled(agent));
    EXPECT_FALSE(crowd.SetDestination(agent, {5.0f, kFloorTop, 5.0f}));
    const glm::vec3 parked = crowd.Position(agent);
    Run(crowd, agent, 1.0f);
    EXPECT_EQ(crowd.Position(agent), parked);

    // Enabling puts the agent at the position given here, not back where it was parked.
    ASSERT_TRUE(crowd.SetEnabled(agent, true, {0.0f, kFloorTop, 5.0f}));
    EXPECT_FALSE(crowd.HasPath(agent));  // the old path was dropped
    EXPECT_LT(FlatDistance(crowd.Position(agent), {0.0f, kFloorTop, 5.0f}), 0.01f);
}

// Head on along one line, and a third agent crossing their way: in one crowd they step aside,
// never overlap, and all still arrive.
TEST_F(NavCrowdTest, AgentsOfOneCrowdStepAsideForEachOther) {
    NavCrowd crowd(BakeOrDie(testing::WallMap()));
    const glm::vec3 west{-8.0f, kFloorTop, -5.0f};
    const glm::vec3 east{8.0f, kFloorTop, -5.0f};
    const glm::vec3 north{0.0f, kFloorTop, -1.5f};
    const glm::vec3 south{0.0f, kFloorTop, -9.0f};
    // The speeds are chosen for a meeting of all three at once: the head-on pair covers 8 units at
    // speed 4 and the third covers 4 units at speed 2, so all reach (0, -5) after about 2 seconds
    // unless they give way.
    const NavAgentId agents[] = {crowd.AddAgent(west, {.Speed = 4.0f}), crowd.AddAgent(east, {.Speed = 4.0f}),
                                 crowd.AddAgent(south, {.Speed = 2.0f})};
    const glm::vec3 goals[] = {east, west, north};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(crowd.SetDestination(agents[i], goals[i]));
    float closest = 1e9f;
    float maxDeviation = 0.0f;
    // 400 steps are 8 seconds. The straight ways take about 4, so the rest is room for stepping
    // aside and settling.
    for (int step = 0; step < 400; ++step) {
        crowd.Update(kStep);
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
                closest = std::min(closest, FlatDistance(crowd.Position(agents[i]), crowd.Position(agents[j])));
        // The first agent's straight line lies at z = -5, so adding 5 gives its sideways distance
        // from that line.
        maxDeviation = std::max(maxDeviation, std::abs(crowd.Position(agents[0]).z + 5.0f));
    }
    EXPECT_GT(maxDeviation, 0.3f) << "the head-on pair stepped aside";
    // Two agents of radius 0.5 touch at a distance of 1.0 between centres; 0.9 allows a slight
    // squeeze.
    EXPECT_GT(closest, 0.9f) << "two agents of radius 0.5 overlapped";
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(FlatDistance(crowd.Position(agents[i]), goals[i]), 0.2f) << "agent " << i;
}

TEST_F(NavCrowdTest, CrowdsOnOneMeshDoNotSeeEachOther) {
    const auto mesh = BakeOrDie(testing::WallMap());
    NavCrowd first(mesh);
    NavCrowd second(mesh);
    // Both agents walk the same line in opposite directions; within one crowd
    // they would step aside for each other.
    const glm::vec3 west{-8.0f, kFloorTop, -5.0f};
    const glm::vec3 east{8.0f, kFloorTop, -5.0f};
    const NavAgentId a = first.AddAgent(west, {.Speed = 4.0f});
    const NavAgentId b = second.AddAgent(east, {.Speed = 4.0f});
    ASSERT_TRUE(first.SetDestination(a, east));
    ASSERT_TRUE(second.SetDestination(b, west));
    float maxDeviation = 0.0f;
    // The crowds take turns stepping, so both agents are on the same line at the same time and
    // pass through each other near x = 0.
    for (int i = 0; i < 300; ++i) {
        first.Update(kStep);
        second.Update(kStep);
        maxDeviation = std::max(
            {maxDeviation, std::abs(first.Position(a).z + 5.0f), std::abs(second.Position(b).z + 5.0f)});
    }
    // Within one crowd the same meeting gives a deviation above 0.3, so staying under 0.05 shows
    // that neither agent reacted to the other.
    EXPECT_LT(maxDeviation, 0.05f);
    EXPECT_LT(FlatDistance(first.Position(a), east), 0.2f);
    EXPECT_LT(FlatDistance(second.Position(b), west), 0.2f);
}

}  // namespace
}  // namespace engine
