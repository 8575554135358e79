#pragma once
// Named scenes loaded into a world, replacing the open ones or beside them
// (additively), a step per frame so a long load never stalls a frame; the
// load's state can be polled. Objects marked to survive scene loads stay
// when a scene replaces the others.
//
// A scene is a list of steps. Each step runs in its own frame and builds part
// of the scene; the root objects a step creates belong to that scene and go
// when it is unloaded.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {

class GameObject;
class World;

enum class LoadSceneMode { Single, Additive };
enum class SceneLoadState { Queued, Loading, Done, Failed };

struct SceneDefinition {
    std::vector<std::function<void(World&)>> Steps;
};

class SceneLoadOperation {
public:
    const std::string& SceneName() const { return _name; }
    LoadSceneMode Mode() const { return _mode; }
    SceneLoadState State() const { return _state; }
    bool IsDone() const { return _state == SceneLoadState::Done || _state == SceneLoadState::Failed; }
    // 0..1: steps run of all steps.
    float Progress() const;
    // Why a failed load failed.
    const std::string& Error() const { return _error; }

private:
    friend class SceneManager;
    std::string _name;
    LoadSceneMode _mode = LoadSceneMode::Single;
    SceneLoadState _state = SceneLoadState::Queued;
    size_t _stepsDone = 0;
    size_t _stepCount = 0;
    std::string _error;
};

using SceneLoadHandle = std::shared_ptr<const SceneLoadOperation>;

class SceneManager : public Component {
public:
    // The manager of a world, made (on an object of its own that survives
    // every load) when there is none yet.
    static SceneManager& Of(engine::World& world);

    // Replaces a scene of the same name.
    void Register(const std::string& name, SceneDefinition definition);
    bool Has(const std::string& name) const;

    // Queues a load; loads run one after another, one step per frame. An
    // unknown name gives a handle that has already failed (logged).
    SceneLoadHandle LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Destroys the scene's objects; false when it is not open.
    bool UnloadScene(const std::string& name);
    bool IsLoaded(const std::string& name) const;
    std::vector<std::string> LoadedScenes() const;
    // The scene loaded last (objects created outside a load count for no scene).
    const std::string& ActiveScene() const { return _active; }
    bool SetActiveScene(const std::string& name);

    // The object (moved to the root first) stays when a scene replaces the others.
    void DontDestroyOnLoad(GameObject& object);
    bool Survives(const GameObject& object) const;

    void Update() override;

private:
    struct OpenScene {
        std::string Name;
        std::vector<Ref<GameObject>> Roots;
    };
    struct Pending {
        std::shared_ptr<SceneLoadOperation> Operation;
        const SceneDefinition* Definition;
    };

    void Step(Pending& pending);
    void ReplaceAll();
    OpenScene* Find(const std::string& name);

    std::map<std::string, SceneDefinition> _definitions;  // nodes stay put: loads point into them
    std::vector<OpenScene> _open;
    std::vector<Pending> _queue;
    std::vector<Ref<GameObject>> _survivors;
    std::string _active;
};

}  // namespace engine
