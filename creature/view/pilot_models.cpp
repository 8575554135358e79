/*
 * Gives each painted piece of an assembled pilot its 3D model and colours. ShowPilotModels walks
 * the pieces, inactive ones included, instantiates the model each one names under the piece's
 * transform, then adjusts the materials of every mesh renderer in it. Outline materials come from
 * PilotOutlineMaterial, which creates its two on first use and hands the same ones to all pieces.
 */
#include "creature/view/pilot_models.h"

#include "creature/vorpel_builder_controller.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace creature::view {
namespace {

glm::vec4 ToColour(const Color32& c) {
    // Channels go from 0..255 to 0..1, so 255 gives 1.0 and 51 gives 0.2.
    return glm::vec4(c.r, c.g, c.b, c.a) / 255.0f;
}

}  // namespace

engine::render::MaterialRef PilotOutlineMaterial(const std::string& name) {
    // The face's outline is finer, so eyes and mouth keep their shape.
    static const engine::render::MaterialRef body =
        engine::render::MakeOutlineMaterial({0.08f, 0.06f, 0.05f, 1.0f}, 0.02f);
    static const engine::render::MaterialRef face =
        engine::render::MakeOutlineMaterial({0.08f, 0.06f, 0.05f, 1.0f}, 0.008f);
    if (name == "VorpelOutline")
        return body;
    if (name == "VorpelOutlineMouthEyes")
        return face;
    return nullptr;
}

int ShowPilotModels(engine::GameObject& assembled, engine::render::ModelLibrary& models) {
    int shown = 0;
    for (VorpelPartPaint* paint : assembled.GetComponentsInChildren<VorpelPartPaint>(true)) {
        engine::GameObject& piece = paint->GetGameObject();
        // A piece built from a template carries its id; without templates it is named after it.
        const std::string& id = piece.TemplateId().empty() ? piece.Name() : piece.TemplateId();
        engine::render::ModelRef model = models.Get(id);
        if (!model)
            continue;
        engine::GameObject* root =
            engine::render::InstantiateModel(piece.World(), *model, &piece.GetTransform());
        if (!root)
            continue;
        const engine::render::MaterialRef outline =
            paint->outline == OutlineType::NONE ? nullptr : PilotOutlineMaterial(paint->outlineMaterial);
        for (engine::render::MeshRenderer* renderer :
             root->GetComponentsInChildren<engine::render::MeshRenderer>(true)) {
            // Without this check the resize below would add a null material, and cloning it would
            // fail.
            if (renderer->Materials.empty())
                continue;
            renderer->Materials.resize(1);
            engine::render::MaterialRef& own = renderer->Materials.front();
            // Each renderer paints a clone, so the colours of one piece do not reach others that
            // use the same material.
            own = own->Clone();
            if (paint->color)
                own->SetColor("_Color", ToColour(*paint->color));
            if (paint->color1)
                own->SetColor("_Color_1", ToColour(*paint->color1));
            // The outline is shared and not cloned; it goes second, after the piece's own
            // material.
            if (outline)
                renderer->Materials.push_back(outline);
        }
        // Counts pieces whose model was instantiated, even when no renderer in it had a material
        // to paint.
        ++shown;
    }
    return shown;
}

}  // namespace creature::view
