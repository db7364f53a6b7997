#pragma once
// The process-wide event bus: one dispatcher per id 0 to 50. Built on first
// use and never destroyed, so static initialisers may register before main.
// The bus lock guards the listener tables (MAIN_THREAD_TIMER and
// MAIN_THREAD_UPDATE have a lock of their own); listeners run unlocked on the
// dispatching thread. Removing a listener of those two ids (or a target's
// listeners) from another thread returns only once their delivery in progress
// has ended, so a service can leave them in its destructor on the game thread.

#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEventIds.h"

namespace keld {

class EventDispatcher;

class GlobalEvents : public GlobalEventIds {
public:
    static constexpr int COUNT = LAST + 1;

    // Each returns false (and logs) for an id outside 0 to 50.
    static bool addEventListener(int id, const GenericFunctor& functor);
    static bool removeEventListener(int id, const GenericFunctor& functor);
    static bool hasEventListener(int id);
    // Delivers an event of the id with the data now, on the calling thread.
    // UPDATE_SCENE is followed by AFTER_UPDATE_SCENE and then the queued ids.
    static bool dispatchEvent(int id, void* data = nullptr);
    // Delivers the id after the next scene update, in the order queued.
    static bool queueEvent(int id, void* data = nullptr);

    // Removes the target's listeners from every id.
    static void removeEventListenersOf(const ReferenceObject* target);

    // The dispatcher of an id, or null outside 0 to 50.
    static EventDispatcher* dispatcherOf(int id);
};

// Registers a source file's bus listeners from a static initialiser, before
// main. The first registration of a counter runs `add`; the matching exit
// handler runs `remove` when the count returns to 0.
class Initializer {
public:
    using Step = void (*)();
    Initializer(int& counter, Step add, Step remove);
    ~Initializer();
    Initializer(const Initializer&) = delete;
    Initializer& operator=(const Initializer&) = delete;

private:
    int& counter_;
    Step remove_;
};

}  // namespace keld

#define KELD_INITIALIZER_CAT2(a, b) a##b
#define KELD_INITIALIZER_CAT(a, b) KELD_INITIALIZER_CAT2(a, b)
// Names numbered by __COUNTER__, not the line: a unity batch holds many
// sources, two of which may use the macro on the same line.
#define KELD_INITIALIZER_AT(id, add, remove)                                              \
    static int KELD_INITIALIZER_CAT(keldInitializerCount_, id) = 0;                       \
    static ::keld::Initializer KELD_INITIALIZER_CAT(keldInitializer_, id)(                \
        KELD_INITIALIZER_CAT(keldInitializerCount_, id), add, remove)
// At namespace scope in a source file: INITIALIZER(addListeners, removeListeners);
#define INITIALIZER(add, remove) KELD_INITIALIZER_AT(__COUNTER__, add, remove)
