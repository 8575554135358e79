#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

namespace detail {
struct TimerState {
    const void* Owner = nullptr;
    std::function<void()> Fn;
    double Due = 0.0;
    double Interval = 0.0;  // > 0: repeating
    uint64_t ArmedFrame = 0;
    bool Cancelled = false;
};
}  // namespace detail

// Names a started routine so it can be stopped on its own.
struct RoutineHandle {
    uint64_t Id = 0;
    bool Valid() const { return Id != 0; }
};

// A delayed or repeating call; Cancel() stops it (safe after it ran, or after the world is gone).
class InvokeHandle {
public:
    InvokeHandle() = default;
    explicit InvokeHandle(std::weak_ptr<detail::TimerState> state) : _state(std::move(state)) {}
    void Cancel() {
        if (auto state = _state.lock()) {
            state->Cancelled = true;
        }
    }
    // True while the call is still to come (or, when repeating, still repeating).
    bool Active() const {
        auto state = _state.lock();
        return state && !state->Cancelled;
    }

private:
    std::weak_ptr<detail::TimerState> _state;
};

// Runs routines and timed calls for one world. Each entry has an owner (an opaque key, the
// component) so that everything an owner started can be stopped at once.
// Timing rule shared by routines and calls: something scheduled during frame N never runs
// before frame N+1 (end-of-frame waits excepted), and a timed one runs on the first frame whose
// time has reached its due time.
class Scheduler {
public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Describes an owner for the error log ("routine of X on 'y'").
    void SetOwnerDescriber(std::function<std::string(const void*)> describe) {
        _describe = std::move(describe);
    }

    // The world sets the frame's time before running anything in it.
    void BeginFrame(double now, uint64_t frame) {
        _now = now;
        _frame = frame;
    }
    double Now() const { return _now; }
    uint64_t CurrentFrame() const { return _frame; }

    // Runs the routine's first step at once, then keeps it until it ends or is stopped.
    RoutineHandle Start(const void* owner, Routine routine);
    void Stop(RoutineHandle handle);
    InvokeHandle Invoke(const void* owner, std::function<void()> fn, double delay, double interval = 0.0);
    // Stops every routine and call of the owner.
    void StopOwner(const void* owner);
    void CancelInvokes(const void* owner);

    // The routine pass: timed calls first, then routines waiting on time, frames or predicates.
    void RunFrame();
    // The end-of-frame pass.
    void RunEndOfFrame();

    // Stops everything (a world being torn down).
    void Clear();

    size_t RoutineCount() const;
    size_t InvokeCount() const;

private:
    struct Entry {
        uint64_t Id;
        const void* Owner;
        Routine::Handle Top;
        bool Dead = false;
        bool Running = false;
    };

    void Step(size_t index);
    void Finish(size_t index);
    void Arm(Routine::Handle top);
    void Compact();
    static Routine::Handle Leaf(Routine::Handle top);
    std::string Describe(const void* owner, const char* what) const;

    std::vector<Entry> _entries;
    std::vector<std::shared_ptr<detail::TimerState>> _timers;
    std::function<std::string(const void*)> _describe;
    double _now = 0.0;
    uint64_t _frame = 0;
    uint64_t _nextId = 1;
    int _depth = 0;
    bool _inEndOfFrame = false;
    bool _needsCompact = false;
};

}  // namespace engine
