// The boot-up object's list of graphics interfaces on this machine: OpenGL ES
// is chosen where the list names it (ES 2 recorded as 20 when ES 3 is
// refused), a list without it is a failed start; and a quit while the
// application is in the background ends at once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "PlatformTestSupport.h"
#include "engine/app/Device.h"
#include "engine/app/OSPlugin.h"
#include "engine/data/DataManager.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "platform/linux/HeadlessEglContext.h"
#include "platform/linux/HeadlessPlugin.h"

namespace keld::linux_platform {
namespace {

struct ListBootUp : ApplicationBootUpInterface {
    std::vector<int> apis;
    KeldApplication* createApplication() override { return new KeldApplication(); }
    void getGraphicsApiOrder(std::vector<int>& out) override { out = apis; }
};

class GraphicsChoiceTest : public keld::testing::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        if (!HeadlessEglContext::get()) GTEST_SKIP() << HeadlessEglContext::failure();
        KeldApplication::setBootUpInterface(&list);
    }
    void TearDown() override {
        PluginTest::TearDown();
        resetGraphicsContext();
    }
    ListBootUp list;
};

TEST_F(GraphicsChoiceTest, TheListDecidesAndAListWithoutOpenGlEsFailsTheStart) {
    constexpr int kMetal = 1;
    struct Case {
        std::vector<int> apis;
        int recordedVersion;  // 0: the context's own
        bool starts;
        int version;
    };
    const Case cases[] = {
        {{kMetal, kGraphicsApiOpenGlEs}, 0, true, 30},
        {{kGraphicsApiOpenGlEs}, 20, true, 20},  // ES 3 refused: ES 2
        {{4}, 0, false, 0},
        {{kMetal}, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "first " << c.apis[0] << ", " << c.apis.size() << " named");
        list.apis = c.apis;
        HeadlessPlugin plugin(folder.text() + "bundle", folder.text() + "documents");
        plugin.useServices({});
        plugin.setRendererEnabled(true);
        plugin.setDrawableSize(64, 64);
        if (c.recordedVersion) plugin.setRecordedVersion(c.recordedVersion);
        EXPECT_EQ(plugin.startStepMode(), c.starts);
        EXPECT_EQ(plugin.graphicsRefused(), !c.starts);
        if (c.starts) {
            EXPECT_EQ(graphicsApi(), kGraphicsApiOpenGlEs) << "no Metal here";
            EXPECT_GE(graphicsApiVersion(), c.version);
            if (c.recordedVersion) EXPECT_EQ(graphicsApiVersion(), c.recordedVersion);
            ASSERT_NE(Device::instance(), nullptr);
            EXPECT_EQ(Device::instance()->graphicsApiVersion, graphicsApiVersion());
            EXPECT_NE(graphicsInstance(), nullptr);
        } else {
            EXPECT_EQ(graphicsInstance(), nullptr) << "no renderer was started";
            EXPECT_EQ(KeldApplication::current(), nullptr);
        }
        plugin.stopStepMode();
        keld::testing::resetApplicationFrame();
        KeldApplication::setBootUpInterface(&list);
        resetGraphicsContext();
    }
}

TEST_F(GraphicsChoiceTest, AThreadedRunWithoutOpenGlEsExitsWithOne) {
    list.apis = {4};
    // The context is current on one thread at a time: the game thread's here.
    HeadlessEglContext::get()->releaseCurrent();
    HeadlessPlugin plugin(folder.text() + "bundle", folder.text() + "documents");
    plugin.useServices({});
    plugin.setRendererEnabled(true);
    plugin.setDrawableSize(64, 64);
    plugin.setFrameLimit(3);
    EXPECT_EQ(plugin.runMainLoop(), 1);
    EXPECT_TRUE(plugin.startFailed());
    EXPECT_EQ(plugin.framesRun(), 0);
}

// The game thread runs no frames in the background, and nothing there waits
// for the application to be active again: the quit is not held up.
TEST(BackgroundQuit, AQuitWhileMinimisedEndsWithinTheWait) {
    keld::testing::resetApplicationFrame();
    keld::testing::PlainBootUp bootUp;
    KeldApplication::setBootUpInterface(&bootUp);
    keld::testing::TemporaryFolder folder;
    {
        HeadlessPlugin plugin(folder.text() + "bundle", folder.text() + "documents");
        plugin.useServices({});
        plugin.bootUp();
        plugin.initMainThread();
        ASSERT_TRUE(plugin.startGameThread());
        const auto start = std::chrono::steady_clock::now();
        while (plugin.framesRun() < 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        plugin.enterBackground();
        plugin.interrupt(OSPlugin::kInterruptFocusLost, true);  // waits until the suspend was handled
        EXPECT_EQ(applicationState(), 2);
        const auto quit = std::chrono::steady_clock::now();
        EXPECT_TRUE(plugin.quitAndWait(2.0));
        EXPECT_LT(std::chrono::steady_clock::now() - quit, std::chrono::milliseconds(500));
    }
    DataManager::onResume();  // the save store refuses saves while suspended
    keld::testing::resetApplicationFrame();
}

}  // namespace
}  // namespace keld::linux_platform
