/*
 * Hangs a drawn model under each built part of a mech. AttachPartModels goes through the slots,
 * ModelOf finds the model name, and Attach loads the model and places it by SlotOffset. A slot
 * that cannot be drawn is skipped and the rest go on.
 */
#include "mech/view/part_models.h"

#include "engine/render/model.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/body_part.h"
#include "mech/robot_parts.h"

namespace mech::view {

// Left is negative X, and the arm and shoulder pairs mirror each other. The last return serves a
// value outside the enum.
glm::vec3 SlotOffset(PartSlot slot) {
    switch (slot) {
        case PartSlot::Body: return {0.0f, 0.0f, 0.0f};
        case PartSlot::LeftArm: return {-1.1f, 1.7f, 0.1f};
        case PartSlot::RightArm: return {1.1f, 1.7f, 0.1f};
        case PartSlot::ShoulderLeft: return {-0.6f, 2.25f, 0.0f};
        case PartSlot::ShoulderRight: return {0.6f, 2.25f, 0.0f};
        case PartSlot::Tail: return {0.0f, 1.3f, -0.6f};
        case PartSlot::Pilot: return {0.0f, 2.2f, 0.15f};
    }
    return {0.0f, 0.0f, 0.0f};
}

namespace {

// False for an absent part, an empty name or a missing model; the caller adds the result as 0 or
// 1.
bool Attach(engine::GameObject* part, const std::string& modelName, PartSlot slot,
            engine::render::ModelLibrary& models) {
    if (!part || modelName.empty()) return false;
    engine::render::ModelRef model = models.Get(modelName);
    if (!model) return false;
    engine::GameObject* root = engine::render::InstantiateModel(part->World(), *model, &part->GetTransform());
    if (!root) return false;
    // The offset is local to the part, so it matches the body only while the part's own origin
    // lies at the body's.
    root->GetTransform().SetLocalPosition(SlotOffset(slot));
    root->GetTransform().SetLocalRotation(engine::kQuaternionIdentity);
    return true;
}

// Parts built from a template carry its id; a part without a template was
// named after the id it wanted.
std::string ModelOf(const engine::GameObject* part) {
    if (!part) return {};
    return part->TemplateId().empty() ? part->Name() : part->TemplateId();
}

}  // namespace

// Without a body nothing is drawn and the result is 0; a complete mech gives 7. An empty
// pilotModel just leaves the pilot out.
int AttachPartModels(RobotParts& parts, engine::render::ModelLibrary& models, const std::string& pilotModel) {
    if (!parts.Body) return 0;
    int attached = 0;
    engine::GameObject* body = &parts.Body->GetGameObject();
    attached += Attach(body, ModelOf(body), PartSlot::Body, models);
    attached += Attach(parts.LeftArmPart.Get(), ModelOf(parts.LeftArmPart.Get()), PartSlot::LeftArm, models);
    attached += Attach(parts.RightArmPart.Get(), ModelOf(parts.RightArmPart.Get()), PartSlot::RightArm, models);
    attached += Attach(parts.Shoulders[0].Get(), ModelOf(parts.Shoulders[0].Get()), PartSlot::ShoulderLeft, models);
    attached += Attach(parts.Shoulders[1].Get(), ModelOf(parts.Shoulders[1].Get()), PartSlot::ShoulderRight, models);
    attached += Attach(parts.TailPart.Get(), ModelOf(parts.TailPart.Get()), PartSlot::Tail, models);
    attached += Attach(parts.Vorpel.Get(), pilotModel, PartSlot::Pilot, models);
    return attached;
}

}  // namespace mech::view
