/*
 * Connects a component to its network identity: it answers role questions, sends remote calls and
 * carries synchronised variables in both directions. Calls pass through the identity's client or
 * server, depending on their kind. Variables are grouped into levels, one per run of registrations
 * from the same class, each with its own change mask. Outgoing changes are written from the masks,
 * which stay set until cleared separately. Incoming values are first staged, then either committed
 * or discarded, so a bad block can be dropped before it takes effect.
 */
#include "net/networked_component.h"

#include <stdexcept>
#include <string>

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "net/argument_check.h"
#include "net/network_client.h"
#include "net/network_identity.h"
#include "net/network_server.h"
#include "net/remote_call.h"
#include "net/synced.h"

namespace net {
namespace {

std::string_view KindLabel(CallKind kind) {
    switch (kind) {
        case CallKind::Command:
            return "Command";
        case CallKind::ClientCall:
            return "RPC";
        case CallKind::TargetCall:
            return "TargetRPC";
    }
    return "Call";
}

}  // namespace

NetworkedComponent::~NetworkedComponent() {
    if (_identity)
        _identity->DetachBehaviour(this);
}

uint32_t NetworkedComponent::NetId() const {
    return _identity ? _identity->NetId() : 0;
}
bool NetworkedComponent::IsServer() const {
    return _identity && _identity->IsServer();
}
bool NetworkedComponent::IsClient() const {
    return _identity && _identity->IsClient();
}
// The answer depends on the side: on the server it is true when any connection owns the object,
// elsewhere it is the identity's own ownership flag. Where both roles are held, the server's
// answer wins.
bool NetworkedComponent::IsOwned() const {
    if (!_identity)
        return false;
    return _identity->IsServer() ? _identity->ConnectionToClient() != 0 : _identity->IsOwned();
}
bool NetworkedComponent::IsLocalPlayer() const {
    return _identity && _identity->IsLocalPlayer();
}
ConnectionId NetworkedComponent::ConnectionToClient() const {
    return _identity ? _identity->ConnectionToClient() : 0;
}

bool NetworkedComponent::ServerActive(std::string_view operation) const {
    // IsServer is false without an identity, so the dereference after it is reached only when
    // there is one.
    if (IsServer() && _identity->Server()->Active())
        return true;
    engine::Log::Warning("Server function " + std::string(operation) + " called without an active server.");
    return false;
}

// On the server a refusal goes to the server object, which ties it to the command whose handler is
// running; elsewhere it is only logged. Handlers should return when this gives false.
bool NetworkedComponent::AcceptArguments(const ArgumentCheck& check) {
    if (check.Ok())
        return true;
    if (IsServer())
        _identity->Server()->RefuseRunningCommand(check.Problem());
    else
        engine::Log::Warning("Arguments refused: " + check.Problem());
    return false;
}

// Commands need a connected client, the other two kinds an active server. A true result also means
// the identity exists, which SendCallMessage relies on without testing it.
bool NetworkedComponent::CanSendCall(CallKind kind, std::string_view name) const {
    std::string label = std::string(KindLabel(kind)) + " " + std::string(name);
    if (kind == CallKind::Command) {
        if (IsClient() && _identity->Client()->IsConnected())
            return true;
        engine::Log::Error(label + " sent without an active client.");
        return false;
    }
    if (IsServer() && _identity->Server()->Active())
        return true;
    engine::Log::Error(label + " sent without an active server.");
    return false;
}

void NetworkedComponent::SendCallMessage(CallKind kind, std::string_view name, Channel channel,
                                         const NetworkWriter& message) {
    std::string label = std::string(KindLabel(kind)) + " " + std::string(name);
    // A writer that failed may hold only part of the arguments, so the whole message is dropped.
    if (message.Failed()) {
        engine::Log::Error(label + " not sent: an argument could not be written.");
        return;
    }
    switch (kind) {
        case CallKind::Command:
            _identity->Client()->Send(channel, message.Data());
            break;
        case CallKind::ClientCall:
            _identity->Server()->SendToObservers(*_identity, channel, message.Data());
            break;
        case CallKind::TargetCall:
            // Connection 0 means that no client owns the object.
            if (_identity->ConnectionToClient() == 0) {
                engine::Log::Warning(label + " has no owning connection to go to.");
                return;
            }
            _identity->Server()->SendTo(_identity->ConnectionToClient(), channel, message.Data());
            break;
    }
}

// Returns the variable's index in its level, which is also its bit in the change mask; hence the
// limit of 64. Only the last level is compared, so the variables of one class must register in
// succession: classes A, A, B give indexes 0, 1 and 0 in two levels.
int NetworkedComponent::RegisterSynced(std::type_index level, SyncedBase* var) {
    if (_syncLevels.empty() || _syncLevels.back().Class != level)
        _syncLevels.push_back({level, {}, 0});
    auto& vars = _syncLevels.back().Vars;
    if (vars.size() >= 64)
        throw std::length_error("more than 64 synchronised variables in one class");
    vars.push_back(var);
    return static_cast<int>(vars.size() - 1);
}

// A bit number repeats from level to level, so the pointer comparison decides which level the
// variable belongs to. The range test comes first to keep the lookup inside shorter levels.
int NetworkedComponent::LevelOf(const SyncedBase* var) const {
    for (size_t level = 0; level < _syncLevels.size(); ++level) {
        const auto& vars = _syncLevels[level].Vars;
        if (static_cast<size_t>(var->Bit()) < vars.size() && vars[var->Bit()] == var)
            return static_cast<int>(level);
    }
    throw std::logic_error("synchronised variable of another component");
}

// Writes neither names nor masks: the reading side must have registered the same variables in the
// same order, or the values land in the wrong ones.
void NetworkedComponent::WriteSyncFull(NetworkWriter& writer) const {
    for (const auto& level : _syncLevels)
        for (const SyncedBase* var : level.Vars)
            var->Write(writer);
}

// Each level writes its mask even when it is zero, because the reader expects one per level. With
// the first and third variables changed the mask is 5, followed by those two values. Nothing is
// cleared here, so the same changes can be written more than once.
void NetworkedComponent::WriteSyncChanges(NetworkWriter& writer) const {
    for (const auto& level : _syncLevels) {
        writer.WriteVarUInt(level.Dirty);
        for (size_t bit = 0; bit < level.Vars.size(); ++bit)
            if (level.Dirty & (uint64_t{1} << bit))
                level.Vars[bit]->Write(writer);
    }
}

bool NetworkedComponent::HasSyncChanges() const {
    for (const auto& level : _syncLevels)
        if (level.Dirty)
            return true;
    return false;
}

std::string NetworkedComponent::ChangedNames() const {
    std::string names;
    for (const auto& level : _syncLevels)
        for (size_t bit = 0; bit < level.Vars.size(); ++bit)
            if (level.Dirty & (uint64_t{1} << bit)) {
                if (!names.empty())
                    names += ",";
                names += level.Vars[bit]->Name();
            }
    return names;
}

// Call only after the changes have been written; with the masks at zero WriteSyncChanges sends no
// values.
void NetworkedComponent::ClearSyncChanges() {
    for (auto& level : _syncLevels)
        level.Dirty = 0;
}

void NetworkedComponent::ReadSyncFull(NetworkReader& reader) {
    for (auto& level : _syncLevels)
        for (SyncedBase* var : level.Vars)
            var->ReadStaged(reader);
}

void NetworkedComponent::ReadSyncChanges(NetworkReader& reader) {
    for (auto& level : _syncLevels) {
        // With three variables a mask of 8 is rejected, since 8 >> 3 leaves 1. A level of 64 uses
        // every bit and skips that test, as shifting a 64-bit value by 64 is undefined.
        uint64_t mask = reader.ReadVarUInt();
        // Bits past the level's last variable name nothing: the block is not ours.
        if (level.Vars.size() < 64 && (mask >> level.Vars.size()) != 0)
            reader.Fail();
        // Stops before any value of this level is read. Earlier levels may already be staged, so
        // the caller has to discard them.
        if (!reader.Ok())
            return;
        for (size_t bit = 0; bit < level.Vars.size(); ++bit)
            if (mask & (uint64_t{1} << bit))
                level.Vars[bit]->ReadStaged(reader);
    }
}

// Variables are committed one by one in registration order, so the hook of an early one can run
// before later ones have their new values. Each has its own guard, and the label is built in a
// lambda, only when asked for.
void NetworkedComponent::CommitSync(bool runHooks) {
    for (auto& level : _syncLevels)
        for (SyncedBase* var : level.Vars)
            engine::GuardLazy([&] { return "change hook of " + std::string(var->Name()); },
                              [&] { var->Commit(runHooks); });
}

// Visits every variable, since no record is kept here of which ones a partial read had staged.
void NetworkedComponent::DiscardSync() {
    for (auto& level : _syncLevels)
        for (SyncedBase* var : level.Vars)
            var->Discard();
}

}  // namespace net
