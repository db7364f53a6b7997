#include "framework/stats/StatTable.h"

namespace keld {

uint32_t StatTable::hashName(std::string_view name) {
    uint32_t h = 2166136261u;
    for (const char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

int32_t StatTable::find(std::string_view name, uint32_t hash) const {
    if (index_.empty()) return -1;
    const size_t mask = index_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const int32_t i = index_[at];
        if (i < 0) return -1;
        const Entry& e = entries_[size_t(i)];
        if (e.hash == hash && sameName(e.name, name)) return i;
    }
}

int32_t StatTable::set(std::string_view name, float* storage, float min, float max) {
    ++changes_;
    const uint32_t hash = hashName(name);
    int32_t i = find(name, hash);
    if (i < 0) {
        i = int32_t(entries_.size());
        // A holder registers a few dozen stats one by one: start with room
        // for some, so the entries move a few times, not at every doubling.
        if (entries_.empty()) entries_.reserve(16);
        Entry& e = entries_.emplace_back();
        e.name.assign(name);
        e.hash = hash;
        if (index_.size() < 2 * entries_.size()) {
            rebuildIndex();
        } else {
            const size_t mask = index_.size() - 1;
            size_t at = hash & mask;
            while (index_[at] >= 0) at = (at + 1) & mask;
            index_[at] = i;
        }
    }
    Entry& e = entries_[size_t(i)];
    e.storage = storage;
    e.min = min;
    e.max = max;
    e.property = nullptr;
    e.propertyStamp = 0;
    return i;
}

bool StatTable::remove(std::string_view name) {
    const int32_t i = find(name);
    if (i < 0) return false;
    ++changes_;
    entries_.erase(entries_.begin() + i);
    rebuildIndex();
    return true;
}

void StatTable::rebuildIndex() {
    size_t n = 8;
    while (n < 2 * entries_.size()) n *= 2;
    index_.assign(n, -1);
    const size_t mask = n - 1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        size_t at = entries_[i].hash & mask;
        while (index_[at] >= 0) at = (at + 1) & mask;
        index_[at] = int32_t(i);
    }
}

}  // namespace keld
