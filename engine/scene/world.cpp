/*
 * Owns a set of game objects and drives them through frames. Frame reads the clock, lets systems
 * receive, runs zero or more fixed steps, then Update, the scheduler, LateUpdate, the scheduler's
 * end-of-frame work, queued destroys and finally the systems' send. New components wait in a start
 * queue, and starting puts them in the lists that RunPass walks. Destroy marks or schedules, while
 * freeing is left to ProcessDestroys, so an object destroyed in a callback stays allocated until
 * the passes are over. Queue entries carry a token that is checked before the raw pointer is used.
 */
#include "engine/scene/world.h"

#include <algorithm>

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/scene/template_registry.h"

namespace engine {
namespace {
// The manual clock in tests advances by sums of 0.02; keep a hair of slack so a frame of
// exactly one fixed step is never read as slightly less.
constexpr double kStepSlack = 1e-9;
// The accumulator runs in double with an exact-as-possible step; the float constant is what
// callbacks see.
constexpr double kFixedStep = 0.02;
constexpr int kMaxFixedStepsPerFrame = 13;  // ceil(kMaxDeltaTime / kFixedStep)
constexpr int kMaxDestroyRounds = 16;
}  // namespace

// _time starts at the clock's reading, so the first Frame measures its delta from construction,
// not from zero.
World::World(Clock& clock, uint64_t seed) : _clock(clock), _rng(seed), _time(clock.Now()) {
    _scheduler.BeginFrame(_time, _frame);
    _scheduler.SetOwnerDescriber([](const void* owner) {
        // The void pointer is cast straight back, so owners handed to the scheduler must be
        // Component pointers; a pointer to another base of the same object would read the wrong
        // address.
        const auto* c = static_cast<const Component*>(owner);
        return c->TypeName() + " on '" + c->GetGameObject().Name() + "'";
    });
}

World::~World() {
    // Systems go last because the destroy pass still calls their OnObjectDestroyed.
    DestroyAllNow();
    _systems.clear();
}

TemplateRegistry& World::Templates() const {
    return _templates ? *_templates : TemplateRegistry::Global();
}

// Ids rise with creation and JoinPasses sorts by them, so callbacks within a pass follow creation
// order. The returned reference survives growth of _objects, which stores pointers. The local pose
// is kept under the parent, and when SetParent refuses, the object remains a root.
GameObject& World::CreateGameObject(std::string name, Transform* parent) {
    std::unique_ptr<GameObject> object(new GameObject(*this, std::move(name), _nextId++));
    GameObject& ref = *object;
    _objects.push_back(std::move(object));
    if (parent) {
        ref._transform.SetParent(parent, false);
    }
    return ref;
}

GameObject* World::Instantiate(std::string_view templateId, Transform* parent) {
    return Templates().Instantiate(*this, templateId, parent);
}

GameObject* World::Instantiate(std::string_view templateId, const Vector3& position,
                               const Quaternion& rotation, Transform* parent) {
    return Templates().Instantiate(*this, templateId, parent, &position, &rotation);
}

int World::RootIndex(const GameObject& object) const {
    int index = 0;
    for (const auto& o : _objects) {
        if (o.get() == &object) {
            return index;
        }
        if (!o->_transform._parent) {
            ++index;
        }
    }
    return -1;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : _objects) {
        if (o->_activeInHierarchy && !o->_destroying && o->_tag == tag) {
            out.push_back(o.get());
        }
    }
    return out;
}

GameObject* World::FindGameObjectWithTag(std::string_view tag) const {
    for (const auto& o : _objects) {
        if (o->_activeInHierarchy && !o->_destroying && o->_tag == tag) {
            return o.get();
        }
    }
    return nullptr;
}

GameObject* World::FindGameObject(std::string_view name) const {
    for (const auto& o : _objects) {
        if (o->_activeInHierarchy && !o->_destroying && o->_name == name) {
            return o.get();
        }
    }
    return nullptr;
}

void World::QueueStart(Component& component) {
    if (component._started || component._startQueued) {
        return;
    }
    component._startQueued = true;
    _startQueue.push_back({&component, component._token});
}

void World::RunPendingStarts() {
    // Start may add components, which queue behind and start in this same pass.
    for (size_t i = 0; i < _startQueue.size(); ++i) {
        // Copied, because Start can append to _startQueue and move its storage.
        PendingComponent pending = _startQueue[i];
        if (!pending.Token->Alive) {
            continue;
        }
        Component* c = pending.Target;
        c->_startQueued = false;
        if (!c->_enableCalled || c->_started) {
            continue;  // disabled before it started: queued again on its next OnEnable
        }
        // Set before the call, so that QueueStart ignores this component if it is enabled again
        // inside Start.
        c->_started = true;
        JoinPasses(*c);
        GuardLazy([&] { return c->Describe("Start"); }, [&] { c->Start(); });
    }
    _startQueue.clear();
}

