#pragma once
// A reference to a networked component travels as its object's network
// identity number (0 for none) and, when not 0, its index on the object. The
// reading side resolves it among its own spawned objects; a component it does
// not know reads as none.

#include <concepts>

#include "engine/scene/ref.h"
#include "net/codec.h"
#include "net/networked_component.h"

namespace net {

template <typename T>
    requires std::derived_from<T, NetworkedComponent>
struct Codec<engine::Ref<T>> {
    static constexpr std::string_view Name = "reference";
    static void Write(NetworkWriter& w, const engine::Ref<T>& ref) {
        const T* behaviour = ref.Get();
        uint32_t netId = behaviour ? behaviour->NetId() : 0;
        w.WriteUInt32(netId);
        if (netId != 0) w.WriteByte(behaviour->ComponentIndex());
    }
    static engine::Ref<T> Read(NetworkReader& r) {
        uint32_t netId = r.ReadUInt32();
        if (!r.Ok() || netId == 0) return {};
        uint8_t index = r.ReadByte();
        if (!r.Ok() || !r.Resolver()) return {};
        auto* behaviour = dynamic_cast<T*>(r.Resolver()->FindBehaviour(netId, index));
        return behaviour ? engine::Ref<T>(behaviour) : engine::Ref<T>();
    }
};

}  // namespace net
