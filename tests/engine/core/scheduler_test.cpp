/*
 * Runs coroutine routines and timed callbacks on a hand-driven clock and checks when each step
 * happens, what ends it and what is destroyed. Start runs a routine up to its first real wait, and
 * later frames resume it once its wait is over. Owners are plain addresses of local ints, used as
 * keys for stopping a group of routines. Shared string logs and live counters record the order of
 * steps and the lifetime of coroutine frames.
 */
#include "engine/core/scheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/routine.h"

namespace engine {
namespace {

// Drives a scheduler the way a world does: one routine pass and one end-of-frame pass per frame.
struct Driver {
    Scheduler scheduler;
    double now = 0.0;
    uint64_t frame = 0;
    // Time and frame number move before BeginFrame, so the first frame has number 1 and already
    // includes its dt. End-of-frame work comes after the routine pass of the same frame.
    void Frame(double dt) {
        now += dt;
        ++frame;
        scheduler.BeginFrame(now, frame);
        scheduler.RunFrame();
        scheduler.RunEndOfFrame();
    }
};

// Counts live instances so tests can see a destroyed frame ran its destructors.
struct Tracker {
    explicit Tracker(int& live) : Live(live) { ++Live; }
    ~Tracker() { --Live; }
    int& Live;
};

// The coroutine frame holds references to log and live, so both must outlive the routine. The
// Tracker sits inside the frame and counts down when the routine ends or is destroyed while
// suspended.
Routine Child(std::vector<std::string>& log, int& live) {
    Tracker t(live);
    log.push_back("child start");
    co_await Wait(0.1);
    log.push_back("child end");
}

Routine Parent(std::vector<std::string>& log, int& live) {
    Tracker t(live);
    log.push_back("parent start");
    // The child starts at once and the parent stays suspended until it ends, so both Trackers are
    // alive during the child's wait.
    co_await Child(log, live);
    log.push_back("parent after child");
    co_await NextFrame();
    log.push_back("parent end");
}

TEST(Scheduler, NestedRoutineRunsToItsEndBeforeTheParentGoesOn) {
    Driver d;
    std::vector<std::string> log;
    int live = 0;
    int owner = 0;
    d.scheduler.Start(&owner, Parent(log, live));
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    EXPECT_EQ(live, 2);
    // At t = 0.05 the child's 0.1 wait is not over, so nothing new is logged.
    d.Frame(0.05);
    EXPECT_EQ(log.size(), 2u);
    d.Frame(0.05);  // t = 0.1: child done, parent goes on at once to its NextFrame
    EXPECT_EQ(log,
              (std::vector<std::string>{"parent start", "child start", "child end", "parent after child"}));
    EXPECT_EQ(live, 1);
    d.Frame(0.05);
    EXPECT_EQ(log.back(), "parent end");
    EXPECT_EQ(live, 0);
    EXPECT_EQ(d.scheduler.RoutineCount(), 0u);
}

TEST(Scheduler, StoppingAnOwnerDestroysNestedFrames) {
    Driver d;
    std::vector<std::string> log;
    int live = 0;
    int owner = 0, other = 0;
    d.scheduler.Start(&owner, Parent(log, live));
    d.scheduler.Start(&other, Child(log, live));
    EXPECT_EQ(live, 3);
    d.scheduler.StopOwner(&owner);
    EXPECT_EQ(live, 1);  // parent and its child gone, the other owner's routine kept
    d.Frame(0.2);
    EXPECT_EQ(live, 0);
    EXPECT_EQ(log.back(), "child end");
}

Routine Thrower(bool& after) {
    co_await NextFrame();
    throw std::runtime_error("broken routine");
    after = true;
}

Routine ThrowingChildCaller(std::string& caught) {
    try {
        // The child suspends once before it throws, so the exception arrives in a later frame's
        // resume and not inside Start.
        co_await [](int) -> Routine {
            co_await NextFrame();
            throw std::runtime_error("inner");
        }(0);
    } catch (const std::exception& e) {
        caught = e.what();
    }
}

TEST(Scheduler, ExceptionEndsOnlyThatRoutineAndIsLogged) {
    LogCapture capture;
    Driver d;
    d.scheduler.SetOwnerDescriber([](const void*) { return std::string("Gun on 'mech'"); });
    bool after = false;
    int ticks = 0;
    int owner = 0;
    d.scheduler.Start(&owner, Thrower(after));
    // Due at 0, 0.01, 0.02 and so on, yet two frames of 0.02 give two ticks: repeats that fall
    // inside a long frame are not made up. It shares the thrower's owner, so the count also shows
    // that the failure leaves the owner's other work running.
    d.scheduler.Invoke(
        &owner, [&] { ++ticks; }, 0.0, 0.01);
    d.Frame(0.02);
    d.Frame(0.02);
    EXPECT_FALSE(after);
    EXPECT_EQ(d.scheduler.RoutineCount(), 0u);
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(capture.Contains("Exception in routine of Gun on 'mech': broken routine"));

    // A nested routine's exception reaches the awaiting routine, which may catch it.
    std::string caught;
    d.scheduler.Start(&owner, ThrowingChildCaller(caught));
    d.Frame(0.02);
    EXPECT_EQ(caught, "inner");
}

TEST(Scheduler, UntilChecksEachLaterFrameAndGoesOnAtOnceWhenAlreadyTrue) {
    Driver d;
    int owner = 0;
    bool flag = false;
    int stage = 0;
    // The captures live in the closure and not in the coroutine frame, so this lambda must stay in
    // scope until its routine has finished.
    auto routine = [&]() -> Routine {
        co_await Until([] { return true; });
        stage = 1;
        co_await Until([&] { return flag; });
        stage = 2;
    };
    d.scheduler.Start(&owner, routine());
    EXPECT_EQ(stage, 1);
    d.Frame(0.02);
    d.Frame(0.02);
    EXPECT_EQ(stage, 1);
    flag = true;
    d.Frame(0.02);
    EXPECT_EQ(stage, 2);
}

TEST(Scheduler, RepeatingInvokeKeepsItsCadenceAndStopsOnCancel) {
    Driver d;
    int owner = 0;
    std::vector<double> times;
    // A first delay of 0.1 and an interval of 0.2 give calls at 0.1, 0.3, 0.5, 0.7 and 0.9, which
    // is five within ten frames.
    InvokeHandle h = d.scheduler.Invoke(
        &owner, [&] { times.push_back(d.now); }, 0.1, 0.2);
    for (int i = 0; i < 10; ++i) {
        d.Frame(0.1);  // t = 0.1 .. 1.0
    }
    ASSERT_EQ(times.size(), 5u);
    EXPECT_NEAR(times[0], 0.1, 1e-9);
    EXPECT_NEAR(times[4], 0.9, 1e-9);
    EXPECT_TRUE(h.Active());
    h.Cancel();
    EXPECT_FALSE(h.Active());
    d.Frame(0.5);
    EXPECT_EQ(times.size(), 5u);
    EXPECT_EQ(d.scheduler.InvokeCount(), 0u);
    // A handle outliving its scheduler is inert.
    InvokeHandle dangling;
    {
        Scheduler s;
        dangling = s.Invoke(
            &owner, [] {}, 1.0);
    }
    EXPECT_FALSE(dangling.Active());
    dangling.Cancel();
}

}  // namespace
}  // namespace engine
