#include "engine/core/object/EventDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

using namespace keld;

namespace {

struct Listener : ReferenceObject {
    std::string* log = nullptr;
    std::string name;
    std::function<void(Event*)> action;
    void onEvent(Event* e) {
        *log += name + " ";
        if (action) action(e);
    }
};

// One dispatcher and named listeners that append their names to a log.
struct Rig {
    EventDispatcher* dispatcher = new EventDispatcher();
    Reference dispatcherAlive{dispatcher};
    std::map<std::string, std::unique_ptr<Listener>> listeners;
    std::string log;
    int data = 0;

    ~Rig() {
        if (dispatcherAlive.get()) delete dispatcher;
    }
    Listener& l(const std::string& name) {
        auto& p = listeners[name];
        if (!p) {
            p = std::make_unique<Listener>();
            p->log = &log;
            p->name = name;
        }
        return *p;
    }
    SpecificFunctor<Listener, Event*> fn(const std::string& name, uint32_t flags = 0) {
        return SpecificFunctor(&l(name), &Listener::onEvent, flags);
    }
    void add(int type, const std::string& name) { dispatcher->addEventListener(type, fn(name)); }
    void fire(int type) {
        if (!log.empty()) log += "| ";
        dispatcher->dispatchEvent(type, &data);
    }
};

}  // namespace

TEST(EventDispatcher, DispatchRules) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> run;
        std::string expected;
    };
    Case cases[] = {
        {"wildcard listeners come first",
         [](Rig& r) {
             r.add(5, "A");
             r.dispatcher->addEventListenerForAll(r.fn("W"));
             r.fire(5);
         },
         "W A "},
        {"listeners run in the order they were added",
         [](Rig& r) {
             r.add(5, "A");
             r.add(5, "B");
             r.add(5, "C");
             r.fire(5);
         },
         "A B C "},
        {"other types are not called",
         [](Rig& r) {
             r.add(5, "A");
             r.add(6, "B");
             r.fire(5);
         },
         "A "},
        {"a cleared propagate flag stops the rest",
         [](Rig& r) {
             r.l("A").action = [](Event* e) { e->propagate = false; };
             r.add(5, "A");
             r.add(5, "B");
             r.fire(5);
         },
         "A "},
        {"a wildcard clearing propagate stops the type's listeners",
         [](Rig& r) {
             r.l("W").action = [](Event* e) { e->propagate = false; };
             r.dispatcher->addEventListenerForAll(r.fn("W"));
             r.add(5, "A");
             r.fire(5);
         },
         "W "},
        {"listeners of dead targets are skipped",
         [](Rig& r) {
             r.add(5, "A");
             r.add(5, "B");
             r.listeners.erase("A");
             r.fire(5);
         },
         "B "},
        {"a listener added during a dispatch is first called by the next",
         [](Rig& r) {
             r.l("A").action = [&r](Event*) {
                 r.add(5, "C");
                 r.l("A").action = nullptr;
             };
             r.add(5, "A");
             r.add(5, "B");
             r.fire(5);
             r.fire(5);
         },
         "A B | A B C "},
        {"a wildcard adding a type listener during a dispatch waits too",
         [](Rig& r) {
             r.l("W").action = [&r](Event*) {
                 r.add(5, "C");
                 r.l("W").action = nullptr;
             };
             r.dispatcher->addEventListenerForAll(r.fn("W"));
             r.fire(5);
             r.fire(5);
         },
         "W | W C "},
        {"a listener removed during a dispatch is not called",
         [](Rig& r) {
             r.l("A").action = [&r](Event*) { r.dispatcher->removeEventListener(5, r.fn("B")); };
             r.add(5, "A");
             r.add(5, "B");
             r.fire(5);
         },
         "A "},
        {"a listener can remove itself",
         [](Rig& r) {
             r.l("A").action = [&r](Event*) { r.dispatcher->removeEventListener(5, r.fn("A")); };
             r.add(5, "A");
             r.add(5, "B");
             r.fire(5);
             r.fire(5);
         },
         "A B | B "},
        {"removal by value takes the equal functor only",
         [](Rig& r) {
             r.add(5, "A");
             r.add(5, "B");
             r.dispatcher->removeEventListener(5, r.fn("A", 1));  // other flags: kept
             r.fire(5);
             r.dispatcher->removeEventListener(6, r.fn("A"));  // other type: kept
             r.fire(5);
             r.dispatcher->removeEventListener(5, r.fn("A"));
             r.fire(5);
         },
         "A B | A B | B "},
        {"removing the listeners of a target clears every type",
         [](Rig& r) {
             r.add(5, "A");
             r.add(6, "A");
             r.dispatcher->addEventListenerForAll(r.fn("A"));
             r.add(5, "B");
             r.dispatcher->removeEventListenersOf(&r.l("A"));
             r.fire(5);
             r.fire(6);
         },
         "B | "},
        {"removing all listeners",
         [](Rig& r) {
             r.add(5, "A");
             r.dispatcher->addEventListenerForAll(r.fn("W"));
             r.dispatcher->removeAllEventListeners();
             r.fire(5);
         },
         ""},
        {"suspended dispatching only counts",
         [](Rig& r) {
             r.add(5, "A");
             r.dispatcher->setDispatchSuspended(true);
             r.dispatcher->dispatchEvent(5);
             r.dispatcher->dispatchEvent(5);
             r.dispatcher->dispatchEvent(6);
             r.log += "counted " + std::to_string(r.dispatcher->suspendedEventCount(5)) + " " +
                      std::to_string(r.dispatcher->suspendedEventCount(6)) + " ";
             r.dispatcher->setDispatchSuspended(false);
             r.fire(5);
         },
         "counted 2 1 | A "},
        {"the target defaults to the dispatcher and the data is kept apart",
         [](Rig& r) {
             r.l("A").action = [&r](Event* e) {
                 r.log += e->target == r.dispatcher && e->data == &r.data ? "ok " : "wrong ";
             };
             r.add(5, "A");
             r.fire(5);
             EventDispatcher other;
             Event forwarded(5, &other, nullptr);
             r.l("A").action = [&](Event* e) { r.log += e->target == &other ? "kept " : "replaced "; };
             r.dispatcher->dispatch(forwarded);
         },
         "A ok A kept "},
        {"a listener deleting the dispatcher stops the delivery",
         [](Rig& r) {
             r.l("A").action = [&r](Event*) { delete r.dispatcher; };
             r.add(5, "A");
             r.add(5, "B");
             r.fire(5);
         },
         "A "},
    };
    for (auto& c : cases) {
        Rig rig;
        c.run(rig);
        EXPECT_EQ(rig.log, c.expected) << c.name;
    }
}

