#pragma once
// Prioritised virtual cameras and the brain that drives the real camera from
// them. Each virtual camera proposes a pose (following a target from a
// framing distance, with optional hand-held noise); the brain on the camera
// takes the live one of highest priority (the latest enabled among equals) and
// blends from the previous pose over the blend time when that changes.

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Transform;
class World;
}  // namespace engine

namespace engine::render {

struct CameraPose {
    glm::vec3 Position{0.0f};
    glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float FieldOfView = 60.0f;
};

// Blend between two poses; t in 0..1 is eased so cuts start and end softly.
CameraPose BlendPoses(const CameraPose& from, const CameraPose& to, float t);

class VirtualCamera : public engine::Component {
public:
    int Priority = 10;
    // Followed from behind and above; without a target the camera's own pose is used.
    engine::Ref<engine::Transform> Follow;
    float CameraDistance = 12.0f;  // the framing distance
    float Pitch = 50.0f;           // degrees looking down
    float Yaw = 0.0f;              // degrees about +Y
    glm::vec3 TargetOffset{0.0f, 1.0f, 0.0f};
    float FieldOfView = 50.0f;
    // Hand-held shake: amplitude in degrees, frequency in cycles per second.
    float NoiseAmplitudeGain = 0.0f;
    float NoiseFrequencyGain = 1.0f;

    // The pose this camera proposes at world time `time`.
    CameraPose Pose(double time) const;
    uint64_t ActivationOrder() const { return _activation; }

    void OnEnable() override;

    // The live virtual camera the brain should use now: highest priority, then
    // latest enabled; nullptr when there is none.
    static VirtualCamera* Choose(engine::World& world);

private:
    uint64_t _activation = 0;
};

class CameraBrain : public engine::Component {
public:
    // Seconds a change of virtual camera takes; 0 cuts.
    float DefaultBlend = 1.0f;

    VirtualCamera* Active() const { return _active.Get(); }
    bool Blending() const { return _blendTime > 0.0f && _blendElapsed < _blendTime; }

    void LateUpdate() override;

private:
    engine::Ref<VirtualCamera> _active;
    CameraPose _blendFrom;
    float _blendTime = 0.0f;
    float _blendElapsed = 0.0f;
    bool _hadCamera = false;
};

}  // namespace engine::render
