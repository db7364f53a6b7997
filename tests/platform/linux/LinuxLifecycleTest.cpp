// The application's launch, background and foreground steps on the headless
// plug-in in step mode: what reaches the ads, cloud and notification
// services, on which thread, and a local notification's whole round from
// scheduling to the player opening it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Ads.h"
#include "engine/app/Analytics.h"
#include "engine/app/Cloud.h"
#include "engine/app/NotificationServices.h"
#include "engine/app/OSPlugin.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/input/Mouse.h"
#include "platform/linux/HeadlessPlugin.h"
#include "platform/linux/PlatformTestSupport.h"
#include "platform/linux/notifications/LocalNotificationServices.h"
#include "platform/linux/online/DesktopLauncher.h"
#include "support/ServiceDoubles.h"

namespace keld::linux_platform {
namespace {

struct ForegroundAds : IAds {
    std::vector<std::string>* calls;
    explicit ForegroundAds(std::vector<std::string>* calls) : calls(calls) {}
    void onAppForeground(bool coldLaunch) override { calls->push_back(coldLaunch ? "ads launch" : "ads return"); }
};

struct PromptCloud : ICloud {
    std::vector<std::string>* calls;
    explicit PromptCloud(std::vector<std::string>* calls) : calls(calls) {}
    bool promptForTransfer() override {
        calls->push_back(isGameThread() ? "prompt" : "prompt off the game thread");
        return true;
    }
};

struct BadgeCountingNotifications : INotificationServices {
    std::vector<std::string>* calls;
    explicit BadgeCountingNotifications(std::vector<std::string>* calls) : calls(calls) {}
    void refreshBadge() override { calls->push_back("badge"); }
    void requestRegistration() override { calls->push_back("register"); }
};

class SilentLauncher : public DesktopLauncher {
public:
    std::vector<std::vector<std::string>> launched;
    bool launch(const std::vector<std::string>& argv) override {
        launched.push_back(argv);
        return true;
    }
    bool hasProgram(const std::string& program) override { return program == "notify-send"; }
    void reap() override {}
};

class AppLifecycleTest : public keld::testing::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        DesktopLauncher::install(&launcher);
        IAds::setInstance(new ForegroundAds(&calls));
        analytics = new test::RecordingAnalytics();
        IAnalytics::setInstance(analytics);
    }
    void TearDown() override {
        if (plugin.inStepMode()) plugin.stopStepMode();
        IAds::resetInstance();
        IAnalytics::resetInstance();
        ICloud::resetInstance();
        INotificationServices::resetInstance();
        DesktopLauncher::install(nullptr);
        owned.reset();
        // A resume hides the pointer of the default mouse, which outlives the test.
        if (Mouse::current()->isSystemCursorHidden()) Mouse::current()->showSystemCursor();
        PluginTest::TearDown();
    }
    void writeSchedule(const std::string& json) {
        std::filesystem::create_directories(folder.text() + "documents");
        std::ofstream(folder.text() + "documents/notifications.json") << json;
    }
    LocalNotificationServices* local() {
        return dynamic_cast<LocalNotificationServices*>(INotificationServices::getInstance());
    }

    SilentLauncher launcher;
    std::vector<std::string> calls;
    test::RecordingAnalytics* analytics = nullptr;
    std::unique_ptr<HeadlessPlugin> owned =
        std::make_unique<HeadlessPlugin>(folder.text() + "bundle", folder.text() + "documents");
    HeadlessPlugin& plugin = *owned;
};

TEST_F(AppLifecycleTest, LaunchWithoutADueNotificationLogsNothing) {
    ASSERT_TRUE(plugin.startStepMode());
    EXPECT_EQ(calls, std::vector<std::string>{"ads launch"});
    ASSERT_NE(local(), nullptr);
    EXPECT_EQ(local()->getNotificationPayload(), "");
    EXPECT_TRUE(analytics->calls.empty());
}

