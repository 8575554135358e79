#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Routine;

namespace detail {

enum class WaitKind : uint8_t { None, Seconds, NextFrame, EndOfFrame, Until };

struct RoutinePromise {
    using Handle = std::coroutine_handle<RoutinePromise>;

    // What the innermost suspended routine waits for; the scheduler arms it (turns a duration
    // into a wake time, notes the frame) right after the step that suspended it.
    WaitKind Kind = WaitKind::None;
    bool Armed = false;
    double Seconds = 0.0;
    double WakeTime = 0.0;
    uint64_t ArmedFrame = 0;
    std::function<bool()> Predicate;

    // Nesting: a routine awaiting another routine points at it, and back.
    Handle Parent;
    Handle Child;
    std::exception_ptr Exception;

    Routine get_return_object() noexcept;
    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
            if (Handle parent = h.promise().Parent) {
                return parent;
            }
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { Exception = std::current_exception(); }

    void SetWait(WaitKind kind) {
        Kind = kind;
        Armed = false;
    }
};

}  // namespace detail

// A resumable routine: the return type of a coroutine that waits with
//   co_await Wait(seconds); co_await NextFrame(); co_await EndOfFrame(); co_await Until(pred);
// or co_await another Routine (which then runs to its end first).
// A Routine is started by a component (Component::StartRoutine) and owned by the world's
// scheduler from then on; it stops, and its frame is destroyed, when the owner is disabled or
// destroyed. Destroying an unstarted Routine destroys its frame.
class Routine {
public:
    using promise_type = detail::RoutinePromise;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) noexcept : _handle(h) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(_handle); }
    bool Done() const { return !_handle || _handle.done(); }
    // Hands the frame over; the caller destroys it.
    Handle Release() noexcept { return std::exchange(_handle, {}); }

    // Awaiting a routine from another routine runs it nested.
    bool await_ready() const noexcept { return Done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        parent.promise().Child = _handle;
        parent.promise().SetWait(detail::WaitKind::None);
        _handle.promise().Parent = parent;
        return _handle;
    }
    void await_resume() {
        if (!_handle) {
            return;
        }
        auto& promise = _handle.promise();
        if (promise.Parent) {
            promise.Parent.promise().Child = {};
            promise.Parent = {};
        }
        if (promise.Exception) {
            std::rethrow_exception(std::exchange(promise.Exception, {}));
        }
    }

private:
    void Reset() noexcept {
        if (_handle) {
            _handle.destroy();
            _handle = {};
        }
    }
    Handle _handle;
};

inline Routine detail::RoutinePromise::get_return_object() noexcept {
    return Routine(Handle::from_promise(*this));
}

// Resumes on the first frame (after the current one) whose time is at least the time of the
// co_await plus `seconds`.
struct Wait {
    explicit Wait(double seconds) : Seconds(seconds) {}
    double Seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().SetWait(detail::WaitKind::Seconds);
        h.promise().Seconds = Seconds;
    }
    void await_resume() const noexcept {}
};

// Resumes in the next frame's routine pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().SetWait(detail::WaitKind::NextFrame); }
    void await_resume() const noexcept {}
};

// Resumes at the end of the current frame (after LateUpdate); from inside an end-of-frame step,
// at the end of the next frame.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().SetWait(detail::WaitKind::EndOfFrame);
    }
    void await_resume() const noexcept {}
};

// Goes on at once when the predicate already holds; otherwise it is checked in each later
// frame's routine pass.
struct Until {
    explicit Until(std::function<bool()> predicate) : Predicate(std::move(predicate)) {}
    std::function<bool()> Predicate;
    bool await_ready() const { return Predicate(); }
    void await_suspend(Routine::Handle h) {
        h.promise().SetWait(detail::WaitKind::Until);
        h.promise().Predicate = std::move(Predicate);
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
