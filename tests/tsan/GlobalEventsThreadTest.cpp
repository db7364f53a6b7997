#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/object/Event.h"
#include "engine/core/object/GlobalEvents.h"

namespace keld {
namespace {

struct Counter : ReferenceObject {
    std::atomic<int> calls{0};
    void onEvent(Event*) { calls.fetch_add(1, std::memory_order_relaxed); }
};

// The main thread ticks its own ids while the game thread runs frames; both
// add and remove listeners on a shared id while the other dispatches it.
TEST(GlobalEventsThreadTest, MainAndGameThreadsShareTheBus) {
    Counter mainEar, gameEar;
    SpecificFunctor mainFn(&mainEar, &Counter::onEvent);
    SpecificFunctor gameFn(&gameEar, &Counter::onEvent);
    GlobalEvents::addEventListener(GlobalEvents::MAIN_THREAD_UPDATE, mainFn);
    GlobalEvents::addEventListener(GlobalEvents::UPDATE, gameFn);
    std::atomic<bool> go{false};
    auto loop = [&](int ownId, const GenericFunctor& fn) {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < 2000; ++i) {
            GlobalEvents::dispatchEvent(ownId);
            GlobalEvents::addEventListener(GlobalEvents::POST_UPDATE, fn);
            GlobalEvents::dispatchEvent(GlobalEvents::POST_UPDATE);
            GlobalEvents::queueEvent(GlobalEvents::POST_UPDATE);
            GlobalEvents::removeEventListener(GlobalEvents::POST_UPDATE, fn);
        }
    };
    std::thread mainThread(loop, GlobalEvents::MAIN_THREAD_UPDATE, std::cref(mainFn));
    std::thread gameThread(loop, GlobalEvents::UPDATE, std::cref(gameFn));
    go = true;
    mainThread.join();
    gameThread.join();
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE);
    GlobalEvents::removeEventListenersOf(&mainEar);
    GlobalEvents::removeEventListenersOf(&gameEar);
    EXPECT_GE(mainEar.calls.load(), 4000);
    EXPECT_GE(gameEar.calls.load(), 4000);
}

}  // namespace
}  // namespace keld
