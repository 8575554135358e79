#pragma once
// Per-part overlay animations on tracks 1 to 7 of a creature (track k + 1 for part k: body, back,
// ear, eyes, horn, tail, mouth), switched on while the main animation on track 0 is the idle one.
// Track 0 itself is never touched.

#include <array>
#include <string>

#include "creature/skeleton_components.h"
#include "engine/skeleton2d/animation_state.h"

namespace creature {

enum class BlendSurface {
    World,      // every start on track 0 queues the idle overlays again, or fades them out
    Interface,  // acts only when the idle state changes, and clears the tracks at once
};

// The rules both blending components share.
class AnimationBlending {
public:
    static constexpr const char* kIdle = "action/idle/normal";
    static constexpr float kFadeOut = 0.1F;

    // "action/mix/<part>-animation" and "action/mix/normal-<part>-animation" of part k.
    static std::string StartOverlay(size_t part);
    static std::string IdleOverlay(size_t part);

    // The overlays the component starts with, on empty tracks they start at once.
    static void Start(engine::skeleton2d::AnimationState& state,
                      const engine::skeleton2d::SkeletonData& data);
    // The start listener's work; isIdle is the component's state.
    static void HandleEvent(engine::skeleton2d::AnimationState& state,
                            const engine::skeleton2d::SkeletonData& data,
                            const engine::skeleton2d::TrackEntry& entry, BlendSurface surface, bool& isIdle);
};

template <class SkeletonComponent, BlendSurface Surface>
class AutoBlendController : public engine::Component {
public:
    bool isIdle = false;

    // Creation: subscribes to the skeleton's start notices.
    void Awake() override {
        _skeleton = GetComponent<SkeletonComponent>();
        if (_skeleton == nullptr || _skeleton->AnimationState() == nullptr) {
            return;
        }
        _state = _skeleton->AnimationState();
        _listener = _state->AddListener([this](engine::skeleton2d::TrackEvent type,
                                               const engine::skeleton2d::TrackEntryRef& entry,
                                               const engine::skeleton2d::Event*) {
            if (type == engine::skeleton2d::TrackEvent::Start && _state != nullptr) {
                AnimationBlending::HandleEvent(*_state, _skeleton->Skeleton()->Data(), *entry, Surface,
                                               isIdle);
            }
        });
    }
    void Start() override {
        if (_state != nullptr) {
            AnimationBlending::Start(*_state, _skeleton->Skeleton()->Data());
        }
    }
    void OnDestroy() override {
        // The skeleton may outlive this component: take the listener off its state.
        if (_state != nullptr && _skeleton->AnimationState() == _state) {
            _state->RemoveListener(_listener);
        }
        _state = nullptr;
    }

private:
    SkeletonComponent* _skeleton = nullptr;
    engine::skeleton2d::AnimationState* _state = nullptr;
    int _listener = 0;
};

using AutoBlendAnimController = AutoBlendController<SkeletonAnimation, BlendSurface::World>;
using AutoBlendAnimGraphicController = AutoBlendController<SkeletonGraphic, BlendSurface::Interface>;

}  // namespace creature
