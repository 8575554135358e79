#include "arena/ping_readout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace arena {

PingReadout ReadPing(bool hidePings, double roundTripMilliseconds) {
    PingReadout readout;
    if (hidePings)
        return readout;
    // The figure comes from the transport: keep the cast to int defined
    // (not a number and negatives fail the comparison, infinity is capped).
    double whole = 0.0;
    if (roundTripMilliseconds > 0.0)
        whole = std::min(std::floor(roundTripMilliseconds),
                         static_cast<double>(std::numeric_limits<int32_t>::max()));
    readout.PingMilliseconds = static_cast<int32_t>(whole);
    if (readout.PingMilliseconds < kPingShownFrom)
        return readout;
    readout.Text = std::to_string(std::min(readout.PingMilliseconds, kPingShownAtMost)) + " ms";
    readout.Style =
        readout.PingMilliseconds < kPingBadFrom ? PingReadout::Look::Normal : PingReadout::Look::Bad;
    return readout;
}

}  // namespace arena
