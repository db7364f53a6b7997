// The search-node pool: the open list's order and the table emptied by the
// touched slots, direct or hashed.
#include <gtest/gtest.h>

#include <vector>

#include "engine/navigation/SearchNodePool.h"

namespace keld {
namespace {

TEST(SearchNodePool, OpenListPopsInTheSearchOrder) {
    SearchScope scope(64);
    SearchNodePool& pool = scope.pool();
    std::vector<SearchNode*> nodes;
    for (int i = 0; i < 7; ++i) nodes.push_back(pool.create(uint64_t(i)));
    // Expansion 1 gathers 0, 1, 2 (f 10, 5, 10); expansion 2 gathers 3, 4 (f 10, 5).
    pool.open(nodes[0], SearchNodePool::key(10, SearchNodePool::gatherOrder(1, 0)));
    pool.open(nodes[1], SearchNodePool::key(5, SearchNodePool::gatherOrder(1, 1)));
    pool.open(nodes[2], SearchNodePool::key(10, SearchNodePool::gatherOrder(1, 2)));
    pool.open(nodes[3], SearchNodePool::key(10, SearchNodePool::gatherOrder(2, 0)));
    pool.open(nodes[4], SearchNodePool::key(5, SearchNodePool::gatherOrder(2, 1)));
    // Improved in expansion 3: node 0 drops to f 4.
    pool.open(nodes[0], SearchNodePool::key(4, SearchNodePool::gatherOrder(3, 0)));
    // Expansion 4 gathers 5 and then 6, both of f 20.
    pool.open(nodes[5], SearchNodePool::key(20, SearchNodePool::gatherOrder(4, 0)));
    pool.open(nodes[6], SearchNodePool::key(20, SearchNodePool::gatherOrder(4, 1)));
    std::vector<SearchNode*> popped;
    while (SearchNode* n = pool.pop()) popped.push_back(n);
    // Lowest f; among equal f the earlier expansion; within one, the last gathered.
    EXPECT_EQ(popped, (std::vector<SearchNode*>{nodes[0], nodes[1], nodes[4], nodes[2], nodes[3], nodes[6], nodes[5]}));
    EXPECT_EQ(nodes[2]->state, SearchNode::kOpen) << "pop leaves the state to the search";
}

TEST(SearchNodePool, FloatKeysOrderAsTheFloats) {
    const float costs[] = {-3.5f, -0.0f, 0.0f, 1e-30f, 0.25f, 7.0f, 1e9f};
    for (size_t i = 0; i + 1 < std::size(costs); ++i)
        EXPECT_LE(SearchNodePool::key(costs[i], 5), SearchNodePool::key(costs[i + 1], 5)) << costs[i];
    EXPECT_LT(SearchNodePool::key(-1, 0), SearchNodePool::key(0, 0));
    EXPECT_LT(SearchNodePool::key(INT32_MAX - 1, 9), SearchNodePool::key(INT32_MAX, 0));
    EXPECT_LT(SearchNodePool::key(3, SearchNodePool::latestFirst(8)), SearchNodePool::key(3, SearchNodePool::latestFirst(7)));
}

TEST(SearchNodePool, EverySearchEmptiesItsSlots) {
    for (const uint64_t space : {uint64_t(100), SearchNodePool::kDirectSlots + 1}) {
        {
            SearchScope scope(space);
            SearchNodePool& pool = scope.pool();
            for (uint64_t slot = 0; slot < 50; ++slot) {
                SearchNode* n = pool.create(slot * 2 + (space > 100 ? uint64_t(1) << 40 : 0));
                ASSERT_NE(n, nullptr);
            }
            EXPECT_EQ(pool.created(), 50);
            EXPECT_EQ(pool.occupiedSlots(), 50);
            EXPECT_EQ(pool.find(space > 100 ? (uint64_t(1) << 40) + 98 : 98)->slot, space > 100 ? (uint64_t(1) << 40) + 98 : 98);
            EXPECT_EQ(pool.find(space > 100 ? (uint64_t(1) << 40) + 99 : 99), nullptr);
            EXPECT_FALSE(pool.overBudget(5900));
            EXPECT_TRUE(pool.overBudget(5950));
        }
        EXPECT_EQ(SearchNodePool::instance().occupiedSlots(), 0) << space;
    }
}

}  // namespace
}  // namespace keld
