/*
 * Creates booster items, lists the takeable ones of each match and gives an item's value to the
 * mech that touches it. CreateBoosterItem places, keys and optionally scatters an item before
 * spawning it. After a delay Activate makes it takeable and, on the deciding side, lists it on its
 * parent object and starts its lifetime. LateUpdate glides it towards its scatter point until
 * TakenBy adds it to the mech's BoosterController or its time runs out.
 */
#include "arena/booster_item.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "arena/booster_box.h"
#include "arena/booster_controller.h"
#include "arena/match_manager.h"
#include "arena/pick_up.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/movement_controller.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"
#include "mech/weapon_projectile.h"
#include "net/network_identity.h"
#include "net/network_server.h"

namespace arena {

// Returns null if the template yields no object. Without a server or an identity the item is still
// created, but not spawned. The position has to be set before RandomDrop, which measures the
// scatter and its wall test from there.
engine::GameObject* CreateBoosterItem(engine::World& world, const std::string& templateId,
                                      const engine::Vector3& position, const std::optional<engine::Quaternion>& rotation,
                                      const std::optional<net::Guid>& matchKey, engine::Transform* parent,
                                      net::NetworkServer* server, bool scatter) {
    engine::GameObject* object = world.Instantiate(templateId, parent);
    if (!object)
        return nullptr;
    engine::Transform& at = object->GetTransform();
    at.SetPosition(position);
    if (rotation)
        at.SetRotation(*rotation);
    auto* identity = object->GetComponent<net::NetworkIdentity>();
    if (identity)
        identity->SetMatchKey(matchKey);
    if (auto* item = object->GetComponent<BoosterItem>()) {
        item->MatchKey = matchKey;
        // Before the spawn, so the offsets go out with the item's first state.
        if (scatter)
            item->RandomDrop();
    }
    if (server && identity)
        server->Spawn(*object);
    return object;
}

// Tries the closest fit first: a MatchManager above the object, then the match object the mech
// code finds, then the plain parent, which may be null.
engine::Transform* MatchObjectFor(const engine::GameObject& object) {
    if (auto* manager = object.GetComponentInParent<MatchManager>(true))
        return &manager->GetTransform();
    if (engine::Transform* match = mech::MatchObjectOf(object))
        return match;
    return object.GetTransform().Parent();
}

void SpawnBoxBooster(BoosterBox& box) {
    auto* identity = box.GetComponent<net::NetworkIdentity>();
    // Without a rotation the item keeps the one it was instantiated with, and without scatter it
    // stays where the box stood.
    CreateBoosterItem(box.World(), box.EnergyItem, box.GetTransform().Position(), std::nullopt, box.MatchKey(),
                      MatchObjectFor(box.GetGameObject()), identity ? identity->Server() : nullptr,
                      /*scatter*/ false);
}

// ---------------------------------------------------------------- the match's list

MatchBoosterItems& MatchBoosterItems::On(engine::GameObject& matchObject) {
    if (auto* list = matchObject.GetComponent<MatchBoosterItems>())
        return *list;
    return matchObject.AddComponent<MatchBoosterItems>();
}

void MatchBoosterItems::Add(BoosterItem& item) {
    // Removing first keeps an item from being listed twice.
    Remove(item);
    _items.emplace_back(&item);
}

void MatchBoosterItems::Remove(const BoosterItem& item) {
    // Entries whose item no longer exists go out in the same pass, so they do not pile up.
    std::erase_if(_items, [&](const engine::Ref<BoosterItem>& kept) {
        const BoosterItem* live = kept.Get();
        return live == nullptr || live == &item;
    });
}

// Returns a new vector, so a caller can loop over it while taking an item changes the list. The
// pointers are plain ones and must not be kept beyond the items' lives.
std::vector<BoosterItem*> MatchBoosterItems::Items() const {
    std::vector<BoosterItem*> items;
    items.reserve(_items.size());
    for (const auto& kept : _items)
        if (BoosterItem* item = kept.Get(); item && item->Active)
            items.push_back(item);
    return items;
}

// Only looks the list up, unlike On, which would add one; a match without a list gives an empty
// result.
std::vector<BoosterItem*> BoosterItemsOf(const engine::GameObject& matchObject) {
    const auto* list = matchObject.GetComponent<MatchBoosterItems>();
    return list ? list->Items() : std::vector<BoosterItem*>{};
}

// ---------------------------------------------------------------- an item

void BoosterItem::Start() { Invoke([this] { Activate(); }, kActivateDelay); }

void BoosterItem::Activate() {
    // Set on clients too, since LateUpdate moves only active items.
    Active = true;
    if (!Decides())
        return;
    if (engine::Transform* parent = GetTransform().Parent()) {
        MatchBoosterItems& list = MatchBoosterItems::On(parent->GetGameObject());
        list.Add(*this);
        // Remembered so that TakenBy and OnDestroy reach the same list without looking up the
        // parent again.
        _list = engine::Ref<MatchBoosterItems>(&list);
    }
    DestroyBooster(kLifetime);
}

void BoosterItem::DestroyBooster(double delaySeconds) {
    // Destroying the object takes it off the network too.
    World().Destroy(&GetGameObject(), delaySeconds);
}

// Covers items that expire or leave with their match. One that was already taken is off the list,
// and removing it again does nothing.
void BoosterItem::OnDestroy() {
    if (MatchBoosterItems* list = _list.Get())
        list->Remove(*this);
}

void BoosterItem::RandomDrop() {
    engine::Random& rng = World().Rng();
    engine::Vector3 inside;
    // Draws from a cube until the point falls inside the unit sphere: (0.9, 0.1, 0.8) has squared
    // length 1.46 and is redrawn, (0.5, 0.2, 0.3) has 0.38 and is kept. Only x and z are used, so
    // no offset exceeds kScatterRadius.
    do {
        inside = {rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f)};
    } while (glm::dot(inside, inside) > 1.0f);
    RandomX.Set(inside.x * kScatterRadius);
    RandomZ.Set(inside.z * kScatterRadius);
    const engine::Vector3 from = GetTransform().Position();
    const engine::Vector3 to{from.x + RandomX.Get(), mech::MovementController::GROUNDED_Y, from.z + RandomZ.Get()};
    // A wall or box between the item and its landing point turns the scatter off. The offsets stay
    // set, but PlaceScatterPoint then does nothing and the item remains where it is.
    IsRandomDrop.Set(!engine::PhysicsWorld::Of(World()).Linecast(from, to, nullptr, WallLayer | BoxLayer));
    PlaceScatterPoint();
}

