// The music picker in a running application: a window of its top layer,
// opened there, answering the player's choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/os/WorkQueues.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Fill.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/lists/ScrollPane.h"
#include "engine/ui/windows/UILayer2D.h"
#include "platform/linux/media/LinuxMediaPlayer.h"
#include "platform/linux/media/MusicPickerWindow.h"
#include "support/UiTestSupport.h"

namespace keld::linux_platform {
namespace {

class MusicPickerOnTopLayerTest : public keld::testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        resetWorkQueues();
        top = new UILayer2D();
        application->setTopLayer(top);
    }
    void TearDown() override {
        player.reset();
        resetWorkQueues();
        UiTest::TearDown();
    }
    UILayer2D* top = nullptr;
    std::unique_ptr<LinuxMediaPlayer> player = std::make_unique<LinuxMediaPlayer>();
};

TEST_F(MusicPickerOnTopLayerTest, OpensAsAWindowOfTheTopLayer) {
    ASSERT_TRUE(player->openLibrary());
    player->mediaPlayerTick();
    drainThreadQueue(kWorkGameThread);
    MusicPickerWindow* window = player->pickerWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isOpen());
    EXPECT_EQ(window->layer.get(), top);
    EXPECT_NE(std::find_if(top->windows.begin(), top->windows.end(),
                           [&](const TypedReference<Window>& w) { return w.get() == window; }),
              top->windows.end());
    window->cancel();
    EXPECT_FALSE(player->pickerShown);
}

// A folder of more songs than the screen holds: the window stays inside the
// UI bounds, the pane shows whole rows and its bar, scrolls to the last
// song, and a click on a song there still chooses it. A short folder shows
// every song and no bar.
TEST_F(MusicPickerOnTopLayerTest, ManySongsScrollInAPaneOfWholeRows) {
    struct Row {
        size_t songs;
        bool scrolls;
    };
    for (const Row& row : {Row{40, true}, Row{3, false}}) {
        SCOPED_TRACE(row.songs);
        std::vector<std::string> files;
        for (size_t i = 0; i < row.songs; ++i) files.push_back("/music/song" + std::to_string(100 + i) + ".ogg");
        auto* window = new MusicPickerWindow(files);
        top->addWindow(window);
        top->openWindow(window, -1, false);
        frames().run(0.2);
        ScrollPane* pane = window->songPane();
        ASSERT_NE(pane, nullptr);
        const float step = MusicPickerWindow::kSongHeight + MusicPickerWindow::kSongGap;
        EXPECT_LE(window->height, safeAreaBounds().getHeight());
        const float rows = pane->height / step;
        EXPECT_FLOAT_EQ(rows, std::round(rows)) << "whole rows";
        EXPECT_EQ(pane->canScroll(), row.scrolls);
        EXPECT_EQ(pane->verticalScrollBar.get()->alpha > 0.0f, row.scrolls) << "the bar says it goes on";
        if (!row.scrolls) EXPECT_FLOAT_EQ(rows, float(row.songs));
        // The last song: scrolled to, inside the pane, and chosen by a click.
        Button* last = window->songButton(row.songs - 1);
        ASSERT_NE(last, nullptr);
        pane->scrollToY(-1, pane->getMaxScrollY(), 0.0f, 0.0f);
        frames().step();
        const Vector2 at = last->localToGlobal2D(false, false, 20.0f, MusicPickerWindow::kSongHeight * 0.5f);
        const Vector2 low = pane->localToGlobal2D(false, false, 0.0f, 0.0f);
        const Vector2 high = pane->localToGlobal2D(false, false, pane->width, pane->height);
        EXPECT_GT(at.y, std::min(low.y, high.y));
        EXPECT_LT(at.y, std::max(low.y, high.y));
        route(keld::testing::makePress(at.x, at.y));
        route(keld::testing::makeRelease(at.x, at.y));
        EXPECT_TRUE(window->isChosen(row.songs - 1));
        EXPECT_EQ(window->chosenFiles(), std::vector<std::string>{files.back()});
        top->closeWindow(window, false);
        top->destroyWindow(window);
        frames().step();
    }
}

}  // namespace
}  // namespace keld::linux_platform
