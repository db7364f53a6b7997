#pragma once
// The stat table of a stat holder, once per object however often Stats
// stands in its chain: the registered stats (name to member, limits) and the
// listed modifications in the order they were added. A stat's base value is
// never stored: it is the current value less what the listed modifications
// of that stat applied.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/NameLess.h"
#include "framework/stats/StatNameMap.h"
#include "framework/stats/StatTable.h"

namespace keld {

class Event;
class Object;
class StatModification;

// Stat names are looked up on every change.
using StatNameLess = NameLess;

class IStats {
public:
    bool modificationsSuspended = false;
    // Set while recomputeStat runs (re-entry guard).
    bool recomputing = false;
    // Changed by Stats only (each stat's own list in statTable follows it).
    std::vector<StatModification*> statModifications;
    // The registered stats, found by name hash: a change looks names up
    // again and again. Written by registerStat and unregisterStat only.
    StatTable statTable;
    // The same by name, in name order, made from statTable when read.
    StatNameMap<float*> statStorage{statTable, &StatTable::Entry::storage};
    StatNameMap<float> statMax{statTable, &StatTable::Entry::max};
    StatNameMap<float> statMin{statTable, &StatTable::Entry::min};

    // The stat's listed modifications in application order.
    virtual std::vector<StatModification*> getStatModifications(std::string_view statName) = 0;
    virtual void registerStat(std::string_view name, float* storage, float min, float max, float initial) = 0;
    // The stat leaves the tables and its property goes; its modifications
    // stay listed (their owner takes them out first).
    virtual void unregisterStat(std::string_view name) = 0;
    virtual void copyStatsFrom(const Object* other) = 0;
    virtual void setStat(std::string_view name, float value) = 0;
    virtual void addToStat(std::string_view name, float delta) = 0;
    virtual void applyStatModification(StatModification* modification) = 0;
    virtual float getStat(std::string_view name) const = 0;
    virtual float getBaseStat(std::string_view name) const = 0;
    virtual float getStatMin(std::string_view name) const = 0;
    virtual float getStatMax(std::string_view name) const = 0;
    virtual float getStatWithoutSource(std::string_view name, std::string_view source) const = 0;
    virtual float getStatWithOnlySource(std::string_view name, std::string_view source) const = 0;
    virtual float previewStat(std::string_view name, bool multiply, float amount) const = 0;
    virtual void recomputeAllStats() = 0;
    virtual void recomputeStat(std::string_view name, StatModification* skipped) = 0;
    virtual void addStatModificationToAll(std::string_view source, bool isPercent, float value, float duration) = 0;
    virtual int32_t addStatModification(std::string_view source, std::string_view statName, bool isPercent,
                                        int32_t order, float value, float duration) = 0;
    virtual int32_t addLinkedStatModification(std::string_view source, std::string_view statName,
                                              Object* linkedObject, std::string_view linkedProperty, bool isPercent,
                                              int32_t order, float scale) = 0;
    virtual void suspendStatModifications() = 0;
    virtual void resumeStatModifications() = 0;
    virtual void unapplyStatModification(StatModification* modification) = 0;
    virtual void removeStatModification(int32_t id) = 0;
    virtual bool removeStatModificationsFrom(std::string_view source) = 0;
    virtual void removeAllStatModifications() = 0;
    virtual void onStatModificationExpired(Event* event) = 0;
    virtual void onLinkedStatChanged(Event* event) = 0;
    virtual void onLinkedObjectDeleted(Event* event) = 0;
    virtual bool hasStatModifications() const = 0;
    virtual bool hasStatModificationFrom(std::string_view source) const = 0;
    virtual bool hasStatModificationFor(std::string_view statName) const = 0;
    virtual int32_t countStatModificationsFrom(std::string_view source) const = 0;
    virtual std::string formatStatText(std::string_view text, std::string_view prefix,
                                       std::string_view suffix) const = 0;
    // Takes out every listed modification with this source and stat, then
    // adds the new one (a refused add still takes the old ones out).
    virtual int32_t replaceStatModification(std::string_view source, std::string_view statName, bool isPercent,
                                            int32_t order, float value, float duration) = 0;

    // The holder's say on its own modifications, by their source name
    // (defaults: accept, nothing); Stats says when each is called.
    virtual bool acceptsStatModification(StatModification* modification, std::string_view source) { return true; }
    virtual void onStatModificationAdded(StatModification* modification, std::string_view source) {}
    virtual void onStatModificationRemoved(StatModification* modification, std::string_view source) {}

    // Adds and removals asked for while a change of this table runs (a
    // recomputation, or another add or removal whose listeners react), in
    // the order asked; they run when the outermost change ends.
    struct PendingChange {
        enum Kind : uint8_t { Add, AddLinked, RemoveId, RemoveSource, RemoveAll, Replace };
        Kind kind;
        StatModification* modification;  // Add, AddLinked, Replace: made, not yet listed
        int32_t id;
        float duration;
        std::string source;
        std::string statName;  // Replace
    };
    std::vector<PendingChange> pendingChanges;
    int32_t changeDepth = 0;

    IStats(const IStats&) = delete;
    IStats& operator=(const IStats&) = delete;

protected:
    IStats() = default;
    ~IStats() = default;
};

}  // namespace keld
