#pragma once
// The enabled components of one type on the world's active objects, in
// creation order: what the renderer and the cameras look through each frame.

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine::render {

template <class T, class Fn>
void ForEachLive(engine::World& world, Fn&& fn) {
    for (size_t i = 0; i < world.ObjectCount(); ++i) {
        engine::GameObject& object = world.ObjectAt(i);
        if (object.IsDestroyed() || !object.ActiveInHierarchy()) continue;
        if (T* component = object.GetComponent<T>(); component && component->Enabled()) fn(*component);
    }
}

}  // namespace engine::render
