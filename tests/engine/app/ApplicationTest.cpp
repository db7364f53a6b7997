#include <gtest/gtest.h>

#include "ApplicationTestSupport.h"
#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/data/DataManager.h"

namespace keld {
namespace {

using testing::FakeLayer;
using testing::GlobalEventRecorder;

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::resetApplicationFrame();
        app = new KeldApplication();
    }
    void TearDown() override { testing::resetApplicationFrame(); }
    KeldApplication* app = nullptr;
};

TEST_F(ApplicationTest, OneFrameFiresThePhasesInOrder) {
    const std::vector<int> plain{16, 17, 19, 20, 21, 22, 23, 18, 24, 25, 26, 27};
    const std::vector<int> blocked{16, 17, 19, 20, 21, 18, 24, 25, 26, 27};
    FakeLayer top, scene2D, scene3D;
    app->setTopLayer(&top);
    app->setScene(&scene2D, &scene3D);
    {
        GlobalEventRecorder recorder;
        app->runFrame();
        EXPECT_EQ(recorder.ids(), plain);
    }
    EXPECT_EQ(top.updates, 1);
    EXPECT_EQ(scene2D.updates, 1);
    EXPECT_EQ(scene3D.renders, 1);
    // Without a renderer the queues are emptied all the same.
    EXPECT_EQ(scene3D.afterRenders, 1);
    EXPECT_EQ(top.afterRenders, 1);

    top.blocking = true;
    {
        GlobalEventRecorder recorder;
        app->runFrame();
        EXPECT_EQ(recorder.ids(), blocked);
    }
    // The top layer still runs; the scene layers neither update nor draw.
    EXPECT_EQ(top.updates, 2);
    EXPECT_EQ(top.renders, 2);
    EXPECT_EQ(top.afterRenders, 2);
    EXPECT_EQ(scene2D.updates, 1);
    EXPECT_EQ(scene3D.renders, 1);
    EXPECT_EQ(scene3D.afterRenders, 1);
    EXPECT_EQ(frameCounter(), 2u);
    app->setTopLayer(nullptr);
    app->setScene(nullptr, nullptr);
}

TEST_F(ApplicationTest, QueuedGlobalEventsFollowTheSceneUpdate) {
    GlobalEvents::queueEvent(40);
    GlobalEventRecorder recorder;
    app->update();
    EXPECT_EQ(recorder.ids(), (std::vector<int>{19, 20, 21, 22, 23, 40}));
}

TEST_F(ApplicationTest, BusyLayerKeepsTheStatePendingUntilItsTransitionEnds) {
    // The end of the transition arrives either through the application's call
    // or as event 0 on the layer's own dispatcher.
    for (bool throughEvent : {false, true}) {
        SCOPED_TRACE(throughEvent);
        testing::resetApplicationFrame();
        app = new KeldApplication();
        struct DispatchingLayer : FakeLayer {
            EventDispatcher events;
            EventDispatcher* layerEvents() override { return &events; }
        } layer;
        ASSERT_TRUE(app->setState(KeldApplication::DEFAULT_STATE));
        EXPECT_EQ(app->getState(), -100);

        app->set2DLayer(&layer);
        layer.leaving = true;
        EXPECT_TRUE(app->setState(5980));
        EXPECT_EQ(app->getPendingState(), 5980);
        EXPECT_EQ(app->getState(), -100);
        EXPECT_FALSE(app->setState(6000)) << "a second request while the layer leaves";
        EXPECT_EQ(app->getPendingState(), 5980);

        if (throughEvent) layer.events.dispatchEvent(0);
        else app->onLayerTransitionDone(&layer);
        EXPECT_EQ(app->getState(), 5980);
        EXPECT_EQ(app->getTag(), 5980);
        EXPECT_EQ(app->getPreviousState(), -100);
        EXPECT_EQ(app->getPendingState(), KeldApplication::NO_STATE);
        app->set2DLayer(nullptr);
    }
}

