/*
 * Checks the timing of one world frame: the order of its phases, how many fixed steps a span of
 * clock time yields, and what the time values read inside and outside a fixed step. Small
 * components and a system write down what they see, while a manual clock sets exactly how much
 * time each frame covers. The last tests cover RunFor, which moves the clock by itself, and the
 * random generator each world owns.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "tests/engine/scene/recorder.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

struct PhaseSystem : WorldSystem {
    explicit PhaseSystem(Journal& j) : J(j) {}
    Journal& J;
    void NetworkReceive() override { J.push_back("receive"); }
    void PhysicsStep(float dt) override {
        EXPECT_FLOAT_EQ(dt, 0.02f);
        J.push_back("physics");
    }
    void NetworkSend() override { J.push_back("send"); }
};

struct Phases : Component {
    explicit Phases(Journal& j) : J(j) {}
    Journal& J;
    void FixedUpdate() override { J.push_back("fixed"); }
    void Update() override {
        J.push_back("update");
        // Starts the endless routine once; without the flag each Update would add another and the
        // journal would fill with duplicates.
        if (!_started) {
            _started = true;
            StartRoutine(Body());
        }
    }
    void LateUpdate() override { J.push_back("late"); }
    Routine Body() {
        // Each turn of the loop suspends twice, so it gives one entry after Update and one after
        // LateUpdate per frame.
        while (true) {
            co_await NextFrame();
            J.push_back("routine");
            co_await EndOfFrame();
            J.push_back("end-of-frame");
        }
    }
    bool _started = false;
};

TEST(Frame, PhasesRunInTheFixedOrder) {
    ManualClock clock;
    World world(clock, 1);
    Journal j;
    world.AddSystem(std::make_unique<PhaseSystem>(j));
    world.CreateGameObject("o").AddComponent<Phases>(j);
    // A first frame with no time passed starts the routine, which then waits for the next frame.
    // Clearing the journal leaves one complete frame to compare.
    world.Frame();
    j.clear();
    // 0.04 s holds two steps of 0.02, and each runs FixedUpdate before the physics step.
    clock.Advance(0.04);
    world.Frame();
    EXPECT_EQ(j, (Journal{"receive", "fixed", "physics", "fixed", "physics", "update", "routine", "late",
                          "end-of-frame", "send"}));
}

struct FixedCounter : Component {
    int Fixed = 0;
    std::vector<float> FixedDeltas, UpdateDeltas;
    void FixedUpdate() override {
        ++Fixed;
        FixedDeltas.push_back(World().DeltaTime());
    }
    void Update() override { UpdateDeltas.push_back(World().DeltaTime()); }
};

TEST(Frame, DeltaTimeIsTheFixedStepInsideFixedUpdate) {
    ManualClock clock;
    World world(clock, 1);
    auto& counter = world.CreateGameObject("o").AddComponent<FixedCounter>();
    // 0.05 s gives two fixed steps and leaves 0.01 over. FixedUpdate reads the step length, while
    // Update reads the whole 0.05.
    clock.Advance(0.05);
    world.Frame();
    EXPECT_EQ(counter.FixedDeltas, (std::vector<float>{0.02f, 0.02f}));
    EXPECT_EQ(counter.UpdateDeltas, std::vector<float>{0.05f});
}

TEST(Frame, FixedStepsFollowTheAccumulatorAndAStallIsCapped) {
    ManualClock clock;
    World world(clock, 1);
    auto& counter = world.CreateGameObject("o").AddComponent<FixedCounter>();
    struct Case {
        double Dt;
        int Steps;
    };
    // 0.05 -> 2 steps, 0.01 left; 0.03 -> 0.04 -> 2 steps; 0.019 -> 0.019 -> none; 0.001 -> 1.
    const Case cases[] = {{0.05, 2}, {0.03, 2}, {0.019, 0}, {0.001, 1}, {0.0, 0}};
    for (const auto& c : cases) {
        int before = counter.Fixed;
        clock.Advance(c.Dt);
        world.Frame();
        EXPECT_EQ(counter.Fixed - before, c.Steps) << "dt " << c.Dt;
    }
    int before = counter.Fixed;
    // The frame's delta is capped at 0.25, and 0.25 / 0.02 = 12.5 gives 12 steps. World time is
    // not capped: it still matches the clock.
    clock.Advance(10.0);
    world.Frame();
    EXPECT_EQ(counter.Fixed - before, 12);  // 0.25 s worth, not 500 steps
    EXPECT_FLOAT_EQ(world.DeltaTime(), 0.25f);
    EXPECT_DOUBLE_EQ(world.Time(), clock.Now());
    // After a stall the backlog is dropped, not paid back over the next frames.
    before = counter.Fixed;
    clock.Advance(0.02);
    world.Frame();
    EXPECT_LE(counter.Fixed - before, 2);
}

TEST(Frame, RunForGivesOneFixedStepPerFixedLengthFrame) {
    ManualClock clock;
    World world(clock, 1);
    auto& counter = world.CreateGameObject("o").AddComponent<FixedCounter>();
    // Frames last one fixed step of 0.02 here, so 10 s makes 500 frames with one step each,
    // without drifting to 499 or 501.
    world.RunFor(10.0);
    EXPECT_EQ(counter.Fixed, 500);
    EXPECT_EQ(world.FrameCount(), 500u);
    EXPECT_NEAR(world.Time(), 10.0, 1e-6);
    EXPECT_NEAR(world.FixedTime(), 10.0, 1e-3);
}

TEST(Frame, RunForNeedsAManualClock) {
    RealClock clock;
    World world(clock, 1);
    LogCapture capture;
    // A real clock cannot be moved forward by hand, so the call must log and return without
    // running a frame.
    world.RunFor(1.0);
    EXPECT_EQ(world.FrameCount(), 0u);
    EXPECT_TRUE(capture.Contains("ManualClock"));
}

TEST(Frame, SeededRandomIsPerWorldAndReproducible) {
    ManualClock clock;
    // a and b share a seed, c has another. Draws are interleaved, so a generator shared between
    // worlds would break the match of a and b.
    World a(clock, 77), b(clock, 77), c(clock, 78);
    int sameAB = 0, sameAC = 0;
    for (int i = 0; i < 50; ++i) {
        int x = a.Rng().Range(0, 1 << 30);
        sameAB += x == b.Rng().Range(0, 1 << 30);
        sameAC += x == c.Rng().Range(0, 1 << 30);
    }
    EXPECT_EQ(sameAB, 50);
    // A chance match is allowed; one differing draw is enough.
    EXPECT_LT(sameAC, 50);
}

}  // namespace
}  // namespace engine
