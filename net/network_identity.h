#pragma once
// Makes an object networked: its network identity number, the template the
// clients build it from, its owner connection and its match key.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/scene/component.h"
#include "net/guid.h"
#include "net/transport.h"

namespace net {

class NetworkedComponent;
class NetworkClient;
class NetworkServer;

// Bots show this number as their player id, so no object ever gets it.
inline constexpr uint32_t kReservedNetId = 9999999;

// The number after `last` that an object may get: never 0, never the bots' id.
constexpr uint32_t NextNetIdAfter(uint32_t last) {
    uint32_t next = last + 1;
    while (next == 0 || next == kReservedNetId) ++next;
    return next;
}

class NetworkIdentity : public engine::Component {
public:
    // 0 until spawned.
    uint32_t NetId() const { return _netId; }
    // The template clients build the object from: the one it was built from,
    // unless set (objects built in code must set it).
    std::string TemplateId() const;
    void SetTemplateId(std::string templateId) { _templateId = std::move(templateId); }

    bool IsServer() const { return _server != nullptr; }
    bool IsClient() const { return _client != nullptr; }
    // Server side: the owning connection, 0 for objects the server owns.
    ConnectionId ConnectionToClient() const { return _owner; }
    // Client side: this client owns the object / it is this client's player object.
    bool IsOwned() const { return _isOwned; }
    bool IsLocalPlayer() const { return _isLocalPlayer; }

    // An object with a key is seen only by connections whose player object
    // carries the same key; without one, by every connection. A change takes
    // effect at the end of the tick.
    const std::optional<Guid>& MatchKey() const { return _matchKey; }
    void SetMatchKey(std::optional<Guid> key);

    NetworkServer* Server() const { return _server; }
    NetworkClient* Client() const { return _client; }
    // Networked components of the object and its children, by component index.
    // A slot reads null once its component is destroyed on its own.
    const std::vector<NetworkedComponent*>& Behaviours() const { return _behaviours; }
    NetworkedComponent* Behaviour(size_t index) const { return index < _behaviours.size() ? _behaviours[index] : nullptr; }
    template <typename Fn>
    void ForEachBehaviour(Fn&& fn) const {
        for (NetworkedComponent* behaviour : _behaviours)
            if (behaviour) fn(*behaviour);
    }
    void DetachBehaviour(const NetworkedComponent* behaviour);
    const std::unordered_set<ConnectionId>& Observers() const { return _observers; }

    // Objects of any world may be networked, not only of the world the server
    // or client system sits in, so the identity itself reports its end.
    void OnDestroy() override;
    ~NetworkIdentity() override;

private:
    friend class NetworkServer;
    friend class NetworkClient;
    void CollectBehaviours();

    uint32_t _netId = 0;
    std::string _templateId;
    ConnectionId _owner = 0;
    bool _isOwned = false;
    bool _isLocalPlayer = false;
    std::optional<Guid> _matchKey;
    NetworkServer* _server = nullptr;
    NetworkClient* _client = nullptr;
    std::vector<NetworkedComponent*> _behaviours;
    std::unordered_set<ConnectionId> _observers;
};

}  // namespace net
