#pragma once
// One declaration per transfer record drives both its writing and its reading:
// the JsonRecord<R> specialisation lists the record's keys in wire order. Keys
// are written in that order; on reading, an absent (or null) key leaves the
// field at its default and a key of the wrong type, or a number out of the
// field's range, makes the whole reply unreadable.

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace services {

using Json = nlohmann::ordered_json;

// A reply or body that does not have the shape of its record.
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class R>
struct JsonRecord;  // specialised per record: static constexpr auto Fields = std::tuple{Key(...), ...};

template <class R, class T>
struct JsonField {
    std::string_view Name;
    T R::*Member;
};

// Key<R>("i", &R::i): also takes the members R inherits.
template <class R, class T, class Base>
constexpr JsonField<R, T> Key(std::string_view name, T Base::*member) {
    return JsonField<R, T>{name, static_cast<T R::*>(member)};
}

template <class T>
concept IsJsonRecord = requires { JsonRecord<T>::Fields; };

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
Json ToJson(const T& value);
template <class T>
void FromJson(const Json& json, T& value, std::string_view where);

namespace detail {

template <class T>
Json ValueToJson(const T& value) {
    if constexpr (IsJsonRecord<T>) {
        return ToJson(value);
    } else if constexpr (IsVector<T>::value) {
        Json array = Json::array();
        for (const auto& item : value) {
            array.push_back(ValueToJson(item));
        }
        return array;
    } else {
        return Json(value);
    }
}

[[noreturn]] inline void Fail(std::string_view where, std::string_view what) {
    throw RecordError(std::string(where) + ": " + std::string(what));
}

template <class T>
void ValueFromJson(const Json& json, T& value, std::string_view where) {
    if constexpr (IsJsonRecord<T>) {
        FromJson(json, value, where);
    } else if constexpr (IsVector<T>::value) {
        if (!json.is_array()) Fail(where, "not an array");
        T items;
        items.reserve(json.size());
        for (const Json& item : json) {
            ValueFromJson(item, items.emplace_back(), where);
        }
        value = std::move(items);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!json.is_string()) Fail(where, "not a string");
        value = json.get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) Fail(where, "not true or false");
        value = json.get<bool>();
    } else {
        static_assert(std::is_integral_v<T>, "transfer records hold strings, truth values, integers, lists and records");
        if (!json.is_number_integer()) Fail(where, "not a whole number");
        if (json.is_number_unsigned()) {
            const auto number = json.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) Fail(where, "out of range");
            value = static_cast<T>(number);
        } else {
            const auto number = json.get<std::int64_t>();
            if (number < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                number > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
                Fail(where, "out of range");
            }
            value = static_cast<T>(number);
        }
    }
}

}  // namespace detail

template <class T>
Json ToJson(const T& value) {
    Json object = Json::object();
    std::apply([&](const auto&... field) { ((object[std::string(field.Name)] = detail::ValueToJson(value.*(field.Member))), ...); },
               JsonRecord<T>::Fields);
    return object;
}

template <class T>
void FromJson(const Json& json, T& value, std::string_view where) {
    if (!json.is_object()) detail::Fail(where, "not an object");
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    const auto found = json.find(field.Name);
                    if (found != json.end() && !found->is_null()) {
                        detail::ValueFromJson(*found, value.*(field.Member), field.Name);
                    }
                }(),
                ...);
        },
        JsonRecord<T>::Fields);
}

// The record's JSON text, as sent.
template <class T>
std::string WriteRecord(const T& value) {
    return ToJson(value).dump();
}

// The whole text read as one record, or nothing (with the reason in error):
// a caller keeps its own data unless the entire text was read.
template <class T>
std::optional<T> ReadRecord(std::string_view text, std::string* error = nullptr) {
    try {
        const Json json = Json::parse(text.begin(), text.end());
        T value{};
        FromJson(json, value, JsonRecord<T>::Name);
        return value;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace services
