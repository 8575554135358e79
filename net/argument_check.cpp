/*
 * Runs chained checks on one object whose state is a single text, empty while the checks made so
 * far have passed and otherwise describing the first failure. Each check returns the same object,
 * so calls can be strung together and the result read at the end through Ok and Problem. Refusals
 * are worded in Refuse, which the header's templates call as well.
 */
#include "net/argument_check.h"

#include <cmath>

namespace net {

ArgumentCheck& ArgumentCheck::Refuse(std::string_view name, const std::string& why) {
    // The joining space keeps the text from being empty even when name and why are, so a refusal
    // turns Ok false.
    if (Ok()) _problem = std::string(name) + " " + why;
    return *this;
}

ArgumentCheck& ArgumentCheck::Finite(std::string_view name, float value) {
    if (Ok() && !std::isfinite(value)) Refuse(name, "is not a finite number");
    return *this;
}

ArgumentCheck& ArgumentCheck::Finite(std::string_view name, const glm::vec3& value) {
    if (Ok() && !(std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z)))
        Refuse(name, "is not a finite vector");
    return *this;
}

ArgumentCheck& ArgumentCheck::Rotation(std::string_view name, const glm::quat& value) {
    if (!Ok()) return *this;
    if (!(std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z) && std::isfinite(value.w)))
        return Refuse(name, "is not a finite rotation");
    // Squares of huge components overflow to infinity: such a value is no rotation either.
    const double lengthSquared = static_cast<double>(value.x) * value.x + static_cast<double>(value.y) * value.y +
                                 static_cast<double>(value.z) * value.z + static_cast<double>(value.w) * value.w;
    // Compares the squared length, so the limit is a length of about 1e-6: an all-zero quaternion
    // is refused, while (0, 0, 0, 0.001) gives 1e-6 and passes.
    if (!(lengthSquared > 1e-12)) return Refuse(name, "is too short to be a rotation");
    return *this;
}

ArgumentCheck& ArgumentCheck::Length(std::string_view name, std::string_view text, size_t maxBytes) {
    if (Ok() && text.size() > maxBytes)
        Refuse(name, "has " + std::to_string(text.size()) + " bytes, more than " + std::to_string(maxBytes));
    return *this;
}

ArgumentCheck& ArgumentCheck::Length(std::string_view name, const std::optional<std::string>& text, size_t maxBytes) {
    return text ? Length(name, std::string_view(*text), maxBytes) : *this;
}

ArgumentCheck& ArgumentCheck::CountOf(std::string_view name, size_t count, size_t maxItems) {
    if (Ok() && count > maxItems)
        Refuse(name, "has " + std::to_string(count) + " items, more than " + std::to_string(maxItems));
    return *this;
}

}  // namespace net
