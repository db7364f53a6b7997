// The device's services on this machine: the clipboard and share, the badge
// in the window's title and the screen saver, each handed to the main thread;
// the model named by the setting "deviceMachine".
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <string>
#include <thread>

#include "PlatformTestSupport.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/data/Profile.h"
#include "engine/files/File.h"
#include "platform/linux/DesktopPlugin.h"
#include "platform/linux/HeadlessPlugin.h"
#include "platform/linux/LinuxDevice.h"

namespace keld::linux_platform {
namespace {

// Runs the call on a thread of its own, as the game thread would.
template <class Call>
void fromAnotherThread(Call call) {
    std::thread thread(call);
    thread.join();
}

class DeviceWindowTest : public keld::testing::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        driver_ = std::getenv("SDL_VIDEODRIVER");
        if (!driver_) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        plugin_ = std::make_unique<DesktopPlugin>(folder.text() + "bundle", folder.text() + "documents");
        plugin_->useServices({});
        plugin_->setFirstSize(320, 320);
        if (!plugin_->openWindow()) GTEST_SKIP() << "no window can open here";
        plugin_->bootUp();
        plugin_->initMainThread();
        device_ = plugin_->device();
        ASSERT_NE(device_, nullptr);
    }
    void TearDown() override {
        if (plugin_) plugin_->closeWindow();
        plugin_.reset();
        if (!driver_) ::unsetenv("SDL_VIDEODRIVER");
        PluginTest::TearDown();
    }
    std::string clipboard() const {
        char* text = SDL_GetClipboardText();
        std::string copy = text ? text : "";
        SDL_free(text);
        return copy;
    }
    std::string title() const {
        SDL_Window* window = SDL_GetWindowFromID(plugin_->windowId());
        return window ? SDL_GetWindowTitle(window) : "";
    }
    std::unique_ptr<DesktopPlugin> plugin_;
    LinuxDevice* device_ = nullptr;
    const char* driver_ = nullptr;
};

TEST_F(DeviceWindowTest, ClipboardAndShareWaitForTheMainThread) {
    SDL_SetClipboardText("before");
    fromAnotherThread([this] { device_->copyToPasteboard("x"); });
    EXPECT_EQ(clipboard(), "before") << "queued for the main thread";
    drainThreadQueue(kWorkMainThread);
    EXPECT_EQ(clipboard(), "x");
    EXPECT_EQ(device_->getPasteboardText(), "");

    struct Case {
        const char* text;
        const char* expected;
    };
    for (const Case& c : {Case{"hi", "hi http://x"}, Case{"", "http://x"}}) {
        fromAnotherThread([&] { plugin_->share("http://x", "s", c.text); });
        drainThreadQueue(kWorkMainThread);
        EXPECT_EQ(clipboard(), c.expected);
    }
}

TEST_F(DeviceWindowTest, BadgeShowsInTheTitleAndTheIdleTimerSwitchesTheScreenSaver) {
    struct Case {
        int badge;
        const char* title;
    };
    for (const Case& c : {Case{3, "Skarnveld (3)"}, Case{0, "Skarnveld"}, Case{-2, "Skarnveld"}}) {
        fromAnotherThread([&] { device_->setBadgeNumber(c.badge); });
        drainThreadQueue(kWorkMainThread);
        EXPECT_EQ(title(), c.title);
        EXPECT_EQ(device_->getBadgeNumber(), c.badge);
    }
    SDL_EnableScreenSaver();
    for (bool enabled : {false, true}) {
        fromAnotherThread([&] { device_->setIdleTimerEnabled(enabled); });
        EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "not before the main thread's tick";
        if (!enabled) {
            plugin_->mainThreadTick();
            EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "the tick drains its queues only while an application lives";
        }
        drainThreadQueue(kWorkMainThread);
        EXPECT_EQ(SDL_IsScreenSaverEnabled(), enabled ? SDL_TRUE : SDL_FALSE);
        if (!enabled) SDL_EnableScreenSaver();
    }
}

class DeviceMachineTest : public keld::testing::PluginTest {};

TEST_F(DeviceMachineTest, TheSettingNamesTheModelNeverTheHost) {
    struct Case {
        const char* setting;  // null: no such key in the file
        int model, power, ram;  // ram 0: this computer's own
    };
    const Case cases[] = {
        {nullptr, 0, 999, 0},
        {R"("")", 0, 999, 0},
        {R"("iPhone15,2")", 39, 13, 6144},
        {R"("x86_64")", 10, 2, 512},
        {R"("iPad3,")", 13, 2, 1024},
        {R"("../../etc")", 0, 999, 0},
        {"12", 0, 999, 0},
    };
    const int ownMemory = LinuxDevice("").ramMB;
    ASSERT_GT(ownMemory, 256);
    const std::string documents = folder.text() + "documents/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(absent)");
        std::filesystem::remove_all(documents);
        std::filesystem::create_directories(documents);
        if (c.setting) File::replaceFile(documents + "config_app.json", std::string("{\"deviceMachine\": ") + c.setting + "}");
        HeadlessPlugin plugin(folder.text() + "bundle", documents);
        plugin.useServices({});
        plugin.bootUp();
        ASSERT_NE(plugin.device(), nullptr);
        EXPECT_EQ(plugin.device()->modelId, c.model);
        EXPECT_EQ(plugin.device()->gpuPower, c.power);
        EXPECT_EQ(plugin.device()->ramMB, c.ram ? c.ram : ownMemory);
        EXPECT_EQ(Profile::deviceFacts().machineType, c.model);
    }
}

}  // namespace
}  // namespace keld::linux_platform
