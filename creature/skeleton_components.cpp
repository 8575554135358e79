/*
 * Builds a skeleton and its animation state from an asset, poses them each frame, and rebuilds the
 * triangle list from the pose in LateUpdate.
 */
#include "creature/skeleton_components.h"

#include "engine/scene/world.h"

namespace creature {

void CreatureSkeleton::SetSkeletonDataAsset(std::shared_ptr<const SkeletonDataAsset> asset) {
    _asset = std::move(asset);
    _state.reset();
    _skeleton.reset();
    // Returning here leaves both pointers null, so a test of _skeleton also covers _state in
    // Update.
    if (!_asset || !_asset->skeletonData) {
        return;
    }
    _skeleton = std::make_unique<engine::skeleton2d::Skeleton>(_asset->skeletonData);
    _state = std::make_unique<engine::skeleton2d::AnimationState>(_asset->stateData);
    _skeleton->UpdateWorldTransform();
}

void CreatureSkeleton::Update() {
    if (!_skeleton) {
        return;
    }
    _state->Update(World().DeltaTime());
    _state->Apply(*_skeleton);
    _skeleton->UpdateWorldTransform();
}

void CreatureSkeleton::LateUpdate() {
    if (_skeleton) {
        engine::skeleton2d::BuildDrawList(*_skeleton, _drawList);
    }
}

}  // namespace creature
