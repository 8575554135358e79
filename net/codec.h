#pragma once
// How each value type travels: one Codec<T> per type, with a short name for
// the encoding (used to print and check record layouts). Records declare their
// fields once (net/record.h) and are written and read through the same codecs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "net/network_reader.h"
#include "net/network_writer.h"

namespace net {

template <typename T>
struct Codec;

template <typename T>
void Write(NetworkWriter& writer, const T& value) {
    Codec<T>::Write(writer, value);
}

template <typename T>
T Read(NetworkReader& reader) {
    return Codec<T>::Read(reader);
}

template <typename T>
constexpr std::string_view EncodingName() {
    return Codec<T>::Name;
}

#define CLANQOR_NET_PRIMITIVE(Type, Label, WriteFn, ReadFn)                      \
    template <>                                                                   \
    struct Codec<Type> {                                                          \
        static constexpr std::string_view Name = Label;                           \
        static void Write(NetworkWriter& w, Type v) { w.WriteFn(v); }             \
        static Type Read(NetworkReader& r) { return r.ReadFn(); }                 \
    };

CLANQOR_NET_PRIMITIVE(bool, "bool", WriteBool, ReadBool)
CLANQOR_NET_PRIMITIVE(uint8_t, "byte", WriteByte, ReadByte)
CLANQOR_NET_PRIMITIVE(int16_t, "int16", WriteInt16, ReadInt16)
CLANQOR_NET_PRIMITIVE(uint16_t, "uint16", WriteUInt16, ReadUInt16)
CLANQOR_NET_PRIMITIVE(int32_t, "int32", WriteInt32, ReadInt32)
CLANQOR_NET_PRIMITIVE(uint32_t, "uint32", WriteUInt32, ReadUInt32)
CLANQOR_NET_PRIMITIVE(uint64_t, "uint64", WriteUInt64, ReadUInt64)
CLANQOR_NET_PRIMITIVE(float, "float", WriteFloat, ReadFloat)
CLANQOR_NET_PRIMITIVE(glm::vec3, "vector", WriteVector3, ReadVector3)
CLANQOR_NET_PRIMITIVE(glm::quat, "quaternion", WriteQuaternion, ReadQuaternion)

#undef CLANQOR_NET_PRIMITIVE

// A number that is mostly small (a count that only grows by one now and then) as a varuint
// (net/messages.h): one byte below 128. A reader refuses one past 32 bits.
struct VarUInt32 {
    uint32_t Value = 0;
    bool operator==(const VarUInt32&) const = default;
};

template <>
struct Codec<VarUInt32> {
    static constexpr std::string_view Name = "varuint32";
    static void Write(NetworkWriter& w, VarUInt32 v) { w.WriteVarUInt(v.Value); }
    static VarUInt32 Read(NetworkReader& r) { return {r.ReadVarUInt32()}; }
};

template <>
struct Codec<std::optional<std::string>> {
    static constexpr std::string_view Name = "string";
    static void Write(NetworkWriter& w, const std::optional<std::string>& v) { w.WriteString(v); }
    static std::optional<std::string> Read(NetworkReader& r) { return r.ReadString(); }
};

// A plain string is never absent here; an absent one from the wire reads as empty.
template <>
struct Codec<std::string> {
    static constexpr std::string_view Name = "string";
    static void Write(NetworkWriter& w, const std::string& v) { w.WriteString(std::string_view(v)); }
    static std::string Read(NetworkReader& r) { return r.ReadString().value_or(std::string()); }
};

// Enumerations travel as their int32 value, unchecked: any value is taken as it comes.
template <typename E>
    requires std::is_enum_v<E>
struct Codec<E> {
    static constexpr std::string_view Name = "int32";
    static void Write(NetworkWriter& w, E v) { w.WriteInt32(static_cast<int32_t>(v)); }
    static E Read(NetworkReader& r) { return static_cast<E>(r.ReadInt32()); }
};

// A list that may be absent: int32 count, -1 for absent, then the elements.
template <typename T>
struct Codec<std::optional<std::vector<T>>> {
    static constexpr std::string_view Name = "list";
    static void Write(NetworkWriter& w, const std::optional<std::vector<T>>& list) {
        if (!list) {
            w.WriteInt32(-1);
            return;
        }
        w.WriteInt32(static_cast<int32_t>(list->size()));
        for (const T& item : *list) Codec<T>::Write(w, item);
    }
    static std::optional<std::vector<T>> Read(NetworkReader& r) {
        int32_t count = r.ReadInt32();
        if (!r.Ok() || count == -1) return std::nullopt;
        // Every element takes at least one byte: a larger count is a lie, and
        // believing it would let a peer make us allocate at will.
        if (count < -1 || static_cast<size_t>(count) > r.Remaining()) {
            r.Fail();
            return std::nullopt;
        }
        std::vector<T> list;
        list.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count && r.Ok(); ++i) list.push_back(Codec<T>::Read(r));
        if (!r.Ok()) return std::nullopt;
        return list;
    }
};

}  // namespace net
