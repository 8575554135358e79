#pragma once
// Records that travel on the network are declared once, as an ordered field
// list; that list drives the writer, the reader and the printed layout.
//
//   template <> struct net::Record<mech::PartStats> {
//       static constexpr std::string_view Name = "PartStats";
//       static constexpr auto Fields = std::tuple{net::Field("Hp", &mech::PartStats::Hp), ...};
//   };
//
// A record is a reference that may be absent: a presence byte comes first, and
// the fields follow only when it is 1. Reading builds a fresh record with its
// empty constructor and then sets the fields in order.

#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "net/codec.h"

namespace net {

template <typename Class, typename Member>
struct Field {
    constexpr Field(std::string_view name, Member Class::*member) : Name(name), Pointer(member) {}
    std::string_view Name;
    Member Class::*Pointer;
    using Type = Member;
};

template <typename T>
struct Record;

template <typename T>
concept NetworkRecord = requires {
    Record<T>::Name;
    Record<T>::Fields;
};

template <NetworkRecord T>
void WriteRecord(NetworkWriter& writer, const T* record) {
    writer.WriteBool(record != nullptr);
    if (!record) return;
    std::apply([&](const auto&... field) { (Codec<typename std::decay_t<decltype(field)>::Type>::Write(
                                                 writer, record->*field.Pointer),
                                             ...); },
               Record<T>::Fields);
}

template <NetworkRecord T>
std::shared_ptr<T> ReadRecord(NetworkReader& reader) {
    bool present = reader.ReadBool();
    if (!reader.Ok() || !present) return nullptr;
    auto record = std::make_shared<T>();
    std::apply([&](const auto&... field) {
        ((record.get()->*field.Pointer = Codec<typename std::decay_t<decltype(field)>::Type>::Read(reader)), ...);
    }, Record<T>::Fields);
    if (!reader.Ok()) return nullptr;
    return record;
}

// shared_ptr<T> and shared_ptr<const T> of a record both travel as the record.
template <typename T>
    requires NetworkRecord<std::remove_const_t<T>>
struct Codec<std::shared_ptr<T>> {
    using Plain = std::remove_const_t<T>;
    static constexpr std::string_view Name = Record<Plain>::Name;
    static void Write(NetworkWriter& w, const std::shared_ptr<T>& v) { WriteRecord<Plain>(w, v.get()); }
    static std::shared_ptr<T> Read(NetworkReader& r) { return ReadRecord<Plain>(r); }
};

struct FieldLayout {
    std::string_view Name;
    std::string_view Encoding;
    bool operator==(const FieldLayout&) const = default;
};

// The record's fields with their encodings, in wire order (presence byte not included).
template <NetworkRecord T>
std::vector<FieldLayout> RecordLayout() {
    std::vector<FieldLayout> layout;
    std::apply([&](const auto&... field) {
        (layout.push_back({field.Name, EncodingName<typename std::decay_t<decltype(field)>::Type>()}), ...);
    }, Record<T>::Fields);
    return layout;
}

}  // namespace net
