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

// Copies share one storage; whichever copy changes first takes its own, and the other keeps what
// it had. Reading (iteration, a const look-up) never copies.
TEST(SharedOrderedMap, CopiesShareUntilOneChanges) {
    SharedOrderedMap<std::string, int> store{{"a", 1}, {"b", 2}};
    SharedOrderedMap<std::string, int> taken = store;
    EXPECT_EQ(taken.Identity(), store.Identity());
    EXPECT_TRUE(store.Shared());
    int sum = 0;
    for (const auto& [key, value] : taken) sum += value;
    EXPECT_EQ(sum, 3);
    EXPECT_EQ(taken.Identity(), store.Identity());

    struct Change {
        const char* what;
        void (*change)(SharedOrderedMap<std::string, int>&);
    };
    const Change changes[] = {
        {"Set", [](auto& m) { m.Set("a", 10); }},
        {"TryAdd", [](auto& m) { m.TryAdd("c", 3); }},
        {"operator[]", [](auto& m) { m["b"] = 20; }},
        {"Find for writing", [](auto& m) { *m.Find("a") = 10; }},
        {"clear", [](auto& m) { m.clear(); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        SharedOrderedMap<std::string, int> copy = store;
        c.change(copy);
        EXPECT_NE(copy.Identity(), store.Identity());
        EXPECT_EQ(store.size(), 2U);
        EXPECT_EQ(*store.Find("a"), 1);
        EXPECT_EQ(*store.Find("b"), 2);
        EXPECT_FALSE(store.Contains("c"));
    }
    // A look-up of a missing key for writing changes nothing, so nothing is copied.
    SharedOrderedMap<std::string, int> copy = store;
    EXPECT_EQ(copy.Find("missing"), nullptr);
    EXPECT_EQ(copy.Identity(), store.Identity());
    // A map nobody shares changes in place.
    SharedOrderedMap<std::string, int> alone{{"x", 1}};
    const void* before = alone.Identity();
    alone.Set("y", 2);
    EXPECT_EQ(alone.Identity(), before);
    EXPECT_EQ(alone.At(1).first, "y");
    const SharedOrderedMap<std::string, int> none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.Find("x"), nullptr);
    EXPECT_EQ(none.begin(), none.end());
}

}  // namespace
}  // namespace creature
