// The path searches' shared node pool, node table and open list.
#include "engine/navigation/SearchNodePool.h"

#include <algorithm>

#include "engine/core/os/Log.h"

namespace keld {

namespace {

constexpr uint64_t kEmptyKey = ~uint64_t(0);
// Twice the most slots a search can touch, a power of two.
constexpr uint32_t kHashedEntries = 65536;

uint32_t mix(uint64_t slot) {
    slot ^= slot >> 33;
    slot *= 0xff51afd7ed558ccdull;
    slot ^= slot >> 33;
    return uint32_t(slot);
}

}  // namespace

SearchNodePool& SearchNodePool::instance() {
    static SearchNodePool* pool = new SearchNodePool();
    return *pool;
}

SearchNodePool::SearchNodePool()
    : nodes_(size_t(kNodeCount)), touched_(size_t(kNodeCount)), open_(size_t(kNodeCount)) {}

void SearchNodePool::begin(uint64_t slotSpace) {
    created_ = 0;
    openCount_ = 0;
    hashed_ = slotSpace > kDirectSlots;
    if (hashed_) {
        if (hashKeys_.empty()) {
            hashKeys_.assign(kHashedEntries, kEmptyKey);
            hashNodes_.assign(kHashedEntries, nullptr);
        }
    } else if (table_.size() < slotSpace) {
        table_.resize(size_t(slotSpace), nullptr);
    }
}

void SearchNodePool::end() {
    for (int32_t i = 0; i < created_; ++i) {
        const uint32_t at = touched_[size_t(i)];
        if (hashed_) {
            hashKeys_[at] = kEmptyKey;
            hashNodes_[at] = nullptr;
        } else {
            table_[at] = nullptr;
        }
    }
    created_ = 0;
    openCount_ = 0;
}

uint32_t SearchNodePool::hashedIndex(uint64_t slot, bool& found) const {
    uint32_t at = mix(slot) & (kHashedEntries - 1);
    while (hashKeys_[at] != kEmptyKey) {
        if (hashKeys_[at] == slot) {
            found = true;
            return at;
        }
        at = (at + 1) & (kHashedEntries - 1);
    }
    found = false;
    return at;
}

SearchNode* SearchNodePool::find(uint64_t slot) const {
    if (!hashed_) return slot < table_.size() ? table_[size_t(slot)] : nullptr;
    bool found = false;
    const uint32_t at = hashedIndex(slot, found);
    return found ? hashNodes_[at] : nullptr;
}

SearchNode* SearchNodePool::create(uint64_t slot) {
    if (created_ >= kNodeCount) return nullptr;
    uint32_t at = 0;
    if (hashed_) {
        bool found = false;
        at = hashedIndex(slot, found);
        hashKeys_[at] = slot;
    } else {
        if (slot >= table_.size()) fatalAssert(false);
        at = uint32_t(slot);
    }
    // Every field a search reads before writing it starts afresh.
    SearchNode* node = &nodes_[size_t(created_)];
    node->direction = 0;
    node->state = SearchNode::kUnvisited;
    node->slot = slot;
    node->place = nullptr;
    node->parent = nullptr;
    node->child = nullptr;
    node->heapIndex = -1;
    node->tableIndex = at;
    if (hashed_)
        hashNodes_[at] = node;
    else
        table_[at] = node;
    touched_[size_t(created_)] = at;
    ++created_;
    return node;
}

int64_t SearchNodePool::occupiedSlots() const {
    int64_t occupied = 0;
    for (const SearchNode* node : table_) occupied += node != nullptr;
    for (const uint64_t key : hashKeys_) occupied += key != kEmptyKey;
    return occupied;
}

void SearchNodePool::open(SearchNode* node, uint64_t key) {
    node->openKey = key;
    if (node->state == SearchNode::kOpen) {
        open_[size_t(node->heapIndex)].key = key;
        siftUp(node->heapIndex);
        siftDown(node->heapIndex);
        return;
    }
    node->state = SearchNode::kOpen;
    node->heapIndex = openCount_;
    open_[size_t(openCount_)] = {key, node};
    ++openCount_;
    siftUp(node->heapIndex);
}

SearchNode* SearchNodePool::pop() {
    if (openCount_ == 0) return nullptr;
    SearchNode* top = open_[0].node;
    --openCount_;
    if (openCount_ > 0) {
        open_[0] = open_[size_t(openCount_)];
        open_[0].node->heapIndex = 0;
        siftDown(0);
    }
    top->heapIndex = -1;
    return top;
}

void SearchNodePool::siftUp(int32_t at) {
    const OpenEntry entry = open_[size_t(at)];
    while (at > 0) {
        const int32_t parent = (at - 1) / 2;
        if (!(entry.key < open_[size_t(parent)].key)) break;
        open_[size_t(at)] = open_[size_t(parent)];
        open_[size_t(at)].node->heapIndex = at;
        at = parent;
    }
    open_[size_t(at)] = entry;
    entry.node->heapIndex = at;
}

void SearchNodePool::siftDown(int32_t at) {
    const OpenEntry entry = open_[size_t(at)];
    for (;;) {
        int32_t child = 2 * at + 1;
        if (child >= openCount_) break;
        if (child + 1 < openCount_ && open_[size_t(child) + 1].key < open_[size_t(child)].key) ++child;
        if (!(open_[size_t(child)].key < entry.key)) break;
        open_[size_t(at)] = open_[size_t(child)];
        open_[size_t(at)].node->heapIndex = at;
        at = child;
    }
    open_[size_t(at)] = entry;
    entry.node->heapIndex = at;
}

}  // namespace keld