void World::JoinPasses(Component& component) {
    // Starts run outside the passes, so no pass is walking these lists now.
    const PassEntry entry{&component, component._token, component._gameObject->_id, component._sequence};
    // Orders by object id, then by sequence within the object, and upper_bound puts ties behind.
    // Into entries (3,1) and (5,2), a late (3,4) goes between them rather than at the end.
    const auto before = [](const PassEntry& a, const PassEntry& b) {
        return a.ObjectId != b.ObjectId ? a.ObjectId < b.ObjectId : a.Sequence < b.Sequence;
    };
    for (std::vector<PassEntry>& list : _passes) {
        list.insert(std::upper_bound(list.begin(), list.end(), entry, before), entry);
    }
}

template <class Fn>
void World::RunPass(PassIndex pass, uint8_t bit, const char* what, Fn&& fn) {
    // Index loop over the live size; callbacks may create objects and add components, which join
    // at their Start, outside any pass. Entries of freed components, and of components whose type
    // turned out to have no use for this pass, are dropped after it.
    std::vector<PassEntry>& list = _passes[pass];
    bool drop = false;
    for (size_t i = 0; i < list.size(); ++i) {
        // Checked before Target is touched, as the pointer dangles once the component is freed.
        if (list[i].Token->Freed) {
            drop = true;
            continue;
        }
        Component* c = list[i].Target;
        GameObject* o = c->_gameObject;
        // Tested right before each call, because an earlier callback in this pass may have
        // disabled or destroyed this component.
        if (!o->_activeInHierarchy || o->_destroying || !c->_started || !c->_enableCalled || c->_destroying) {
            continue;
        }
        GuardLazy([&] { return c->Describe(what); }, [&] { fn(*c); });
        // Reads c after its own callback: Destroy just marks and queues, so the component is still
        // allocated. Erasing waits until the loop ends to keep the indices valid.
        drop = drop || (c->_passes & bit) == 0;
    }
    if (drop) {
        std::erase_if(list, [bit](const PassEntry& e) { return e.Token->Freed || (e.Target->_passes & bit) == 0; });
    }
}

void World::RunFixedStep() {
    RunPendingStarts();
    // Code moved between Update and FixedUpdate keeps integrating with the right step.
    float frameDelta = _deltaTime;
    _deltaTime = kFixedDeltaTime;
    RunPass(kFixedUpdateList, Component::kFixedUpdatePass, "FixedUpdate", [](Component& c) { c.FixedUpdate(); });
    for (size_t i = 0; i < _systems.size(); ++i) {
        WorldSystem* s = _systems[i].get();
        Guard("PhysicsStep", [&] { s->PhysicsStep(kFixedDeltaTime); });
    }
    _fixedTime += kFixedStep;
    _deltaTime = frameDelta;
}

void World::Frame() {
    // A nested call would walk the pass lists and free objects while the outer frame still uses
    // them.
    if (_inFrame) {
        Log::Error("World::Frame called from inside a frame; ignored");
        return;
    }
    _inFrame = true;
    double now = _clock.Now();
    // A clock that steps back counts as no time. _time follows the clock in full while _deltaTime
    // is capped, so after a long stall the simulation takes in at most kMaxDeltaTime.
    double delta = std::max(0.0, now - _time);
    _time = now;
    ++_frame;
    _deltaTime = static_cast<float>(std::min(delta, kMaxDeltaTime));
    _scheduler.BeginFrame(_time, _frame);

    for (size_t i = 0; i < _systems.size(); ++i) {
        WorldSystem* s = _systems[i].get();
        Guard("NetworkReceive", [&] { s->NetworkReceive(); });
    }

    _accumulator += std::min(delta, kMaxDeltaTime);
    int steps = 0;
    // From an empty accumulator, a frame of 0.05 runs two steps and carries 0.01 over; a frame of
    // 0.01 runs none.
    while (_accumulator + kStepSlack >= kFixedStep && steps < kMaxFixedStepsPerFrame) {
        RunFixedStep();
        _accumulator -= kFixedStep;
        ++steps;
    }
    if (steps == kMaxFixedStepsPerFrame) {
        _accumulator = std::min(_accumulator, kFixedStep);
    }

    RunPendingStarts();
    RunPass(kUpdateList, Component::kUpdatePass, "Update", [](Component& c) { c.Update(); });
    _scheduler.RunFrame();
    RunPass(kLateUpdateList, Component::kLateUpdatePass, "LateUpdate", [](Component& c) { c.LateUpdate(); });
    _scheduler.RunEndOfFrame();
    // Destroys come after this frame's passes and before NetworkSend, so systems have received
    // OnObjectDestroyed by the time they send.
    ProcessDestroys();

    for (size_t i = 0; i < _systems.size(); ++i) {
        WorldSystem* s = _systems[i].get();
        Guard("NetworkSend", [&] { s->NetworkSend(); });
    }
    _inFrame = false;
}