// The dispatcher frees its table while its own dispatch is still walking it.
TEST(EventDispatcher, DestroyedByItsOwnListenerRunsClean) {
    for (bool wildcard : {false, true}) {
        auto* d = new EventDispatcher();
        Listener a;
        std::string log;
        a.log = &log;
        a.name = "A";
        a.action = [d](Event*) { d->destroy(); };
        Listener b;
        b.log = &log;
        b.name = "B";
        if (wildcard) {
            d->addEventListenerForAll(SpecificFunctor(&a, &Listener::onEvent));
        } else {
            d->addEventListener(9, SpecificFunctor(&a, &Listener::onEvent));
        }
        d->addEventListener(9, SpecificFunctor(&b, &Listener::onEvent));
        Reference alive(d);
        d->dispatchEvent(9);
        EXPECT_EQ(alive.get(), nullptr);
        EXPECT_EQ(log, "A ");
    }
}

TEST(EventDispatcher, DestroyTellsDeletedListenersOnce) {
    auto* d = new EventDispatcher();
    Reference alive(d);
    Listener a;
    std::string log;
    a.log = &log;
    a.name = "deleted";
    // A listener that destroys again must not recurse or free twice.
    a.action = [d](Event*) { d->destroy(); };
    d->addEventListener(Event::DELETED, SpecificFunctor(&a, &Listener::onEvent));
    d->destroy(true);
    d->destroy(true);
    EXPECT_EQ(log, "deleted ");
    EXPECT_NE(alive.get(), nullptr);  // deferred: still readable
    EXPECT_TRUE(d->isReleased());
    EXPECT_EQ(deleteDeferredObjects(), 1);
    EXPECT_EQ(alive.get(), nullptr);
}
