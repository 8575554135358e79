#include "engine/physics/physics_world.h"

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Bitwise, so a NaN the game wrote counts as unchanged on the next step instead of being
// refused again and again.
template <class T>
bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

PhysicsWorld::PhysicsWorld() {
    // A collider's object may be destroyed already (Destroy takes effect at once, the memory
    // goes at the end of the frame): then its body no longer counts. Bodies made on the scene
    // directly, without a collider, always count. A collider's body carries the collider in its
    // user data (the body goes before the collider does), so the check costs no lookup.
    _scene.SetPresenceFilter([](BodyHandle, uint64_t userData) {
        return userData == 0 || reinterpret_cast<const Collider*>(static_cast<uintptr_t>(userData))->IsPresent();
    });
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& [id, collider] : _colliders) {
        collider->_physics = nullptr;
        collider->_body = {};
    }
}

PhysicsWorld& PhysicsWorld::Of(engine::World& world) {
    if (PhysicsWorld* physics = world.GetSystem<PhysicsWorld>()) {
        return *physics;
    }
    return world.AddSystem(std::make_unique<PhysicsWorld>());
}

std::vector<std::pair<uint32_t, Collider*>>::const_iterator PhysicsWorld::Slot(uint32_t bodyId) const {
    return std::lower_bound(_colliders.begin(), _colliders.end(), bodyId,
                            [](const auto& entry, uint32_t id) { return entry.first < id; });
}

BodyHandle PhysicsWorld::Register(Collider& collider, const BodyDesc& desc) {
    BodyDesc owned = desc;
    owned.UserData = reinterpret_cast<uintptr_t>(&collider);
    const BodyHandle body = _scene.CreateBody(owned);
    if (body.Valid()) {
        _colliders.insert(Slot(body.Id), {body.Id, &collider});
    }
    return body;
}

void PhysicsWorld::Unregister(Collider& collider) {
    EndContacts(collider);
    const auto slot = Slot(collider._body.Id);
    if (slot != _colliders.end() && slot->first == collider._body.Id) _colliders.erase(slot);
    _scene.DestroyBody(collider._body);
}

Collider* PhysicsWorld::Alive(BodyHandle body) const {
    const auto it = Slot(body.Id);
    return it == _colliders.end() || it->first != body.Id ? nullptr : it->second;
}

void PhysicsWorld::EndContacts(Collider& collider) {
    if (!collider._body.Valid()) {
        return;
    }
    for (const ContactEvent& e : _scene.EndContacts(collider._body)) {
        Deliver(e);
    }
}

Collider* PhysicsWorld::ColliderOf(BodyHandle body) const {
    const auto it = Slot(body.Id);
    return it == _colliders.end() || it->first != body.Id || !it->second->IsPresent() ? nullptr : it->second;
}

void PhysicsWorld::NoteMoved(Collider& collider) {
    collider._syncedPosition = collider.GetTransform().Position();
    collider._syncedStamp = collider.GetTransform().PoseStamp();
}

void PhysicsWorld::Sync(Collider& collider) {
    const Transform& transform = collider.GetTransform();
    // Most colliders are map geometry that never moves: nothing to hand over unless the
    // transform (or a parent) changed since the last sync.
    const uint64_t stamp = transform.PoseStamp();
    const int layer = collider.GetGameObject().Layer();
    if (stamp == collider._syncedStamp && layer == collider._syncedLayer) return;
    collider._syncedStamp = stamp;
    const Vector3 scale = transform.LossyScale();
    if (!Same(scale, collider._syncedScale)) {
        collider._syncedScale = scale;
        _scene.SetShape(collider._body, collider.WorldShape(scale));
    }
    if (layer != collider._syncedLayer) {
        collider._syncedLayer = layer;
        _scene.SetLayer(collider._body, layer);
    }
    const Vector3 position = transform.Position();
    const Quaternion rotation = collider.BodyRotation();
    if (!Same(position, collider._syncedPosition) || !Same(rotation, collider._syncedRotation)) {
        // Remembered even when refused, so a bad value is counted once, not every step.
        collider._syncedPosition = position;
        collider._syncedRotation = rotation;
        _scene.SetPose(collider._body, position, rotation);
    }
}

void PhysicsWorld::SyncTransforms() {
    // By index: a contact exit delivered here may make a collider, which goes at the end.
    for (size_t i = 0; i < _colliders.size(); ++i) {
        Collider* collider = _colliders[i].second;
        if (!collider->IsPresent()) {
            // Destroyed this frame: out of the world now, so nothing meets it any more.
            if (_scene.IsEnabled(collider->_body)) {
                EndContacts(*collider);
                _scene.SetEnabled(collider->_body, false);
            }
            continue;
        }
        Sync(*collider);
    }
}

