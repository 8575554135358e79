/*
 * Times whole world frames under three loads: moving objects, waiting routines, and objects that
 * are created and soon destroyed. Each benchmark fills a world before its loop, then advances a
 * manual clock by a fixed step and runs one frame per iteration, so the simulated work doesn't
 * depend on the machine's speed. The clock has to move before the frame, which takes its elapsed
 * time from it.
 */
#include <benchmark/benchmark.h>

#include "engine/scene/world.h"

namespace {

using namespace engine;

struct Mover : Component {
    float Speed = 1.f;
    void Update() override {
        Transform& t = GetTransform();
        t.SetLocalPosition(t.LocalPosition() + t.Forward() * (Speed * World().DeltaTime()));
    }
    // A speed of 1 maps to itself (0.999 + 0.001), so the step does its arithmetic without
    // changing the motion.
    void FixedUpdate() override { Speed = Speed * 0.999f + 0.001f; }
};

struct Pulse : Component {
    int Ticks = 0;
    void Start() override { StartRoutine(Body()); }
    Routine Body() {
        while (true) {
            // With frames of 0.02 s a routine wakes about every fifth frame and only waits in the
            // others.
            co_await Wait(0.1);
            ++Ticks;
        }
    }
};

// One frame of a match-sized world: objects with a per-frame and a per-fixed-step behaviour.
void BM_FrameUpdate(benchmark::State& state) {
    ManualClock clock;
    World world(clock, 1);
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& o = world.CreateGameObject("o");
        o.AddComponent<Mover>();
        // The child hangs under the first object and moves too, hence the factor 2 in the item
        // count.
        world.CreateGameObject("child", &o.GetTransform()).AddComponent<Mover>();
    }
    for (auto _ : state) {
        clock.Advance(1.0 / 60.0);
        world.Frame();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_FrameUpdate)->Arg(100)->Arg(1000)->Arg(10000);

// Routine pass cost with many waiting routines.
void BM_FrameRoutines(benchmark::State& state) {
    ManualClock clock;
    World world(clock, 1);
    for (int i = 0; i < state.range(0); ++i) {
        world.CreateGameObject("p").AddComponent<Pulse>();
    }
    for (auto _ : state) {
        clock.Advance(0.02);
        world.Frame();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameRoutines)->Arg(100)->Arg(1000)->Arg(10000);

// Projectile-style churn: objects created and destroyed every frame in a populated world.
void BM_SpawnDestroyChurn(benchmark::State& state) {
    ManualClock clock;
    World world(clock, 1);
    for (int i = 0; i < 1000; ++i) {
        world.CreateGameObject("static").AddComponent<Mover>();
    }
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            GameObject& b = world.CreateGameObject("bullet");
            b.SetTag("Bullet");
            b.AddComponent<Mover>();
            // The 0.05 s delay outlasts two frames of 0.02 s, so several batches of bullets are
            // alive at once.
            world.Destroy(&b, 0.05);
        }
        clock.Advance(0.02);
        world.Frame();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SpawnDestroyChurn)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
