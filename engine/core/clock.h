#pragma once

#include <chrono>

namespace engine {

// Source of time in seconds. Game rules read time only through a World, which reads its Clock,
// so a test can drive a whole match with a ManualClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

// Monotonic wall time, zero at construction.
class RealClock final : public Clock {
public:
    RealClock() : _start(std::chrono::steady_clock::now()) {}
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
    }

private:
    std::chrono::steady_clock::time_point _start;
};

// Time that moves only when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0.0) : _now(start) {}
    double Now() const override { return _now; }
    void Advance(double seconds) { _now += seconds; }
    void Set(double seconds) { _now = seconds; }

private:
    double _now;
};

}  // namespace engine
