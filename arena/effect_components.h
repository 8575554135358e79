#pragma once
// Small components that time out or move effect objects.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Collider;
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

// What the map's closing damage zone offers the markers that halt it; the
// zone's manager among the zone object's parents implements it.
class ZoneStopTarget {
public:
    virtual ~ZoneStopTarget() = default;
    virtual void StopArea(float timeToWait, float newAcceleration) = 0;
};

// A map marker: the closing zone reaching it halts there for a while, as
// each client shows it, and the marker is used up.
class FinalDamageStopPoint : public engine::Component {
public:
    float TimeToWait = 0.0f;
    float NewAcceleration = 0.0f;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace arena
