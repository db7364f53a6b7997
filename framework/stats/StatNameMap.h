#pragma once
// A read-only map from stat name to one field of the registered stats (their
// storage, minimum or maximum), in name order, drawn from the holder's stat
// table. The map is made the first time someone reads it and brought up to
// date when read after the table changed, so a holder nobody asks by name
// (a shot's weapon copy) never builds one: registering a stat costs one
// table entry, not three tree nodes and their names.
//
// Its nodes behave as the eager map's did: one that stays registered keeps
// its place across changes, so an iterator held over a change stays valid;
// a stat registered after an iteration began is seen only by a read after it.

#include <map>
#include <string>
#include <string_view>

#include "engine/core/object/NameLess.h"
#include "framework/stats/StatTable.h"

namespace keld {

template <class V>
class StatNameMap {
public:
    using Map = std::map<std::string, V, NameLess>;
    using key_type = typename Map::key_type;
    using mapped_type = V;
    using value_type = typename Map::value_type;
    using const_iterator = typename Map::const_iterator;
    using iterator = const_iterator;
    using size_type = typename Map::size_type;
    using Field = V StatTable::Entry::*;

    StatNameMap(const StatTable& table, Field field) : table_(table), field_(field) {}
    StatNameMap(const StatNameMap&) = delete;
    StatNameMap& operator=(const StatNameMap&) = delete;

    const Map& view() const {
        if (seen_ != table_.changeCount()) sync();
        return map_;
    }
    operator const Map&() const { return view(); }

    const_iterator begin() const { return view().begin(); }
    const_iterator end() const { return view().end(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    auto rbegin() const { return view().rbegin(); }
    auto rend() const { return view().rend(); }
    const_iterator find(std::string_view name) const { return view().find(name); }
    size_type count(std::string_view name) const { return view().count(name); }
    bool contains(std::string_view name) const { return table_.find(name) >= 0; }
    const V& at(std::string_view name) const {
        const Map& m = view();
        const auto it = m.find(name);
        // As std::map::at: a missing name is the caller's fault.
        return it == m.end() ? m.at(std::string(name)) : it->second;
    }
    size_type size() const { return table_.size(); }
    bool empty() const { return table_.empty(); }

private:
    void sync() const {
        // Names that left go; the others keep their nodes.
        for (auto it = map_.begin(); it != map_.end();) {
            it = table_.find(it->first) < 0 ? map_.erase(it) : std::next(it);
        }
        for (size_t i = 0; i < table_.size(); ++i) {
            const StatTable::Entry& e = table_[int32_t(i)];
            auto [it, fresh] = map_.try_emplace(e.name, e.*field_);
            if (!fresh) it->second = e.*field_;
        }
        seen_ = table_.changeCount();
    }

    const StatTable& table_;
    const Field field_;
    mutable Map map_;
    // The table's change count the map was made from.
    mutable uint64_t seen_ = 0;
};

}  // namespace keld
