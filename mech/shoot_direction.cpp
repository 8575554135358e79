/*
 * Turns the owner's aim stick into a marker in the world and answers the weapons from it. Each
 * LateUpdate runs FollowStick, which converts the stick to world axes, moves either the current
 * point marker or the shared direction pivot, colours the marker by whether the weapon can be
 * used, then shows it and sizes the range circle. The marker index and the reach, both set from
 * the input's side, decide which marker is used and how far it goes. The getters return what the
 * last pass stored, so they are only as fresh as that pass.
 */
#include "mech/shoot_direction.h"

#include <utility>

#include <glm/geometric.hpp>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/check_ground.h"

namespace mech {
void ShootDirection::Awake() {
    // Filled markers double as the built flag: a second call creates nothing and keeps the
    // existing objects.
    if (!Markers.empty()) return;
    engine::World& world = World();
    engine::Transform& mech = GetTransform();
    if (!ComponentTransform) ComponentTransform = &world.CreateGameObject("ShootDirection", &mech).GetTransform();
    if (!AreaToShoot) AreaToShoot = &world.CreateGameObject("AreaToShoot", &mech).GetTransform();
    const ShooterController* shooter = Shooter();
    Markers.resize(kMarkerCount);
    for (int32_t i = 0; i < kMarkerCount; ++i) {
        Marker& m = Markers[static_cast<size_t>(i)];
        m.MarkerForm = static_cast<MarkerForm>(i);
        m.Colour = ActiveColor;
        if (!IsAreal(m.MarkerForm)) {
            // Lying flat with its length along the aim: the reach stretches the local y axis.
            m.Object = &world.CreateGameObject("Marker", ComponentTransform).GetTransform();
            m.Object->SetLocalRotation(engine::Euler(90.0f, 0.0f, 0.0f));
            continue;
        }
        // Points are placed in the world, not turned with the mech.
        m.Type = MarkerType::AREA;
        engine::GameObject& object = world.CreateGameObject("Marker", &mech);
        m.Object = &object.GetTransform();
        // Looked down at from a little above the point, which stands at floor height.
        engine::Transform& probe = world.CreateGameObject("GroundProbe", m.Object).GetTransform();
        probe.SetLocalPosition({0.0f, kProbeHeight, 0.0f});
        auto& ground = object.AddComponent<CheckGround>();
        ground.MarkId = i;
        ground.PositionsToCheck = {&probe};
        // Without a shooter below the mech the ground check keeps the layer mask it was created
        // with.
        if (shooter) ground.GroundLayerMask = shooter->FloorLayer;
        m.Ground = &ground;
    }
}

ShooterController* ShootDirection::Shooter() const {
    return GetGameObject().GetComponentInChildren<ShooterController>(true);
}

const ShootDirection::Marker* ShootDirection::CurrentMarker() const {
    // SetMarkerIndex stores its value unchecked, so the range is tested here. Before Awake the
    // list is empty and every index gives nullptr.
    if (MarkerIndex < 0 || MarkerIndex >= static_cast<int32_t>(Markers.size())) return nullptr;
    return &Markers[static_cast<size_t>(MarkerIndex)];
}

// The cast only takes off the const that as_const added; the object is not const here.
ShootDirection::Marker* ShootDirection::Current() { return const_cast<Marker*>(std::as_const(*this).CurrentMarker()); }

WeaponAim::MarkerType ShootDirection::GetMarkType() const {
    // With no marker the answer is DIRECTION, so FollowStick still turns the pivot and records an
    // aim.
    const Marker* m = CurrentMarker();
    return m ? m->Type : MarkerType::DIRECTION;
}

bool ShootDirection::ValidPosition() const {
    // A weapon fired in a direction has no place to stand on.
    const Marker* m = CurrentMarker();
    return !m || !m->Ground || m->Ground->Valid();
}

engine::Quaternion ShootDirection::AimRotation() const {
    // Never aimed yet: the way the mech faces.
    return _aimed ? _aimRotation : GetTransform().Rotation();
}

void ShootDirection::ActivateMarker(bool active) {
    for (int32_t i = 0; i < static_cast<int32_t>(Markers.size()); ++i) {
        Marker& m = Markers[static_cast<size_t>(i)];
        // Every marker is visited, not just the current one, so that changing weapon in mid-aim
        // hides the previous marker.
        m.Shown = active && i == MarkerIndex;
        if (!m.Shown || m.Type != MarkerType::DIRECTION || !m.Object) continue;
        engine::Vector3 scale = m.Object->LocalScale();
        // A reach of 10 gives a length of 2. An arrow stretches only along its length, while the
        // shotgun cone grows in width as well and so keeps its angle.
        float length = _attackArea * kReachPerScaleUnit;
        if (m.MarkerForm == MarkerForm::BULLET_STRAIGHT || m.MarkerForm == MarkerForm::MELEE) {
            m.Object->SetLocalScale({scale.x, length, scale.z});
        } else if (m.MarkerForm == MarkerForm::SHOTGUN) {
            m.Object->SetLocalScale({length, length, scale.z});
        }
    }
}

void ShootDirection::SetAimArea(bool active) {
    AreaShown = active;
    SetAreaSize(_attackArea);
}

void ShootDirection::SetAreaSize(float distance) {
    if (AreaToShoot) AreaToShoot->SetLocalScale({distance, distance, distance});
}

void ShootDirection::SetShotDirection(const engine::Vector3& direction, bool, bool canShot) {
    engine::Vector3 flat{direction.x, 0.0f, direction.z};
    // A stick at rest keeps the last aim: normalizing a zero vector would put NaN into the
    // rotation. The colour below is updated either way.
    if (glm::dot(flat, flat) > 1e-10f) {
        _aimRotation = engine::LookRotation(glm::normalize(flat));
        _aimed = true;
        if (ComponentTransform) ComponentTransform->SetRotation(_aimRotation);
    }
    CanShootSignal(canShot);
}

void ShootDirection::SetShotPosition(const engine::Vector3& direction, bool, bool canShot) {
    // The stick's length picks the distance: with a reach of 8, a half-pushed stick marks a point
    // 4 away, and a stick at rest marks the mech's own position.
    engine::Vector3 point = GetTransform().Position() + direction * _attackArea;
    if (Marker* m = Current(); m && m->Object) {
        m->Object->SetPosition(point);
        point = m->Object->Position();
    }
    CanShootSignal(canShot);
    _shotPosition = point;
}

void ShootDirection::CanShootSignal(bool canShoot) {
    if (Marker* m = Current()) m->Colour = canShoot ? ActiveColor : DeactivateActiveColor;
}

bool ShootDirection::CanUse(int16_t attack) const {
    const ShooterController* shooter = Shooter();
    if (!shooter) return false;
    switch (attack) {
        case InputController::kRightArm: return shooter->CanUseRightArm();
        case InputController::kLeftArm: return shooter->CanUseLeftArm();
        case InputController::kTail: return shooter->CanUseTail();
        default: return false;
    }
}

engine::Vector3 ShootDirection::StickInWorld() const {
    // The camera is searched for by tag only while the cached reference is not valid, not on every
    // frame.
    if (!_camera.Valid())
        if (engine::GameObject* camera = World().FindGameObjectWithTag("MainCamera"))
            _camera = engine::Ref<engine::Transform>(&camera->GetTransform());
    engine::Vector3 forward = engine::kVectorForward;
    if (engine::Transform* camera = _camera.Get()) {
        engine::Vector3 f = camera->Forward();
        engine::Vector3 flat{f.x, 0.0f, f.z};
        // A camera looking straight down has no flat forward; the world's forward axis is used
        // then.
        if (glm::dot(flat, flat) > 1e-10f) forward = glm::normalize(flat);
    }
    // The forward axis turned a quarter about the vertical: forward (0, 0, 1) gives right (1, 0,
    // 0).
    engine::Vector3 right{forward.z, 0.0f, -forward.x};
    engine::Vector3 aim = right * Input->GetHorizontal2Value() + forward * Input->GetVertical2Value();
    float length = glm::length(aim);
    // A full diagonal of (1, 1) is about 1.41 long and is cut to 1, so corners reach no farther
    // than the axes. Shorter aims keep their length.
    return length > 1.0f ? aim / length : aim;
}

void ShootDirection::FollowStick() {
    if (!Input) return;
    if (Input->Aiming) {
        engine::Vector3 aim = StickInWorld();
        bool aiming = glm::dot(aim, aim) >= 1e-10f;
        bool canShot = CanUse(Input->JoystickAiming);
        switch (GetMarkType()) {
            case MarkerType::AREA: SetShotPosition(aim, aiming, canShot); break;
            case MarkerType::DIRECTION: SetShotDirection(aim, aiming, canShot); break;
        }
        ActivateMarker(true);
    } else {
        // Only hides the markers: the last aim and point stay stored for a weapon that reads them
        // after the release.
        ActivateMarker(false);
    }
    // The circle follows the button, not the aiming, so it can show while no marker does.
    SetAimArea(Input->JoystickButtonOn);
}

void ShootDirection::LateUpdate() { FollowStick(); }

}  // namespace mech
