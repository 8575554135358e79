/*
 * Ties an object's identity to the server or client that spawned it and numbers its networked
 * behaviours. The back pointers _server and _client are how destruction reaches their tables.
 */
#include "net/network_identity.h"

#include "engine/scene/game_object.h"
#include "net/networked_component.h"
#include "net/network_client.h"
#include "net/network_server.h"

namespace net {

void NetworkIdentity::SetMatchKey(std::optional<Guid> key) {
    // An unchanged key returns early and doesn't mark the server's interest dirty.
    if (_matchKey == key) return;
    _matchKey = key;
    if (_server) _server->MarkInterestDirty();
}

void NetworkIdentity::OnDestroy() {
    if (_server) _server->Unspawn(*this);
    if (_client) _client->Unspawn(*this);
}

NetworkIdentity::~NetworkIdentity() {
    // Last resort for an object that never woke: no callbacks, just no dangling entry.
    if (_server) _server->Forget(*this);
    if (_client) _client->Forget(*this);
    for (NetworkedComponent* behaviour : _behaviours)
        if (behaviour) behaviour->AttachToIdentity(nullptr, 0);
}

void NetworkIdentity::DetachBehaviour(const NetworkedComponent* behaviour) {
    // The slot is emptied, not erased: erasing would shift later behaviours away from the indexes
    // that messages use.
    for (auto& slot : _behaviours)
        if (slot == behaviour) slot = nullptr;
}

std::string NetworkIdentity::TemplateId() const {
    return _templateId.empty() ? GetGameObject().TemplateId() : _templateId;
}

void NetworkIdentity::CollectBehaviours() {
    _behaviours = GetGameObject().GetComponentsInChildren<NetworkedComponent>(true);
    // The position becomes the one-byte index sent in messages, so both sides must collect
    // behaviours in the same order.
    for (size_t i = 0; i < _behaviours.size(); ++i) _behaviours[i]->AttachToIdentity(this, static_cast<uint8_t>(i));
}

}  // namespace net
