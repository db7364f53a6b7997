// The orientation of this machine: the preference kept in config_window.json,
// the current orientation from the window's shape, and a rotation request
// that turns the window at the next main-thread tick, once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PlatformTestSupport.h"
#include "engine/app/OrientationController.h"
#include "engine/files/File.h"
#include "platform/linux/DesktopPlugin.h"
#include "platform/linux/HeadlessPlugin.h"
#include "platform/linux/LinuxOrientationController.h"
#include "platform/linux/WindowConfig.h"

namespace keld::linux_platform {
namespace {

struct LandscapeBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override { return new KeldApplication(); }
    int getDefaultOrientation() override { return 6; }
};

class LinuxOrientationTest : public keld::testing::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        KeldApplication::setBootUpInterface(&landscape);
        std::filesystem::create_directories(documents());
    }
    std::string documents() const { return folder.text() + "documents/"; }
    void writeWindowFile(const std::string& text) { File::replaceFile(documents() + WindowConfig::kFileName, text); }
    LandscapeBootUp landscape;
};

TEST(LinuxOrientation, ShapeGivesTheOrientationBit) {
    struct Case {
        int width, height, preferred, expected;
    };
    const Case cases[] = {
        {800, 600, 6, 4}, {800, 600, 2, 2}, {800, 600, 1, 4}, {800, 600, 7, 4},
        {600, 800, 6, 1}, {600, 800, 1, 1}, {600, 600, 2, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinuxOrientationController::shapeOrientation(c.width, c.height, c.preferred), c.expected)
            << c.width << "x" << c.height << " preferring " << c.preferred;
    }
}

TEST_F(LinuxOrientationTest, ThePreferenceFileIsOutsideBytes) {
    struct Case {
        const char* text;
        int preference;
    };
    const Case cases[] = {
        {R"({"preferred_orientation": 1})", 1}, {R"({"preferred_orientation": 7})", 7},
        {R"({"preferred_orientation": -1})", -1}, {R"({"preferred_orientation": 0})", -1},
        {R"({"preferred_orientation": 8})", -1}, {R"({"preferred_orientation": "1"})", -1},
        {R"({"preferred_orientation": 1e300})", -1}, {"[1]", -1}, {"{ not json", -1}, {"{}", -1},
    };
    for (const Case& c : cases) {
        writeWindowFile(c.text);
        EXPECT_EQ(loadPreferredOrientation(documents()), c.preference) << c.text;
    }
    // Each writer keeps the other's keys.
    writeWindowFile(R"({"preferred_orientation": 2, "width": 900, "height": 700})");
    WindowConfig window;
    ASSERT_TRUE(window.load(documents()));
    window.width = 1000;
    ASSERT_TRUE(window.save(documents()));
    EXPECT_EQ(loadPreferredOrientation(documents()), 2);
    ASSERT_TRUE(savePreferredOrientation(documents(), 4));
    ASSERT_TRUE(savePreferredOrientation(documents(), -1));
    WindowConfig read;
    ASSERT_TRUE(read.load(documents()));
    EXPECT_EQ(read.width, 1000);
    EXPECT_EQ(loadPreferredOrientation(documents()), -1);
}

