#pragma once
// A 128-bit key, kept as its 16 bytes in order. Match keys are these.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace net {

struct Guid {
    std::array<uint8_t, 16> Bytes{};

    bool operator==(const Guid&) const = default;
    bool IsEmpty() const { return *this == Guid{}; }
    // 32 lower-case hex digits, bytes in order; for logs.
    std::string ToHex() const;
};

}  // namespace net

template <>
struct std::hash<net::Guid> {
    size_t operator()(const net::Guid& g) const noexcept {
        size_t h = 1469598103934665603ull;
        for (uint8_t b : g.Bytes) h = (h ^ b) * 1099511628211ull;
        return h;
    }
};
