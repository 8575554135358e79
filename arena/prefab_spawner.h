#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arena {

// Developer-scene tool: places copies of a chosen template where the
// pointer's ray meets the scene.
class PrefabSpawner : public engine::Component {
public:
    std::vector<std::string> prefabs;  // template ids
    engine::Ref<engine::Transform> sceneCamera;
    std::string nameOfThePrefab;  // shown to the developer
    int32_t index = 0;

    // The view turns the pointer into a ray from sceneCamera; where it hits
    // something, a copy of the current template goes there without rotation.
    // Returns the copy, or nullptr when the ray hit nothing.
    engine::GameObject* SpawnPrefab(const engine::Vector3& rayOrigin, const engine::Vector3& rayDirection);
    void ChangePrefabIntex(bool forward);

    void Start() override;
    void Update() override;

private:
    void RefreshName();
};

}  // namespace arena