TEST_F(LinuxOrientationTest, PreferenceAndCurrentAtStartAndARequestServedOnce) {
    struct Case {
        const char* file;
        int width, height;
        int preference, current;
        int turnedWidth, turnedHeight;
    };
    const Case cases[] = {
        // No saved preference: the boot-up default; the wide window stays.
        {"", 800, 600, 6, 4, 800, 600},
        // A portrait player: the window turns at the first tick.
        {R"({"preferred_orientation": 1})", 800, 600, 1, 1, 600, 800},
        // Out of range: ignored.
        {R"({"preferred_orientation": 9})", 600, 800, 6, 6, 800, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::filesystem::remove(documents() + WindowConfig::kFileName);
        if (c.file[0]) writeWindowFile(c.file);
        HeadlessPlugin plugin(folder.text() + "bundle", documents());
        plugin.setDrawableSize(c.width, c.height);
        ASSERT_TRUE(plugin.startStepMode());
        auto* orientation = dynamic_cast<LinuxOrientationController*>(OrientationController::current());
        ASSERT_NE(orientation, nullptr);
        EXPECT_EQ(orientation->getSupportedOrientations(), 7);
        EXPECT_EQ(orientation->getPreferredOrientation(), c.preference);
        EXPECT_EQ(orientation->getCurrentOrientation(), c.current);
        for (int tick = 0; tick < 2; ++tick) {
            plugin.step();
            int width = 0, height = 0;
            ASSERT_TRUE(plugin.windowShape(width, height));
            EXPECT_EQ(width, c.turnedWidth) << "tick " << tick;
            EXPECT_EQ(height, c.turnedHeight) << "tick " << tick;
        }
        EXPECT_FALSE(orientation->isRotationPending());
        EXPECT_EQ(orientation->hasSavedPreference(), c.preference == 1);
        plugin.stopStepMode();
    }
    EXPECT_EQ(OrientationController::current(), nullptr) << "the controller goes with its plug-in";
}

TEST_F(LinuxOrientationTest, ASetPreferenceIsSavedAndTurnsTheWindowAtTheNextTick) {
    writeWindowFile(R"({"preferred_orientation": 1})");
    HeadlessPlugin plugin(folder.text() + "bundle", documents());
    plugin.setDrawableSize(600, 800);
    ASSERT_TRUE(plugin.startStepMode());
    OrientationController* orientation = OrientationController::current();
    ASSERT_NE(orientation, nullptr);
    EXPECT_EQ(orientation->getCurrentOrientation(), 1);
    plugin.step();
    EXPECT_FALSE(orientation->isRotationPending()) << "the window has the shape the player wants";
    orientation->setPreferredOrientation(4);
    EXPECT_EQ(loadPreferredOrientation(documents()), 4);
    EXPECT_TRUE(orientation->hasSavedPreference());
    EXPECT_TRUE(orientation->isRotationPending());
    plugin.step();
    int width = 0, height = 0;
    plugin.windowShape(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_FALSE(orientation->isRotationPending());
    plugin.step();
    EXPECT_EQ(orientation->getCurrentOrientation(), 4) << "the game thread took the new shape";
    orientation->clearSavedPreference();
    EXPECT_FALSE(orientation->hasSavedPreference());
    plugin.stopStepMode();
}

// The window itself turns: an 800 x 600 window of a portrait player becomes
// 600 x 800 at the next tick, once.
TEST_F(LinuxOrientationTest, TheWindowTurnsForAPortraitPlayer) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    writeWindowFile(R"({"preferred_orientation": 1})");
    {
        DesktopPlugin plugin(folder.text() + "bundle", documents());
        plugin.useServices({});
        plugin.setFirstSize(800, 600);
        if (!plugin.openWindow()) {
            if (!driver) ::unsetenv("SDL_VIDEODRIVER");
            GTEST_SKIP() << "no window can open here";
        }
        plugin.bootUp();
        plugin.initMainThread();
        OrientationController* orientation = OrientationController::current();
        ASSERT_NE(orientation, nullptr);
        EXPECT_EQ(orientation->getPreferredOrientation(), 1);
        int width = 0, height = 0;
        for (int tick = 0; tick < 2; ++tick) {
            plugin.mainThreadTick();
            plugin.pumpEvents(0);
            ASSERT_TRUE(plugin.windowShape(width, height));
            EXPECT_EQ(width, 600) << "tick " << tick;
            EXPECT_EQ(height, 800) << "tick " << tick;
        }
        orientation->processOrientationChanges();
        EXPECT_EQ(orientation->getCurrentOrientation(), 1);
        plugin.closeWindow();
    }
    if (!driver) ::unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace keld::linux_platform