TEST_F(AppLifecycleTest, ANotificationDueWhileNotRunningIsTheLaunchPayload) {
    // Due before the step clock's start: it fell due while the program was not running.
    writeSchedule(R"({"notifications": [{"identifier": "n0", "due": 1700000000000000},
                                        {"identifier": "n1", "due": 1700000010000000},
                                        {"identifier": "n2", "due": 1999999999000000}]})");
    ASSERT_TRUE(plugin.startStepMode());
    ASSERT_NE(local(), nullptr);
    EXPECT_EQ(local()->getNotificationPayload(), "n1");
    EXPECT_EQ(analytics->calls, std::vector<std::string>{"logEvent Launched From Local Notification Key=n1"});
    EXPECT_EQ(local()->scheduled().size(), 1u);
}

TEST_F(AppLifecycleTest, MinimiseAndRestoreRunTheirStepsOnce) {
    ASSERT_TRUE(plugin.startStepMode());
    auto* notifications = new BadgeCountingNotifications(&calls);
    notifications->enabled = true;
    INotificationServices::setInstance(notifications);
    auto* cloud = new PromptCloud(&calls);
    cloud->autoDownload = true;
    cloud->periodicPromptCheck = false;
    ICloud::setInstance(cloud);
    calls.clear();

    plugin.enterBackground();
    plugin.step();
    EXPECT_TRUE(plugin.isSuspended());
    EXPECT_EQ(applicationState(), 2);
    EXPECT_EQ(calls, std::vector<std::string>{"badge"});

    calls.clear();
    // From a thread of its own, as the window's restore comes on the main
    // thread. The prompt may open a window: it waits for the game thread.
    std::thread([this] { plugin.enterForeground(); }).join();
    EXPECT_EQ(calls, (std::vector<std::string>{"ads return", "badge", "register"}));
    plugin.onResume();  // a second resume, as a window restored twice
    plugin.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"ads return", "badge", "register", "prompt"}));
    EXPECT_FALSE(plugin.isSuspended());
    EXPECT_EQ(applicationState(), 0);

    // With the periodic check on, or permission never granted, neither step runs.
    cloud->periodicPromptCheck = true;
    notifications->enabled = false;
    calls.clear();
    plugin.enterBackground();
    plugin.step();
    plugin.enterForeground();
    plugin.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"badge", "ads return", "badge"}));
}

TEST_F(AppLifecycleTest, ANotificationShownWhileMinimisedIsOpenedOnRestore) {
    ASSERT_TRUE(plugin.startStepMode());
    LocalNotificationServices* s = local();
    ASSERT_NE(s, nullptr);
    s->setPermissionOverride(true);
    s->scheduleLocalNotification("n1", 10, "Title", "Body", false, "");
    plugin.step();
    ASSERT_EQ(s->scheduled().size(), 1u);
    plugin.stepClock()->advance(5);
    plugin.enterBackground();
    plugin.step();
    EXPECT_TRUE(launcher.launched.empty());
    plugin.stepClock()->advance(5);
    plugin.step();
    ASSERT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(launcher.launched[0], (std::vector<std::string>{"notify-send", "--", "Title", "Body"}));
    EXPECT_TRUE(analytics->calls.empty());

    plugin.stepClock()->advance(10);
    const int queued = queuedWorkCount(kWorkGameThread);
    std::thread([this] { plugin.enterForeground(); }).join();
    EXPECT_EQ(s->getNotificationPayload(), "n1");
    EXPECT_TRUE(s->launchedFromNotification);
    EXPECT_EQ(queuedWorkCount(kWorkGameThread), queued + 1);  // the application's hook
    EXPECT_EQ(analytics->calls, std::vector<std::string>{"logEvent Launched From Local Notification Key=n1"});
    plugin.step();
    EXPECT_EQ(queuedWorkCount(kWorkGameThread), 0);
    EXPECT_EQ(applicationState(), 0);
}

}  // namespace
}  // namespace keld::linux_platform
