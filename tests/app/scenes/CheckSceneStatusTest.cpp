// The check scene's status text as drawn on Mesa and read back: its three
// lines stand apart (a blank row between each line's ink and the next, with
// the game pad mode's descenders too) and all of them inside the screen. The
// last picture is kept as test-artifacts/check_scene_status.png for a look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scenes/AppScenes.h"
#include "app/scenes/CheckScene.h"
#include "app/scenes/CheckSceneInput.h"
#include "engine/app/Device.h"
#include "engine/display/Layer3D.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "platform/linux/GlView.h"
#include "platform/linux/HeadlessEglContext.h"
#include "platform/linux/HeadlessPlugin.h"
#include "platform/linux/LaunchScenes.h"
#include "platform/linux/PlatformTestSupport.h"
#include "support/TestArtifacts.h"

namespace keld::app {
namespace {

using L = CheckSceneInputLayout;

constexpr int kCheckSceneStatusWidth = 480;
constexpr int kCheckSceneStatusHeight = 270;

struct CheckSceneStatusSceneBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override {
        registerAppScenes();
        return linux_platform::newLaunchSceneApplication(kCheckSceneName);
    }
};

bool white(const std::vector<uint8_t>& rgba, int x, int y) {
    const uint8_t* p = &rgba[(size_t(y) * kCheckSceneStatusWidth + size_t(x)) * 4];
    return p[0] > 190 && p[1] > 190 && p[2] > 190;
}

// Rows from the top whose status columns hold the text's white ink (white
// with the text, not without it), as runs of consecutive rows: [first, last].
std::vector<std::pair<int, int>> inkBands(const std::vector<uint8_t>& with, const std::vector<uint8_t>& without) {
    std::vector<std::pair<int, int>> bands;
    for (int row = 0; row < kCheckSceneStatusHeight; ++row) {
        const int y = kCheckSceneStatusHeight - 1 - row;  // read back bottom row first
        bool ink = false;
        for (int x = int(L::kTextX); x < int(L::kTextX + L::kTextWidth) && !ink; ++x)
            ink = white(with, x, y) && !white(without, x, y);
        if (!ink) continue;
        if (!bands.empty() && bands.back().second == row - 1) bands.back().second = row;
        else bands.push_back({row, row});
    }
    return bands;
}

TEST(CheckSceneStatus, ItsLinesStandApartInsideTheScreen) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    if (!linux_platform::HeadlessEglContext::get()) GTEST_SKIP() << linux_platform::HeadlessEglContext::failure();
    keld::testing::resetApplicationFrame();
    keld::testing::TemporaryFolder folder;
    CheckSceneStatusSceneBootUp bootUp;
    KeldApplication::setBootUpInterface(&bootUp);
    const std::string shot = keld::testing::freshTestArtifact("check_scene_status.png");
    {
        linux_platform::HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
        plugin.setRendererEnabled(true);
        plugin.setDrawableSize(kCheckSceneStatusWidth, kCheckSceneStatusHeight);
        plugin.setScreenshotPath(shot);
        ASSERT_TRUE(plugin.startStepMode());
        auto* scene = dynamic_cast<CheckScene*>(KeldApplication::current());
        ASSERT_NE(scene, nullptr);
        // Only the text is white: the bright particles go.
        for (const char* moving : {"checkFlame", "checkFountain", "checkExplosions"}) {
            if (DisplayObject* particles = scene->world()->getChildByName(moving)) particles->hide();
        }
        for (const bool pad : {false, true}) {
            SCOPED_TRACE(pad ? "game pad: descenders on the first line" : "touch");
            if (pad) Device::switchToGamePadInput();
            const auto picture = [&](bool text) {
                if (text) scene->input()->status()->show();
                else scene->input()->status()->hide();
                plugin.step(3);
                std::vector<uint8_t> rgba;
                int32_t width = 0, height = 0;
                EXPECT_TRUE(linux_platform::GlView::readScreen(rgba, width, height));
                EXPECT_EQ(width, kCheckSceneStatusWidth);
                EXPECT_EQ(height, kCheckSceneStatusHeight);
                rgba.resize(size_t(kCheckSceneStatusWidth) * kCheckSceneStatusHeight * 4);
                return rgba;
            };
            const std::vector<uint8_t> without = picture(false), with = picture(true);
            ASSERT_NE(scene->input()->statusLine().find(pad ? "mode: game pad\n" : "mode: touch\n"), std::string::npos)
                << scene->input()->statusLine();
            const std::vector<std::pair<int, int>> bands = inkBands(with, without);
            ::testing::Message seen;
            for (const auto& [first, last] : bands) seen << " rows " << first << "-" << last;
            // Each band is one line: three with blank rows between them.
            ASSERT_EQ(bands.size(), 3u) << seen;
            for (const auto& [first, last] : bands) EXPECT_GE(last - first, 8) << "a line's height" << seen;
            // Clear of the bottom edge, in the lower half.
            EXPECT_LE(bands.back().second, kCheckSceneStatusHeight - 3) << seen;
            EXPECT_GE(bands.front().first, kCheckSceneStatusHeight / 2) << seen;
        }
        plugin.stopStepMode();
    }
    Device::switchToDefaultInput();
    keld::testing::resetApplicationFrame();
    resetGraphicsContext();
}

}  // namespace
}  // namespace keld::app
