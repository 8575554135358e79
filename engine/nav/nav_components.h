#pragma once

namespace engine {

// Makes "NavMeshAgent" available to templates. Fields (all optional):
// "speed", "acceleration", "stoppingDistance", "angularSpeed", "radius",
// "height", "updateRotation", "followMeshHeight", "enabled". Safe to call
// more than once.
void RegisterNavComponents();

}  // namespace engine
