/*
 * Builds a mech's object tree from its chosen parts. AssembleRobot first finds the catalogue
 * entries, then builds the body under the base transform, and then hangs the pilot, arms,
 * shoulders and tail on the mounts the body provides. Build makes one object per mount and falls
 * back to an empty placeholder. The results stay in the component's members, where a set Body also
 * marks the mech as assembled.
 */
#include "mech/robot_parts.h"

#include <string>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/template_registry.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/body_part.h"

namespace mech {
namespace {

// Names a part for the error log by race and id, such as "Bird 4". A race outside the enumeration
// leaves the part before the space empty.
std::string PartName(const PartGenericInfo& part) {
    return std::string(ToString(part.PartRaceFilter)) + " " + std::to_string(part.Id);
}

}  // namespace

// Does nothing once a base is set. With no path, or a path that finds nothing, the component's own
// transform serves, so the base is not null afterwards.
void RobotParts::ResolveBase() {
    if (!TransformRobotBase) {
        engine::Transform* base =
            TransformRobotBasePath.empty() ? nullptr : GetTransform().Find(TransformRobotBasePath);
        TransformRobotBase = base ? base : &GetTransform();
    }
}

engine::GameObject* RobotParts::Build(const std::string& templateId, engine::Transform& mount) {
    engine::GameObject* object = nullptr;
    if (World().Templates().Has(templateId)) {
        // The instance starts at the mount's current position and rotation and becomes its child.
        engine::Vector3 position = mount.Position();
        engine::Quaternion rotation = mount.Rotation();
        object = World().Instantiate(templateId, position, rotation, &mount);
    }
    // Covers both an unknown template and an instantiation that gave no object, so the returned
    // pointer is not null.
    if (!object) {
        // A part without a template still gets its place, so the mounts and
        // the rules that look for the parts find them.
        object = &World().CreateGameObject(templateId.empty() ? "part" : templateId, &mount);
        object->GetTransform().SetLocalPosition(engine::kVectorZero);
        object->GetTransform().SetLocalRotation(engine::kQuaternionIdentity);
    }
    return object;
}

// All checks come before the first object is made, so a false result from a missing catalogue or
// entry leaves nothing half built and a later call can try again.
bool RobotParts::AssembleRobot(const PartGenericInfo& body, const VorpelInfo& pilot, const PartGenericInfo& leftArm,
                               const PartGenericInfo& rightArm, const PartGenericInfo& shoulder,
                               const PartGenericInfo& tail) {
    // A second call changes nothing and returns false, even when the parts are the same.
    if (Body) return false;
    const MechCatalogue* catalogue = Catalogue();
    if (!catalogue) {
        engine::Log::Error("Mech cannot be assembled: no part catalogue");
        return false;
    }
    auto bodyEntry = catalogue->MechBodyDb.Find(body.PartRaceFilter, body.Id);
    auto leftEntry = catalogue->LeftArmDb.Find(leftArm.PartRaceFilter, leftArm.Id);
    auto rightEntry = catalogue->RightArmDb.Find(rightArm.PartRaceFilter, rightArm.Id);
    auto shoulderEntry = catalogue->ShouldersDb.Find(shoulder.PartRaceFilter, shoulder.Id);
    auto tailEntry = catalogue->TailDb.Find(tail.PartRaceFilter, tail.Id);
    std::string missing;
    // Only the first missing part is named, in the order body, left arm, right arm, shoulder,
    // tail.
    if (!bodyEntry) missing = "body " + PartName(body);
    else if (!leftEntry) missing = "left arm " + PartName(leftArm);
    else if (!rightEntry) missing = "right arm " + PartName(rightArm);
    else if (!shoulderEntry) missing = "shoulder " + PartName(shoulder);
    else if (!tailEntry) missing = "tail " + PartName(tail);
    if (!missing.empty()) {
        engine::Log::Error("Mech cannot be assembled: no catalogue entry for the " + missing);
        return false;
    }

    // An inactive mech has not woken: its base and its body's mounts are
    // found here then.
    ResolveBase();
    engine::GameObject* bodyObject = Build(bodyEntry->Prefab, *TransformRobotBase);
    // A body template may bring its own BodyPart on its root object; a placeholder body gets one
    // added here.
    Body = bodyObject->GetComponent<BodyPart>();
    if (!Body) Body = &bodyObject->AddComponent<BodyPart>();
    // Must run before the parts below are built, because they dereference the body's mounts.
    Body->ResolveMounts();
    BodyEntry = bodyEntry;

    // The pilot's 3D creature comes from the creature builder once it exists;
    // until then it is a named place under the mount.
    auto& pilotObject = World().CreateGameObject("Vorpel " + pilot.VorpelId.value_or(""), Body->Vorpel);
    pilotObject.GetTransform().SetLocalPosition(engine::kVectorZero);
    pilotObject.GetTransform().SetLocalRotation(engine::kQuaternionIdentity);
    Vorpel = engine::Ref<engine::GameObject>(&pilotObject);

    // Each part's object is stored beside its catalogue entry, so the two change together.
    LeftArmPart = engine::Ref<engine::GameObject>(Build(leftEntry->Prefab, *Body->LeftArm));
    LeftArm = leftEntry;
    RightArmPart = engine::Ref<engine::GameObject>(Build(rightEntry->Prefab, *Body->RightArm));
    RightArm = rightEntry;
    // One shoulder choice fills both sides: two objects from the same template, left at index 0
    // and right at index 1, sharing one entry.
    Shoulders[0] = engine::Ref<engine::GameObject>(Build(shoulderEntry->Prefab, *Body->ShoulderLeft));
    Shoulders[1] = engine::Ref<engine::GameObject>(Build(shoulderEntry->Prefab, *Body->ShoulderRight));
    Shoulder = shoulderEntry;
    TailPart = engine::Ref<engine::GameObject>(Build(tailEntry->Prefab, *Body->Tail));
    Tail = tailEntry;
    return true;
}

}  // namespace mech