TEST_F(ApplicationTest, StateRequestsAreRefusedWhileALayerHoldsThem) {
    struct Case {
        const char* name;
        void (*arrange)(FakeLayer& top, FakeLayer& l2, FakeLayer& l3);
        bool accepted;
    };
    const Case cases[] = {
        {"nothing", [](FakeLayer&, FakeLayer&, FakeLayer&) {}, true},
        {"top blocking", [](FakeLayer& t, FakeLayer&, FakeLayer&) { t.blocking = true; }, false},
        {"3D busy", [](FakeLayer&, FakeLayer&, FakeLayer& l3) { l3.busy = true; }, false},
        {"2D busy but not in a transition", [](FakeLayer&, FakeLayer& l2, FakeLayer&) { l2.busy = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::resetApplicationFrame();
        app = new KeldApplication();
        FakeLayer top, l2, l3;
        app->setTopLayer(&top);
        app->setScene(&l2, &l3);
        c.arrange(top, l2, l3);
        EXPECT_EQ(app->setState(7), c.accepted);
        EXPECT_EQ(app->getState(), c.accepted ? 7 : 0);
        app->setTopLayer(nullptr);
        app->setScene(nullptr, nullptr);
    }
    // A layer still entering its state holds the next request too.
    testing::resetApplicationFrame();
    app = new KeldApplication();
    FakeLayer top;
    top.entering = true;
    app->setTopLayer(&top);
    EXPECT_TRUE(app->setState(1));
    EXPECT_FALSE(app->setState(2));
    app->onLayerTransitionDone(&top);
    EXPECT_TRUE(app->setState(2));
    EXPECT_EQ(app->getPreviousState(), 1);
    app->setTopLayer(nullptr);
}

TEST_F(ApplicationTest, ReplacedLayersAreReleasedOnlyWhenTheyAskForIt) {
    FakeLayer kept, released, next;
    released.releaseWhenReplaced = true;
    app->set3DLayer(&kept);
    app->set3DLayer(&next);
    app->setTopLayer(&released);
    app->setTopLayer(&next);
    EXPECT_EQ(kept.released, 0);
    EXPECT_EQ(released.released, 1);
    EXPECT_EQ(next.inits, 2);
    app->set3DLayer(nullptr);
    app->setTopLayer(nullptr);
}

TEST_F(ApplicationTest, InputRecordsGoToTheLayersUntilOneConsumesThem) {
    FakeLayer top, l2, l3;
    app->setTopLayer(&top);
    app->setScene(&l2, &l3);
    l2.consumes = true;
    for (int i = 0; i < 3; ++i) ASSERT_NE(acquireInputEvent(), nullptr);
    InputEvent* pre = acquireInputEvent();
    pre->consumed = true;  // already taken by an earlier stage
    app->processInput();
    EXPECT_EQ(top.inputs, 3);
    EXPECT_EQ(l2.inputs, 3);
    EXPECT_EQ(l3.inputs, 0);
    // The top and 2D layers' objects on top see a record first; the 3D
    // layer has none.
    EXPECT_EQ(top.captures, std::vector<bool>(3, true));
    EXPECT_EQ(l2.captures, std::vector<bool>(3, true));
    l2.consumes = false;
    ASSERT_NE(acquireInputEvent(), nullptr);
    app->processInput();
    EXPECT_EQ(l3.captures, std::vector<bool>{false});

    // A blocking top layer keeps the scene layers from hearing input.
    top.blocking = true;
    ASSERT_NE(acquireInputEvent(), nullptr);
    app->processInput();
    EXPECT_EQ(top.inputs, 5);
    EXPECT_EQ(l2.inputs, 4);
    app->setTopLayer(nullptr);
    app->setScene(nullptr, nullptr);
}

TEST_F(ApplicationTest, InputBufferTakesAtMostAFrameOfRecords) {
    InputEventBuffer& buffer = inputEventBuffer();
    for (int i = 0; i < InputEventBuffer::kCapacity; ++i) {
        InputEvent* record = acquireInputEvent();
        ASSERT_NE(record, nullptr) << i;
        record->actionName = "old";
        record->actionId = 9;
        record->consumed = true;
        record->index = i;
    }
    EXPECT_EQ(acquireInputEvent(), nullptr) << "the 257th record";
    InputEvent whole;
    EXPECT_FALSE(buffer.post(whole));

    buffer.swap();
    EXPECT_EQ(buffer.readCount(), InputEventBuffer::kCapacity);
    EXPECT_EQ(buffer.readEvents()[255].index, 255);
    // The other array is being filled now; its first record comes back with
    // the action and consumed fields cleared.
    buffer.swap();
    InputEvent* reused = acquireInputEvent();
    ASSERT_NE(reused, nullptr);
    EXPECT_TRUE(reused->actionName.empty());
    EXPECT_EQ(reused->actionId, 0);
    EXPECT_FALSE(reused->consumed);
    EXPECT_EQ(reused->index, 0) << "other fields keep their old values";
}

TEST_F(ApplicationTest, SuspendAndResumeFireOnceEach) {
    struct TestPlugin : OSPlugin {} plugin;
    GlobalEventRecorder recorder;
    const int codes[] = {OSPlugin::kInterruptResume, OSPlugin::kInterruptSuspend, OSPlugin::kInterruptSuspend,
                         OSPlugin::kInterruptResume, OSPlugin::kInterruptResume};
    for (int code : codes) plugin.interrupt(code);
    EXPECT_EQ(plugin.handleInterrupts(), 5);
    // Suspend fires 30 and then 18; the stray resumes are ignored.
    EXPECT_EQ(recorder.ids(), (std::vector<int>{30, 18, 31}));
    EXPECT_FALSE(app->isSuspended());
    EXPECT_EQ(applicationState(), 0);
}

TEST_F(ApplicationTest, SuspendHoldsTheSaveStoreUntilResume) {
    struct Storage : IDataManagerIO {
        int writes = 0;
        bool write(std::string_view) override {
            ++writes;
            return true;
        }
    };
    auto owned = std::make_unique<Storage>();
    Storage* storage = owned.get();
    DataManager::setIO(std::move(owned));
    DataManager::setValue("appframe", "1");
    DataManager::waitForSave();
    const int before = storage->writes;

    app->suspend();
    DataManager::setValue("appframe", "2");
    DataManager::waitForSave();
    EXPECT_EQ(storage->writes, before) << "no writes while suspended";
    app->resume();
    DataManager::waitForSave();
    EXPECT_GT(storage->writes, before) << "resuming writes what waited";
    DataManager::resetIO();
}

TEST_F(ApplicationTest, FramesNeitherUpdateNorDrawWhileSuspended) {
    struct TestPlugin : OSPlugin {
        int background = 0;
        void onBackgroundFrame() override { ++background; }
    } plugin;
    plugin.interrupt(OSPlugin::kInterruptSuspend);
    plugin.runFrame();
    GlobalEventRecorder recorder;
    plugin.runFrame();
    EXPECT_TRUE(recorder.ids().empty());
    EXPECT_EQ(plugin.background, 2);
    plugin.interrupt(OSPlugin::kInterruptResume);
    plugin.runFrame();
    EXPECT_EQ(recorder.ids().front(), 31);
    EXPECT_EQ(plugin.framesRun(), 1);
}

TEST_F(ApplicationTest, ShutdownFiresItsEventsInOrder) {
    FakeLayer scene;
    scene.releaseWhenReplaced = true;
    app->set2DLayer(&scene);
    GlobalEventRecorder recorder;
    delete app;
    app = nullptr;
    EXPECT_EQ(recorder.ids(), (std::vector<int>{6, 8, 9, 7}));
    EXPECT_EQ(scene.released, 1);
    EXPECT_EQ(KeldApplication::current(), nullptr);
}

struct BootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override { return nullptr; }
};

void setBootUpFromListener() {
    static BootUp bootUp;
    KeldApplication::setBootUpInterface(&bootUp);
}

TEST_F(ApplicationTest, EnsureBootUpAsksTheListenersOfEvent49) {
    FunctionFunctor<void> listener(&setBootUpFromListener);
    GlobalEvents::addEventListener(GlobalEvents::BROADCAST_CREATE_AND_SET_APPLICATION_BOOTUP_INTERFACE, listener);
    KeldApplication::ensureBootUpInterface();
    EXPECT_NE(KeldApplication::bootUpInterface(), nullptr);
    GlobalEvents::removeEventListener(GlobalEvents::BROADCAST_CREATE_AND_SET_APPLICATION_BOOTUP_INTERFACE, listener);
}

using ApplicationDeathTest = ApplicationTest;

TEST_F(ApplicationDeathTest, StartWithoutBootUpStopsWithTheHelpText) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    KeldApplication::setBootUpInterface(nullptr);
    EXPECT_DEATH(KeldApplication::ensureBootUpInterface(), "No application boot-up object is set");
}

TEST_F(ApplicationDeathTest, InputResetLoopEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(KeldApplication::inputResetLoop(false), ::testing::ExitedWithCode(1), "working renderer");
    EXPECT_DEATH(KeldApplication::inputResetLoop(true), "inputResetLoop");
}

}  // namespace
}  // namespace keld
