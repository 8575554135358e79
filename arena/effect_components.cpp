/*
 * Times out, drifts and spins effect objects, mostly from their per-frame Update, and lets a map
 * marker halt the closing damage zone on clients.
 */
#include "arena/effect_components.h"

#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "net/network_client.h"

namespace arena {

void DestroyByTime::Start() {
    Invoke([this] { DestroyEffect(); }, TimeToDestroy);
}

void DestroyByTime::DestroyEffect() {
    // Something else may have removed the object before the timed call arrives.
    if (!GetGameObject().IsDestroyed()) World().Destroy(&GetGameObject());
}

void DestroyByTimeAfterDetach::Update() {
    // The countdown stands still while the target exists; a target never set counts as gone.
    if (!TargetTransform.Valid()) TimeToDestroy -= World().DeltaTime();
    if (TimeToDestroy <= 0.0f && !GetGameObject().IsDestroyed()) World().Destroy(&GetGameObject());
}

void MoveObject::Awake() {
    // The index is kept for good, so the list must be filled before Awake and not shortened later.
    _randomPosition = MovementDirection.empty() ? 0 : World().Rng().Range(0, static_cast<int>(MovementDirection.size()));
}

void MoveObject::Update() {
    // Without directions there is nothing to drift along.
    if (MovementDirection.empty()) return;
    engine::Transform& transform = GetTransform();
    // The direction is in the object's own axes: (0, 0, 2) on an object turned 90 degrees about Y
    // moves it 2 units a second along world X.
    engine::Vector3 local = MovementDirection[static_cast<size_t>(_randomPosition)] * World().DeltaTime();
    transform.SetPosition(transform.Position() + transform.Rotation() * local);
}

void Rotate::Update() {
    engine::Vector3 axis;
    switch (Way) {
        case WhichWayToRotate::AroundX: axis = engine::kVectorRight; break;
        case WhichWayToRotate::AroundY: axis = engine::kVectorUp; break;
        case WhichWayToRotate::AroundZ: axis = engine::kVectorForward; break;
        default: return;
    }
    engine::Transform& transform = GetTransform();
    float degrees = RotationSpeed * World().DeltaTime();
    // Multiplying on the right turns the object about its own axis, not the world's.
    transform.SetRotation(transform.Rotation() * glm::angleAxis(glm::radians(degrees), axis));
}

void FinalDamageStopPoint::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& zone = other.GetGameObject();
    // The zone's pause is shown by each client; the server has no marker work.
    if (!zone.CompareTag("MapDamage") || !World().GetSystem<net::NetworkClient>() || GetGameObject().IsDestroyed())
        return;
    if (auto* target = zone.GetComponentInParent<ZoneStopTarget>(true)) target->StopArea(TimeToWait, NewAcceleration);
    // The marker is used up even if no ZoneStopTarget was found.
    World().Destroy(&GetGameObject());
}

}  // namespace arena
