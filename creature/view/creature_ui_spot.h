#pragma once
// A creature in an interface widget: a camera of its own draws the creature into a picture, and an
// image element of the screen shows that picture. The creature stays a world object, on a layer
// that only its spot's camera looks at, placed away from the scene.

#include <string>

#include <glm/glm.hpp>

#include "creature/skeleton_components.h"
#include "creature/view/creature_renderer.h"
#include "engine/render/camera.h"
#include "engine/render/render_target.h"
#include "engine/scene/world.h"
#include "engine/ui/widgets.h"

namespace creature::view {

// The object layer of creatures shown in interface spots.
inline constexpr int kCreatureUiLayer = 5;

struct CreatureUiSpotSettings {
    std::string name = "VorpelSpot";
    glm::ivec2 pixels{256, 256};  // the picture's size
    glm::vec2 canvasSize{200.0f, 200.0f};
    glm::vec3 worldPlace{0.0f, -1000.0f, 0.0f};  // where the creature stands, out of the scene's view
    float viewHeight = 2.0f;                     // world units the picture shows from bottom to top
    float viewCentreY = 0.5f;                    // above the creature's feet
};

class CreatureUiSpot {
public:
    // Needs a current GL context (the picture is a render target). The image is added to parent.
    CreatureUiSpot(engine::World& world, engine::ui::Panel& parent, const CreatureUiSpotSettings& settings);

    // The object a builder places the creature under.
    engine::GameObject& Anchor() const { return *_anchor; }
    // Shows a creature built under the anchor: it moves to the spot's layer and gets its renderer.
    CreatureRenderer& Show(CreatureSkeleton& creature, CreatureMaterials& materials);

    engine::render::Camera& Camera() const { return *_camera; }
    engine::ui::ImageView& Image() const { return *_image; }
    const engine::render::RenderTargetRef& Picture() const { return _picture; }

private:
    engine::GameObject* _anchor = nullptr;
    engine::render::Camera* _camera = nullptr;
    engine::ui::ImageView* _image = nullptr;
    engine::render::RenderTargetRef _picture;
};

}  // namespace creature::view
