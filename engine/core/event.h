#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/guard.h"

namespace engine {

// Names one handler added to an Event, so it can be removed again.
struct EventHandle {
    uint64_t Id = 0;
    bool Valid() const { return Id != 0; }
};

// A list of handlers called in the order they were added. A handler may add or remove handlers
// (itself included) while the event is being raised: removed ones are not called any more, added
// ones only from the next Raise. Each handler runs behind the error boundary, so one failing
// listener does not keep the others from hearing the event.
template <class... Args>
class Event {
public:
    EventHandle Add(std::function<void(Args...)> handler) {
        EventHandle handle{++_nextId};
        _handlers.push_back({handle.Id, std::move(handler)});
        return handle;
    }
    // Safe with a handle already removed or never valid.
    void Remove(EventHandle& handle) {
        for (auto& h : _handlers) {
            if (h.Id == handle.Id) {
                h.Id = 0;
            }
        }
        handle = {};
        if (_raising == 0) {
            Compact();
        }
    }
    void Clear() {
        for (auto& h : _handlers) {
            h.Id = 0;
        }
        if (_raising == 0) {
            Compact();
        }
    }
    bool Empty() const {
        return std::none_of(_handlers.begin(), _handlers.end(), [](const Entry& e) { return e.Id != 0; });
    }
    size_t Count() const {
        return static_cast<size_t>(
            std::count_if(_handlers.begin(), _handlers.end(), [](const Entry& e) { return e.Id != 0; }));
    }

    void Raise(std::string_view context, Args... args) {
        ++_raising;
        const size_t count = _handlers.size();
        for (size_t i = 0; i < count; ++i) {
            if (_handlers[i].Id == 0) {
                continue;
            }
            // Copied: the handler may add to the list, which can move the entries.
            auto fn = _handlers[i].Fn;
            Guard(context, [&] { fn(args...); });
        }
        if (--_raising == 0) {
            Compact();
        }
    }

private:
    struct Entry {
        uint64_t Id;
        std::function<void(Args...)> Fn;
    };
    void Compact() {
        std::erase_if(_handlers, [](const Entry& e) { return e.Id == 0; });
    }

    std::vector<Entry> _handlers;
    uint64_t _nextId = 0;
    int _raising = 0;
};

}  // namespace engine
