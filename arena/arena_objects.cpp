#include "arena/arena_objects.h"

#include "arena/blood_moon_manager.h"
#include "arena/booster_box.h"
#include "arena/booster_item.h"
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
    object.AddComponent<net::NetworkIdentity>().SetTemplateId(kBoosterBoxTemplate);
    object.AddComponent<arena::BoosterBox>().SpawnBooster = SpawnBoxBooster;
    return object;
}

}  // namespace arena
