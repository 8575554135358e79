#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/routine.h"
#include "engine/core/scheduler.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"

namespace engine {

class World;
class Transform;
class Collider;
class Collision;
class ControllerColliderHit;

// Behaviour attached to a GameObject. Callbacks, in order:
//   Awake        once, when added to an active object or when its object first becomes active
//   OnEnable     each time it becomes enabled on an active object
//   Start        once, before its first FixedUpdate/Update (components added during a frame
//                start in the next frame)
//   FixedUpdate, Update, LateUpdate   each fixed step / frame while enabled and active
//   OnDisable    when disabled, deactivated, or destroyed while enabled
//   OnDestroy    once, when destroyed (only if Awake ran)
// Every callback runs behind the error boundary.
class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // These three run for every live component each step or frame; most components have no use
    // for some of them. Reaching the empty base version tells the world this type has none, and
    // it stops calling it (so an override must not call these).
    virtual void FixedUpdate() { _passes &= static_cast<uint8_t>(~kFixedUpdatePass); }
    virtual void Update() { _passes &= static_cast<uint8_t>(~kUpdatePass); }
    virtual void LateUpdate() { _passes &= static_cast<uint8_t>(~kLateUpdatePass); }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    // Sent for every touching pair at every step, and most components ignore it: as for the
    // passes above, reaching the base version stops the calls (an override must not call it).
    virtual void OnTriggerStay(Collider& other) {
        (void)other;
        _passes &= static_cast<uint8_t>(~kTriggerStayCall);
    }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    virtual void OnCollisionEnter(Collision& collision) { (void)collision; }
    virtual void OnCollisionStay(Collision& collision) {
        (void)collision;
        _passes &= static_cast<uint8_t>(~kCollisionStayCall);
    }
    virtual void OnCollisionExit(Collision& collision) { (void)collision; }
    virtual void OnControllerColliderHit(ControllerColliderHit& hit) { (void)hit; }

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an active object, and not destroyed.
    bool IsActiveAndEnabled() const { return _enableCalled && !_destroying; }
    bool IsDestroyed() const { return _destroying; }

    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const { return _gameObject->GetTransform(); }
    engine::World& World() const { return _gameObject->World(); }

    template <class T>
    T* GetComponent() const {
        return _gameObject->GetComponent<T>();
    }

    // Runs the routine's first step now; it then belongs to this component and stops when the
    // component is disabled or destroyed. Refused (logged, invalid handle) while inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    // Calls fn once after `delay` seconds, or every `interval` seconds after that. Both stop
    // with the component like routines do; the handle cancels one call.
    InvokeHandle Invoke(std::function<void()> fn, double delay);
    InvokeHandle InvokeRepeating(std::function<void()> fn, double delay, double interval);
    void CancelInvoke();

    // Readable name of the concrete type, for logs.
    std::string TypeName() const;
    const std::shared_ptr<detail::LifeToken>& GetLifeToken() const { return _token; }

private:
    friend class GameObject;
    friend class engine::World;

    void Activate();
    void Deactivate();
    void MarkDestroying();
    std::string Describe(const char* what) const;

    static constexpr uint8_t kFixedUpdatePass = 1;
    static constexpr uint8_t kUpdatePass = 2;
    static constexpr uint8_t kLateUpdatePass = 4;
    static constexpr uint8_t kTriggerStayCall = 8;
    static constexpr uint8_t kCollisionStayCall = 16;

    GameObject* _gameObject = nullptr;
    std::shared_ptr<detail::LifeToken> _token = std::make_shared<detail::LifeToken>();
    // Order among the world's components: an object's components in the order they were added.
    uint64_t _sequence = 0;
    uint8_t _passes = kFixedUpdatePass | kUpdatePass | kLateUpdatePass | kTriggerStayCall | kCollisionStayCall;
    bool _enabled = true;
    bool _awoken = false;
    bool _enableCalled = false;
    bool _started = false;
    bool _startQueued = false;
    bool _destroying = false;
    bool _everScheduled = false;
};

}  // namespace engine
