#pragma once
// Base of every networked component. It lives on an object that carries a
// NetworkIdentity (on the object itself or a parent) and gets from it its
// network identity number, its role (server or client) and its owner.
//
// Synchronised variables are Synced members (net/synced.h); remote calls are
// static RemoteCall members (net/remote_call.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/scene/component.h"
#include "net/network_reader.h"
#include "net/network_writer.h"
#include "net/transport.h"

namespace net {

class ArgumentCheck;
class NetworkIdentity;
class SyncedBase;
enum class CallKind : uint8_t;

class NetworkedComponent : public engine::Component {
public:
    ~NetworkedComponent() override;
    NetworkIdentity* Identity() const { return _identity; }
    uint32_t NetId() const;
    uint8_t ComponentIndex() const { return _componentIndex; }
    // Spawned by an active server / on an active client.
    bool IsServer() const;
    bool IsClient() const;
    // On a client: this client owns the object. On the server: some connection owns it.
    bool IsOwned() const;
    bool IsLocalPlayer() const;
    ConnectionId ConnectionToClient() const;

    virtual void OnStartServer() {}
    virtual void OnStopServer() {}
    virtual void OnStartClient() {}
    virtual void OnStopClient() {}
    virtual void OnStartLocalPlayer() {}
    // Client: a pose of this object the server published, stamped with the
    // server's time in seconds; sentLastTick as in net/pose_message.h.
    virtual void OnServerPose(double serverTime, bool sentLastTick, const glm::vec3& position,
                              const glm::quat& rotation) {
        (void)serverTime;
        (void)sentLastTick;
        (void)position;
        (void)rotation;
    }

    // Server-only operations start with this: without an active server it
    // warns, naming the operation, and the operation does nothing.
    bool ServerActive(std::string_view operation) const;

    // In a command handler: true when the arguments passed the check. When
    // they did not, the command is refused: the sender is charged as for a
    // malformed message and the refusal is logged (throttled per connection).
    bool AcceptArguments(const ArgumentCheck& check);

    // ---- framework side ----
    bool CanSendCall(CallKind kind, std::string_view name) const;
    void SendCallMessage(CallKind kind, std::string_view name, Channel channel, const NetworkWriter& message);

    // Full block: every variable of every class level, base level first.
    void WriteSyncFull(NetworkWriter& writer) const;
    // Change block: per class level a varuint change mask, then the changed values.
    void WriteSyncChanges(NetworkWriter& writer) const;
    bool HasSyncChanges() const;
    // The names of the variables with pending changes, comma-separated (for diagnostics).
    std::string ChangedNames() const;
    void ClearSyncChanges();
    // Reading stages the values; nothing changes until CommitSync, which the
    // framework calls only once the whole message has read cleanly.
    void ReadSyncFull(NetworkReader& reader);
    void ReadSyncChanges(NetworkReader& reader);
    void CommitSync(bool runHooks);
    void DiscardSync();

    void AttachToIdentity(NetworkIdentity* identity, uint8_t index) {
        _identity = identity;
        _componentIndex = index;
    }

private:
    friend class SyncedBase;
    struct SyncLevel {
        std::type_index Class;
        std::vector<SyncedBase*> Vars;
        uint64_t Dirty = 0;
    };
    // Returns the bit of the new variable in its class level.
    int RegisterSynced(std::type_index level, SyncedBase* var);
    void MarkDirty(int level, int bit) { _syncLevels[level].Dirty |= uint64_t{1} << bit; }
    int LevelOf(const SyncedBase* var) const;

    NetworkIdentity* _identity = nullptr;
    uint8_t _componentIndex = 0;
    std::vector<SyncLevel> _syncLevels;
};

}  // namespace net
