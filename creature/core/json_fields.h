#pragma once
// Field readers shared by the creature data loaders. A missing key (or a JSON null) reads as "not
// given"; a key of the wrong JSON type is a DataError naming the key, never a silent default.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace creature::VorpelCore::VorpelMixer::JsonFields {

using Json = nlohmann::ordered_json;

// Parses text into JSON; malformed text is a DataError naming `what`.
Json Parse(std::string_view text, std::string_view what);

// The member under key, or nullptr when obj is no object, lacks the key or holds null there.
const Json* Member(const Json& obj, std::string_view key);

// Requires obj to be a JSON object; `what` names it in the error.
void RequireObject(const Json& obj, std::string_view what);

// Text; missing reads as empty. A number or bool is an error (use AnyAsText where any type is text).
std::string Text(const Json& obj, std::string_view key);
// Any JSON value held as text: strings as they are, other values in their JSON form.
std::string AnyAsText(const Json& obj, std::string_view key);

std::optional<double> Number(const Json& obj, std::string_view key);
// A number as a 32-bit float; values outside the float range are errors.
std::optional<float> Float(const Json& obj, std::string_view key);
// A number truncated towards zero to a 32-bit integer; values outside that range are errors.
std::optional<int32_t> Whole(const Json& obj, std::string_view key);
std::optional<bool> Bool(const Json& obj, std::string_view key);

float ToFloat(double value, std::string_view key);
int32_t ToWhole(double value, std::string_view key);

// The array under key or nullptr when missing; any other type is an error.
const Json* Array(const Json& obj, std::string_view key);
// The object under key or nullptr when missing; any other type is an error.
const Json* Object(const Json& obj, std::string_view key);

}  // namespace creature::VorpelCore::VorpelMixer::JsonFields
