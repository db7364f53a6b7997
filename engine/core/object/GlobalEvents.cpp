#include "engine/core/object/GlobalEvents.h"

#include <utility>
#include <vector>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/os/Log.h"
#include "engine/core/os/Mutex.h"

namespace keld {

namespace {

struct Bus {
    Mutex busLock;
    Mutex mainThreadLock;
    // Held while the main thread's ids are delivered: a removal from another
    // thread waits on it, so a service's destructor never runs beside its tick.
    Mutex mainThreadDispatch;
    EventDispatcher* dispatchers[GlobalEvents::COUNT];
    std::vector<std::pair<int, void*>> queued;

    Bus() {
        for (int id = 0; id < GlobalEvents::COUNT; ++id) {
            dispatchers[id] = new EventDispatcher();
            dispatchers[id]->setTableLock(lockOf(id));
        }
    }
    Mutex* lockOf(int id) {
        return id == GlobalEvents::MAIN_THREAD_TIMER || id == GlobalEvents::MAIN_THREAD_UPDATE ? &mainThreadLock
                                                                                                 : &busLock;
    }
};

Bus& bus() {
    static Bus* b = new Bus;
    return *b;
}

bool isMainThreadId(int id) { return id == GlobalEvents::MAIN_THREAD_TIMER || id == GlobalEvents::MAIN_THREAD_UPDATE; }

// Returns once no delivery of the main thread's ids runs on another thread
// (the calling thread's own delivery is its caller: the lock is recursive).
void waitForMainThreadDispatch(Bus& b) { ScopedLock g(b.mainThreadDispatch); }

bool valid(int id, const char* what) {
    if (id >= GlobalEvents::FIRST && id <= GlobalEvents::LAST) return true;
    KELD_LOG_ERROR("%s: global event id %d is outside %d to %d", what, id, GlobalEvents::FIRST, GlobalEvents::LAST);
    return false;
}

}  // namespace

EventDispatcher* GlobalEvents::dispatcherOf(int id) {
    if (id < FIRST || id > LAST) return nullptr;
    return bus().dispatchers[id];
}

bool GlobalEvents::addEventListener(int id, const GenericFunctor& functor) {
    if (!valid(id, "addEventListener")) return false;
    bus().dispatchers[id]->addEventListener(id, functor);
    return true;
}

bool GlobalEvents::removeEventListener(int id, const GenericFunctor& functor) {
    if (!valid(id, "removeEventListener")) return false;
    Bus& b = bus();
    b.dispatchers[id]->removeEventListener(id, functor);
    if (isMainThreadId(id)) waitForMainThreadDispatch(b);
    return true;
}

bool GlobalEvents::hasEventListener(int id) {
    if (id < FIRST || id > LAST) return false;
    return bus().dispatchers[id]->hasEventListener(id);
}

void GlobalEvents::removeEventListenersOf(const ReferenceObject* target) {
    Bus& b = bus();
    for (EventDispatcher* d : b.dispatchers) d->removeEventListenersOf(target);
    waitForMainThreadDispatch(b);
}

bool GlobalEvents::dispatchEvent(int id, void* data) {
    if (!valid(id, "dispatchEvent")) return false;
    Bus& b = bus();
    if (isMainThreadId(id)) {
        ScopedLock g(b.mainThreadDispatch);
        b.dispatchers[id]->dispatchEvent(id, data);
        return true;
    }
    b.dispatchers[id]->dispatchEvent(id, data);
    if (id == UPDATE_SCENE) {
        b.dispatchers[AFTER_UPDATE_SCENE]->dispatchEvent(AFTER_UPDATE_SCENE, nullptr);
        std::vector<std::pair<int, void*>> queued;
        {
            ScopedLock g(b.busLock);
            queued.swap(b.queued);
        }
        // Ids queued by these listeners wait for the next scene update.
        for (const auto& [q, d] : queued) b.dispatchers[q]->dispatchEvent(q, d);
    }
    return true;
}

bool GlobalEvents::queueEvent(int id, void* data) {
    if (!valid(id, "queueEvent")) return false;
    Bus& b = bus();
    ScopedLock g(b.busLock);
    b.queued.emplace_back(id, data);
    return true;
}

Initializer::Initializer(int& counter, Step add, Step remove) : counter_(counter), remove_(remove) {
    if (counter_++ == 0 && add) add();
}

Initializer::~Initializer() {
    if (--counter_ == 0 && remove_) remove_();
}

}  // namespace keld
