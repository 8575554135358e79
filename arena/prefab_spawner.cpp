/*
 * Keeps a developer's current choice in a list of template ids and places copies of it in the
 * world. The shared state is the index: cycling moves it, spawning reads it, and the shown name is
 * worked out from it again at the start, on each update and right after a cycle.
 */
#include "arena/prefab_spawner.h"

#include "arena/prefab_cycle.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace arena {

void PrefabSpawner::Start() {
    RefreshName();
}

void PrefabSpawner::Update() {
    RefreshName();
}

void PrefabSpawner::RefreshName() {
    if (index < 0 || index >= static_cast<int32_t>(prefabs.size())) {
        nameOfThePrefab.clear();
        return;
    }
    // A template's name is the last part of its id.
    const std::string& id = prefabs[static_cast<std::size_t>(index)];
    // The id "arena/quorl" shows as "quorl"; an id without a slash shows whole.
    const std::size_t slash = id.find_last_of('/');
    nameOfThePrefab = slash == std::string::npos ? id : id.substr(slash + 1);
}

void PrefabSpawner::ChangePrefabIntex(bool forward) {
    index = CyclePrefabIndex(index, static_cast<int>(prefabs.size()), forward);
    RefreshName();
}

engine::GameObject* PrefabSpawner::SpawnPrefab(const engine::Vector3& rayOrigin,
                                               const engine::Vector3& rayDirection) {
    // With an empty list no index passes this test.
    if (index < 0 || index >= static_cast<int32_t>(prefabs.size()))
        return nullptr;
    engine::RaycastHit hit;
    if (!engine::PhysicsWorld::Of(World()).Raycast(rayOrigin, rayDirection, &hit))
        return nullptr;
    return World().Instantiate(prefabs[static_cast<std::size_t>(index)], hit.Point,
                               engine::kQuaternionIdentity);
}

}  // namespace arena
