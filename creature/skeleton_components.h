#pragma once
// Scene components that show a built creature: a skeleton instance of the creature's data with its
// animation state, posed every frame, and the triangle list the renderer draws from it. One kind for
// world space, one for the user interface (which also carries its material).

#include <memory>
#include <vector>

#include "creature/vorpel_2d_builder.h"
#include "engine/scene/component.h"
#include "engine/skeleton2d/animation_state.h"
#include "engine/skeleton2d/draw_list.h"
#include "engine/skeleton2d/skeleton.h"

namespace creature {

class CreatureSkeleton : public engine::Component {
public:
    // A new skeleton and animation state for the asset, replacing any the component had; listeners
    // of the old state are dropped with it.
    void SetSkeletonDataAsset(std::shared_ptr<const SkeletonDataAsset> asset);
    const std::shared_ptr<const SkeletonDataAsset>& SkeletonDataAssetOf() const { return _asset; }

    // Null until an asset is set.
    engine::skeleton2d::Skeleton* Skeleton() { return _skeleton.get(); }
    engine::skeleton2d::AnimationState* AnimationState() { return _state.get(); }
    // The triangles of the last pose, for the renderer.
    const engine::skeleton2d::DrawList& Drawables() const { return _drawList; }

    // Advances the animation by the frame's time and poses the skeleton.
    void Update() override;
    void LateUpdate() override;

private:
    std::shared_ptr<const SkeletonDataAsset> _asset;
    std::unique_ptr<engine::skeleton2d::Skeleton> _skeleton;
    std::unique_ptr<engine::skeleton2d::AnimationState> _state;
    engine::skeleton2d::DrawList _drawList;
};

// A creature in world space.
class SkeletonAnimation final : public CreatureSkeleton {};

// A creature in an interface spot; it is drawn with the interface material of each batch's page.
class SkeletonGraphic final : public CreatureSkeleton {
public:
    std::shared_ptr<const Material> material;
    std::vector<std::shared_ptr<const Material>> pageMaterials;
};

}  // namespace creature
