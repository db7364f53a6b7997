// A small map of unit numbers to values, sorted by unit number, on a vector
// that keeps its capacity: a behaviour's records of answered attackers and
// sent allies change every few frames and must not touch the heap in a
// steady battle.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace keld {

class UnitNumberMap {
public:
    using Entry = std::pair<int32_t, int32_t>;
    using iterator = std::vector<Entry>::iterator;

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    size_t count(int32_t unit) const { return found(unit) ? 1 : 0; }

    iterator find(int32_t unit) {
        const iterator at = lower(unit);
        return at != entries_.end() && at->first == unit ? at : entries_.end();
    }
    void erase(iterator at) { entries_.erase(at); }
    int32_t& operator[](int32_t unit) {
        iterator at = lower(unit);
        if (at == entries_.end() || at->first != unit) at = entries_.insert(at, Entry{unit, 0});
        return at->second;
    }

private:
    iterator lower(int32_t unit) {
        return std::lower_bound(entries_.begin(), entries_.end(), unit,
                                [](const Entry& e, int32_t u) { return e.first < u; });
    }
    bool found(int32_t unit) const {
        const auto at = std::lower_bound(entries_.begin(), entries_.end(), unit,
                                         [](const Entry& e, int32_t u) { return e.first < u; });
        return at != entries_.end() && at->first == unit;
    }

    std::vector<Entry> entries_;
};

}  // namespace keld
