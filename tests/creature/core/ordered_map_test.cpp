#include <gtest/gtest.h>

#include <string>

#include "creature/core/ordered_map.h"

namespace creature {
namespace {

// Keys long enough to live on the heap and short enough to live inside the string, across the size at
// which the map starts indexing, through growth, copies and moves.
TEST(OrderedMap, FindsEveryKeyThroughGrowthCopiesAndMoves) {
    OrderedMap<std::string, int> map;
    auto key = [](int i) {
        return i % 2 == 0 ? "k" + std::to_string(i) : "a-long-key-past-the-small-buffer-" + std::to_string(i);
    };
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(map.TryAdd(key(i), i));
        ASSERT_FALSE(map.TryAdd(key(i), -1));
    }
    OrderedMap<std::string, int> copy = map;
    OrderedMap<std::string, int> assigned;
    assigned = copy;
    OrderedMap<std::string, int> moved = std::move(copy);
    for (const OrderedMap<std::string, int>* m : {&map, &assigned, &moved}) {
        ASSERT_EQ(m->size(), 200U);
        for (int i = 0; i < 200; ++i) {
            const int* found = m->Find(key(i));
            ASSERT_NE(found, nullptr) << key(i);
            EXPECT_EQ(*found, i);
        }
        EXPECT_EQ(m->Find("missing"), nullptr);
    }
    map.clear();
    EXPECT_EQ(assigned.Find(key(150)) != nullptr, true);
}

TEST(OrderedMap, SetKeepsThePositionOfAnExistingKey) {
    OrderedMap<std::string, int> map{{"b", 1}, {"a", 2}};
    map.Set("b", 3);
    map["c"] = 4;
    map.Reserve(64);
    EXPECT_EQ(map.At(0), (std::pair<std::string, int>("b", 3)));
    EXPECT_EQ(map.At(2).first, "c");
    EXPECT_EQ(*map.Find("a"), 2);
}

}  // namespace
}  // namespace creature
