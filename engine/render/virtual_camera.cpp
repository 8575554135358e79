/*
 * Works out camera poses and applies one to the real camera each frame. CameraBrain::LateUpdate
 * asks Choose for the winning virtual camera, takes its Pose at the world's time, and mixes that
 * with the pose saved at the last switch through BlendPoses. The activation counter filled in by
 * OnEnable settles ties in priority.
 */
#include "engine/render/virtual_camera.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/live_components.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace engine::render {

namespace {
std::atomic<uint64_t> activations{0};
}

CameraPose BlendPoses(const CameraPose& from, const CameraPose& to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // Smoothstep has zero slope at both ends: t = 0.25 gives 0.15625, and 0.5 stays 0.5.
    const float eased = t * t * (3.0f - 2.0f * t);
    return {glm::mix(from.Position, to.Position, eased), glm::slerp(from.Rotation, to.Rotation, eased),
            glm::mix(from.FieldOfView, to.FieldOfView, eased)};
}

// The counter is incremented first, so 0 is left for a camera that was never enabled.
void VirtualCamera::OnEnable() { _activation = ++activations; }

CameraPose VirtualCamera::Pose(double time) const {
    CameraPose pose;
    pose.FieldOfView = FieldOfView;
    const engine::Transform* target = Follow.Get();
    if (!target) {
        pose.Position = GetTransform().Position();
        pose.Rotation = GetTransform().Rotation();
    } else {
        pose.Rotation = engine::Euler(Pitch, Yaw, 0.0f);
        const glm::vec3 aim = target->Position() + TargetOffset;
        // Stepping back from the aim point along the view direction keeps that point in the centre
        // of the view.
        pose.Position = aim - pose.Rotation * engine::kVectorForward * CameraDistance;
    }
    if (NoiseAmplitudeGain != 0.0f) {
        // Two unrelated sines per axis read as a hand, not a metronome.
        const double w = 2.0 * 3.14159265358979 * NoiseFrequencyGain * time;
        // The weights add up to 1, so a gain of 0.5 keeps each angle within 0.5 either way.
        const float pitch = NoiseAmplitudeGain * static_cast<float>(0.6 * std::sin(w) + 0.4 * std::sin(w * 2.3 + 1.7));
        const float yaw = NoiseAmplitudeGain * static_cast<float>(0.6 * std::sin(w * 1.3 + 0.5) + 0.4 * std::sin(w * 3.1));
        // Multiplying on the right turns the camera about its own axes; its position does not
        // shake.
        pose.Rotation = pose.Rotation * engine::Euler(pitch, yaw, 0.0f);
    }
    return pose;
}

VirtualCamera* VirtualCamera::Choose(engine::World& world) {
    VirtualCamera* best = nullptr;
    ForEachLive<VirtualCamera>(world, [&](VirtualCamera& candidate) {
        if (!best || candidate.Priority > best->Priority ||
            (candidate.Priority == best->Priority && candidate._activation > best->_activation))
            best = &candidate;
    });
    return best;
}

void CameraBrain::LateUpdate() {
    VirtualCamera* chosen = VirtualCamera::Choose(World());
    auto* camera = GetComponent<Camera>();
    engine::Transform& own = GetTransform();
    CameraPose current{own.Position(), own.Rotation(), camera ? camera->FieldOfView : 60.0f};
    // A switch in the middle of a blend starts from the pose reached so far, so the view does not
    // jump.
    if (chosen != _active.Get()) {
        // The first camera is taken as it is; later changes blend.
        _blendFrom = current;
        // This must read _hadCamera before the next line updates it, or the first camera would
        // blend in as well.
        _blendTime = _hadCamera ? DefaultBlend : 0.0f;
        _hadCamera = _hadCamera || chosen;
        _blendElapsed = 0.0f;
        _active = engine::Ref<VirtualCamera>(chosen);
    }
    if (!chosen) return;
    _blendElapsed += World().DeltaTime();
    CameraPose target = chosen->Pose(World().Time());
    // The target is computed afresh each frame, so a blend follows a moving camera; once the time
    // is over, the clamp in BlendPoses yields the target itself.
    CameraPose pose = _blendTime > 0.0f ? BlendPoses(_blendFrom, target, _blendElapsed / _blendTime) : target;
    own.SetPositionAndRotation(pose.Position, pose.Rotation);
    if (camera) camera->FieldOfView = pose.FieldOfView;
}

}  // namespace engine::render
