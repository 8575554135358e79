#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/log.h"

namespace engine {

// Keeps one source (a peer, a rule) from filling the log with the same kind of line: the first
// line of a window goes out, the others of that window are only counted, and the count goes out
// as one summary line once the window is over (with the next line let through, at Tick, or at
// Flush). The line is only built when it is written, so a held-back line costs next to nothing.
class LogThrottle {
public:
    // `about` opens the summary line: "<about>: 41 more lines held back".
    explicit LogThrottle(std::string about = {}, double windowSeconds = 10.0)
        : _about(std::move(about)), _window(windowSeconds) {}

    template <class LineFn>
    void Write(LogLevel level, double now, LineFn&& line) {
        Tick(now);
        if (_open) {
            ++_held;
            return;
        }
        _open = true;
        _windowStart = now;
        _level = level;
        Log::Write(level, std::forward<LineFn>(line)());
    }
    // Closes a window that is over, writing its summary.
    void Tick(double now) {
        if (_open && now - _windowStart >= _window) Flush();
    }
    // Writes the summary of what was held back now, and starts afresh.
    void Flush() {
        if (_held > 0)
            Log::Write(_level, _about + ": " + std::to_string(_held) + " more line" + (_held == 1 ? "" : "s") +
                                   " like the last held back");
        _held = 0;
        _open = false;
    }
    uint64_t Held() const { return _held; }
    void SetAbout(std::string about) { _about = std::move(about); }

private:
    std::string _about;
    double _window;
    double _windowStart = 0.0;
    LogLevel _level = LogLevel::Warning;
    uint64_t _held = 0;
    bool _open = false;
};

}  // namespace engine
