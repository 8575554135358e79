/*
 * Checks two free functions with tables of cases: ReadPing, which turns a round trip time into a
 * text, a look and a whole number of milliseconds, and CyclePrefabIndex, which steps an index
 * around a list.
 */
#include "arena/ping_readout.h"
#include "arena/prefab_cycle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace arena {
namespace {

using Look = PingReadout::Look;

// Below 30 ms nothing is shown, and from 190 ms the look is Bad. The text stops at 999 while the
// number goes on, so 1500 gives both. Infinity and 1e300 are held at the int32_t maximum, since
// casting them directly is undefined.
TEST(PingReadout, FollowsTheRoundTripTime) {
    struct Case {
        bool Hide;
        double Milliseconds;
        const char* Text;
        Look Style;
        int32_t Ping;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {false, 29.0, "", Look::None, 29},
        {false, 29.99, "", Look::None, 29},  // whole part, not rounded
        {false, 30.0, "30 ms", Look::Normal, 30},
        {false, 189.9, "189 ms", Look::Normal, 189},
        {false, 190.0, "190 ms", Look::Bad, 190},
        {false, 999.0, "999 ms", Look::Bad, 999},
        {false, 1500.0, "999 ms", Look::Bad, 1500},
        {true, 1500.0, "", Look::None, 0},
        {false, -5.0, "", Look::None, 0},
        {false, std::nan(""), "", Look::None, 0},
        {false, inf, "999 ms", Look::Bad, std::numeric_limits<int32_t>::max()},
        {false, 1e300, "999 ms", Look::Bad, std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) {
        const PingReadout readout = ReadPing(c.Hide, c.Milliseconds);
        EXPECT_EQ(readout.Text, c.Text) << c.Milliseconds;
        EXPECT_EQ(readout.Style, c.Style) << c.Milliseconds;
        EXPECT_EQ(readout.PingMilliseconds, c.Ping) << c.Milliseconds;
    }
}

// Indices outside the list are brought back into it: 7 of 3 forward gives 0, and -1 of 3 back
// gives 2. An empty list gives 0, where a modulo by its count would divide by zero.
TEST(PrefabCycle, WrapsAtBothEnds) {
    struct Case {
        int Index, Count;
        bool Forward;
        int Expected;
    };
    const Case cases[] = {
        {0, 3, false, 2}, {2, 3, true, 0}, {1, 3, true, 2}, {1, 3, false, 0},  {0, 1, true, 0},
        {0, 1, false, 0}, {0, 0, true, 0}, {7, 3, true, 0}, {-1, 3, false, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CyclePrefabIndex(c.Index, c.Count, c.Forward), c.Expected)
            << c.Index << " of " << c.Count << (c.Forward ? " forward" : " back");
    }
}

}  // namespace
}  // namespace arena
