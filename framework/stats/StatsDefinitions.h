#pragma once
// The member definitions of Stats<Base>, for the sources that instantiate a
// row (Stats.cpp and the sources of the mix-ins it is stacked on).

#include <algorithm>
#include <utility>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/os/UniqueId.h"
#include "framework/stats/StatOrder.h"
#include "framework/stats/StatText.h"
#include "framework/stats/Stats.h"

namespace keld {

namespace stats_detail {

enum PreviewFilter { kAll, kWithoutSource, kOnlySource };

inline float clampStat(float value, const StatTable::Entry& stat) {
    return std::min(std::max(value, stat.min), stat.max);
}

}  // namespace stats_detail

template <class Base>
void Stats<Base>::constructStats() {
    modificationsSuspended = false;
    recomputing = false;
    this->addIntProperty("Stats", 1, true);
}

template <class Base>
Stats<Base>::~Stats() {
    for (StatModification* m : statModifications) m->destroy(true);
    statModifications.clear();
    for (size_t i = 0; i < statTable.size(); ++i) statTable[int32_t(i)].modifications.clear();
    for (PendingChange& c : pendingChanges) {
        if (c.modification) c.modification->destroy(true);
    }
    pendingChanges.clear();
    for (StatModification* m : spares_) m->destroy(true);
    spares_.clear();
    globalDelayObject().cancelDelayedCallsOf(this, -1, true);
    stopAnimationsOf(this);
}

template <class Base>
const StatTable::Entry* Stats<Base>::slotFor(std::string_view name) const {
    const int32_t i = statTable.find(name);
    return i < 0 ? nullptr : &statTable[i];
}

template <class Base>
const StatTable::Entry* Stats<Base>::slotOf(StatModification* m) const {
    if (!statTable.holds(m->statIndex, m->statName)) m->statIndex = statTable.find(m->statName);
    return m->statIndex < 0 ? nullptr : &statTable[m->statIndex];
}

template <class Base>
Property* Stats<Base>::propertyOf(const StatEntry& stat) const {
    const uint32_t stamp = this->propertyRemovals() + 1u;
    if (stat.propertyStamp != stamp) {
        stat.property = this->findProperty(stat.name);
        stat.propertyStamp = stamp;
    }
    return stat.property;
}

template <class Base>
bool Stats<Base>::writeStat(const StatEntry& stat, std::string_view name, float value, bool force) {
    Property* p = propertyOf(stat);
    if (p && !this->isObserved(p)) {
        this->setUnobservedFloat(p, stats_detail::clampStat(value, stat), force);
        return false;
    }
    this->changeFloat(name, value, force);
    return true;
}

template <class Base>
bool Stats<Base>::setFloatProperty(std::string_view name, float value, bool force) {
    if (const StatEntry* stat = slotFor(name)) value = stats_detail::clampStat(value, *stat);
    return Base::setFloatProperty(name, value, force);
}

// --- Table ---------------------------------------------------------------------------

template <class Base>
std::vector<StatModification*> Stats<Base>::getStatModifications(std::string_view statName) {
    StatOrderLease lease;
    if (const StatEntry* stat = slotFor(statName)) return lease.gatherOf(stat->modifications, nullptr);
    return lease.gather(statModifications, statName, nullptr);
}

template <class Base>
void Stats<Base>::registerStat(std::string_view name, float* storage, float min, float max, float initial) {
    this->bindFloat(name, storage, initial, PropertyFlags::None);
    const StatEntry& stat = statTable[statTable.set(name, storage, min, max)];
    // Modifications of the name may be listed already.
    stat.modifications.clear();
    for (StatModification* m : statModifications) {
        if (sameName(m->statName, name)) stat.modifications.push_back(m);
    }
}

template <class Base>
void Stats<Base>::unregisterStat(std::string_view name) {
    if (!statTable.remove(name)) return;
    this->removeProperty(name);
}

template <class Base>
void Stats<Base>::copyStatsFrom(const Object* other) {
    if (!other) return;
    std::vector<std::pair<std::string, float>> values;
    other->forEachProperty([&](const Property& p) {
        if (p.type() == PropertyType::Float && statTable.find(p.name()) >= 0) {
            values.emplace_back(p.name(), p.floatValue());
        }
    });
    for (const auto& [name, value] : values) this->changeFloat(name, value, false);
}

template <class Base>
void Stats<Base>::setStat(std::string_view name, float value) {
    // The clamp is the float change's own (setFloatProperty above).
    if (const StatEntry* stat = slotFor(name)) writeStat(*stat, name, value, false);
}

template <class Base>
void Stats<Base>::addToStat(std::string_view name, float delta) {
    if (const StatEntry* stat = slotFor(name)) writeStat(*stat, name, *stat->storage + delta, false);
}

template <class Base>
float Stats<Base>::getStat(std::string_view name) const {
    const StatEntry* stat = slotFor(name);
    return stat ? *stat->storage : 0.0f;
}

template <class Base>
float Stats<Base>::baseOf(const StatEntry* stat, std::string_view name) const {
    if (stat) {
        float value = *stat->storage;
        for (const StatModification* m : stat->modifications) value -= m->appliedAmount;
        return value;
    }
    float value = 0.0f;
    for (const StatModification* m : statModifications) {
        if (sameName(m->statName, name)) value -= m->appliedAmount;
    }
    return value;
}

template <class Base>
float Stats<Base>::getBaseStat(std::string_view name) const {
    return baseOf(slotFor(name), name);
}

template <class Base>
float Stats<Base>::getStatMin(std::string_view name) const {
    const StatEntry* stat = slotFor(name);
    return stat ? stat->min : 0.0f;
}

template <class Base>
float Stats<Base>::getStatMax(std::string_view name) const {
    const StatEntry* stat = slotFor(name);
    return stat ? stat->max : 0.0f;
}

// --- Applying ------------------------------------------------------------------------

template <class Base>
void Stats<Base>::applyStatModification(StatModification* m) {
    if (!m) return;
    const StatEntry* stat = slotOf(m);
    applyTo(stat, m->statName, m);
}

template <class Base>
void Stats<Base>::applyTo(const StatEntry*& stat, std::string_view name, StatModification* m) {
    if (m->value == 0.0f) return;
    const float before = stat ? *stat->storage : 0.0f;
    float delta = m->value * m->scale;
    if (m->isPercent) delta *= before;
    if (stat && writeStat(*stat, name, before + delta, false)) stat = slotFor(name);
    m->appliedAmount = (stat ? *stat->storage : 0.0f) - before;
}

template <class Base>
void Stats<Base>::recomputeAllStats() {
    for (const auto& entry : statStorage) this->recomputeStat(entry.first, nullptr);
}

template <class Base>
void Stats<Base>::recomputeStat(std::string_view name, StatModification* skipped) {
    recomputeSlot(slotFor(name), name, skipped);
}

template <class Base>
void Stats<Base>::recomputeSlot(const StatEntry* stat, std::string_view name, StatModification* skipped) {
    if (recomputing) return;
    recomputing = true;
    if (stat && writeStat(*stat, name, baseOf(stat, name), false)) stat = slotFor(name);
    StatOrderLease lease;
    // The stat's own list stays as it is while this runs: changes wait.
    const std::vector<StatModification*>& ordered =
        stat ? lease.gatherOf(stat->modifications, skipped) : lease.gather(statModifications, name, skipped);
    for (size_t i = 0; i < ordered.size();) {
        const int32_t key = statOrderKey(*ordered[i]);
        float sum = 0.0f;
        StatModification* last = nullptr;
        for (; i < ordered.size() && statOrderKey(*ordered[i]) == key; ++i) {
            StatModification* m = ordered[i];
            if (m->isPercent) {
                m->appliedAmount = 0.0f;
                sum += m->value * m->scale;
                last = m;
            } else {
                applyTo(stat, name, m);
            }
        }
        if (last) {
            const float before = stat ? *stat->storage : 0.0f;
            if (stat && writeStat(*stat, name, before + before * sum, false)) stat = slotFor(name);
            last->appliedAmount = (stat ? *stat->storage : 0.0f) - before;
        }
    }
    recomputing = false;
    runPendingChanges();
}

// --- Adding and taking back ----------------------------------------------------------

template <class Base>
StatModification* Stats<Base>::makeModification(std::string_view source, std::string_view statName, bool isPercent,
                                                int32_t order, float value) {
    StatModification* m = nullptr;
    if (spares_.empty()) {
        m = new StatModification;
    } else {
        m = spares_.back();
        spares_.pop_back();
        m->id = nextUniqueId();
        m->scale = 1.0f;
    }
    m->source.assign(source);
    m->statName.assign(statName);
    m->value = isPercent ? value - 1.0f : value;
    m->appliedAmount = 0.0f;
    m->isPercent = isPercent;
    m->order = order;
    return m;
}

template <class Base>
void Stats<Base>::addStatModificationToAll(std::string_view source, bool isPercent, float value, float duration) {
    if ((isPercent && value == 1.0f) || (!isPercent && value == 0.0f)) return;
    std::vector<std::string> names;
    for (const auto& entry : statStorage) names.push_back(entry.first);
    for (const std::string& name : names) this->addStatModification(source, name, isPercent, -1, value, duration);
}

template <class Base>
int32_t Stats<Base>::addStatModification(std::string_view source, std::string_view statName, bool isPercent,
                                         int32_t order, float value, float duration) {
    if ((isPercent && value == 1.0f) || (!isPercent && value == 0.0f)) return -1;
    StatModification* m = makeModification(source, statName, isPercent, order, value);
    const int32_t id = m->id;
    const bool now = !recomputing && changeDepth == 0;
    runOrQueue([&] { addNow(m, duration); },
               [&] { return PendingChange{PendingChange::Add, m, 0, duration, {}, {}}; });
    return now && !isListed(id) ? -1 : id;
}

template <class Base>
bool Stats<Base>::isListed(int32_t id) const {
    // An add that ran at once put it last.
    if (!statModifications.empty() && statModifications.back()->id == id) return true;
    return std::any_of(statModifications.begin(), statModifications.end(),
                       [&](const StatModification* m) { return m->id == id; });
}

template <class Base>
void Stats<Base>::list(StatModification* m) {
    statModifications.push_back(m);
    if (const StatEntry* stat = slotOf(m)) stat->modifications.push_back(m);
}

template <class Base>
void Stats<Base>::unlist(StatModification* m) {
    // From the back: the last added go first most often.
    const auto drop = [m](std::vector<StatModification*>& v) {
        for (size_t i = v.size(); i-- > 0;) {
            if (v[i] == m) {
                v.erase(v.begin() + std::ptrdiff_t(i));
                return;
            }
        }
    };
    drop(statModifications);
    if (const StatEntry* stat = slotOf(m)) drop(stat->modifications);
}

template <class Base>
int32_t Stats<Base>::addLinkedStatModification(std::string_view source, std::string_view statName,
                                               Object* linkedObject, std::string_view linkedProperty,
                                               bool isPercent, int32_t order, float scale) {
    if (!linkedObject) return -1;
    StatModification* m = makeModification(source, statName, isPercent, order, 0.0f);
    m->value = 0.0f;
    m->scale = scale;
    m->linkedObject = linkedObject;
    m->linkedProperty.assign(linkedProperty);
    const int32_t id = m->id;
    const bool now = !recomputing && changeDepth == 0;
    runChange(PendingChange{PendingChange::AddLinked, m, 0, 0.0f, {}, {}});
    return now && !isListed(id) ? -1 : id;
}

template <class Base>
int32_t Stats<Base>::replaceStatModification(std::string_view source, std::string_view statName, bool isPercent,
                                             int32_t order, float value, float duration) {
    const bool refused = (isPercent && value == 1.0f) || (!isPercent && value == 0.0f);
    StatModification* m = refused ? nullptr : makeModification(source, statName, isPercent, order, value);
    const int32_t id = m ? m->id : -1;
    const bool now = !recomputing && changeDepth == 0;
    runChange(PendingChange{PendingChange::Replace, m, 0, duration, std::string(source), std::string(statName)});
    return m && now && !isListed(id) ? -1 : id;
}

template <class Base>
void Stats<Base>::unapplyStatModification(StatModification* m) {
    if (!m) return;
    m->value = 0.0f;
    if (Object* linked = m->linkedObject.get()) {
        linked->removePropertyListenersOf(m);
        m->linkedObject.reset();
    }
    recomputeSlot(slotOf(m), m->statName, m);
    m->appliedAmount = 0.0f;
    // Told even when nothing changed.
    if (const StatEntry* stat = slotOf(m)) {
        writeStat(*stat, m->statName, *stat->storage, true);
    } else {
        this->changeFloat(m->statName, 0.0f, true);
    }
}

template <class Base>
void Stats<Base>::removeStatModification(int32_t id) {
    runChange(PendingChange{PendingChange::RemoveId, nullptr, id, 0.0f, {}, {}});
}

template <class Base>
bool Stats<Base>::removeStatModificationsFrom(std::string_view source) {
    const bool any = this->hasStatModificationFrom(source);
    if (any) {
        runOrQueue([&] { removeFromNow(source, nullptr); },
                   [&] { return PendingChange{PendingChange::RemoveSource, nullptr, 0, 0.0f, std::string(source), {}}; });
    }
    return any;
}

template <class Base>
void Stats<Base>::removeAllStatModifications() {
    runChange(PendingChange{PendingChange::RemoveAll, nullptr, 0, 0.0f, {}, {}});
}

template <class Base>
void Stats<Base>::runChange(PendingChange change) {
    if (recomputing || changeDepth > 0) {
        pendingChanges.push_back(std::move(change));
        return;
    }
    ++changeDepth;
    applyChange(change);
    --changeDepth;
    runPendingChanges();
}

template <class Base>
template <class Now, class Later>
void Stats<Base>::runOrQueue(Now&& now, Later&& later) {
    if (recomputing || changeDepth > 0) {
        pendingChanges.push_back(later());
        return;
    }
    ++changeDepth;
    now();
    --changeDepth;
    runPendingChanges();
}

template <class Base>
void Stats<Base>::runPendingChanges() {
    if (recomputing || changeDepth > 0 || pendingChanges.empty()) return;
    ++changeDepth;
    // Changes asked for by these run after them, in the same loop.
    for (size_t i = 0; i < pendingChanges.size(); ++i) {
        PendingChange change = std::move(pendingChanges[i]);
        pendingChanges[i].modification = nullptr;
        applyChange(change);
    }
    pendingChanges.clear();
    --changeDepth;
}

template <class Base>
void Stats<Base>::applyChange(PendingChange& c) {
    switch (c.kind) {
        case PendingChange::Add:
            addNow(c.modification, c.duration);
            break;
        case PendingChange::AddLinked:
            addLinkedNow(c.modification);
            break;
        case PendingChange::RemoveId: {
            auto it = std::find_if(statModifications.begin(), statModifications.end(),
                                   [&](const StatModification* m) { return m->id == c.id; });
            if (it != statModifications.end()) removeNow(*it);
            break;
        }
        case PendingChange::RemoveSource:
            removeFromNow(c.source, nullptr);
            break;
        case PendingChange::RemoveAll:
            removeAllNow();
            break;
        case PendingChange::Replace:
            removeFromNow(c.source, &c.statName);
            if (c.modification) addNow(c.modification, c.duration);
            break;
    }
}

template <class Base>
bool Stats<Base>::addNow(StatModification* m, float duration) {
    if (!this->acceptsStatModification(m, m->source)) {
        m->destroy(true);
        return false;
    }
    applyStatModification(m);
    list(m);
    recomputeSlot(slotOf(m), m->statName, nullptr);
    if (duration > 0.0f) {
        delayCall(SpecificFunctor(this, &Stats::onStatModificationExpired), new StatModificationExpiry(m->id), duration);
    }
    this->onStatModificationAdded(m, m->source);
    return true;
}

template <class Base>
bool Stats<Base>::addLinkedNow(StatModification* m) {
    Object* linked = m->linkedObject.get();
    if (!linked || !this->acceptsStatModification(m, m->source)) {  // died while the add waited, or refused
        m->destroy(true);
        return false;
    }
    const float v = linked->getFloatProperty(m->linkedProperty);
    m->value = m->isPercent ? v - 1.0f : v;
    linked->addPropertyListener(m->linkedProperty, SpecificFunctor(m, &StatModification::linkedValueChanged));
    linked->addPropertyListener("deleted", SpecificFunctor(m, &StatModification::linkedObjectDeleted));
    m->addEventListener(StatModification::LINKED_OBJECT_DELETED, SpecificFunctor(this, &Stats::onLinkedObjectDeleted));
    m->addEventListener(StatModification::LINKED_VALUE_CHANGED, SpecificFunctor(this, &Stats::onLinkedStatChanged));
    applyStatModification(m);
    list(m);
    recomputeSlot(slotOf(m), m->statName, nullptr);
    this->onStatModificationAdded(m, m->source);
    return true;
}

template <class Base>
void Stats<Base>::removeNow(StatModification* m) {
    unapplyStatModification(m);
    unlist(m);
    this->onStatModificationRemoved(m, m->source);
    if (!m->linkedObject.get() && m->linkedProperty.empty() && spares_.size() < kSpareModifications) {
        m->removeAllEventListeners();
        spares_.push_back(m);
    } else {
        m->destroy(true);
    }
}

template <class Base>
void Stats<Base>::removeFromNow(std::string_view source, const std::string* statName) {
    // In list order. Nothing else changes the list while this runs (the
    // hooks' and listeners' changes wait), so the search goes on where the
    // last one was taken out.
    for (size_t i = 0; i < statModifications.size();) {
        StatModification* m = statModifications[i];
        if (sameName(m->source, source) && (!statName || sameName(m->statName, *statName))) {
            removeNow(m);
        } else {
            ++i;
        }
    }
}

template <class Base>
void Stats<Base>::removeAllNow() {
    // Indexes: a listener of a stat may not change the list now (its
    // changes wait), but it may read it.
    for (size_t i = 0; i < statModifications.size(); ++i) unapplyStatModification(statModifications[i]);
    // One at a time from the back, each told with the count it leaves.
    while (!statModifications.empty()) {
        StatModification* m = statModifications.back();
        unlist(m);
        this->onStatModificationRemoved(m, m->source);
        m->destroy(true);
    }
}

// --- Events --------------------------------------------------------------------------

template <class Base>
void Stats<Base>::onStatModificationExpired(Event* event) {
    if (event && event->type == StatModificationExpiry::TYPE) {
        this->removeStatModification(static_cast<StatModificationExpiry*>(event)->id);
    }
}

template <class Base>
void Stats<Base>::onLinkedStatChanged(Event* event) {
    if (recomputing || !event) return;
    auto* m = static_cast<StatModification*>(event->data);
    if (std::find(statModifications.begin(), statModifications.end(), m) == statModifications.end()) return;
    Object* linked = m->linkedObject.get();
    const std::string source = m->source, statName = m->statName, property = m->linkedProperty;
    const bool isPercent = m->isPercent;
    const int32_t order = m->order;
    const float scale = m->scale;
    this->removeStatModification(m->id);
    this->addLinkedStatModification(source, statName, linked, property, isPercent, order, scale);
}

template <class Base>
void Stats<Base>::onLinkedObjectDeleted(Event* event) {
    if (recomputing || !event) return;
    this->removeStatModification(static_cast<StatModification*>(event->data)->id);
}

// --- Suspension ----------------------------------------------------------------------

template <class Base>
void Stats<Base>::suspendStatModifications() {
    if (modificationsSuspended) return;
    for (const auto& entry : statStorage) this->setStat(entry.first, this->getBaseStat(entry.first));
    modificationsSuspended = true;
}

template <class Base>
void Stats<Base>::resumeStatModifications() {
    if (!modificationsSuspended) return;
    std::vector<std::string> names;
    for (size_t i = 0; i < statModifications.size(); ++i) {
        StatModification* m = statModifications[i];
        this->applyStatModification(m);
        names.push_back(m->statName);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) this->recomputeStat(name, nullptr);
    modificationsSuspended = false;
}

// --- Previews and queries ------------------------------------------------------------

template <class Base>
float Stats<Base>::preview(std::string_view name, int filter, std::string_view source) const {
    const StatEntry* stat = slotFor(name);
    float r = baseOf(stat, name);
    StatOrderLease lease;
    for (const StatModification* m :
         stat ? lease.gatherOf(stat->modifications, nullptr) : lease.gather(statModifications, name, nullptr)) {
        if (filter == stats_detail::kWithoutSource && m->source == source) continue;
        if (filter == stats_detail::kOnlySource && m->source != source) continue;
        const float d = m->value * m->scale;
        r = m->isPercent ? r + d * r : r + d;
    }
    return r;
}

template <class Base>
float Stats<Base>::getStatWithoutSource(std::string_view name, std::string_view source) const {
    float r = preview(name, stats_detail::kWithoutSource, source);
    if (const StatEntry* stat = slotFor(name)) {
        if (r < stat->min) r = stat->min;
        if (r > stat->max) r = stat->max;
    }
    return r;
}

template <class Base>
float Stats<Base>::getStatWithOnlySource(std::string_view name, std::string_view source) const {
    float r = preview(name, stats_detail::kOnlySource, source);
    if (const StatEntry* stat = slotFor(name)) {
        if (r < stat->min) r = stat->min;
        if (r > stat->max) r = stat->max;
    }
    return r;
}

template <class Base>
float Stats<Base>::previewStat(std::string_view name, bool multiply, float amount) const {
    float r = preview(name, stats_detail::kAll, {});
    r = multiply ? r * amount : r + amount;
    if (const StatEntry* stat = slotFor(name)) {
        if (r < stat->min) r = stat->min;
        if (r > stat->max) r = stat->max;
    }
    return r;
}

template <class Base>
bool Stats<Base>::hasStatModifications() const {
    return !statModifications.empty();
}

template <class Base>
bool Stats<Base>::hasStatModificationFrom(std::string_view source) const {
    return this->countStatModificationsFrom(source) > 0;
}

template <class Base>
bool Stats<Base>::hasStatModificationFor(std::string_view statName) const {
    if (const StatEntry* stat = slotFor(statName)) return !stat->modifications.empty();
    return std::any_of(statModifications.begin(), statModifications.end(),
                       [&](const StatModification* m) { return sameName(m->statName, statName); });
}

template <class Base>
int32_t Stats<Base>::countStatModificationsFrom(std::string_view source) const {
    return static_cast<int32_t>(std::count_if(statModifications.begin(), statModifications.end(),
                                              [&](const StatModification* m) { return sameName(m->source, source); }));
}

template <class Base>
std::string Stats<Base>::formatStatText(std::string_view text, std::string_view prefix,
                                        std::string_view suffix) const {
    return fillStatPlaceholders(statStorage, text, prefix, suffix);
}

}  // namespace keld
