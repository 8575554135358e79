#include "net/remote_call.h"

#include <stdexcept>
#include <unordered_map>

namespace net {
namespace {

std::unordered_map<uint32_t, CallInfo>& Calls() {
    static std::unordered_map<uint32_t, CallInfo> calls;
    return calls;
}

uint32_t Fnv1a(std::string_view text) {
    uint32_t hash = 2166136261u;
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

uint32_t CallRegistry::Register(CallInfo info) {
    uint32_t id = Fnv1a(info.Signature);
    auto [it, added] = Calls().try_emplace(id, info);
    if (!added && it->second.Signature != info.Signature)
        throw std::logic_error("remote calls " + it->second.Signature + " and " + info.Signature + " share a wire id");
    return id;
}

const CallInfo* CallRegistry::Find(uint32_t id) {
    auto it = Calls().find(id);
    return it == Calls().end() ? nullptr : &it->second;
}

}  // namespace net
