#pragma once
// Named float stats with limits, changed through stat modifications. Each
// stat is a float member registered by name and bound as the float property
// of that name, so readers and listeners of properties see it; every change
// of a registered stat through the float property is clamped to its limits.
// The table's own changes of a stat nobody observes (no property or change
// listener) write the member and the property's last told value as the float
// change would, without its look-ups; an observed one goes through the float
// change (and so through any override of setFloatProperty).
//
// Application order: a stat's modifications are grouped by order key (the
// order, or -2 for a percent one of order -1) in ascending key, in list order
// within a group; a group's flat changes apply one after another, then its
// percentages are summed and applied once, recorded on its last percent
// modification. Every step is clamped.
//
// Adds and removals asked for while a change of the table runs (listeners
// of a stat react to it) wait and run in order when the outermost change
// ends, so the derived base value never drifts; an add returns its id at once.
//
// Hooks (IStats'): every add path asks acceptsStatModification before the modification
// is applied (a refused one is destroyed; an add that ran at once returns -1),
// and tells onStatModificationAdded once it is listed and applied; every
// removal path tells onStatModificationRemoved once it is taken back and out
// of the list, one modification at a time, so a hook counting by source sees
// the count after each change. Changes a hook asks for wait like any other.
// The destructor tells nothing.
//
// Rows: Stats<Object>, Stats<GameBehavior<EventDispatcher>>.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/object/Object.h"
#include "framework/behaviour/GameBehavior.h"
#include "framework/stats/IStats.h"
#include "framework/stats/StatModification.h"

namespace keld {

template <class Base>
class Stats : public Base, public virtual IStats {
public:
    template <class... A>
    explicit Stats(A&&... a) : Base(std::forward<A>(a)...) {
        constructStats();
    }
    // Listed modifications are destroyed (deferred) without being taken
    // back; the object's delayed calls and animations end.
    ~Stats() override;

    // The clamp of registered stats in front of the base's float change.
    bool setFloatProperty(std::string_view name, float value, bool force = false) override;

    std::vector<StatModification*> getStatModifications(std::string_view statName) override;
    void registerStat(std::string_view name, float* storage, float min, float max, float initial) override;
    void unregisterStat(std::string_view name) override;
    void copyStatsFrom(const Object* other) override;
    void setStat(std::string_view name, float value) override;
    void addToStat(std::string_view name, float delta) override;
    void applyStatModification(StatModification* modification) override;
    float getStat(std::string_view name) const override;
    float getBaseStat(std::string_view name) const override;
    float getStatMin(std::string_view name) const override;
    float getStatMax(std::string_view name) const override;
    float getStatWithoutSource(std::string_view name, std::string_view source) const override;
    float getStatWithOnlySource(std::string_view name, std::string_view source) const override;
    float previewStat(std::string_view name, bool multiply, float amount) const override;
    void recomputeAllStats() override;
    void recomputeStat(std::string_view name, StatModification* skipped) override;
    void addStatModificationToAll(std::string_view source, bool isPercent, float value, float duration) override;
    int32_t addStatModification(std::string_view source, std::string_view statName, bool isPercent, int32_t order,
                                float value, float duration) override;
    int32_t addLinkedStatModification(std::string_view source, std::string_view statName, Object* linkedObject,
                                      std::string_view linkedProperty, bool isPercent, int32_t order,
                                      float scale) override;
    void suspendStatModifications() override;
    void resumeStatModifications() override;
    void unapplyStatModification(StatModification* modification) override;
    void removeStatModification(int32_t id) override;
    bool removeStatModificationsFrom(std::string_view source) override;
    void removeAllStatModifications() override;
    void onStatModificationExpired(Event* event) override;
    void onLinkedStatChanged(Event* event) override;
    void onLinkedObjectDeleted(Event* event) override;
    bool hasStatModifications() const override;
    bool hasStatModificationFrom(std::string_view source) const override;
    bool hasStatModificationFor(std::string_view statName) const override;
    int32_t countStatModificationsFrom(std::string_view source) const override;
    std::string formatStatText(std::string_view text, std::string_view prefix,
                               std::string_view suffix) const override;
    int32_t replaceStatModification(std::string_view source, std::string_view statName, bool isPercent,
                                    int32_t order, float value, float duration) override;

private:
    void constructStats();
    StatModification* makeModification(std::string_view source, std::string_view statName, bool isPercent,
                                       int32_t order, float value);
    using StatEntry = StatTable::Entry;
    // Runs the change now, or queues it while another change runs.
    void runChange(PendingChange change);
    // The same without building the queued record unless it must wait.
    template <class Now, class Later>
    void runOrQueue(Now&& now, Later&& later);
    void applyChange(PendingChange& change);
    void runPendingChanges();
    // False when the holder refused it (then destroyed).
    bool addNow(StatModification* modification, float duration);
    bool addLinkedNow(StatModification* modification);
    // Whether a modification of this id is listed.
    bool isListed(int32_t id) const;
    void removeNow(StatModification* modification);
    // With a stat name only the modifications of that source and stat.
    void removeFromNow(std::string_view source, const std::string* statName);
    void removeAllNow();
    float preview(std::string_view name, int filter, std::string_view source) const;
    // The registered stat of that name, or null. Entries move when stats
    // are registered or unregistered: one held across a float change that
    // told listeners is found again.
    const StatEntry* slotFor(std::string_view name) const;
    // The modification's stat, by the index it keeps.
    const StatEntry* slotOf(StatModification* modification) const;
    // The stat's property, found again after a property left the object.
    Property* propertyOf(const StatEntry& stat) const;
    // setStat's float change of a registered stat (forced: the one a removal
    // forces). When nobody observes the property it writes the member as the
    // float change would, without the look-ups, and returns false; true when
    // it went through the float change (listeners may have run).
    bool writeStat(const StatEntry& stat, std::string_view name, float value, bool force);
    // applyStatModification and recomputeStat on a stat found already (null:
    // not registered).
    void applyTo(const StatEntry*& stat, std::string_view name, StatModification* modification);
    void recomputeSlot(const StatEntry* stat, std::string_view name, StatModification* skipped);
    float baseOf(const StatEntry* stat, std::string_view name) const;
    // Into and out of the list and the stat's own list (every change of the
    // list goes through these).
    void list(StatModification* modification);
    void unlist(StatModification* modification);

    // Plain modifications taken back are kept for the next adds (a blow's
    // one-hit changes come and go on every hit): a warm add allocates
    // nothing. Each one kept gets a new id when it is used again.
    static constexpr size_t kSpareModifications = 16;
    std::vector<StatModification*> spares_;
};

extern template class Stats<Object>;
extern template class Stats<GameBehavior<EventDispatcher>>;

}  // namespace keld
