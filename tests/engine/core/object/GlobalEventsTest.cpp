#include "engine/core/object/GlobalEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/os/Log.h"

using namespace keld;

namespace {

struct BusEar : ReferenceObject {
    std::string log;
    std::function<void(Event*)> action;
    void onEvent(Event* e) {
        log += std::to_string(e->type) + " ";
        if (action) action(e);
    }
    SpecificFunctor<BusEar, Event*> fn() { return SpecificFunctor(this, &BusEar::onEvent); }
    ~BusEar() override { GlobalEvents::removeEventListenersOf(this); }
};

// Registered before main by a static initialiser.
int bootCalls = 0;
void onPreBootUp() { ++bootCalls; }
void addBootListeners() { GlobalEvents::addEventListener(GlobalEvents::PRE_BOOT_UP, FunctionFunctor(&onPreBootUp)); }
void removeBootListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::PRE_BOOT_UP, FunctionFunctor(&onPreBootUp));
}
INITIALIZER(addBootListeners, removeBootListeners);

int initializerAdds = 0;
int initializerRemoves = 0;

std::vector<std::string> logged;
void captureLog(const std::string& line) { logged.push_back(line); }

}  // namespace

TEST(GlobalEvents, StaticInitialiserRegisteredBeforeMain) {
    EXPECT_TRUE(GlobalEvents::hasEventListener(GlobalEvents::PRE_BOOT_UP));
    bootCalls = 0;
    GlobalEvents::dispatchEvent(GlobalEvents::PRE_BOOT_UP);
    EXPECT_EQ(bootCalls, 1);
}

TEST(GlobalEvents, InitializerCountsItsRegistrations) {
    int counter = 0;
    auto add = [] { ++initializerAdds; };
    auto remove = [] { ++initializerRemoves; };
    {
        Initializer first(counter, add, remove);
        Initializer second(counter, add, remove);
        EXPECT_EQ(initializerAdds, 1);
    }
    EXPECT_EQ(initializerRemoves, 1);
}

TEST(GlobalEvents, ListenerCanRemoveItselfDuringDispatch) {
    BusEar once, always;
    once.action = [&](Event*) { GlobalEvents::removeEventListener(GlobalEvents::UPDATE, once.fn()); };
    GlobalEvents::addEventListener(GlobalEvents::UPDATE, once.fn());
    GlobalEvents::addEventListener(GlobalEvents::UPDATE, always.fn());
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE);
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE);
    EXPECT_EQ(once.log, "19 ");
    EXPECT_EQ(always.log, "19 19 ");
}

TEST(GlobalEvents, QueuedIdsArriveAfterTheSceneUpdateInOrder) {
    BusEar ear;
    for (int id : {GlobalEvents::UPDATE, GlobalEvents::UPDATE_SCENE, GlobalEvents::AFTER_UPDATE_SCENE,
                   GlobalEvents::SCREEN_RESIZED, GlobalEvents::INPUT_DEVICE_CHANGED}) {
        GlobalEvents::addEventListener(id, ear.fn());
    }
    int payload = 0;
    GlobalEvents::queueEvent(GlobalEvents::SCREEN_RESIZED, &payload);
    GlobalEvents::queueEvent(GlobalEvents::INPUT_DEVICE_CHANGED);
    GlobalEvents::queueEvent(GlobalEvents::SCREEN_RESIZED);
    // Queued while the queue is delivered: waits for the next scene update.
    ear.action = [&](Event* e) {
        if (e->type == GlobalEvents::INPUT_DEVICE_CHANGED) GlobalEvents::queueEvent(GlobalEvents::SCREEN_RESIZED);
        if (e->type == GlobalEvents::SCREEN_RESIZED && e->data == &payload) ear.log += "payload ";
    };
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE);
    EXPECT_EQ(ear.log, "19 ");
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE);
    EXPECT_EQ(ear.log, "19 22 23 32 payload 36 32 ");
    ear.log.clear();
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE);
    EXPECT_EQ(ear.log, "22 23 32 ");
}

TEST(GlobalEvents, IdsOutsideTheBusAreRejected) {
    setLogSink(captureLog);
    logged.clear();
    BusEar ear;
    for (int id : {-1, 51, 1000000}) {
        EXPECT_FALSE(GlobalEvents::addEventListener(id, ear.fn())) << id;
        EXPECT_FALSE(GlobalEvents::removeEventListener(id, ear.fn())) << id;
        EXPECT_FALSE(GlobalEvents::dispatchEvent(id)) << id;
        EXPECT_FALSE(GlobalEvents::queueEvent(id)) << id;
        EXPECT_EQ(GlobalEvents::dispatcherOf(id), nullptr) << id;
    }
    setLogSink(nullptr);
    EXPECT_EQ(logged.size(), 12u);
    EXPECT_TRUE(GlobalEvents::addEventListener(GlobalEvents::LAST, ear.fn()));
    EXPECT_TRUE(GlobalEvents::dispatchEvent(GlobalEvents::LAST));
    EXPECT_EQ(ear.log, "50 ");
}

TEST(GlobalEvents, RemovingATargetClearsEveryId) {
    BusEar ear;
    GlobalEvents::addEventListener(GlobalEvents::MAIN_THREAD_UPDATE, ear.fn());
    GlobalEvents::addEventListener(GlobalEvents::POST_UPDATE, ear.fn());
    GlobalEvents::removeEventListenersOf(&ear);
    GlobalEvents::dispatchEvent(GlobalEvents::MAIN_THREAD_UPDATE);
    GlobalEvents::dispatchEvent(GlobalEvents::POST_UPDATE);
    EXPECT_EQ(ear.log, "");
}

// Every family of ids posted on the one application dispatcher has ids of
// its own.
TEST(ApplicationEvents, IdFamiliesDoNotCollide) {
    EXPECT_EQ(&applicationEvents(), &applicationEvents());
    const auto& f = applicationEventFamilies;
    for (size_t i = 0; i < f.size(); ++i) {
        EXPECT_LE(f[i].first, f[i].last) << f[i].name;
        for (size_t j = i + 1; j < f.size(); ++j) {
            bool apart = f[i].last < f[j].first || f[j].last < f[i].first;
            EXPECT_TRUE(apart) << f[i].name << " and " << f[j].name;
        }
    }
}
