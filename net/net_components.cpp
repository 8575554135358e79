/*
 * Registers two builders with the component factory under the names that templates use. Each adds
 * its component to the object being built, and the one for NetworkIdentity also hands over the
 * optional templateId field.
 */
#include "net/net_components.h"

#include "engine/scene/component_factory.h"
#include "engine/scene/game_object.h"
#include "net/network_identity.h"
#include "net/network_match.h"

namespace net {

void RegisterNetComponents() {
    using Fields = nlohmann::ordered_json;
    engine::ComponentFactory::Register(
        "NetworkIdentity",
        [](engine::GameObject& object, const Fields& fields) {
            auto& identity = object.AddComponent<NetworkIdentity>();
            identity.SetTemplateId(engine::FieldString(fields, "templateId", ""));
        },
        [](const Fields& fields) { engine::FieldString(fields, "templateId", ""); });
    engine::ComponentFactory::Register("NetworkMatch", [](engine::GameObject& object, const Fields&) {
        object.AddComponent<NetworkMatch>();
    });
}

}  // namespace net
