#pragma once
// The owner's aim marker: while an attack stick is dragged it shows where the
// weapon will go (an arrow or cone for weapons fired in a direction, a point on
// the ground for weapons fired at a place, a circle for the reach), coloured by
// whether the weapon can be used now. The weapons read from it, at the release,
// the kind of marker, the marked point and the aim.
//
// One marker per marker form, at that form's index. Point markers carry a
// ground check: the point is usable only over the floor. The component holds
// no drawing; a view reads Markers, the range circle and the colours.

#include <cstdint>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "mech/input_controller.h"
#include "mech/part_enums.h"
#include "mech/shooter_controller.h"

namespace engine {
class Transform;
}

namespace mech {

class CheckGround;

class ShootDirection : public engine::Component, public AimMarker, public WeaponAim {
public:
    using Color = glm::vec4;
    static constexpr int32_t kMarkerCount = static_cast<int32_t>(MarkerForm::AREAL_PARABOL_SMALL) + 1;
    // Arrows and cones are modelled one unit long per this much reach.
    static constexpr float kReachPerScaleUnit = 0.2f;
    // How far above a point marker its ground check looks down from.
    static constexpr float kProbeHeight = 1.0f;

    struct Marker {
        MarkerType Type = MarkerType::DIRECTION;
        mech::MarkerForm MarkerForm = MarkerForm::NO_MARKER;
        engine::Transform* Object = nullptr;
        // Point markers only.
        CheckGround* Ground = nullptr;
        bool Shown = false;
        Color Colour{1.0f};
    };

    int32_t MarkerIndex = static_cast<int32_t>(MarkerForm::NO_MARKER);
    std::vector<Marker> Markers;
    Color ActiveColor{0.25f, 0.85f, 1.0f, 0.8f};
    Color DeactivateActiveColor{0.9f, 0.2f, 0.2f, 0.6f};
    // Pivot of the direction markers: its forward axis is the aimed direction.
    engine::Transform* ComponentTransform = nullptr;
    // The range circle, scaled to the reach.
    engine::Transform* AreaToShoot = nullptr;
    bool AreaShown = false;
    // The owner's input the marker follows every frame; without it the marker only
    // answers what it was last given.
    InputController* Input = nullptr;

    // ---- the input's side ----
    void SetMarkerIndex(int32_t index) override { MarkerIndex = index; }
    void SetAttackArea(float distance) override { _attackArea = distance; }

    // ---- the weapons' side ----
    MarkerType GetMarkType() const override;
    engine::Vector3 GetLastMarkPosition() const override { return _shotPosition; }
    engine::Quaternion AimRotation() const override;
    float AttackArea() const override { return _attackArea; }
    bool ValidPosition() const override;

    // nullptr for an index outside the markers.
    const Marker* CurrentMarker() const;
    void ActivateMarker(bool active);
    void SetAimArea(bool active);
    void SetAreaSize(float distance);
    // `direction` is in world axes, of length up to 1; `active` is not used.
    void SetShotDirection(const engine::Vector3& direction, bool active, bool canShot);
    void SetShotPosition(const engine::Vector3& direction, bool active, bool canShot);
    void CanShootSignal(bool canShoot);

    // Places and colours the marker from the input's aim stick, seen from the
    // camera. Runs every frame; the weapons' adapter runs it again at a release
    // so a press, aim and release within one frame still fire where aimed.
    void FollowStick();

    void Awake() override;
    void LateUpdate() override;

private:
    Marker* Current();
    bool CanUse(int16_t attack) const;
    ShooterController* Shooter() const;
    // The stick's aim in world axes, relative to the camera, at most 1 long.
    engine::Vector3 StickInWorld() const;

    float _attackArea = 0.0f;
    engine::Vector3 _shotPosition{0.0f};
    bool _aimed = false;
    engine::Quaternion _aimRotation = engine::kQuaternionIdentity;
    mutable engine::Ref<engine::Transform> _camera;
};

}  // namespace mech
