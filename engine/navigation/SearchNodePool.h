#pragma once
// The nodes every path search takes, from one process-wide pool: 30,000
// nodes made once, a table from each place of the search space to its node,
// the list of the slots a search touched (so the table is emptied by that
// list, never cleared whole) and the open list. A search stops at a budget
// of 6,000 nodes.
//
// Searches run on the game thread, one at a time: the pool is unguarded.

#include <cstdint>
#include <vector>

#include "engine/core/math/Random.h"

namespace keld {

struct SearchNode {
    // Costs of the mesh and waypoint-graph searches, in thousandths of a
    // ground unit.
    int32_t g = 0;
    int32_t h = 0;
    int32_t f = 0;
    // Costs of the grid search, in cells; on a rebuilt grid route the length
    // of the link to the node's child.
    float gCells = 0.0f;
    float hCells = 0.0f;
    float fCells = 0.0f;
    float linkLength = 0.0f;
    uint8_t direction = 0;  // the grid move that reached the node; 100 for the start
    uint8_t state = 0;      // kUnvisited, kOpen, kClosed
    uint64_t slot = 0;      // the node's place in the search space
    const void* place = nullptr;  // the zone it opens into, or the graph node it stands for
    PointXZ position;             // ground x and z (grid: column and row)
    SearchNode* parent = nullptr;
    SearchNode* child = nullptr;

    // Open-list bookkeeping: the cost in the high half, the order among
    // equal costs in the low half; the smallest key pops first.
    uint64_t openKey = 0;
    int32_t heapIndex = -1;
    uint32_t tableIndex = 0;  // where the node table keeps it

    static constexpr uint8_t kUnvisited = 0;
    static constexpr uint8_t kOpen = 1;
    static constexpr uint8_t kClosed = 2;
};

class SearchNodePool {
public:
    static constexpr int32_t kNodeCount = 30000;
    static constexpr int32_t kBudget = 6000;
    // Slot spaces up to this many slots get a table with one entry per slot;
    // larger ones (huge grids, hostile data) a fixed-size hashed table.
    static constexpr uint64_t kDirectSlots = uint64_t(1) << 22;

    // Made on first use and never destroyed.
    static SearchNodePool& instance();

    // Prepares a search over `slotSpace` slots. Every search ends with end().
    void begin(uint64_t slotSpace);
    // Empties exactly the slots the search touched.
    void end();

    // The node at the slot, or null.
    SearchNode* find(uint64_t slot) const;
    // The next node (node i is the i-th made by this search) at the slot,
    // with no links, unvisited; its costs and position are the caller's to
    // set. Null when the pool is used up.
    SearchNode* create(uint64_t slot);
    int32_t created() const { return created_; }
    bool overBudget(int32_t mostNew) const { return created_ >= kBudget - mostNew; }
    // Slots that hold a node now: 0 between searches.
    int64_t occupiedSlots() const;

    // The open list: pops the smallest key. Opening a node that is open
    // already moves it to its new key.
    void open(SearchNode* node, uint64_t key);
    SearchNode* pop();
    bool openEmpty() const { return openCount_ == 0; }

    // Keys: a cost (thousandths, or cells) above an order among equal costs.
    static uint64_t key(int32_t cost, uint32_t order) {
        return (uint64_t(uint32_t(cost) ^ 0x80000000u) << 32) | order;
    }
    static uint64_t key(float cost, uint32_t order) {
        uint32_t bits = 0;
        static_assert(sizeof bits == sizeof cost);
        __builtin_memcpy(&bits, &cost, sizeof bits);
        bits = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);  // ordered as the floats are
        return (uint64_t(bits) << 32) | order;
    }
    // The order of a node opened or improved by expansion number `expansion`
    // as the `gathered`-th of that expansion: earlier expansions first, and
    // within one the node gathered last first. Expansions never reach 2^16.
    static uint32_t gatherOrder(int64_t expansion, int32_t gathered) {
        return (uint32_t(expansion & 0xffff) << 16) | uint32_t(0xffff - (gathered & 0xffff));
    }
    // The node opened last first.
    static uint32_t latestFirst(uint64_t opened) { return 0xffffffffu - uint32_t(opened); }

    // Scratch for searches that build a list backward.
    std::vector<PointXZ>& scratchPoints() { return scratch_; }

private:
    SearchNodePool();
    struct OpenEntry {
        uint64_t key;
        SearchNode* node;
    };
    void siftUp(int32_t at);
    void siftDown(int32_t at);
    uint32_t hashedIndex(uint64_t slot, bool& found) const;

    std::vector<SearchNode> nodes_;
    std::vector<uint32_t> touched_;  // table index of node i
    int32_t created_ = 0;
    bool hashed_ = false;
    std::vector<SearchNode*> table_;  // direct: one entry per slot
    std::vector<uint64_t> hashKeys_;  // hashed: slot of each entry, or kEmptyKey
    std::vector<SearchNode*> hashNodes_;
    std::vector<OpenEntry> open_;
    int32_t openCount_ = 0;
    std::vector<PointXZ> scratch_;
};

// Ends the pool's search when it goes out of scope, whatever the way out.
class SearchScope {
public:
    explicit SearchScope(uint64_t slotSpace) : pool_(SearchNodePool::instance()) { pool_.begin(slotSpace); }
    ~SearchScope() { pool_.end(); }
    SearchScope(const SearchScope&) = delete;
    SearchScope& operator=(const SearchScope&) = delete;
    SearchNodePool& pool() { return pool_; }

private:
    SearchNodePool& pool_;
};

}  // namespace keld