void PhysicsWorld::WriteBack() {
    for (const BodyHandle body : _scene.DynamicBodies()) {
        Collider* collider = ColliderOf(body);
        if (collider == nullptr) {
            continue;
        }
        const Vector3 position = _scene.GetPosition(body);
        const Quaternion rotation = _scene.GetRotation(body);
        collider->GetTransform().SetPositionAndRotation(position, rotation);
        // Read back what the transform made of it (parents), so the next sync sees no move.
        collider->_syncedPosition = collider->GetTransform().Position();
        collider->_syncedStamp = collider->GetTransform().PoseStamp();
        collider->_syncedRotation = collider->BodyRotation();
    }
}

namespace {

Collision CollisionFor(const ContactEvent& e, Collider& other, bool receiverIsA) {
    Collision collision;
    collision.HitCollider = &other;
    collision.HitRigidbody = other.AttachedRigidbody();
    collision.Point = e.Point;
    collision.Normal = receiverIsA ? e.Normal : -e.Normal;
    collision.RelativeVelocity = receiverIsA ? e.RelativeVelocity : -e.RelativeVelocity;
    return collision;
}

bool IsExit(ContactEventType type) {
    return type == ContactEventType::TriggerExit || type == ContactEventType::CollisionExit;
}

}  // namespace

void PhysicsWorld::Deliver(const ContactEvent& e) {
    // An exit still reaches a side that is on its way out (its object decides whether anyone
    // listens); everything else needs both sides present.
    auto find = [&](BodyHandle body) { return IsExit(e.Type) ? Alive(body) : ColliderOf(body); };
    auto send = [&](Collider& to, Collider& other, bool receiverIsA) {
        GameObject& object = to.GetGameObject();
        switch (e.Type) {
            case ContactEventType::TriggerEnter: object.SendTriggerEnter(other); break;
            case ContactEventType::TriggerStay: object.SendTriggerStay(other); break;
            case ContactEventType::TriggerExit: object.SendTriggerExit(other); break;
            case ContactEventType::CollisionEnter: {
                Collision collision = CollisionFor(e, other, receiverIsA);
                object.SendCollisionEnter(collision);
                break;
            }
            case ContactEventType::CollisionStay: {
                Collision collision = CollisionFor(e, other, receiverIsA);
                object.SendCollisionStay(collision);
                break;
            }
            case ContactEventType::CollisionExit: {
                Collision collision = CollisionFor(e, other, receiverIsA);
                object.SendCollisionExit(collision);
                break;
            }
        }
    };
    Collider* a = find(e.A);
    Collider* b = find(e.B);
    if (a == nullptr || b == nullptr) {
        return;
    }
    send(*a, *b, true);
    // The first handler may have removed either side.
    a = find(e.A);
    b = find(e.B);
    if (a != nullptr && b != nullptr) {
        send(*b, *a, false);
    }
}

void PhysicsWorld::Dispatch() {
    // Handlers may add, move or destroy colliders; the event list of this step stays as it is.
    const std::vector<ContactEvent> events = _scene.Events();
    for (const ContactEvent& e : events) {
        Deliver(e);
    }
}

void PhysicsWorld::PhysicsStep(float dt) {
    SyncTransforms();
    _scene.Step(dt);
    WriteBack();
    Dispatch();
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit,
                           float maxDistance, uint32_t layerMask, bool queryTriggers) const {
    QueryHit found;
    if (!_scene.Raycast(origin, direction, maxDistance, layerMask, queryTriggers, &found)) {
        return false;
    }
    if (hit != nullptr) {
        hit->HitCollider = ColliderOf(found.Body);
        hit->Body = found.Body;
        hit->Point = found.Point;
        hit->Normal = found.Normal;
        hit->Distance = found.Distance;
    }
    return true;
}

bool PhysicsWorld::Linecast(const Vector3& start, const Vector3& end, RaycastHit* hit, uint32_t layerMask,
                            bool queryTriggers) const {
    QueryHit found;
    if (!_scene.Linecast(start, end, layerMask, queryTriggers, &found)) {
        return false;
    }
    if (hit != nullptr) {
        hit->HitCollider = ColliderOf(found.Body);
        hit->Body = found.Body;
        hit->Point = found.Point;
        hit->Normal = found.Normal;
        hit->Distance = found.Distance;
    }
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                                   bool queryTriggers) const {
    std::vector<Collider*> out;
    for (const BodyHandle body : _scene.OverlapSphere(center, radius, layerMask, queryTriggers)) {
        if (Collider* collider = ColliderOf(body)) {
            out.push_back(collider);
        }
    }
    return out;
}

}  // namespace engine
