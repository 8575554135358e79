#pragma once

#include <cstdint>
#include <string>

namespace arena {

// What the match screen's ping text shows for one round-trip time.
struct PingReadout {
    enum class Look {
        None,    // empty text: colour and size stay as they were
        Normal,  // normal colour and font size
        Bad,     // bad colour and font size
    };
    int32_t PingMilliseconds = 0;  // whole milliseconds, 0 when hidden
    std::string Text;
    Look Style = Look::None;
};

inline constexpr int32_t kPingShownFrom = 30;
inline constexpr int32_t kPingBadFrom = 190;
inline constexpr int32_t kPingShownAtMost = 999;

// Below 30 ms nothing is shown; from there "<ms> ms" capped at 999, in the
// bad look from 190 ms. A round-trip time that is not a number or negative
// counts as 0; a huge one as the largest whole number.
PingReadout ReadPing(bool hidePings, double roundTripMilliseconds);

}  // namespace arena
