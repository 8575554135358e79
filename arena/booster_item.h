#pragma once
// A booster item lying in the arena: left by a broken box or scattered by a
// dying mech. A mech of its own match takes it by touching it and gains its
// boosters; untaken it goes 15 s after it became takeable. The server decides;
// clients repeat the scatter from the synchronised offsets and let the item
// glide into the mech that touched it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "net/guid.h"
#include "net/networked_component.h"
#include "net/synced.h"

namespace engine {
class Collider;
class Transform;
class World;
}  // namespace engine

namespace net {
class NetworkServer;
}

namespace arena {

class BoosterBox;
class BoosterItem;

// Template id of the item every box leaves and every dying mech scatters.
inline constexpr const char* kBoosterItemTemplate = "arena/booster";

// Server: builds an item at the pose under `parent`, with the match key,
// scattered first when asked, and spawns it through `server` when there is one
// (a world outside any network keeps it local). nullptr (logged) when the
// template cannot be built.
engine::GameObject* CreateBoosterItem(engine::World& world, const std::string& templateId,
                                      const engine::Vector3& position, const std::optional<engine::Quaternion>& rotation,
                                      const std::optional<net::Guid>& matchKey, engine::Transform* parent,
                                      net::NetworkServer* server, bool scatter);

// Where what `object` leaves in the arena goes so that it leaves with its
// match: the object of the match manager among its parents, else the match
// object a mech knows, else its own parent.
engine::Transform* MatchObjectFor(const engine::GameObject& object);

// What a broken box leaves: one item of the box's match at the box, with the
// item template's own rotation, not scattered.
void SpawnBoxBooster(BoosterBox& box);

// The takeable items of one match, kept on the match object: items add
// themselves once takeable and leave when they go. The bots read it.
class MatchBoosterItems : public engine::Component {
public:
    // The list on `matchObject`, made there on first use.
    static MatchBoosterItems& On(engine::GameObject& matchObject);

    void Add(BoosterItem& item);
    void Remove(const BoosterItem& item);
    // The items still lying takeable, in the order they became so.
    std::vector<BoosterItem*> Items() const;

private:
    std::vector<engine::Ref<BoosterItem>> _items;
};

// The live booster items of the match whose object is `matchObject`; empty
// when it has none (or none yet).
std::vector<BoosterItem*> BoosterItemsOf(const engine::GameObject& matchObject);

class BoosterItem : public net::NetworkedComponent {
public:
    static constexpr double kActivateDelay = 0.01;
    // Untaken, it goes this long after it became takeable.
    static constexpr double kLifetime = 15.0;
    static constexpr float kScatterRadius = 5.0f;
    // A scatter point leads the glide this long, then goes.
    static constexpr double kScatterPointLifetime = 2.0;

    net::Synced<bool> IsRandomDrop{this, "IsRandomDrop"};
    net::Synced<int16_t> Booster{this, "Booster", nullptr, int16_t{1}};
    net::Synced<float> RandomX{this, "RandomX"};
    net::Synced<float> RandomZ{this, "RandomZ"};

    bool Active = false;
    // The match the item belongs to; a mech of another match never takes it.
    std::optional<net::Guid> MatchKey;
    // Where the item glides: its scatter point, or on a client the mech that took it.
    engine::Ref<engine::Transform> Target;
    // What blocks a scatter.
    uint32_t WallLayer = 1u << 8;
    uint32_t BoxLayer = 1u << 15;
    int OutTriggers = 0;  // times the "Out" animation was asked for (clients)

    // Server: draws the scatter offset within 5 units on the ground plane; the
    // item glides there unless a wall or a box stands in the way.
    void RandomDrop();
    // Removes the item from the network, now or after the delay.
    void DestroyBooster(double delaySeconds = 0.0);

    void Start() override;
    void OnStartClient() override;
    void OnDestroy() override;
    void LateUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

private:
    bool Decides() const { return IsServer() || !IsClient(); }
    void Activate();
    // Places the scatter point from the offsets and, for an unblocked scatter, leads the glide to it.
    void PlaceScatterPoint();
    void TakenBy(engine::Collider& other);
    engine::Ref<MatchBoosterItems> _list;
};

// Makes "BoosterItem" ("Booster", "WallLayer", "BoxLayer") and
// "BoosterController" available to templates. Safe to call more than once.
void RegisterBoosterComponents();

}  // namespace arena
