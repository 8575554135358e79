/*
 * Turns transport events into changes of the client's world. NetworkReceive polls the transport
 * and passes data to HandleData, which unpacks a batch or hands a single message to the handler
 * for its type. Spawn and sync handlers read the whole message before committing values, so a
 * malformed one leaves no partial state. _spawned maps net ids to live identities, and each
 * entry's _client points back here; Unspawn and Forget undo both together. A message for an object
 * that isn't here is counted but is not an error.
 */
#include "net/network_client.h"

#include <string>

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "net/messages.h"
#include "net/networked_component.h"
#include "net/remote_call.h"

namespace net {

NetworkClient::NetworkClient(std::unique_ptr<ClientTransport> transport) : _transport(std::move(transport)) {}

NetworkClient::~NetworkClient() {
    // Identities can outlive the client, and their destructor calls back through _client, so the
    // pointers are cleared first. No OnStopClient runs here.
    for (auto& [netId, identity] : _spawned) identity->_client = nullptr;
    _spawned.clear();
    _transport->Disconnect();
}

// Objects of the previous connection go first, even if the attempt is then refused. Clashing call
// ids block the connection, because a call could otherwise reach the wrong function. The outcome
// of a started attempt comes later through OnConnected or OnDisconnected.
bool NetworkClient::Connect(const std::string& host, uint16_t port) {
    DestroyAll();
    if (!CallRegistry::Problems().empty()) {
        for (const std::string& problem : CallRegistry::Problems()) engine::Log::Error(problem);
        engine::Log::Error("Client not connecting: remote calls share wire ids");
        return false;
    }
    return _transport->Connect(host, port);
}

// Spawned objects stay until NetworkReceive handles the Disconnected event.
void NetworkClient::Disconnect() { _transport->Disconnect(); }

void NetworkClient::RegisterSpawnHandler(const std::string& templateId, SpawnHandler handler) {
    // Registering the same template id again replaces the earlier handler.
    _spawnHandlers[templateId] = std::move(handler);
}

NetworkIdentity* NetworkClient::Find(uint32_t netId) const {
    auto it = _spawned.find(netId);
    // An object marked destroyed may still have its entry, so it is treated as absent.
    return it == _spawned.end() || it->second->GetGameObject().IsDestroyed() ? nullptr : it->second;
}

NetworkedComponent* NetworkClient::FindBehaviour(uint32_t netId, uint8_t componentIndex) const {
    auto* identity = Find(netId);
    return identity ? identity->Behaviour(componentIndex) : nullptr;
}

NetworkIdentity* NetworkClient::LocalPlayer() const {
    for (const auto& [netId, identity] : _spawned)
        if (identity->IsLocalPlayer()) return identity;
    return nullptr;
}

// Failure is logged, not returned. The size is checked first so that the warning can name the
// limit.
void NetworkClient::Send(Channel channel, std::span<const uint8_t> data) {
    if (data.size() > _transport->MaxMessageBytes()) {
        engine::Log::Warning("Message of " + std::to_string(data.size()) + " bytes to the server not sent: the limit is " +
                             std::to_string(_transport->MaxMessageBytes()) + " bytes");
        return;
    }
    if (!_transport->Send(channel, data))
        engine::Log::Warning("Message of " + std::to_string(data.size()) + " bytes to the server not sent");
}

void NetworkClient::NetworkSend() { _transport->Flush(); }

void NetworkClient::NetworkReceive() {
    _events.clear();
    _transport->Poll(_events);
    for (auto& event : _events) {
        switch (event.Kind) {
            case TransportEvent::Type::Connected:
                _templates.clear();  // every connection numbers its templates afresh
                if (OnConnected) engine::Guard("OnConnected", [&] { OnConnected(); });
                break;
            case TransportEvent::Type::Disconnected:
                DestroyAll();
                if (OnDisconnected) engine::Guard("OnDisconnected", [&] { OnDisconnected(); });
                break;
            case TransportEvent::Type::Data: HandleData(event.Data); break;
        }
    }
}

// Reads the type byte just to tell a batch from a single message. HandleMessage gets the whole
// data because it reads the type itself. Empty data fails there and counts as malformed, and a bad
// batch counts once however many messages it held.
void NetworkClient::HandleData(std::span<const uint8_t> data) {
    NetworkReader reader(data, this);
    const bool batch = reader.ReadByte() == static_cast<uint8_t>(MessageType::Batch) && reader.Ok();
    const bool ok = batch ? HandleBatch(reader) : HandleMessage(data);
    if (!ok) {
        ++_counters.Malformed;
        engine::Log::Warning("Malformed message from the server dropped");
    }
}

bool NetworkClient::HandleBatch(NetworkReader& reader) {
    // A batch with nothing in it is malformed.
    if (reader.AtEnd()) return false;
    while (!reader.AtEnd()) {
        // For example, after the batch's type byte, the bytes 3, 2, 0x81, 0x01 are a length of 3
        // and then a Destroy (2) of net id 129, which is 1 + 1 * 128.
        const uint64_t length = reader.ReadVarUInt();
        const std::span<const uint8_t> message = reader.ReadBytes(length);
        if (!reader.Ok() || message.empty() || message[0] == static_cast<uint8_t>(MessageType::Batch)) return false;
        // Messages handled before the bad one stay applied.
        if (!HandleMessage(message)) return false;
    }
    return true;
}

bool NetworkClient::HandleMessage(std::span<const uint8_t> data) {
    NetworkReader reader(data, this);
    auto type = static_cast<MessageType>(reader.ReadByte());
    bool ok = reader.Ok();
    if (ok) {
        switch (type) {
            case MessageType::Spawn: ok = HandleSpawn(reader); break;
            case MessageType::Destroy: ok = HandleDestroy(reader); break;
            case MessageType::Sync: ok = HandleSync(reader); break;
            // Command goes to HandleCall as well, which logs its name and refuses it.
            case MessageType::Command:
            case MessageType::ClientCall:
            case MessageType::TargetCall: ok = HandleCall(type, reader); break;
            case MessageType::Poses: ok = HandlePoses(reader); break;
            default: ok = false;
        }
    }
    return ok;
}

bool NetworkClient::HandlePoses(NetworkReader& reader) {
    uint32_t timeMs = 0;
    // Nothing is applied unless the whole message reads well.
    if (!ReadPoseMessage(reader, timeMs, _poses)) return false;
    for (const PoseEntry& entry : _poses) {
        // Seconds on the sender's clock at which this pose was valid: a message time of 5000 ms
        // and an age of 40 ms give 4.96. Converting to double first lets an age above the message
        // time go negative instead of wrapping.
        const double time = (static_cast<double>(timeMs) - entry.AgeMs) / 1000.0;
        NetworkIdentity* identity = Find(entry.NetId);
        if (!identity) {
            ++_counters.UnknownObject;  // gone here already: poses travel unordered with destroys
            continue;
        }
        const glm::vec3 position = entry.Pose.Position();
        const glm::quat rotation = entry.Pose.Orientation();
        identity->ForEachBehaviour([&](NetworkedComponent& behaviour) {
            engine::GuardLazy([&] { return "pose of " + std::to_string(entry.NetId); },
                              [&] { behaviour.OnServerPose(time, entry.SentLastTick, position, rotation); });
        });
    }
    return true;
}

// Checks the header, builds the object, reads all state blocks, and only then registers the object
// and runs callbacks. False means a malformed message; content that can't be built here is logged
// and returns true.
bool NetworkClient::HandleSpawn(NetworkReader& reader) {
    uint32_t netId = reader.ReadVarUInt32();
    const uint64_t templateNumber = reader.ReadVarUInt();
    std::string templateId;
    if (templateNumber == 0) {
        // Numbered from here on, whatever becomes of this spawn: the server counts it as given.
        std::optional<std::string> given = reader.ReadString();
        if (!reader.Ok() || !given) return false;
        templateId = *given;
        _templates.push_back(templateId);
    } else if (templateNumber <= _templates.size()) {
        // Numbers start at 1 and the vector at 0, so number 2 is _templates[1]. A number above the
        // table's size was never given on this connection and is refused.
        templateId = _templates[templateNumber - 1];
    } else {
        return false;
    }
    uint8_t flags = reader.ReadByte();
    glm::vec3 position = reader.ReadVector3();
    glm::quat rotation = reader.ReadQuaternion();
    // With the unit scale flag the message holds no scale; reading one would consume the bytes of
    // the count and blocks.
    glm::vec3 scale = (flags & kSpawnUnitScale) ? glm::vec3(1.0f) : reader.ReadVector3();
    uint8_t count = reader.ReadByte();
    // A net id of 0 or one already spawned is refused before an object is built.
    if (!reader.Ok() || netId == 0 || _spawned.count(netId)) return false;
    // These values go straight into the transform below. A rotation of almost zero length can't be
    // normalised to a direction, so it is refused too.
    if (!engine::IsFinite(position) || !engine::IsFinite(rotation) || !engine::IsFinite(scale) ||
        glm::length(rotation) < 1e-6f)
        return false;

    engine::GameObject* object = nullptr;
    auto handler = _spawnHandlers.find(templateId);
    engine::Guard("spawn of " + templateId, [&] {
        object = handler != _spawnHandlers.end() ? handler->second(World()) : World().Instantiate(templateId);
    });
    if (!object) {
        engine::Log::Error("Spawned object " + std::to_string(netId) + " of unknown template " + templateId);
        return true;  // the server's content, not a broken message
    }
    auto* identity = object->GetComponent<NetworkIdentity>();
    bool fits = identity != nullptr;
    if (fits) {
        // Numbers the behaviours by position; the blocks that follow rely on that same order.
        identity->CollectBehaviours();
        fits = identity->Behaviours().size() == count;
    }
    // All blocks must read cleanly before any value changes.
    bool clean = fits;
    // count is at most 255, so the one-byte i reaches it and stops before it could wrap.
    for (uint8_t i = 0; clean && i < count; ++i) {
        const uint64_t length = reader.ReadVarUInt();
        NetworkReader block(reader.ReadBytes(length), this);
        clean = reader.Ok();
        if (!clean) break;
        identity->Behaviours()[i]->ReadSyncFull(block);
        // A block must use exactly its stated length; bytes left over mean that the two sides
        // disagree about its layout.
        clean = block.Ok() && block.AtEnd();
    }
    clean = clean && reader.AtEnd();
    // Tested before clean, which is false here too: a mismatch with the template must not count as
    // a malformed message.
    if (!fits) {
        // The server's content and ours differ: not a broken message, but nothing to build.
        engine::Log::Error("Spawned object " + std::to_string(netId) + " does not match template " + templateId);
        World().Destroy(object);
        return true;
    }
    if (!clean) {
        // The object is dropped before _client is set, so its destruction causes no OnStopClient
        // for something that never started.
        for (NetworkedComponent* behaviour : identity->Behaviours()) behaviour->DiscardSync();
        World().Destroy(object);
        return false;
    }

    // Identity, transform and the _spawned entry are all set before the commit, so code that runs
    // from there on can look the object up by net id.
    identity->_netId = netId;
    identity->_templateId = templateId;
    identity->_client = this;
    identity->_isOwned = flags & kSpawnOwned;
    identity->_isLocalPlayer = flags & kSpawnLocalPlayer;
    auto& transform = object->GetTransform();
    transform.SetLocalPosition(position);
    transform.SetLocalRotation(rotation);
    transform.SetLocalScale(scale);
    _spawned[netId] = identity;
    // All behaviours commit before the first OnStartClient, so a callback can read the
    // synchronised values of its siblings.
    identity->ForEachBehaviour([](NetworkedComponent& behaviour) { behaviour.CommitSync(true); });
    identity->ForEachBehaviour([&](NetworkedComponent& behaviour) {
        engine::Guard("OnStartClient of " + object->Name(), [&] { behaviour.OnStartClient(); });
    });
    // Runs after every behaviour has had OnStartClient.
    if (identity->_isLocalPlayer)
        identity->ForEachBehaviour([&](NetworkedComponent& behaviour) {
            engine::Guard("OnStartLocalPlayer of " + object->Name(), [&] { behaviour.OnStartLocalPlayer(); });
        });
    return true;
}

bool NetworkClient::HandleDestroy(NetworkReader& reader) {
    uint32_t netId = reader.ReadVarUInt32();
    if (!reader.Ok() || !reader.AtEnd()) return false;
    NetworkIdentity* identity = Find(netId);
    if (!identity) {
        ++_counters.UnknownObject;
        return true;
    }
    // Unspawn goes first so that OnStopClient runs on an object not yet destroyed. It also clears
    // _client, so the identity's OnDestroy doesn't repeat the work.
    Unspawn(*identity);
    World().Destroy(&identity->GetGameObject());
    return true;
}

// Applies changes to all listed behaviours or to none. Changes are read into a pending state, then
// committed if the whole message was clean and discarded otherwise.
bool NetworkClient::HandleSync(NetworkReader& reader) {
    uint32_t netId = reader.ReadVarUInt32();
    uint8_t count = reader.ReadByte();
    if (!reader.Ok()) return false;
    NetworkIdentity* identity = Find(netId);
    if (!identity) {
        ++_counters.UnknownObject;
        return true;
    }
    const auto& behaviours = identity->Behaviours();
    std::vector<NetworkedComponent*> touched;
    bool clean = true;
    for (uint8_t i = 0; clean && i < count; ++i) {
        uint8_t index = reader.ReadByte();
        const uint64_t length = reader.ReadVarUInt();
        NetworkReader block(reader.ReadBytes(length), this);
        // The index comes from the message: with two behaviours, 2 is already out of range. A slot
        // is null when its behaviour has been detached.
        clean = reader.Ok() && index < behaviours.size() && behaviours[index];
        if (!clean) break;
        behaviours[index]->ReadSyncChanges(block);
        // Recorded before the block is judged, so a behaviour whose block failed is discarded as
        // well.
        touched.push_back(behaviours[index]);
        clean = block.Ok() && block.AtEnd();
    }
    clean = clean && reader.AtEnd();
    for (NetworkedComponent* behaviour : touched) {
        if (clean) behaviour->CommitSync(true);
        else behaviour->DiscardSync();
    }
    return clean;
}

bool NetworkClient::HandleCall(MessageType type, NetworkReader& reader) {
    uint32_t netId = reader.ReadVarUInt32();
    uint8_t index = reader.ReadByte();
    const CallInfo* call = CallRegistry::Find(reader.ReadUInt32());
    // The message type must agree with the registered kind of the call, so a TargetCall id can't
    // arrive inside a ClientCall.
    if (!reader.Ok() || !call || MessageTypeOf(call->Kind) != type) return false;
    if (call->Kind == CallKind::Command) {
        // Commands run on the server only; one that arrives here is refused.
        engine::Log::Error("Command " + call->Name + " called on client.");
        return false;
    }
    NetworkIdentity* identity = Find(netId);
    if (!identity) {
        ++_counters.UnknownObject;
        return true;
    }
    NetworkedComponent* target = identity->Behaviour(index);
    // IsFor must hold before Invoke, since the index in the message could name a behaviour the
    // call was not declared for.
    if (!target || !call->IsFor(*target)) return false;
    bool wellFormed = true;
    NetworkedComponent& behaviour = *target;
    engine::GuardLazy([&] { return (call->Kind == CallKind::ClientCall ? "RPC " : "TargetRPC ") + call->Name; },
                      [&] { wellFormed = call->Invoke(behaviour, reader); });
    return wellFormed;
}

void NetworkClient::Unspawn(NetworkIdentity& identity) {
    // Makes a second call harmless, which matters because a destroyed object can get here from
    // both OnObjectDestroyed and the identity's OnDestroy.
    if (identity._client != this) return;
    identity.ForEachBehaviour([&](NetworkedComponent& behaviour) {
        engine::Guard("OnStopClient of object " + std::to_string(identity.NetId()), [&] { behaviour.OnStopClient(); });
    });
    _spawned.erase(identity.NetId());
    identity._client = nullptr;
}

void NetworkClient::Forget(NetworkIdentity& identity) {
    if (identity._client != this) return;
    _spawned.erase(identity.NetId());
    identity._client = nullptr;
}

void NetworkClient::OnObjectDestroyed(engine::GameObject& object) {
    if (auto* identity = object.GetComponent<NetworkIdentity>()) Unspawn(*identity);
}

void NetworkClient::DestroyAll() {
    // Takes the first entry anew each round, because Unspawn erases it and would invalidate an
    // iterator held across the loop.
    while (!_spawned.empty()) {
        NetworkIdentity* identity = _spawned.begin()->second;
        Unspawn(*identity);
        World().Destroy(&identity->GetGameObject());
    }
}

}  // namespace net
