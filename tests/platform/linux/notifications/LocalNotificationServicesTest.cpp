// This machine's notification service on a fake clock: the schedule kept in
// its file across restarts, delivery while away and dropping while active,
// opening on the next return, permission, the badge blink and the reading of
// a notification's user info.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Analytics.h"
#include "engine/app/Device.h"
#include "engine/app/OSPlugin.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/WorkQueues.h"
#include "platform/linux/notifications/LocalNotificationServices.h"
#include "platform/linux/online/DesktopLauncher.h"
#include "support/LogCapture.h"
#include "support/ServiceDoubles.h"
#include "support/TestClock.h"
#include "support/TestFolder.h"

namespace keld::linux_platform {
namespace {

class NotifyLauncher : public DesktopLauncher {
public:
    std::vector<std::vector<std::string>> launched;
    bool hasNotifySend = true;
    bool launch(const std::vector<std::string>& argv) override {
        launched.push_back(argv);
        return true;
    }
    bool hasProgram(const std::string& program) override { return hasNotifySend && program == "notify-send"; }
    void reap() override {}
};

class BadgeDevice : public Device {
public:
    std::vector<int> sets;
    void setBadgeNumber(int number) override {
        sets.push_back(number);
        Device::setBadgeNumber(number);
    }
};

struct NotificationEventLog : ReferenceObject {
    std::vector<int> seen;
    void onEvent(Event* event) { seen.push_back(event->type); }
};

class LocalNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing::freshTestFolder("local_notifications").string();
        DesktopLauncher::install(&launcher);
        analytics = new test::RecordingAnalytics();
        IAnalytics::setInstance(analytics);
        setApplicationState(0);
    }
    void TearDown() override {
        services.reset();
        IAnalytics::resetInstance();
        DesktopLauncher::install(nullptr);
        setApplicationState(0);
        std::filesystem::remove_all(folder);
    }
    LocalNotificationServices& start() {
        services = std::make_unique<LocalNotificationServices>(folder);
        services->setPermissionOverride(true);
        return *services;
    }
    std::string fileText() const {
        std::ifstream in(folder + "/notifications.json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    FakeClockScope time;
    NotifyLauncher launcher;
    test::RecordingAnalytics* analytics = nullptr;
    std::string folder;
    std::unique_ptr<LocalNotificationServices> services;
};

TEST_F(LocalNotificationsTest, ScheduleBeforePermissionAsksAndSchedulesInOneUpdate) {
    LocalNotificationServices& s = start();
    NotificationEventLog events;
    s.addEventListener(INotificationServices::REGISTRATION_FAILED,
                       SpecificFunctor(&events, &NotificationEventLog::onEvent));
    EXPECT_TRUE(s.hasLocalNotifications());
    EXPECT_FALSE(s.hasRemoteNotifications());
    s.scheduleLocalNotification("n1", 10, "Title", "Body", true, "Open");
    EXPECT_TRUE(s.registrationRequested);
    EXPECT_TRUE(s.scheduled().empty());
    s.updateMainThread();
    EXPECT_TRUE(s.enabled);
    ASSERT_EQ(s.scheduled().size(), 1u);
    EXPECT_EQ(s.scheduled()[0].dueMicroseconds, time.clock.wallMicroseconds() + 10'000'000);
    EXPECT_EQ(events.seen, std::vector<int>{INotificationServices::REGISTRATION_FAILED});
    EXPECT_NE(fileText().find("\"n1\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder + "/notifications.json.damaged"));
}

TEST_F(LocalNotificationsTest, RefusedPermissionClearsEnabled) {
    LocalNotificationServices& s = start();
    s.setPermissionOverride(false);
    s.requestRegistration();
    s.updateMainThread();
    EXPECT_FALSE(s.enabled);
    EXPECT_FALSE(s.remoteRegistrationPending);
}

TEST_F(LocalNotificationsTest, BadgeBlinksOnlyWhenNotZero) {
    const struct {
        int badge;
        std::vector<int> sets;
    } rows[] = {{0, {}}, {3, {4, 0, 3}}};
    for (const auto& row : rows) {
        BadgeDevice device;
        device.Device::setBadgeNumber(row.badge);
        Device::setInstance(&device);
        LocalNotificationServices& s = start();
        s.refreshBadge();
        s.updateMainThread();
        Device::setInstance(nullptr);
        EXPECT_EQ(device.sets, row.sets) << row.badge;
        EXPECT_EQ(device.getBadgeNumber(), row.badge);
    }
}

TEST_F(LocalNotificationsTest, DeliveredWhileAwayAndOpenedOnReturn) {
    OSPlugin plugin;
    LocalNotificationServices& s = start();
    s.scheduleLocalNotification("n1", 10, "-Title", "Body", false, "");
    s.updateMainThread();
    time.clock.advance(5);
    setApplicationState(2);
    s.updateMainThread();
    EXPECT_TRUE(launcher.launched.empty());
    test::LogCapture log;
    time.clock.advance(5);
    s.updateMainThread();
    ASSERT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(launcher.launched[0], (std::vector<std::string>{"notify-send", "--", "-Title", "Body"}));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(s.scheduled().empty());
    EXPECT_TRUE(analytics->calls.empty());

    time.clock.advance(10);
    const int queued = queuedWorkCount(kWorkGameThread);
    EXPECT_TRUE(s.openDeliveredNotification());
    EXPECT_EQ(s.getNotificationPayload(), "n1");
    EXPECT_EQ(s.notificationData.children().size(), 1u);
    EXPECT_TRUE(s.launchedFromNotification);
    EXPECT_EQ(queuedWorkCount(kWorkGameThread), queued + 1);  // the hook runs on the game thread
    drainThreadQueue(kWorkGameThread);
    EXPECT_EQ(analytics->calls, std::vector<std::string>{"logEvent Launched From Local Notification Key=n1"});
    EXPECT_FALSE(s.openDeliveredNotification());  // opened once
}

TEST_F(LocalNotificationsTest, OpenedWhileActiveIsNotALaunch) {
    OSPlugin plugin;
    LocalNotificationServices& s = start();
    const int queued = queuedWorkCount(kWorkGameThread);
    Data info;
    info.child("keldData").setText("n1");
    s.launchedFromNotification = true;
    s.openNotification(info);
    EXPECT_EQ(s.getNotificationPayload(), "n1");
    EXPECT_FALSE(s.launchedFromNotification);
    EXPECT_EQ(queuedWorkCount(kWorkGameThread), queued + 1);  // the hook runs all the same
    drainThreadQueue(kWorkGameThread);
    EXPECT_TRUE(analytics->calls.empty());
}

TEST_F(LocalNotificationsTest, WithoutNotifySendOnlyTheLogShowsIt) {
    launcher.hasNotifySend = false;
    LocalNotificationServices& s = start();
    setApplicationState(2);
    s.scheduleLocalNotification("n1", 0, "T", "B", false, "");
    test::LogCapture log;
    s.updateMainThread();  // a delay of 0 falls due at once
    EXPECT_TRUE(launcher.launched.empty());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(s.openDeliveredNotification());
}

TEST_F(LocalNotificationsTest, DueWhileActiveIsDroppedUnseen) {
    LocalNotificationServices& s = start();
    s.scheduleLocalNotification("n1", -5, "T", "B", false, "");
    test::LogCapture log;
    s.updateMainThread();
    EXPECT_TRUE(launcher.launched.empty());
    EXPECT_TRUE(s.scheduled().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("willPresentNotification"), std::string::npos);
    EXPECT_FALSE(s.openDeliveredNotification());
    EXPECT_TRUE(analytics->calls.empty());
}

TEST_F(LocalNotificationsTest, CancelledBeforeDueIsNeverShown) {
    for (bool all : {false, true}) {
        LocalNotificationServices& s = start();
        s.scheduleLocalNotification("n1", 10, "T", "B", false, "");
        s.scheduleLocalNotification("n2", 20, "T", "B", false, "");
        s.updateMainThread();
        if (all) {
            s.cancelAllLocalNotifications();
        } else {
            s.cancelLocalNotification("n1");
        }
        s.updateMainThread();
        setApplicationState(2);
        time.clock.advance(15);
        s.updateMainThread();
        EXPECT_TRUE(launcher.launched.empty()) << all;
        EXPECT_EQ(s.scheduled().size(), all ? 0u : 1u);
        s.cancelAllLocalNotifications();
        s.updateMainThread();
        setApplicationState(0);
    }
}

// Scheduling an identifier again replaces its earlier notification, whether
// the first was already in the schedule or waits in the same update.
TEST_F(LocalNotificationsTest, ScheduledAgainUnderItsIdentifierReplacesTheEarlierOne) {
    LocalNotificationServices& s = start();
    s.scheduleLocalNotification("n1", 10, "First", "B", false, "");
    s.scheduleLocalNotification("n2", 12, "Other", "B", false, "");
    s.updateMainThread();
    s.scheduleLocalNotification("n1", 20, "Second", "B", false, "");
    s.scheduleLocalNotification("n3", 14, "Dropped", "B", false, "");
    s.scheduleLocalNotification("n3", 16, "Third", "B", false, "");
    s.updateMainThread();
    ASSERT_EQ(s.scheduled().size(), 3u);
    const std::string text = fileText();
    EXPECT_EQ(text.find("\"n1\""), text.rfind("\"n1\""));
    EXPECT_EQ(text.find("Dropped"), std::string::npos);
    setApplicationState(2);
    time.clock.advance(30);
    s.updateMainThread();
    std::vector<std::string> titles;
    for (const auto& argv : launcher.launched) titles.push_back(argv.size() > 2 ? argv[2] : "");
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Other", "Second", "Third"}));
    EXPECT_TRUE(s.scheduled().empty());
}

TEST_F(LocalNotificationsTest, ScheduleSurvivesARestartAndTheLatestDueIsTheLaunchPayload) {
    {
        LocalNotificationServices& s = start();
        s.scheduleLocalNotification("n0", 8, "T", "B", false, "");
        s.scheduleLocalNotification("n1", 10, "T", "B", false, "");
        s.scheduleLocalNotification("n2", 100, "T", "B", false, "");
        s.updateMainThread();
        time.clock.advance(5);
        services.reset();  // quit
    }
    time.clock.advance(25);
    LocalNotificationServices& s = start();
    EXPECT_EQ(s.takeLaunchPayload(), std::optional<std::string>("n1"));
    EXPECT_EQ(s.takeLaunchPayload(), std::nullopt);
    ASSERT_EQ(s.scheduled().size(), 1u);
    EXPECT_EQ(s.scheduled()[0].identifier, "n2");
    services.reset();
    EXPECT_EQ(start().takeLaunchPayload(), std::nullopt);  // the dropped ones stay dropped
}

TEST_F(LocalNotificationsTest, UnreadableScheduleIsKeptAsideAndBadEntriesSkipped) {
    const struct {
        const char* text;
        bool damaged;
        std::size_t kept;
    } rows[] = {
        {"{\"notifications\": [", true, 0},
        {"[1, 2]", true, 0},
        {"", true, 0},
        {"{\"notifications\": 5}", true, 0},
        {"{\"notifications\": [{\"identifier\": \"a\", \"due\": \"soon\"}, {\"due\": 9e30},"
         " {\"identifier\": \"b\", \"due\": 1950000000000000}]}",
         false, 1},
    };
    for (const auto& row : rows) {
        std::filesystem::remove(folder + "/notifications.json.damaged");
        std::ofstream(folder + "/notifications.json") << row.text;
        test::LogCapture log;
        LocalNotificationServices& s = start();
        EXPECT_EQ(std::filesystem::exists(folder + "/notifications.json.damaged"), row.damaged) << row.text;
        EXPECT_EQ(s.scheduled().size(), row.kept) << row.text;
        EXPECT_FALSE(log.lines().empty()) << row.text;
        services.reset();
    }
}

TEST_F(LocalNotificationsTest, UserInfoReadingRules) {
    const struct {
        const char* json;
        const char* expected;  // the data read, as JSON of the markup tree
    } rows[] = {
        {R"({"keldData": "t", "aps": {"alert": "x"}})", "keldData=t"},
        {R"({"aps": {"alert": {"body": "b"}, "badge": 5}})", "badge=5 message=b"},
        {R"({"aps": {"alert": "s"}})", "alert=s message=s"},
        {R"({"aps": {"sound": 1}})", "sound=1"},
        {R"({"aps": {"alert": {"title": "no body"}}})", ""},
        {R"({"aps": {"alert": {"body": {"deep": 1}}}})", ""},
        {R"({"aps": {"alert": ["a", "b"]}, "appData": {"x": "<b>"}, "y": 2})", "x=<b> y=2"},
    };
    for (const auto& row : rows) {
        Data info;
        ASSERT_TRUE(info.fromJson(row.json)) << row.json;
        LocalNotificationServices& s = start();
        s.notificationData.child("old").setText("1");
        s.handleNotification(info);
        std::string seen;
        for (const auto& [name, value] : s.notificationData.children())
            seen += (seen.empty() ? "" : " ") + std::string(name) + "=" + value.text();
        EXPECT_EQ(seen, row.expected) << row.json;
        services.reset();
    }
    Data info;
    info.fromJson(R"({"aps": {"badge": 5}})");
    LocalNotificationServices& s = start();
    s.handleNotification(info);
    EXPECT_EQ(s.notificationData.child("badge").intValue(), 5);
}

}  // namespace
}  // namespace keld::linux_platform
