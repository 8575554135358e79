#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/scheduler.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"
#include "engine/scene/world_system.h"

namespace engine {

class TemplateRegistry;

// Owns the objects of one scene (a match, the lobby) and runs their frames. Frame order:
//   network receive -> fixed steps (FixedUpdate, physics step, contacts) -> Update ->
//   timed calls and routines -> LateUpdate -> end-of-frame routines -> destroy queue ->
//   network send.
// Everything runs on the thread that calls Frame().
class World {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    // A frame longer than this (a stall, a debugger stop) is simulated as this long, so the
    // fixed steps cannot pile up and spiral.
    static constexpr double kMaxDeltaTime = 0.25;

    World(Clock& clock, uint64_t seed);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    GameObject& CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Builds a template (see TemplateRegistry); nullptr, logged, when it cannot.
    GameObject* Instantiate(std::string_view templateId, Transform* parent = nullptr);
    GameObject* Instantiate(std::string_view templateId, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);
    // Handles read as gone at once (or once the delay is over); callbacks and memory follow in
    // the destroy pass at the end of that frame. Destroying an object destroys its subtree.
    void Destroy(GameObject* object, double delaySeconds = 0.0);
    void Destroy(Component* component, double delaySeconds = 0.0);

    // Active, not destroyed objects with the tag, in creation order.
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    GameObject* FindGameObjectWithTag(std::string_view tag) const;
    // First active object with the name, in creation order.
    GameObject* FindGameObject(std::string_view name) const;
    size_t ObjectCount() const { return _objects.size(); }
    // Every object, including inactive ones, in creation order.
    GameObject& ObjectAt(size_t index) const { return *_objects[index]; }

    double Time() const { return _time; }
    // Length of this frame; inside the fixed steps (FixedUpdate, physics) the fixed step length.
    float DeltaTime() const { return _deltaTime; }
    float FixedDeltaTime() const { return kFixedDeltaTime; }
    // Simulated time of the fixed steps so far.
    double FixedTime() const { return _fixedTime; }
    uint64_t FrameCount() const { return _frame; }

    void Frame();
    // Steps the world's ManualClock by `frameSeconds` and runs a frame, until `seconds` have
    // passed. Only for worlds on a ManualClock (logged and ignored otherwise).
    void RunFor(double seconds, double frameSeconds = 0.02);

    Random& Rng() { return _rng; }
    Clock& GetClock() const { return _clock; }
    Scheduler& GetScheduler() { return _scheduler; }

    template <class T>
    T& AddSystem(std::unique_ptr<T> system) {
        static_assert(std::is_base_of_v<WorldSystem, T>, "AddSystem needs a WorldSystem");
        T& ref = *system;
        ref._world = this;
        _systems.push_back(std::move(system));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        for (const auto& s : _systems) {
            if (auto* t = dynamic_cast<T*>(s.get())) {
                return t;
            }
        }
        return nullptr;
    }

    // Templates for Instantiate; the process-wide registry unless set.
    void SetTemplateRegistry(TemplateRegistry* registry) { _templates = registry; }
    TemplateRegistry& Templates() const;

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class TemplateRegistry;

    struct PendingObject {
        GameObject* Object;
        std::shared_ptr<detail::LifeToken> Token;
    };
    struct PendingComponent {
        Component* Target;
        std::shared_ptr<detail::LifeToken> Token;
    };
    struct DelayedDestroy {
        GameObject* Object;
        Component* Target;
        std::shared_ptr<detail::LifeToken> Token;
        double Due;
        uint64_t Frame;
    };

    void QueueStart(Component& component);
    void RunPendingStarts();
    void RunFixedStep();
    // The components that may have a use for one of the per-step passes, ordered by object
    // (creation order) and then by their order on the object: the order the passes run in.
    struct PassEntry {
        Component* Target;
        std::shared_ptr<detail::LifeToken> Token;
        uint64_t ObjectId;
        uint64_t Sequence;
    };
    enum PassIndex { kFixedUpdateList, kUpdateList, kLateUpdateList, kPassCount };
    void JoinPasses(Component& component);
    template <class Fn>
    void RunPass(PassIndex pass, uint8_t bit, const char* what, Fn&& fn);
    void MarkDestroying(GameObject& object);
    void ProcessDestroys();
    void DestroyAllNow();
    void CollectDoomed(GameObject& object);
    int RootIndex(const GameObject& object) const;

    Clock& _clock;
    Random _rng;
    Scheduler _scheduler;
    std::vector<std::unique_ptr<WorldSystem>> _systems;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<PendingComponent> _startQueue;
    std::array<std::vector<PassEntry>, kPassCount> _passes;
    uint64_t _nextComponentSequence = 1;
    std::vector<PendingObject> _destroyQueue;
    std::vector<PendingComponent> _componentDestroyQueue;
    std::vector<DelayedDestroy> _delayedDestroys;
    std::vector<GameObject*> _doomed;
    std::vector<PendingObject> _objectScratch;
    std::vector<PendingComponent> _componentScratch;
    TemplateRegistry* _templates = nullptr;
    double _time = 0.0;
    double _fixedTime = 0.0;
    double _accumulator = 0.0;
    float _deltaTime = 0.f;
    uint64_t _frame = 0;
    uint64_t _nextId = 1;
    bool _inFrame = false;
};

}  // namespace engine
