#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <set>

namespace engine {
namespace {

TEST(Random, SameSeedSameSequenceAndReseedRestarts) {
    Random a(1234), b(1234), c(999);
    bool differs = false;
    std::vector<int> first;
    for (int i = 0; i < 200; ++i) {
        int x = a.Range(0, 1000);
        first.push_back(x);
        EXPECT_EQ(x, b.Range(0, 1000));
        differs = differs || x != c.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
    a.Seed(1234);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(a.Range(0, 1000), first[static_cast<size_t>(i)]);
    }
}

TEST(Random, RangesStayInBoundsAndReachBothEnds) {
    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int x = r.Range(-3, 3);
        ASSERT_GE(x, -3);
        ASSERT_LT(x, 3);
        seen.insert(x);
        float f = r.Range(2.f, 5.f);
        ASSERT_GE(f, 2.f);
        ASSERT_LE(f, 5.f);
        float v = r.Value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
    }
    EXPECT_EQ(seen.size(), 6u);
    // Empty and inverted ranges give the minimum instead of undefined behaviour.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
    // Full int span does not overflow.
    int wide = r.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
}

TEST(Random, KnownFirstValuesForSeed) {
    // Pins the mapping from raw bits to ranges: server, client and replays must agree on what a
    // seed gives, whatever the standard library's distributions do.
    Random r(42);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(r.Range(0, 100));
    EXPECT_EQ(got, (std::vector<int>{6, 24, 50, 62, 81}));
    EXPECT_FLOAT_EQ(r.Value(), 0.094068296f);
    EXPECT_FLOAT_EQ(r.Range(-1.f, 1.f), 0.14914072f);
}

}  // namespace
}  // namespace engine
