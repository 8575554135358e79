/*
 * Runs queued scene loads one at a time, one step per Update, and records which root objects each
 * open scene owns. LoadScene only queues; the world changes when Update reaches that load, whose
 * first step closes what it replaces. Roots are held as weak handles, so objects destroyed in the
 * meantime are skipped on unload. The survivor list is consulted both when a scene is unloaded and
 * when all are replaced.
 */
#include "engine/scene/scene_manager.h"

#include <algorithm>

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace engine {

float SceneLoadOperation::Progress() const {
    // Checked first because a scene without steps is done with a count of 0. Otherwise 1 step run
    // of 4 gives 0.25, and a failed load keeps the fraction it reached.
    if (_state == SceneLoadState::Done) return 1.0f;
    return _stepCount == 0 ? 0.0f : static_cast<float>(_stepsDone) / static_cast<float>(_stepCount);
}

SceneManager& SceneManager::Of(engine::World& world) {
    for (size_t i = 0; i < world.ObjectCount(); ++i) {
        GameObject& object = world.ObjectAt(i);
        if (object.IsDestroyed()) continue;
        if (auto* manager = object.GetComponent<SceneManager>()) return *manager;
    }
    GameObject& holder = world.CreateGameObject("SceneManager");
    auto& manager = holder.AddComponent<SceneManager>();
    // Without this entry the first Single load would destroy the object that holds the manager.
    manager._survivors.emplace_back(&holder);
    return manager;
}

void SceneManager::Register(const std::string& name, SceneDefinition definition) {
    _definitions[name] = std::move(definition);
}

bool SceneManager::Has(const std::string& name) const {
    return _definitions.count(name) != 0;
}

SceneLoadHandle SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    auto operation = std::make_shared<SceneLoadOperation>();
    operation->_name = name;
    operation->_mode = mode;
    auto it = _definitions.find(name);
    if (it == _definitions.end()) {
        operation->_state = SceneLoadState::Failed;
        operation->_error = "no scene named " + name;
        Log::Error("Scene " + name + " cannot be loaded: it does not exist");
        // The failed handle is never queued, so the caller can poll it like any other and open
        // scenes stay untouched.
        return operation;
    }
    operation->_stepCount = it->second.Steps.size();
    _queue.push_back({operation, &it->second});
    return operation;
}

// Points into the _open vector, so the result holds only until a scene is opened or closed.
SceneManager::OpenScene* SceneManager::Find(const std::string& name) {
    for (OpenScene& s : _open)
        if (s.Name == name) return &s;
    return nullptr;
}

bool SceneManager::UnloadScene(const std::string& name) {
    auto it = std::find_if(_open.begin(), _open.end(), [&](const OpenScene& s) { return s.Name == name; });
    if (it == _open.end()) return false;
    for (Ref<GameObject>& root : it->Roots)
        if (GameObject* object = root.Get(); object && !Survives(*object)) World().Destroy(object);
    _open.erase(it);
    // Falls back to the scene opened last among those left: with A, B and C open and C active,
    // unloading C makes B active.
    if (_active == name) _active = _open.empty() ? std::string() : _open.back().Name;
    return true;
}

// True from a scene's first step on, while it is still loading.
bool SceneManager::IsLoaded(const std::string& name) const {
    return std::any_of(_open.begin(), _open.end(), [&](const OpenScene& s) { return s.Name == name; });
}

std::vector<std::string> SceneManager::LoadedScenes() const {
    std::vector<std::string> names;
    for (const OpenScene& s : _open) names.push_back(s.Name);
    return names;
}

bool SceneManager::SetActiveScene(const std::string& name) {
    if (!IsLoaded(name)) return false;
    _active = name;
    return true;
}

void SceneManager::DontDestroyOnLoad(GameObject& object) {
    // ReplaceAll spares roots only; a child would go down with its parent.
    if (object.GetTransform().Parent()) object.GetTransform().SetParent(nullptr, true);
    if (!Survives(object)) _survivors.emplace_back(&object);
}

bool SceneManager::Survives(const GameObject& object) const {
    return std::any_of(_survivors.begin(), _survivors.end(), [&](const Ref<GameObject>& s) { return s.Get() == &object; });
}

void SceneManager::ReplaceAll() {
    std::erase_if(_survivors, [](const Ref<GameObject>& s) { return !s.Valid(); });
    // Every root but the survivors goes, whichever scene (or none) it came from.
    std::vector<GameObject*> doomed;
    // Collected first and destroyed afterwards, so the index walk does not depend on what Destroy
    // does to the object list.
    for (size_t i = 0; i < World().ObjectCount(); ++i) {
        GameObject& object = World().ObjectAt(i);
        if (!object.IsDestroyed() && !object.GetTransform().Parent() && !Survives(object)) doomed.push_back(&object);
    }
    for (GameObject* object : doomed) World().Destroy(object);
    _open.clear();
    _active.clear();
}

void SceneManager::Step(Pending& pending) {
    SceneLoadOperation& op = *pending.Operation;
    if (op._state == SceneLoadState::Queued) {
        op._state = SceneLoadState::Loading;
        if (op._mode == LoadSceneMode::Single) ReplaceAll();
        else if (IsLoaded(op._name)) UnloadScene(op._name);  // loading it again starts it afresh
        // Opened before the step runs, so the roots it makes have an entry to go into.
        _open.push_back({op._name, {}});
    }
    OpenScene* scene = Find(op._name);
    if (op._stepsDone < op._stepCount) {
        const size_t before = World().ObjectCount();
        const bool ok = Guard("scene " + op._name, [&] { pending.Definition->Steps[op._stepsDone](World()); });
        // What the step made at the root belongs to the scene.
        for (size_t i = before; i < World().ObjectCount(); ++i) {
            GameObject& object = World().ObjectAt(i);
            if (!object.GetTransform().Parent()) scene->Roots.emplace_back(&object);
        }
        ++op._stepsDone;
        if (!ok) {
            op._state = SceneLoadState::Failed;
            op._error = "a step of " + op._name + " failed";
            UnloadScene(op._name);
            return;
        }
    }
    // Checked in the same call as the last step, so 3 steps finish in the third Update; a scene
    // without steps finishes in its first.
    if (op._stepsDone >= op._stepCount) {
        op._state = SceneLoadState::Done;
        _active = op._name;
        Log::Info("Scene " + op._name + " loaded");
    }
}

void SceneManager::Update() {
    if (_queue.empty()) return;
    // Copied out: a step may queue another load.
    Pending pending = _queue.front();
    Step(pending);
    // LoadScene only appends, so the front entry is still the load just stepped.
    if (pending.Operation->IsDone()) _queue.erase(_queue.begin());
}

}  // namespace engine
