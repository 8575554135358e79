#pragma once
// Small components that time out or move effect objects.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Transform;
}

namespace arena {

// Removes its object from this process after a while.
class DestroyByTime : public engine::Component {
public:
    float TimeToDestroy = 5.0f;

    void Start() override;
    void DestroyEffect();
};

// Removes its object once the transform it follows has been gone a while.
class DestroyByTimeAfterDetach : public engine::Component {
public:
    float TimeToDestroy = 0.0f;
    engine::Ref<engine::Transform> TargetTransform;

    void Update() override;
};

// Drifts along one of its directions, drawn when it is made.
class MoveObject : public engine::Component {
public:
    std::vector<engine::Vector3> MovementDirection;

    int RandomPosition() const { return _randomPosition; }

    void Awake() override;
    void Update() override;

private:
    int _randomPosition = 0;
};

class Rotate : public engine::Component {
public:
    enum class WhichWayToRotate : int32_t { AroundX = 0, AroundY = 1, AroundZ = 2 };

    float RotationSpeed = 10.0f;  // degrees per second
    WhichWayToRotate Way = WhichWayToRotate::AroundX;

    void Update() override;
};

}  // namespace arena
