/*
 * Builds a creature from its genes and puts the result on a component, either one in the world or
 * one in the interface. Both overloads go through Build, which asks the mixer's shared builder,
 * and both leave the component untouched when the build fails. Once the skeleton data is set, the
 * creature's object may also get a marks component, filled from the combo that the build returned.
 */
#include "creature/animation_blending.h"
#include "creature/mixer.h"
#include "creature/mystic_marks.h"
#include "engine/scene/game_object.h"

namespace creature {
namespace {

// A mystic creature with its class and identifier in the combo gets its marks.
template <class Marks>
void AddMysticMarks(engine::GameObject& object, const mixer::AdultCombo& combo) {
    const auto* body = combo.Find("body");
    const auto* cls = combo.Find("body-class");
    const auto* id = combo.Find("body-id");
    // The body value counts when "mystic" stands anywhere in it. Each pointer is tested before its
    // optional, so an absent key or an empty value ends here and the dereferences below hold.
    if (body == nullptr || !body->has_value() || (*body)->find("mystic") == std::string::npos ||
        cls == nullptr || !cls->has_value() || id == nullptr || !id->has_value()) {
        return;
    }
    auto& marks = object.AddComponent<Marks>();
    marks.bodyClass = **cls;
    marks.bodyId = **id;
    marks.isStarted = false;
}

Vorpel2dBuilderResult Build(std::string_view vorpelId, std::string_view genesStr, float scale) {
    const Vorpel2dBuilder* builder = Mixer::Builder();
    if (builder == nullptr) {
        Vorpel2dBuilderResult failed;
        failed.error = Vorpel2dBuilder::kGenerateFailed;
        return failed;
    }
    // The last argument is false for both kinds of component, so the full atlas is used in the
    // interface too; the result carries the interface materials either way.
    return builder->BuildSpineFromGene(std::string(vorpelId), genesStr, scale, false);
}

}  // namespace

Vorpel2dBuilderResult Mixer::SpawnSkeletonAnimation(SkeletonAnimation& component, std::string_view vorpelId,
                                                    std::string_view genesStr, float scale) {
    Vorpel2dBuilderResult result = Build(vorpelId, genesStr, scale);
    if (!result.Ok()) {
        return result;  // nothing is spawned from a failed build
    }
    component.SetSkeletonDataAsset(result.skeletonDataAsset);
    AddMysticMarks<MysticIdController>(component.GetGameObject(), result.adultCombo);
    return result;
}

Vorpel2dBuilderResult Mixer::SpawnSkeletonAnimation(SkeletonGraphic& component, std::string_view vorpelId,
                                                    std::string_view genesStr, float scale) {
    Vorpel2dBuilderResult result = Build(vorpelId, genesStr, scale);
    if (!result.Ok()) {
        return result;
    }
    component.SetSkeletonDataAsset(result.skeletonDataAsset);
    component.Skeleton()->SetSkin("default");
    component.Skeleton()->SetSlotsToSetupPose();
    // Page materials are matched to atlas pages by index, so they must come from the same result
    // as the asset.
    component.material = result.sharedGraphicMaterial;
    component.pageMaterials = result.graphicMaterials;
    component.GetGameObject().AddComponent<AutoBlendAnimGraphicController>();
    AddMysticMarks<MysticIdGraphicController>(component.GetGameObject(), result.adultCombo);
    return result;
}

}  // namespace creature
