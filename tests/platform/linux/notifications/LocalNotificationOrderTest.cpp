// Notifications that fall due in one update while the game is away: shown in
// the order they fell due, and the one opened on return is the last shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Analytics.h"
#include "engine/app/OSPlugin.h"
#include "engine/core/os/WorkQueues.h"
#include "platform/linux/notifications/LocalNotificationServices.h"
#include "platform/linux/online/DesktopLauncher.h"
#include "support/ServiceDoubles.h"
#include "support/TestClock.h"
#include "support/TestFolder.h"

namespace keld::linux_platform {
namespace {
namespace notification_order {

class TitleLauncher : public DesktopLauncher {
public:
    std::vector<std::string> titles;
    bool launch(const std::vector<std::string>& argv) override {
        titles.push_back(argv.size() > 2 ? argv[2] : "");
        return true;
    }
    bool hasProgram(const std::string& program) override { return program == "notify-send"; }
    void reap() override {}
};

class NotificationOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing::freshTestFolder("local_notification_order").string();
        DesktopLauncher::install(&launcher);
        IAnalytics::setInstance(new test::RecordingAnalytics());
        setApplicationState(0);
    }
    void TearDown() override {
        drainThreadQueue(kWorkGameThread);
        services.reset();
        IAnalytics::resetInstance();
        DesktopLauncher::install(nullptr);
        setApplicationState(0);
        std::filesystem::remove_all(folder);
    }

    FakeClockScope time;
    TitleLauncher launcher;
    std::string folder;
    std::unique_ptr<LocalNotificationServices> services;
};

TEST_F(NotificationOrderTest, DueTogetherTheyShowInDueOrderAndTheLastOpens) {
    struct Scheduled {
        const char* id;
        int32_t delay;
    };
    const struct {
        const char* what;
        std::vector<Scheduled> schedule;
        std::vector<std::string> shown;
        std::string opened;
    } cases[] = {
        {"scheduled latest first", {{"c", 9}, {"a", 3}, {"b", 6}}, {"a", "b", "c"}, "c"},
        {"scheduled in order", {{"a", 2}, {"b", 8}}, {"a", "b"}, "b"},
        {"one due time, schedule order", {{"x", 5}, {"y", 5}}, {"x", "y"}, "y"},
        {"alone", {{"only", 4}}, {"only"}, "only"},
    };
    OSPlugin plugin;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        launcher.titles.clear();
        setApplicationState(0);
        services = std::make_unique<LocalNotificationServices>(folder);
        services->setPermissionOverride(true);
        for (const Scheduled& s : c.schedule) services->scheduleLocalNotification(s.id, s.delay, s.id, "B", false, "");
        services->updateMainThread();
        ASSERT_EQ(services->scheduled().size(), c.schedule.size());
        setApplicationState(2);
        time.clock.advance(10);
        services->updateMainThread();
        EXPECT_EQ(launcher.titles, c.shown);
        EXPECT_TRUE(services->scheduled().empty());
        ASSERT_TRUE(services->openDeliveredNotification());
        EXPECT_EQ(services->getNotificationPayload(), c.opened);
        drainThreadQueue(kWorkGameThread);
        services.reset();
    }
}

}  // namespace notification_order
}  // namespace
}  // namespace keld::linux_platform