void World::RunFor(double seconds, double frameSeconds) {
    auto* manual = dynamic_cast<ManualClock*>(&_clock);
    if (!manual) {
        Log::Error("World::RunFor needs a ManualClock");
        return;
    }
    if (!(frameSeconds > 0.0)) {
        Log::Error("World::RunFor needs a positive frame length");
        return;
    }
    // Count whole frames rather than summing lengths, so RunFor(10) is exactly 500 frames.
    auto whole = static_cast<long long>(seconds / frameSeconds + 1e-6);
    for (long long i = 0; i < whole; ++i) {
        manual->Advance(frameSeconds);
        Frame();
    }
    // RunFor(0.05, 0.02) gives two whole frames and a third of 0.01. The 1e-6 added to the
    // quotient keeps a value such as 499.9999999 from truncating to 499.
    double rest = seconds - static_cast<double>(whole) * frameSeconds;
    if (rest > 1e-6) {  // float-sized leftovers of a float frame length are not a frame
        manual->Advance(rest);
        Frame();
    }
}

void World::Destroy(GameObject* object, double delaySeconds) {
    if (!object || object->_destroying) {
        return;
    }
    if (object->_world != this) {
        Log::Error("Destroy refused: '" + object->_name + "' belongs to another world");
        return;
    }
    if (delaySeconds > 0.0) {
        // Nothing is marked yet: the object lives on until the due time, and the token lets the
        // entry lapse if it is destroyed sooner. At time 10, a delay of 2 is due at 12.
        _delayedDestroys.push_back({object, nullptr, object->_token, _time + delaySeconds, _frame});
        return;
    }
    // Marking takes effect at once: finds and passes skip the object from here on, while its
    // OnDisable, OnDestroy and release wait for ProcessDestroys.
    MarkDestroying(*object);
    _destroyQueue.push_back({object, object->_token});
}

void World::Destroy(Component* component, double delaySeconds) {
    if (!component || component->_destroying) {
        return;
    }
    if (component->_gameObject->_world != this) {
        Log::Error("Destroy refused: a component of '" + component->_gameObject->_name +
                   "' belongs to another world");
        return;
    }
    if (delaySeconds > 0.0) {
        _delayedDestroys.push_back({nullptr, component, component->_token, _time + delaySeconds, _frame});
        return;
    }
    component->MarkDestroying();
    _componentDestroyQueue.push_back({component, component->_token});
}

// Marks the whole subtree. Alive goes false here although the memory stays until the destroy pass,
// so Alive and Freed answer different questions.
void World::MarkDestroying(GameObject& object) {
    if (object._destroying) {
        return;
    }
    object._destroying = true;
    object._token->Alive = false;
    for (auto& c : object._components) {
        c->MarkDestroying();
    }
    for (Transform* child : object._transform._children) {
        MarkDestroying(*child->_gameObject);
    }
}

// Adds the subtree, parent first. _freeing keeps an object from being listed twice when both it
// and its parent were destroyed in one frame.
void World::CollectDoomed(GameObject& object) {
    if (object._freeing) {
        return;
    }
    object._freeing = true;
    MarkDestroying(object);  // children added after Destroy was called go with their parent
    _doomed.push_back(&object);
    for (Transform* child : object._transform._children) {
        CollectDoomed(*child->_gameObject);
    }
}

