#pragma once
// One way for command handlers to check what a peer sent. The reader already
// bounds strings and lists and refuses bad bools; what only the handler knows
// (which floats must be finite, an enumeration's range, how long a name may
// be, what an index points into) is checked here, the same way everywhere:
//
//   void Player::HandleCmdAim(engine::Vector3 at, int32_t slot) {
//       if (!AcceptArguments(net::ArgumentCheck().Finite("at", at).Index("slot", slot, kSlots))) return;
//       ...
//   }
//
// The first failed check is kept; the later ones do nothing. A handler that
// refuses this way costs the sender like a malformed message.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace net {

class ArgumentCheck {
public:
    ArgumentCheck& Finite(std::string_view name, float value);
    ArgumentCheck& Finite(std::string_view name, const glm::vec3& value);
    // A rotation: finite, and long enough to be normalised.
    ArgumentCheck& Rotation(std::string_view name, const glm::quat& value);

    // lowest <= value <= highest.
    template <std::integral T>
    ArgumentCheck& Range(std::string_view name, T value, int64_t lowest, int64_t highest) {
        if (!Ok()) return *this;
        if (std::cmp_less(value, lowest) || std::cmp_greater(value, highest))
            return Refuse(name, "is " + std::to_string(value) + ", outside " + std::to_string(lowest) + ".." +
                                    std::to_string(highest));
        return *this;
    }
    // lowest <= value <= highest; not a number is outside every range.
    template <std::floating_point T>
    ArgumentCheck& Range(std::string_view name, T value, double lowest, double highest) {
        if (!Ok()) return *this;
        if (!(value >= lowest && value <= highest))
            return Refuse(name, "is " + std::to_string(value) + ", outside " + std::to_string(lowest) + ".." +
                                    std::to_string(highest));
        return *this;
    }
    // An enumeration between its first and last member (both included).
    template <typename E>
        requires std::is_enum_v<E>
    ArgumentCheck& Enum(std::string_view name, E value, E first, E last) {
        using U = std::underlying_type_t<E>;
        return Range(name, static_cast<U>(value), static_cast<int64_t>(static_cast<U>(first)),
                     static_cast<int64_t>(static_cast<U>(last)));
    }
    // At most maxBytes bytes of UTF-8; an absent string passes.
    ArgumentCheck& Length(std::string_view name, std::string_view text, size_t maxBytes);
    ArgumentCheck& Length(std::string_view name, const std::string& text, size_t maxBytes) {
        return Length(name, std::string_view(text), maxBytes);
    }
    ArgumentCheck& Length(std::string_view name, const std::optional<std::string>& text, size_t maxBytes);
    // At most maxItems items; an absent list passes.
    template <typename T>
    ArgumentCheck& Count(std::string_view name, const std::optional<std::vector<T>>& list, size_t maxItems) {
        return list ? CountOf(name, list->size(), maxItems) : *this;
    }
    // 0 <= index < size.
    template <std::integral T>
    ArgumentCheck& Index(std::string_view name, T index, size_t size) {
        if (!Ok()) return *this;
        if (std::cmp_less(index, 0) || std::cmp_greater_equal(index, size))
            return Refuse(name, "is " + std::to_string(index) + ", not an index below " + std::to_string(size));
        return *this;
    }

    bool Ok() const { return _problem.empty(); }
    // What failed first, for the log: "<name> <why>".
    const std::string& Problem() const { return _problem; }

private:
    ArgumentCheck& Refuse(std::string_view name, const std::string& why);
    ArgumentCheck& CountOf(std::string_view name, size_t count, size_t maxItems);

    std::string _problem;
};

}  // namespace net
