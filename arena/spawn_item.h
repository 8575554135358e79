#pragma once

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

#include <string>

namespace arena {

// Keeps one local copy of a template at its own place: a new copy appears
// 4 s after the start and 4 s after each removal of the last one.
class SpawnItem : public engine::Component {
public:
    static constexpr float kRespawnSeconds = 4.0f;

    std::string Item;  // template id

    // Replaces the current copy (if any) by a new one at the spawner's pose.
    void SpawnTheItem();
    engine::GameObject* CurrentItem() const { return _currentItem.Get(); }
    float SpawnTime() const { return _spawnTime; }

    void FixedUpdate() override;

private:
    engine::Ref<engine::GameObject> _currentItem;
    float _spawnTime = kRespawnSeconds;
};

}  // namespace arena
