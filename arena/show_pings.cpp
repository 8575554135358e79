/*
 * Counts a timer down on each update and, at the first fixed step after it runs out, turns the
 * round-trip time into text, colour and size.
 */
#include "arena/show_pings.h"

#include "engine/scene/world.h"

namespace arena {

void ShowPings::Update() {
    _pingRefresh -= World().DeltaTime();
}

void ShowPings::FixedUpdate() {
    if (_pingRefresh > 0.0f)
        return;
    Refresh();
    _pingRefresh = 1.0f;
}

void ShowPings::Refresh() {
    const double rtt = RoundTripMilliseconds ? RoundTripMilliseconds() : 0.0;
    const PingReadout readout = ReadPing(HidePings, rtt);
    // While pings are hidden, Ping() keeps its last value.
    if (!HidePings)
        _ping = readout.PingMilliseconds;
    _text = readout.Text;
    if (readout.Style == PingReadout::Look::Normal) {
        _color = NormalColor;
        _fontSize = FontSizeNormal;
    } else if (readout.Style == PingReadout::Look::Bad) {
        _color = BadColor;
        _fontSize = FontSizeBad;
    }
}

}  // namespace arena
