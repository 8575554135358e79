#include "arena/spawn_item.h"

#include "engine/scene/world.h"

namespace arena {

void SpawnItem::FixedUpdate() {
    if (_currentItem.Valid())
        return;
    _spawnTime -= World().FixedDeltaTime();
    if (_spawnTime > 0.0f)
        return;
    _spawnTime = kRespawnSeconds;
    SpawnTheItem();
}

void SpawnItem::SpawnTheItem() {
    if (engine::GameObject* old = _currentItem.Get())
        World().Destroy(old);
    const engine::Transform& at = GetTransform();
    // A template that cannot be built is logged by the world; the spawner
    // then tries again after the next wait.
    _currentItem = World().Instantiate(Item, at.Position(), at.Rotation());
}

}  // namespace arena
