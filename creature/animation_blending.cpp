/*
 * Runs looping per-part overlays beside the main animation while it idles. Start queues one
 * overlay per part; after that HandleEvent, called by the component's listener on start notices,
 * compares the main animation's name with kIdle and queues, fades or clears the overlays. The
 * caller's isIdle carries the last known state between calls.
 */
#include "creature/animation_blending.h"

#include "creature/core/splat_skeleton_mixer.h"

namespace creature {

namespace {
using mixer::SplatSkeletonMixer;
constexpr int kFirstPartTrack = 1;
}  // namespace

std::string AnimationBlending::StartOverlay(size_t part) {
    return "action/mix/" + std::string(SplatSkeletonMixer::BONE_NAMES[part]) + "-animation";
}

std::string AnimationBlending::IdleOverlay(size_t part) {
    return "action/mix/normal-" + std::string(SplatSkeletonMixer::BONE_NAMES[part]) + "-animation";
}

void AnimationBlending::Start(engine::skeleton2d::AnimationState& state,
                              const engine::skeleton2d::SkeletonData& data) {
    for (size_t k = 0; k < mixer::kBoneComboCount; ++k) {
        if (const auto* overlay = data.FindAnimation(StartOverlay(k))) {
            state.AddAnimation(static_cast<int>(k) + kFirstPartTrack, *overlay, true, 0.0F);
        }
    }
}

void AnimationBlending::HandleEvent(engine::skeleton2d::AnimationState& state,
                                    const engine::skeleton2d::SkeletonData& data,
                                    const engine::skeleton2d::TrackEntry& entry, BlendSurface surface,
                                    bool& isIdle) {
    // Overlays play on the higher tracks under names that differ from kIdle, so without this check
    // an overlay's own start would count as leaving idle and remove the overlays.
    if (entry.trackIndex != 0) {
        return;
    }
    bool idle = entry.animation != nullptr && entry.animation->Name() == kIdle;
    if (surface == BlendSurface::Interface) {
        // The component's isIdle begins false, so a first start that is not idle stops here and
        // leaves the overlays from Start in place.
        if (idle == isIdle) {
            return;
        }
    }
    isIdle = idle;
    for (size_t k = 0; k < mixer::kBoneComboCount; ++k) {
        const auto* overlay = data.FindAnimation(IdleOverlay(k));
        if (overlay == nullptr) {
            continue;
        }
        int track = static_cast<int>(k) + kFirstPartTrack;
        if (idle) {
            state.AddAnimation(track, *overlay, true, 0.0F);
        } else if (surface == BlendSurface::World) {
            state.SetEmptyAnimation(track, kFadeOut);
        } else {
            state.ClearTrack(track);
        }
    }
}

}  // namespace creature