// Turns due delayed requests into ordinary ones, then works in rounds: lone components first,
// whole objects after. A round takes the queues as they stand, and what its object callbacks
// destroy is handled in the next.
void World::ProcessDestroys() {
    if (!_delayedDestroys.empty()) {
        for (size_t i = 0; i < _delayedDestroys.size();) {
            DelayedDestroy d = _delayedDestroys[i];
            if (!d.Token->Alive) {
                _delayedDestroys.erase(_delayedDestroys.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            // The frame test keeps a request with a tiny delay from firing in the frame that made
            // it; 1e-7 absorbs rounding in summed clock times.
            if (d.Frame < _frame && _time + 1e-7 >= d.Due) {
                _delayedDestroys.erase(_delayedDestroys.begin() + static_cast<std::ptrdiff_t>(i));
                if (d.Object) {
                    Destroy(d.Object);
                } else {
                    Destroy(d.Target);
                }
                continue;
            }
            ++i;
        }
    }

    for (int round = 0; round < kMaxDestroyRounds; ++round) {
        if (_destroyQueue.empty() && _componentDestroyQueue.empty()) {
            return;
        }
        // Components destroyed on their own: callbacks, then out of their object's list.
        // Swapping with scratch lists keeps their capacity: no allocation per destroy pass.
        std::vector<PendingComponent>& components = _componentScratch;
        components.swap(_componentDestroyQueue);
        _componentDestroyQueue.clear();
        for (auto& pending : components) {
            if (pending.Token->Freed) {
                continue;
            }
            Component* c = pending.Target;
            GameObject& owner = *c->_gameObject;
            if (owner._destroying) {
                continue;  // goes with its object below
            }
            // OnDisable is owed just to components with _enableCalled set, and OnDestroy just to
            // those that awoke.
            if (c->_enableCalled) {
                c->_enableCalled = false;
                GuardLazy([&] { return c->Describe("OnDisable"); }, [&] { c->OnDisable(); });
            }
            if (c->_awoken) {
                GuardLazy([&] { return c->Describe("OnDestroy"); }, [&] { c->OnDestroy(); });
            }
            // Searched after the callbacks, which may have changed the list. c must not be used
            // past the erase.
            auto it = std::find_if(owner._components.begin(), owner._components.end(),
                                   [&](const auto& p) { return p.get() == c; });
            if (it != owner._components.end()) {
                owner._components.erase(it);
            }
        }

        components.clear();
        std::vector<PendingObject>& objects = _objectScratch;
        objects.swap(_destroyQueue);
        _destroyQueue.clear();
        _doomed.clear();
        for (auto& pending : objects) {
            if (!pending.Token->Freed) {
                CollectDoomed(*pending.Object);
            }
        }
        objects.clear();
        // Not a return: component callbacks may have queued new destroys for another round.
        if (_doomed.empty()) {
            continue;
        }
        // Callbacks may destroy more objects: those go to the destroy queue for the next round,
        // never into this list.
        const std::vector<GameObject*>& doomed = _doomed;
        // The OnDisable calls of the whole doomed set come before its first OnDestroy, and nothing
        // in the set is freed until both loops are done, so these callbacks can still reach other
        // doomed objects.
        for (GameObject* o : doomed) {
            for (size_t j = 0; j < o->_components.size(); ++j) {
                Component* c = o->_components[j].get();
                if (c->_enableCalled) {
                    c->_enableCalled = false;
                    GuardLazy([&] { return c->Describe("OnDisable"); }, [&] { c->OnDisable(); });
                }
            }
        }
        for (GameObject* o : doomed) {
            for (size_t j = 0; j < o->_components.size(); ++j) {
                Component* c = o->_components[j].get();
                if (c->_awoken) {
                    GuardLazy([&] { return c->Describe("OnDestroy"); }, [&] { c->OnDestroy(); });
                }
            }
        }
        for (GameObject* o : doomed) {
            for (size_t i = 0; i < _systems.size(); ++i) {
                WorldSystem* s = _systems[i].get();
                Guard("OnObjectDestroyed", [&] { s->OnObjectDestroyed(*o); });
            }
        }
        for (GameObject* o : doomed) {
            Transform& t = o->_transform;
            // A live child parented here during the callbacks moves to the root.
            std::vector<Transform*> children = t._children;
            // Walks a copy, since SetParent removes the child from t._children.
            for (Transform* child : children) {
                if (!child->_gameObject->_freeing) {
                    child->SetParent(nullptr, true);
                }
            }
        }
        for (GameObject* o : doomed) {
            Transform& t = o->_transform;
            // A surviving parent would otherwise keep a pointer to a freed child. Links between
            // doomed objects are simply dropped.
            if (t._parent && !t._parent->_gameObject->_freeing) {
                t._parent->RemoveChild(&t);
            }
            t._parent = nullptr;
            t._children.clear();
        }
        // erase_if keeps the order of the rest, which RootIndex relies on for creation order.
        std::erase_if(_objects, [](const std::unique_ptr<GameObject>& o) { return o->_freeing; });
    }
    if (!_destroyQueue.empty() || !_componentDestroyQueue.empty()) {
        Log::Warning("Destroy pass stopped after " + std::to_string(kMaxDestroyRounds) +
                     " rounds; the rest waits for the next frame");
    }
}

void World::DestroyAllNow() {
    _delayedDestroys.clear();
    // OnDestroy may create objects; give those their callbacks too, a few rounds deep.
    for (int round = 0; round < 4 && !_objects.empty(); ++round) {
        for (size_t i = 0; i < _objects.size(); ++i) {
            GameObject* o = _objects[i].get();
            // Queueing the roots is enough, as CollectDoomed reaches their children.
            if (!o->_transform._parent && !o->_destroying) {
                MarkDestroying(*o);
                _destroyQueue.push_back({o, o->_token});
            }
        }
        ProcessDestroys();
    }
    // Whatever is left goes without callbacks; its routines go first so no routine frame
    // outlives its owner.
    _scheduler.Clear();
    _startQueue.clear();
    _objects.clear();
}

}  // namespace engine
