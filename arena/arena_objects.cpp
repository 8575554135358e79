/*
 * Builds two networked objects in code, attaching their components one by one to a fresh world
 * object. Each gets its template id here but no match key and no spawn, so both remain to be done
 * after the call.
 */
#include "arena/arena_objects.h"

#include "arena/blood_moon_manager.h"
#include "arena/booster_box.h"
#include "arena/booster_item.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/world.h"
#include "net/network_identity.h"

namespace arena {

engine::GameObject& BuildBloodMoonObject(engine::World& world, engine::Transform* parent) {
    engine::GameObject& object = world.CreateGameObject("BloodMoon", parent);
    object.AddComponent<net::NetworkIdentity>().SetTemplateId(kBloodMoonTemplate);
    object.AddComponent<arena::BloodMoonManager>();
    object.AddComponent<arena::BloodMoonArea>();
    object.SetTag("MapDamage");
    return object;
}

engine::GameObject& BuildBoosterBoxObject(engine::World& world, engine::Transform* parent) {
    engine::GameObject& object = world.CreateGameObject("BoosterBox", parent);
    object.SetTag("Box");
    object.SetLayer(BoosterBox::kLayer);
    // Standing on the arena plane at its point.
    const float size = BoosterBox::kSize;
    // The centre sits half the size up: with size 1.5 the collider spans heights 0 to 1.5 above
    // the object's origin.
    object.AddComponent<engine::BoxCollider>(engine::Vector3(size), engine::Vector3(0.0f, size / 2.0f, 0.0f));
    object.AddComponent<net::NetworkIdentity>().SetTemplateId(kBoosterBoxTemplate);
    // BoosterBox leaves an item only through this hook; unset, a broken box would leave nothing.
    object.AddComponent<arena::BoosterBox>().SpawnBooster = SpawnBoxBooster;
    return object;
}

}  // namespace arena
