#pragma once

#include <exception>
#include <string_view>
#include <utility>

namespace engine {

namespace detail {
void ReportException(std::string_view context, std::string_view what);
}

// The error boundary: runs fn, and if it throws, logs "Exception in <context>: <what>" and
// returns false instead of letting the error reach the caller. Every callback, routine step and
// handler runs behind it so one faulty object cannot stop a frame or the server.
template <class Fn>
bool Guard(std::string_view context, Fn&& fn) noexcept {
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (const std::exception& e) {
        detail::ReportException(context, e.what());
    } catch (...) {
        detail::ReportException(context, "unknown exception");
    }
    return false;
}

// Same boundary, but the context is only built when something was thrown, so hot paths pay
// nothing for naming the failing object.
template <class ContextFn, class Fn>
bool GuardLazy(ContextFn&& context, Fn&& fn) noexcept {
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (const std::exception& e) {
        try {
            detail::ReportException(context(), e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            detail::ReportException(context(), "unknown exception");
        } catch (...) {
        }
    }
    return false;
}

}  // namespace engine
