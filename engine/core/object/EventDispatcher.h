#pragma once
// An Object with ordered listener lists by integer event type. Delivery is
// synchronous; listeners of dead targets are skipped.

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/Mutex.h"
#include "engine/core/object/Object.h"

namespace keld {

class EventDispatcher : public Object {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    bool isEventDispatcher() const override { return true; }

    // Appends a copy of the functor to the type's listeners; added during a
    // dispatch, it is first called by the next one. Event::ANY_TYPE is the
    // same as addEventListenerForAll.
    void addEventListener(int type, const GenericFunctor& functor);
    // A listener for every type, called before the type's own listeners.
    void addEventListenerForAll(const GenericFunctor& functor);
    // Removes the type's listeners equal to the functor (and dead ones).
    void removeEventListener(int type, const GenericFunctor& functor);
    // Removes every listener, of every type, bound to the target (and dead ones).
    void removeEventListenersOf(const ReferenceObject* target);
    void removeAllEventListeners();
    // True when a live listener waits for the type (wildcards not counted).
    bool hasEventListener(int type) const;

    // Builds an event of the type with the data and delivers it.
    void dispatchEvent(int type, void* data = nullptr);
    // Delivers a prepared event: sets its target to this dispatcher when it
    // has none, calls the wildcard listeners, then the type's listeners, in
    // the order they were added, until one clears the propagate flag. A
    // listener may delete the dispatcher: delivery stops there. While
    // dispatching is suspended the event is only counted.
    void dispatch(Event& event);

    void setDispatchSuspended(bool suspended);
    bool isDispatchSuspended() const { return table_ && table_->suspended; }
    // Events of the type that arrived while dispatching was suspended.
    int suspendedEventCount(int type) const;
    void clearSuspendedEventCounts();

    // Dispatches Event::DELETED first when someone listens for it.
    void destroy(bool deferred = false) override;

    // Guards the listener table (never the listener calls) with a lock, for
    // dispatchers shared between threads; such a dispatcher must outlive
    // every dispatch on it.
    void setTableLock(Mutex* lock) { tableLock_ = lock; }

private:
    struct Table {
        ListenerList any;
        std::vector<std::pair<int, ListenerList>> byType;  // sorted by type
        std::vector<std::pair<int, int>> suspendedCounts;
        bool suspended = false;
    };
    Table& ensureTable();
    ListenerList* find(int type) const;
    ListenerList& listFor(int type);

    std::unique_ptr<Table> table_;
    Mutex* tableLock_ = nullptr;
    bool dispatchingDeleted_ = false;
};

}  // namespace keld
