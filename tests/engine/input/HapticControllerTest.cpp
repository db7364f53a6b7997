// Haptic requests play at their time on the scene clock, in any stored order,
// and wait while the scene update is skipped.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/LayerSlot.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/input/HapticController.h"

namespace keld {
namespace {

struct RecordingDevice : Device {
    std::vector<int> played;
    bool playHapticFeedback(int kind) override {
        played.push_back(kind);
        return true;
    }
};

struct BlockingLayer : LayerSlot {
    bool hasOpenBlockingWindow() const override { return true; }
};

class HapticControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        device.hasHapticsOs = true;
        Device::setInstance(&device);
        HapticController::destroyInstance();
        GlobalEvents::dispatchEvent(GlobalEvents::INITIALIZE_STATICS);
        haptics = HapticController::instance();
        ASSERT_NE(haptics, nullptr);
        resetFrameClock();
        setFrameRate(10.0f);
        tickFrameClock();  // scene steps of 0.1 s
    }
    void TearDown() override {
        HapticController::destroyInstance();
        Device::setInstance(nullptr);
        resetFrameClock();
    }
    static void sceneUpdate() { GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE); }
    RecordingDevice device;
    HapticController* haptics = nullptr;
};

TEST_F(HapticControllerTest, ARequestDueNowPlaysInThisUpdate) {
    EXPECT_EQ(haptics->getClassName(), "HapticController");
    GlobalEvents::dispatchEvent(GlobalEvents::INITIALIZE_STATICS);
    EXPECT_EQ(HapticController::instance(), haptics) << "made once";
    haptics->schedule(4, 0.0);
    haptics->advance(0.0);
    EXPECT_EQ(device.played, std::vector<int>{4});
    EXPECT_EQ(haptics->waitingCount(), 0);
}

TEST_F(HapticControllerTest, RequestsStoredOutOfOrderEachPlayAtTheirTime) {
    haptics->schedule(6, 0.25);
    haptics->schedule(5, 0.05);
    sceneUpdate();  // clock 0.1
    EXPECT_EQ(device.played, std::vector<int>{5});
    sceneUpdate();  // 0.2
    EXPECT_EQ(device.played, std::vector<int>{5});
    sceneUpdate();  // 0.3
    EXPECT_EQ(device.played, (std::vector<int>{5, 6}));
}

TEST_F(HapticControllerTest, RequestsWaitWhileTheSceneUpdateIsSkipped) {
    haptics->schedule(1, 0.05);
    auto* app = new KeldApplication();
    BlockingLayer top;
    app->setTopLayer(&top);
    app->update();
    EXPECT_TRUE(device.played.empty());
    app->setTopLayer(nullptr);
    app->update();
    EXPECT_EQ(device.played, std::vector<int>{1});
    delete app;
}

}  // namespace
}  // namespace keld
