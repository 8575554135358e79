/*
 * Checks coroutines and delayed calls owned by a component: when they resume, and what stops them.
 * A Waiter notes the frame and time of each wake-up, and a Tracker inside the coroutine counts the
 * frames that are still alive. Both kinds of work belong to their owner, so disabling,
 * deactivating or destroying it ends them for good. The manual clock fixes which frame first
 * reaches a due time.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Counts live instances so a test sees a stopped routine's frame really went away.
struct Tracker {
    // The count follows construction and destruction, so it drops whenever the coroutine's frame
    // is destroyed, even if the body never reaches its end.
    explicit Tracker(int& live) : Live(live) { ++Live; }
    ~Tracker() { --Live; }
    int& Live;
};

// One full run adds two frames to the list, one after the wait and one after NextFrame. A list
// with a single entry therefore means the routine was stopped between the two.
struct Waiter : Component {
    int Live = 0;
    std::vector<uint64_t> ResumedFrames;
    std::vector<double> ResumedTimes;
    bool StopSelfAfterWake = false;
    bool DestroySelfAfterWake = false;

    Routine WaitThenNote(double seconds) {
        // A local of the coroutine, so it lives exactly as long as the started frame does.
        Tracker t(Live);
        co_await Wait(seconds);
        ResumedFrames.push_back(World().FrameCount());
        ResumedTimes.push_back(World().Time());
        if (StopSelfAfterWake) {
            SetEnabled(false);  // stops this very routine while it runs
        }
        if (DestroySelfAfterWake) {
            World().Destroy(&GetGameObject());
        }
        co_await NextFrame();
        ResumedFrames.push_back(World().FrameCount());
    }
};

struct RoutineFixture : ::testing::Test {
    ManualClock clock;
    World world{clock, 1};
    // Built from world, so it has to be declared after it.
    Waiter& waiter = world.CreateGameObject("w").AddComponent<Waiter>();
    void Frames(int n, double dt) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(dt);
            world.Frame();
        }
    }
};

using Routines = RoutineFixture;

TEST_F(Routines, WaitResumesOnTheFirstFrameAtOrAfterItsTime) {
    struct Case {
        double Wait;
        double Dt;
        uint64_t Frame;  // frame that resumes it
    };
    const Case cases[] = {
        {0.5, 0.1, 5},    // exactly at 0.5 despite the float sums
        {0.45, 0.1, 5},   // first frame past
        {0.0, 0.1, 1},    // never in the frame that started it
        {0.02, 0.02, 1},  //
        {1.0, 0.3, 4},
    };
    // Each case gets a new world, so that time and frame numbers start from zero. The last one
    // sees 0.3, 0.6, 0.9 and 1.2, and so wakes on frame 4.
    for (const auto& c : cases) {
        ManualClock clk;
        World w(clk, 1);
        auto& wt = w.CreateGameObject("w").AddComponent<Waiter>();
        wt.StartRoutine(wt.WaitThenNote(c.Wait));
        for (int i = 0; i < 10 && wt.ResumedFrames.empty(); ++i) {
            clk.Advance(c.Dt);
            w.Frame();
        }
        ASSERT_FALSE(wt.ResumedFrames.empty()) << c.Wait;
        EXPECT_EQ(wt.ResumedFrames[0], c.Frame) << "wait " << c.Wait << " dt " << c.Dt;
        // The small allowance covers rounding in the summed clock time.
        EXPECT_GE(wt.ResumedTimes[0] + 1e-9, c.Wait);
    }
}

TEST_F(Routines, DisablingOrDeactivatingTheOwnerStopsAndFreesTheRoutine) {
    // The three modes disable the component, deactivate its object, and deactivate only the
    // parent.
    for (int mode = 0; mode < 3; ++mode) {
        ManualClock clk;
        World w(clk, 1);
        GameObject& parent = w.CreateGameObject("parent");
        auto& wt = w.CreateGameObject("w", &parent.GetTransform()).AddComponent<Waiter>();
        wt.StartRoutine(wt.WaitThenNote(0.1));
        InvokeHandle call = wt.Invoke([] { FAIL() << "call of a stopped owner ran"; }, 0.05);
        // StartRoutine has already run the body up to its first wait, which is why the Tracker
        // exists before any frame.
        EXPECT_EQ(wt.Live, 1);
        if (mode == 0)
            wt.SetEnabled(false);
        if (mode == 1)
            wt.GetGameObject().SetActive(false);
        if (mode == 2)
            parent.SetActive(false);
        EXPECT_EQ(wt.Live, 0) << mode;
        EXPECT_FALSE(call.Active());
        // Undoes all three modes, whichever was used, so the owner is active again while the loop
        // runs far past both due times.
        wt.SetEnabled(true);
        wt.GetGameObject().SetActive(true);
        parent.SetActive(true);
        for (int i = 0; i < 10; ++i) {
            clk.Advance(0.1);
            w.Frame();
        }
        EXPECT_TRUE(wt.ResumedFrames.empty()) << mode;  // re-enabling does not bring it back
        EXPECT_EQ(w.GetScheduler().RoutineCount(), 0u);
    }
}

TEST_F(Routines, DestroyStopsRoutinesAtOnceEvenFromInsideThem) {
    waiter.StartRoutine(waiter.WaitThenNote(0.1));
    // The flag is read after the wait, so setting it once the routine has started is early enough.
    waiter.DestroySelfAfterWake = true;
    Frames(5, 0.05);
    // Woke once at 0.1, destroyed its own object, and never reached the line after NextFrame.
    EXPECT_EQ(world.ObjectCount(), 0u);
    EXPECT_EQ(world.GetScheduler().RoutineCount(), 0u);
}

TEST_F(Routines, StoppingItselfMidStepFinishesTheStepThenFreesTheFrame) {
    waiter.StopSelfAfterWake = true;
    waiter.StartRoutine(waiter.WaitThenNote(0.1));
    Frames(5, 0.05);
    // The entry is written before the routine disables its owner. The code after that call still
    // runs up to NextFrame, because a coroutine's frame cannot be freed while it is executing.
    EXPECT_EQ(waiter.ResumedFrames.size(), 1u);
    EXPECT_EQ(waiter.Live, 0);
}

TEST_F(Routines, StartRoutineOnInactiveOwnerIsRefused) {
    LogCapture capture;
    waiter.SetEnabled(false);
    // A refused start gives back an invalid handle instead of throwing, and logs one warning, as
    // the refused Invoke does below.
    EXPECT_FALSE(waiter.StartRoutine(waiter.WaitThenNote(0.1)).Valid());
    EXPECT_EQ(waiter.Live, 0);  // the unstarted frame was destroyed
    EXPECT_FALSE(waiter.Invoke([] {}, 0.1).Active());
    EXPECT_EQ(capture.Count(LogLevel::Warning), 2u);
}

TEST_F(Routines, StopRoutineStopsOnlyThatOne) {
    RoutineHandle first = waiter.StartRoutine(waiter.WaitThenNote(0.1));
    waiter.StartRoutine(waiter.WaitThenNote(0.1));
    EXPECT_EQ(waiter.Live, 2);
    waiter.StopRoutine(first);
    EXPECT_EQ(waiter.Live, 1);
    Frames(3, 0.05);
    // The routine left wakes on frame 2 and again on frame 3. Had the first one lived on, there
    // would be four entries.
    EXPECT_EQ(waiter.ResumedFrames.size(), 2u);  // woke, then its NextFrame
}

TEST_F(Routines, InvokeRepeatingRunsUntilCancelledOrOwnerStops) {
    int calls = 0;
    InvokeHandle h = waiter.InvokeRepeating([&] { ++calls; }, 0.0, 0.1);
    int once = 0;
    waiter.Invoke([&] { ++once; }, 0.25);
    Frames(10, 0.05);     // t = 0.05 .. 0.5: repeats at 0.1? no: first at 0 -> frame 1, then 0.1, 0.2, ...
    EXPECT_EQ(calls, 6);  // 0 (run at 0.05), 0.1, 0.2, 0.3, 0.4, 0.5
    EXPECT_EQ(once, 1);
    h.Cancel();
    Frames(4, 0.05);
    EXPECT_EQ(calls, 6);

    // A repeating call cancelling itself from inside stops after that call.
    int selfCalls = 0;
    // Declared before it is assigned, so that the lambda can capture it by reference and cancel
    // its own call.
    InvokeHandle self;
    self = waiter.InvokeRepeating(
        [&] {
            if (++selfCalls == 2)
                self.Cancel();
        },
        0.0, 0.05);
    Frames(5, 0.05);
    EXPECT_EQ(selfCalls, 2);

    // Throwing calls are contained and keep repeating.
    LogCapture capture;
    int throws = 0;
    waiter.InvokeRepeating(
        [&] {
            ++throws;
            throw std::runtime_error("tick failed");
        },
        0.0, 0.05);
    Frames(3, 0.05);
    EXPECT_EQ(throws, 3);
    EXPECT_TRUE(
        capture.Contains("Exception in invoke of engine::(anonymous namespace)::Waiter on 'w': tick failed"));
    // Without a handle, this cancels the calls of the whole component, so the throw count stays at
    // three.
    waiter.CancelInvoke();
    Frames(2, 0.05);
    EXPECT_EQ(throws, 3);
}

TEST_F(Routines, EndOfFrameResumesAfterLateUpdateOfTheSameFrame) {
    struct Late : Component {
        std::vector<std::string> J;
        void LateUpdate() override { J.push_back("late"); }
        void Update() override {
            // The list is empty only before the first Update, so the routine starts once.
            if (J.empty()) {
                J.push_back("update");
                StartRoutine(Body());
            }
        }
        Routine Body() {
            co_await EndOfFrame();
            J.push_back("eof " + std::to_string(World().FrameCount()));
            // Waiting again from within the end-of-frame phase must lead to the next frame;
            // resuming in the same phase would put "eof 1" in the list twice.
            co_await EndOfFrame();
            J.push_back("eof " + std::to_string(World().FrameCount()));
        }
    };
    auto& late = world.CreateGameObject("l").AddComponent<Late>();
    Frames(2, 0.02);
    EXPECT_EQ(late.J, (std::vector<std::string>{"update", "late", "eof 1", "late", "eof 2"}));
}

}  // namespace
}  // namespace engine
