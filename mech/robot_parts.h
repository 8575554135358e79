#pragma once
// Builds the visible mech on a client from the part templates of the
// catalogue: the body under TransformRobotBase, the pilot and the other parts
// at the body's mounts. A mech is built once.

#include <array>
#include <memory>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "mech/catalogue_sets.h"
#include "mech/loadout_records.h"
#include "mech/mech_catalogue.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace mech {

class BodyPart;
class PlayerMechController;

class RobotParts : public engine::Component {
public:
    // The catalogue every mech of the process reads, set once at start-up;
    // read-only, so the matches share it.
    inline static MechCatalogueRef SharedCatalogue;

    engine::Transform* TransformRobotBase = nullptr;
    // Path of the base below the mech, found when the mech wakes; without
    // one the mech itself is the base.
    std::string TransformRobotBasePath;
    mech::PlayerMechController* PlayerMechController = nullptr;
    BodyPart* Body = nullptr;
    engine::Ref<engine::GameObject> Vorpel;
    engine::Ref<engine::GameObject> LeftArmPart;
    engine::Ref<engine::GameObject> RightArmPart;
    // Left and right.
    std::array<engine::Ref<engine::GameObject>, 2> Shoulders;
    engine::Ref<engine::GameObject> TailPart;
    // The entries built from.
    std::shared_ptr<const mech::Body> BodyEntry;
    std::shared_ptr<const mech::LeftArm> LeftArm;
    std::shared_ptr<const mech::RightArm> RightArm;
    std::shared_ptr<const mech::Shoulder> Shoulder;
    std::shared_ptr<const mech::Tail> Tail;

    // The catalogue of this mech: its own when set, else the shared one.
    const MechCatalogue* Catalogue() const { return _catalogue ? _catalogue.get() : SharedCatalogue.get(); }
    void SetCatalogue(MechCatalogueRef catalogue) { _catalogue = std::move(catalogue); }

    void Awake() override { ResolveBase(); }

    // False (logged) when the mech is already built or a part is not in the
    // catalogue; nothing is built then.
    bool AssembleRobot(const PartGenericInfo& body, const VorpelInfo& pilot, const PartGenericInfo& leftArm,
                       const PartGenericInfo& rightArm, const PartGenericInfo& shoulder, const PartGenericInfo& tail);
    bool Assembled() const { return Body != nullptr; }

private:
    // The base, found by its path; the mech itself without one.
    void ResolveBase();
    engine::GameObject* Build(const std::string& templateId, engine::Transform& mount);

    MechCatalogueRef _catalogue;
};

}  // namespace mech
