/*
 * Moves a component through its life and ties its routines and delayed calls to it. Activate and
 * Deactivate keep OnEnable and OnDisable paired through _enableCalled, and SetEnabled leads to one
 * or the other. Work handed to the world's scheduler carries the component as its owner, so
 * disabling or destroying it can stop everything at once.
 */
#include "engine/scene/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace engine {

Component::~Component() {
    // The token is shared and can outlive the component, so its holders can still read these flags
    // afterwards.
    _token->Alive = false;
    _token->Freed = true;
}

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The returned buffer comes from malloc, hence std::free below, which also accepts the null of
    // a failed call; the raw name is used then.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

std::string Component::Describe(const char* what) const {
    std::string s = what;
    s += " of ";
    s += TypeName();
    s += " on '";
    s += _gameObject ? _gameObject->Name() : std::string("?");
    s += "'";
    return s;
}

void Component::Activate() {
    GameObject& o = *_gameObject;
    if (!o._activeInHierarchy || o._destroying || _destroying) {
        return;
    }
    if (!_awoken) {
        // Set before the callback so that a nested Activate cannot run Awake twice. If Awake
        // disables and re-enables the component, the nested call runs OnEnable and the outer one
        // skips it.
        _awoken = true;
        GuardLazy([&] { return Describe("Awake"); }, [&] { Awake(); });
    }
    // Awake may have disabled us or deactivated the object.
    if (_enabled && !_enableCalled && o._activeInHierarchy && !o._destroying && !_destroying) {
        _enableCalled = true;
        GuardLazy([&] { return Describe("OnEnable"); }, [&] { OnEnable(); });
        o.World().QueueStart(*this);
    }
}

void Component::Deactivate() {
    if (!_enableCalled) {
        return;
    }
    _enableCalled = false;
    GuardLazy([&] { return Describe("OnDisable"); }, [&] { OnDisable(); });
    // Spares the scheduler a search for components that never gave it work; the flag is never
    // cleared.
    if (_everScheduled) {
        World().GetScheduler().StopOwner(this);
    }
}

void Component::MarkDestroying() {
    if (_destroying) {
        return;
    }
    _destroying = true;
    // Alive drops here while the memory still exists; Freed follows only in the destructor.
    _token->Alive = false;
    if (_everScheduled) {
        World().GetScheduler().StopOwner(this);
    }
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    // Stored first, because Activate reads it. On an inactive object only this flag changes, and
    // OnEnable waits for the object.
    _enabled = enabled;
    if (enabled) {
        Activate();
    } else {
        Deactivate();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!routine.Valid()) {
        return {};
    }
    // Tests the flags rather than _enableCalled, so Awake can already start routines before
    // OnEnable has run.
    if (_destroying || !_enabled || !_gameObject->_activeInHierarchy) {
        Log::Warning("Routine not started: " + TypeName() + " on '" + _gameObject->Name() +
                     "' is inactive or destroyed");
        return {};
    }
    // Must precede Start: the routine's first step runs inside it and may disable the component,
    // and Deactivate stops routines only if this is set.
    _everScheduled = true;
    return World().GetScheduler().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    World().GetScheduler().Stop(handle);
}

void Component::StopAllRoutines() {
    if (_everScheduled) {
        World().GetScheduler().StopOwner(this);
    }
}

InvokeHandle Component::Invoke(std::function<void()> fn, double delay) {
    if (_destroying || !_enabled || !_gameObject->_activeInHierarchy) {
        Log::Warning("Invoke ignored: " + TypeName() + " on '" + _gameObject->Name() +
                     "' is inactive or destroyed");
        return {};
    }
    _everScheduled = true;
    return World().GetScheduler().Invoke(this, std::move(fn), delay);
}

InvokeHandle Component::InvokeRepeating(std::function<void()> fn, double delay, double interval) {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(interval > 0.0)) {
        Log::Warning("InvokeRepeating ignored on " + TypeName() + ": the interval must be above zero");
        return {};
    }
    if (_destroying || !_enabled || !_gameObject->_activeInHierarchy) {
        Log::Warning("InvokeRepeating ignored: " + TypeName() + " on '" + _gameObject->Name() +
                     "' is inactive or destroyed");
        return {};
    }
    _everScheduled = true;
    return World().GetScheduler().Invoke(this, std::move(fn), delay, interval);
}

void Component::CancelInvoke() {
    if (_everScheduled) {
        World().GetScheduler().CancelInvokes(this);
    }
}

}  // namespace engine
