/*
 * Sets up a small off-scene stage for one creature and shows it in the interface. The constructor
 * makes the picture, an anchor object, an orthographic camera that renders into the picture, and
 * an image element that displays it. Show then moves a built creature to the layer this camera
 * draws and adds its renderer.
 */
#include "creature/view/creature_ui_spot.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace creature::view {

CreatureUiSpot::CreatureUiSpot(engine::World& world, engine::ui::Panel& parent,
                               const CreatureUiSpotSettings& settings) {
    _picture = engine::render::RenderTarget::Create(settings.name, settings.pixels.x, settings.pixels.y);
    _anchor = &world.CreateGameObject(settings.name);
    _anchor->GetTransform().SetPosition(settings.worldPlace);
    _anchor->SetLayer(kCreatureUiLayer);

    auto& eye = world.CreateGameObject(settings.name + " Camera");
    // With the default settings the camera sits at y -999.5 and its half height is 1, so the
    // picture covers y from -1000.5 to -998.5, with the creature's feet half a unit above the
    // bottom edge.
    eye.GetTransform().SetPosition(settings.worldPlace + glm::vec3(0.0f, settings.viewCentreY, -10.0f));
    _camera = &eye.AddComponent<engine::render::Camera>();
    _camera->Projection = engine::render::Projection::Orthographic;
    _camera->OrthographicSize = settings.viewHeight * 0.5f;
    _camera->NearClip = 0.1f;
    _camera->FarClip = 20.0f;
    _camera->ClearColor = {0.0f, 0.0f, 0.0f, 0.0f};
    _camera->CullingMask = 1u << kCreatureUiLayer;
    _camera->TargetTexture = _picture;

    _image = &parent.Add<engine::ui::ImageView>();
    _image->Name = settings.name;
    _image->Size = settings.canvasSize;
    _image->Texture = _picture;
    _image->FlipVertically = true;
}

CreatureRenderer& CreatureUiSpot::Show(CreatureSkeleton& creature, CreatureMaterials& materials) {
    engine::GameObject& object = creature.GetGameObject();
    object.SetLayer(kCreatureUiLayer);
    return AddCreatureRenderer(object, materials);
}

}  // namespace creature::view
