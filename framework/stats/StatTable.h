#pragma once
// The registered stats of a holder by name: a flat table of entries found
// through an open-addressed index of the names' hashes, so that a change
// finds its stat without a search of a string-keyed tree. Entries keep the
// order they were added in; taking one out moves the later ones down, so an
// index kept elsewhere is checked against the entry's name (holds).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/NameLess.h"

namespace keld {

class Property;
class StatModification;

class StatTable {
public:
    struct Entry {
        std::string name;
        float* storage = nullptr;
        float min = 0.0f;
        float max = 0.0f;
        uint32_t hash = 0;
        // The holder's property of the stat as last found, with the holder's
        // property-removal count at that time plus one (0: never found).
        mutable Property* property = nullptr;
        mutable uint32_t propertyStamp = 0;
        // The holder's listed modifications of this stat, in list order
        // (the holder keeps it).
        mutable std::vector<StatModification*> modifications;
    };

    // 32-bit FNV-1a of the name's bytes.
    static uint32_t hashName(std::string_view name);

    // The entry's index, or -1.
    int32_t find(std::string_view name) const { return find(name, hashName(name)); }
    int32_t find(std::string_view name, uint32_t hash) const;
    // Adds the entry, or replaces the storage and limits of the one of that
    // name (its property is found again); its index.
    int32_t set(std::string_view name, float* storage, float min, float max);
    // False when no entry has the name.
    bool remove(std::string_view name);

    // Whether index i is the entry of that name (an index kept from earlier).
    bool holds(int32_t i, std::string_view name) const {
        return i >= 0 && size_t(i) < entries_.size() && sameName(entries_[size_t(i)].name, name);
    }
    const Entry& operator[](int32_t i) const { return entries_[size_t(i)]; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Goes up with every set and removal: readers that keep something made
    // from the table know when to make it again.
    uint64_t changeCount() const { return changes_; }

private:
    void rebuildIndex();

    std::vector<Entry> entries_;
    // Entry indexes, -1 for a free place; a power of two at least twice the
    // entries, so that a probe ends at a free place.
    std::vector<int32_t> index_;
    uint64_t changes_ = 0;
};

}  // namespace keld
