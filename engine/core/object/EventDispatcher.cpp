#include "engine/core/object/EventDispatcher.h"

#include <algorithm>

namespace keld {

namespace {

// Holds the table lock when there is one.
class TableGuard {
public:
    explicit TableGuard(Mutex* m) : m_(m) {
        if (m_) m_->lock();
    }
    ~TableGuard() {
        if (m_) m_->unlock();
    }
    TableGuard(const TableGuard&) = delete;
    TableGuard& operator=(const TableGuard&) = delete;

private:
    Mutex* m_;
};

}  // namespace

EventDispatcher::EventDispatcher() {
    className_ = "EventDispatcher";
}

EventDispatcher::~EventDispatcher() = default;

ListenerList* EventDispatcher::find(int type) const {
    if (!table_) return nullptr;
    if (type == Event::ANY_TYPE) return &table_->any;
    auto& v = table_->byType;
    auto it = std::lower_bound(v.begin(), v.end(), type, [](const auto& e, int t) { return e.first < t; });
    return it != v.end() && it->first == type ? &it->second : nullptr;
}

EventDispatcher::Table& EventDispatcher::ensureTable() {
    if (!table_) {
        table_ = std::make_unique<Table>();
        table_->any.setShared(tableLock_ != nullptr);
    }
    return *table_;
}

ListenerList& EventDispatcher::listFor(int type) {
    ensureTable();
    if (type == Event::ANY_TYPE) return table_->any;
    auto& v = table_->byType;
    auto it = std::lower_bound(v.begin(), v.end(), type, [](const auto& e, int t) { return e.first < t; });
    if (it == v.end() || it->first != type) {
        it = v.insert(it, {type, ListenerList()});
        it->second.setShared(tableLock_ != nullptr);
    }
    return it->second;
}

void EventDispatcher::addEventListener(int type, const GenericFunctor& functor) {
    TableGuard g(tableLock_);
    listFor(type).add(functor);
}

void EventDispatcher::addEventListenerForAll(const GenericFunctor& functor) {
    addEventListener(Event::ANY_TYPE, functor);
}

void EventDispatcher::removeEventListener(int type, const GenericFunctor& functor) {
    TableGuard g(tableLock_);
    if (ListenerList* l = find(type)) l->remove(functor);
}

void EventDispatcher::removeEventListenersOf(const ReferenceObject* target) {
    if (!target) return;
    TableGuard g(tableLock_);
    if (!table_) return;
    table_->any.removeOf(target);
    for (auto& [t, l] : table_->byType) l.removeOf(target);
}

void EventDispatcher::removeAllEventListeners() {
    TableGuard g(tableLock_);
    if (!table_) return;
    table_->any.clear();
    for (auto& [t, l] : table_->byType) l.clear();
}

bool EventDispatcher::hasEventListener(int type) const {
    TableGuard g(tableLock_);
    const ListenerList* l = find(type);
    if (!l) return false;
    bool any = false;
    l->forEach([&](const GenericFunctor&) {
        any = true;
        return false;
    });
    return any;
}

void EventDispatcher::dispatchEvent(int type, void* data) {
    Event event(type, this, data);
    dispatch(event);
}

void EventDispatcher::dispatch(Event& event) {
    if (!event.target) event.target = this;
    ListenerList::Snapshot any;
    ListenerList::Snapshot typed;
    {
        TableGuard g(tableLock_);
        if (!table_) return;
        if (table_->suspended) {
            auto& c = table_->suspendedCounts;
            auto it = std::find_if(c.begin(), c.end(), [&](const auto& e) { return e.first == event.type; });
            if (it == c.end()) {
                c.emplace_back(event.type, 1);
            } else {
                ++it->second;
            }
            return;
        }
        any = table_->any.snapshot();
        if (event.type != Event::ANY_TYPE) {
            if (ListenerList* l = find(event.type)) typed = l->snapshot();
        }
    }
    // A listener may delete this dispatcher. Shared (locked) dispatchers
    // outlive their dispatches and may deliver on two threads at once, so
    // only unshared ones watch themselves.
    Mutex* const lock = tableLock_;  // `this` may be gone below
    Reference self;
    if (!lock) self.reset(this);
    auto alive = [&] { return lock || self.get() != nullptr; };
    auto visit = [&](const GenericFunctor& f) {
        f.call(&event);
        return alive() && event.propagate;
    };
    ListenerList::forEach(any, visit);
    if (alive() && event.propagate) ListenerList::forEach(typed, visit);
    if (lock) {
        // Dropping the last hold of a removed listener unlinks its Reference
        // from the target; on a shared dispatcher that happens under the lock.
        TableGuard g(lock);
        any.reset();
        typed.reset();
    }
}

void EventDispatcher::setDispatchSuspended(bool suspended) {
    TableGuard g(tableLock_);
    ensureTable().suspended = suspended;
}

int EventDispatcher::suspendedEventCount(int type) const {
    TableGuard g(tableLock_);
    if (!table_) return 0;
    for (const auto& [t, n] : table_->suspendedCounts) {
        if (t == type) return n;
    }
    return 0;
}

void EventDispatcher::clearSuspendedEventCounts() {
    TableGuard g(tableLock_);
    if (table_) table_->suspendedCounts.clear();
}

void EventDispatcher::destroy(bool deferred) {
    if (isReleased() || dispatchingDeleted_) return;
    if (hasEventListener(Event::DELETED)) {
        Reference self(this);
        dispatchingDeleted_ = true;
        dispatchEvent(Event::DELETED);
        if (!self.get()) return;
        dispatchingDeleted_ = false;
        if (isReleased()) return;
    }
    Object::destroy(deferred);
}

}  // namespace keld
