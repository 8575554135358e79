#include "engine/core/scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/guard.h"
#include "engine/core/log.h"

namespace engine {
namespace {
// Frame times come from sums of float-ish steps; a hair of slack keeps "Wait(0.5) after five
// 0.1 s frames" from slipping a frame.
constexpr double kTimeSlack = 1e-7;
}  // namespace

Scheduler::~Scheduler() {
    Clear();
}

void Scheduler::Clear() {
    // Frames are destroyed one by one; a destructor inside one must not see the list change
    // under it, so take the list first.
    std::vector<Entry> entries;
    entries.swap(_entries);
    for (auto& e : entries) {
        if (e.Top) {
            e.Top.destroy();
        }
    }
    _timers.clear();
}

Routine::Handle Scheduler::Leaf(Routine::Handle top) {
    Routine::Handle h = top;
    while (h.promise().Child) {
        h = h.promise().Child;
    }
    return h;
}

std::string Scheduler::Describe(const void* owner, const char* what) const {
    std::string s = what;
    if (_describe) {
        s += " of ";
        s += _describe(owner);
    }
    return s;
}

void Scheduler::Arm(Routine::Handle top) {
    auto& p = Leaf(top).promise();
    if (p.Armed) {
        return;
    }
    p.Armed = true;
    p.ArmedFrame = _frame;
    // NaN would never compare as due and hang the routine: treat it as no wait.
    p.WakeTime = _now + (std::isnan(p.Seconds) ? 0.0 : p.Seconds);
    if (p.Kind == detail::WaitKind::EndOfFrame && _inEndOfFrame) {
        // Already past this frame's end-of-frame point: wait for the next one.
        p.ArmedFrame = _frame + 1;
    }
}

RoutineHandle Scheduler::Start(const void* owner, Routine routine) {
    Routine::Handle top = routine.Release();
    if (!top) {
        return {};
    }
    uint64_t id = _nextId++;
    _entries.push_back({id, owner, top});
    Step(_entries.size() - 1);
    return {id};
}

void Scheduler::Step(size_t index) {
    Routine::Handle top = _entries[index].Top;
    Routine::Handle leaf = Leaf(top);
    _entries[index].Running = true;
    ++_depth;
    const void* owner = _entries[index].Owner;
    GuardLazy([&] { return Describe(owner, "routine"); },
              [&] {
                  leaf.resume();
                  if (top.done() && top.promise().Exception) {
                      std::rethrow_exception(std::exchange(top.promise().Exception, {}));
                  }
              });
    --_depth;
    // The step may have started routines, so the vector may have moved: index again.
    Entry& entry = _entries[index];
    entry.Running = false;
    if (entry.Dead || top.done()) {
        Finish(index);
    } else {
        Arm(top);
    }
}

void Scheduler::Finish(size_t index) {
    Entry& entry = _entries[index];
    entry.Dead = true;
    if (entry.Top) {
        Routine::Handle top = std::exchange(entry.Top, {});
        top.destroy();
    }
    _needsCompact = true;
}

void Scheduler::Stop(RoutineHandle handle) {
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].Id == handle.Id && !_entries[i].Dead) {
            _entries[i].Dead = true;
            _needsCompact = true;
            // A running routine stopping itself keeps its frame until its step returns.
            if (!_entries[i].Running) {
                Finish(i);
            }
            return;
        }
    }
}

void Scheduler::StopOwner(const void* owner) {
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].Owner == owner && !_entries[i].Dead) {
            _entries[i].Dead = true;
            _needsCompact = true;
            if (!_entries[i].Running) {
                Finish(i);
            }
        }
    }
    CancelInvokes(owner);
}

void Scheduler::CancelInvokes(const void* owner) {
    for (auto& t : _timers) {
        if (t->Owner == owner && !t->Cancelled) {
            t->Cancelled = true;
            _needsCompact = true;
        }
    }
}

InvokeHandle Scheduler::Invoke(const void* owner, std::function<void()> fn, double delay, double interval) {
    auto state = std::make_shared<detail::TimerState>();
    state->Owner = owner;
    state->Fn = std::move(fn);
    state->Due = _now + (delay > 0.0 ? delay : 0.0);  // also turns NaN into no delay
    state->Interval = interval;
    state->ArmedFrame = _frame;
    _timers.push_back(state);
    return InvokeHandle(state);
}

void Scheduler::RunFrame() {
    // Calls and routines added while this pass runs were scheduled in this frame, so they are
    // not due in it: walking only what existed at the start is both correct and safe.
    size_t timerCount = _timers.size();
    for (size_t i = 0; i < timerCount; ++i) {
        std::shared_ptr<detail::TimerState> t = _timers[i];
        if (t->Cancelled) {
            _needsCompact = true;  // cancelled through its handle
            continue;
        }
        if (t->ArmedFrame >= _frame || _now + kTimeSlack < t->Due) {
            continue;
        }
        if (t->Interval > 0.0) {
            t->Due += t->Interval;
            t->ArmedFrame = _frame;
        } else {
            t->Cancelled = true;
            _needsCompact = true;
        }
        const void* owner = t->Owner;
        GuardLazy([&] { return Describe(owner, "invoke"); }, [&] { t->Fn(); });
    }

    size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (_entries[i].Dead || !_entries[i].Top) {
            continue;
        }
        auto& p = Leaf(_entries[i].Top).promise();
        if (!p.Armed || p.ArmedFrame >= _frame) {
            continue;
        }
        bool ready = false;
        switch (p.Kind) {
            case detail::WaitKind::Seconds:
                ready = _now + kTimeSlack >= p.WakeTime;
                break;
            case detail::WaitKind::Until: {
                const void* owner = _entries[i].Owner;
                bool threw = !GuardLazy([&] { return Describe(owner, "routine condition"); },
                                        [&] { ready = p.Predicate(); });
                if (threw) {
                    // A condition that throws would throw every frame: end the routine.
                    _entries[i].Dead = true;
                    Finish(i);
                    continue;
                }
                break;
            }
            case detail::WaitKind::EndOfFrame:
                ready = false;
                break;
            case detail::WaitKind::None:
            case detail::WaitKind::NextFrame:
                ready = true;
                break;
        }
        if (ready) {
            p.Predicate = nullptr;
            Step(i);
        }
    }
    if (_depth == 0) {
        Compact();
    }
}

void Scheduler::RunEndOfFrame() {
    _inEndOfFrame = true;
    size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (_entries[i].Dead || !_entries[i].Top) {
            continue;
        }
        auto& p = Leaf(_entries[i].Top).promise();
        if (p.Armed && p.Kind == detail::WaitKind::EndOfFrame && p.ArmedFrame <= _frame) {
            Step(i);
        }
    }
    _inEndOfFrame = false;
    if (_depth == 0) {
        Compact();
    }
}

void Scheduler::Compact() {
    if (!_needsCompact) {
        return;
    }
    _needsCompact = false;
    std::erase_if(_entries, [](const Entry& e) { return e.Dead && !e.Top; });
    std::erase_if(_timers, [](const std::shared_ptr<detail::TimerState>& t) { return t->Cancelled; });
}

size_t Scheduler::RoutineCount() const {
    return static_cast<size_t>(
        std::count_if(_entries.begin(), _entries.end(), [](const Entry& e) { return !e.Dead; }));
}

size_t Scheduler::InvokeCount() const {
    return static_cast<size_t>(
        std::count_if(_timers.begin(), _timers.end(), [](const auto& t) { return !t->Cancelled; }));
}

}  // namespace engine
