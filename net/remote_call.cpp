/*
 * Keeps the process-wide table of declared remote calls, keyed by a hash of their signatures.
 * RemoteCall constructors fill it through Register, and Find turns an id back into its CallInfo.
 * Clashes are collected rather than thrown, to be read through Problems.
 */
#include "net/remote_call.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace net {
namespace {

// Built on first use, because calls register from static initialisers, whose order across source
// files is not fixed.
std::unordered_map<uint32_t, CallInfo>& Calls() {
    static std::unordered_map<uint32_t, CallInfo> calls;
    return calls;
}

std::vector<std::string>& Clashes() {
    static std::vector<std::string> clashes;
    return clashes;
}

uint32_t Fnv1a(std::string_view text) {
    uint32_t hash = 2166136261u;
    // The cast makes bytes above 127 hash alike whether char is signed or not.
    for (char c : text) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return hash;
}

}  // namespace

MessageType MessageTypeOf(CallKind kind) {
    switch (kind) {
        case CallKind::Command: return MessageType::Command;
        case CallKind::ClientCall: return MessageType::ClientCall;
        case CallKind::TargetCall: return MessageType::TargetCall;
    }
    return MessageType::Command;
}

uint32_t CallRegistry::IdOf(std::string_view signature) { return Fnv1a(signature); }

uint32_t CallRegistry::Register(CallInfo info) {
    uint32_t id = IdOf(info.Signature);
    // Each declaration registers once (calls are static members), so meeting a
    // signature again means two classes declare the same call.
    auto [it, added] = Calls().try_emplace(id, info);
    // The first declaration stays in the table; the later one gets the same id, but its handler is
    // not stored.
    if (!added)
        Clashes().push_back("remote calls " + it->second.Signature + " and " + info.Signature +
                            " share the wire id " + std::to_string(id));
    return id;
}

const std::vector<std::string>& CallRegistry::Problems() { return Clashes(); }

std::vector<uint32_t> CallRegistry::Ids() {
    std::vector<uint32_t> ids;
    for (const auto& [id, call] : Calls()) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

const CallInfo* CallRegistry::Find(uint32_t id) {
    auto it = Calls().find(id);
    return it == Calls().end() ? nullptr : &it->second;
}

}  // namespace net
