// The music picker in a running application: a window of its top layer,
// opened there, answering the player's choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/os/WorkQueues.h"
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

}  // namespace
}  // namespace keld::linux_platform