void BoosterItem::OnStartClient() {
    // The server's copy placed its point before the spawn; a client's copy
    // repeats it from the offsets it was sent.
    PlaceScatterPoint();
}

void BoosterItem::PlaceScatterPoint() {
    if (!IsRandomDrop.Get())
        return;
    const engine::Vector3 here = GetTransform().Position();
    // A client places the point at the item's own height, as it sees it.
    const float y = Decides() ? mech::MovementController::GROUNDED_Y : here.y;
    // Beside the item, not under it: the item glides towards it.
    engine::GameObject& point = World().CreateGameObject("ScatterPoint", GetTransform().Parent());
    point.GetTransform().SetPosition({here.x + RandomX.Get(), y, here.z + RandomZ.Get()});
    Target = engine::Ref<engine::Transform>(&point.GetTransform());
    // Once the point is gone, Target gives null and LateUpdate stops moving the item.
    World().Destroy(&point, kScatterPointLifetime);
}

void BoosterItem::LateUpdate() {
    engine::Transform* target = Target.Get();
    if (!Active || !target)
        return;
    const engine::Vector3 here = GetTransform().Position();
    // Each frame covers this share of the distance left: at 0.02 s, an item 1 unit away moves
    // 0.02, then a little less each time. The cap keeps a frame longer than a second from
    // overshooting.
    const float share = std::min(1.0f, World().DeltaTime());
    GetTransform().SetPosition(here + (target->Position() - here) * share);
}

void BoosterItem::OnTriggerEnter(engine::Collider& other) { TakenBy(other); }

// A mech already standing on the item when it becomes takeable takes it too.
void BoosterItem::OnTriggerStay(engine::Collider& other) { TakenBy(other); }

void BoosterItem::TakenBy(engine::Collider& other) {
    mech::PlayerMechController* mech = TouchingMech(other, Active, Decides(), Target, OutTriggers);
    if (!mech)
        return;
    // The mech holds its boosters through a base type; if they are missing or of another type, the
    // item stays for someone else.
    auto* boosters = dynamic_cast<BoosterController*>(mech->BoosterController);
    if (!boosters || mech->MatchKey() != MatchKey)
        return;
    // Otherwise a dead mech could collect the very items it has just scattered.
    if (mech->Stats && mech->Stats->IsDead.Get())
        return;
    // Off before anything else: a second mech touching it in the same step finds it taken.
    Active = false;
    if (MatchBoosterItems* list = _list.Get())
        list->Remove(*this);
    boosters->AddBooster(Booster.Get());
    DestroyBooster();
}

// ---------------------------------------------------------------- templates

void RegisterBoosterComponents() {
    using Fields = nlohmann::ordered_json;
    using engine::ComponentFactory;
    using engine::GameObject;
    auto itemFields = [](BoosterItem* item, const Fields& fields) {
        // The upper bound is the largest 16-bit value, so the cast below cannot change the number.
        const int booster = engine::FieldIntInRange(fields, "Booster", 1, 1, 32767);
        // Both layers are bit masks, not layer numbers: the default 1 << 15 matches a BoosterBox
        // on layer 15.
        const int wall = engine::FieldIntInRange(fields, "WallLayer", 1 << 8, 0, 0x7fffffff);
        const int box = engine::FieldIntInRange(fields, "BoxLayer", 1 << 15, 0, 0x7fffffff);
        // A null item means the fields are only read, with the same ranges, and nothing is built.
        if (item) {
            item->Booster.Set(static_cast<int16_t>(booster));
            item->WallLayer = static_cast<uint32_t>(wall);
            item->BoxLayer = static_cast<uint32_t>(box);
        }
    };
    ComponentFactory::Register(
        "BoosterItem",
        [itemFields](GameObject& object, const Fields& fields) {
            itemFields(&object.AddComponent<BoosterItem>(), fields);
        },
        [itemFields](const Fields& fields) { itemFields(nullptr, fields); });
    ComponentFactory::Register(
        "BoosterController",
        [](GameObject& object, const Fields& fields) {
            object.AddComponent<BoosterController>().BoosterPrefab =
                engine::FieldString(fields, "BoosterPrefab", kBoosterItemTemplate);
        },
        [](const Fields& fields) { (void)engine::FieldString(fields, "BoosterPrefab", kBoosterItemTemplate); });
}

}  // namespace arena
