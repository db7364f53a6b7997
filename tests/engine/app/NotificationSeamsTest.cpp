// The notification, analytics and screen-recording seams and the device's
// badge number: defaults that do nothing, the payload read from the kept
// notification data, and the recorder's few stored values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Analytics.h"
#include "engine/app/Device.h"
#include "engine/app/KamcordKeld.h"
#include "engine/app/NotificationServices.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Reference.h"

namespace keld {
namespace {

struct NotificationEventTally : ReferenceObject {
    std::vector<int> seen;
    void onEvent(Event* event) { seen.push_back(event->type); }
};

struct CountedNotificationServices : INotificationServices {
    explicit CountedNotificationServices(int* deleted) : deleted(deleted) {}
    ~CountedNotificationServices() override { ++*deleted; }
    int* deleted;
};

TEST(NotificationSeams, PayloadIsTheKeldDataChildOnly) {
    INotificationServices services;
    EXPECT_EQ(services.getNotificationPayload(), "");
    services.notificationData.child("message").setText("hello");
    EXPECT_EQ(services.getNotificationPayload(), "");
    services.notificationData.child("keldData").setText("n1");
    EXPECT_EQ(services.getNotificationPayload(), "n1");
    EXPECT_EQ(services.getNotificationData().child("message").text(), "hello");
    services.clearNotificationData();
    EXPECT_TRUE(services.notificationData.empty());
    EXPECT_EQ(services.getNotificationPayload(), "");
}

TEST(NotificationSeams, TokenAndFailureFireTheirEventsEveryTime) {
    INotificationServices services;
    NotificationEventTally tally;
    for (int id : {INotificationServices::DEVICE_TOKEN_RECEIVED, INotificationServices::REGISTRATION_FAILED})
        services.addEventListener(id, SpecificFunctor(&tally, &NotificationEventTally::onEvent));
    services.setDeviceToken("ab");
    services.setDeviceToken("ab");
    EXPECT_EQ(services.getDeviceToken(), "ab");
    services.registrationFailed("no network");
    EXPECT_EQ(tally.seen, (std::vector<int>{6728, 6728, 6729}));
    EXPECT_EQ(services.getDeviceToken(), "ab");
}

TEST(NotificationSeams, InstancesReplaceAndResetAndTheDefaultDoesNothing) {
    INotificationServices::resetInstance();
    INotificationServices* fallback = INotificationServices::getInstance();
    ASSERT_EQ(fallback, INotificationServices::getDefault());
    INotificationServices::resetInstance();  // the default stays
    EXPECT_EQ(INotificationServices::getInstance(), fallback);
    int deleted = 0;
    INotificationServices::setInstance(new CountedNotificationServices(&deleted));
    EXPECT_NE(INotificationServices::getInstance(), fallback);
    INotificationServices::setInstance(new CountedNotificationServices(&deleted));
    EXPECT_EQ(deleted, 1);
    INotificationServices::resetInstance();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(INotificationServices::getInstance(), fallback);

    EXPECT_EQ(fallback->getClassName(), "INotificationServices");
    EXPECT_FALSE(fallback->hasLocalNotifications());
    EXPECT_FALSE(fallback->hasRemoteNotifications());
    fallback->scheduleLocalNotification("n1", 10, "t", "b", true, "a");
    fallback->cancelLocalNotification("n1");
    fallback->cancelAllLocalNotifications();
    fallback->refreshBadge();
    fallback->requestRegistration();
    Data info;
    info.child("keldData").setText("x");
    fallback->handleNotification(info);
    EXPECT_FALSE(fallback->isEnabled());
    EXPECT_TRUE(fallback->getNotificationData().empty());
    GlobalEvents::dispatchEvent(GlobalEvents::TEST_INTERFACES);
    EXPECT_EQ(INotificationServices::getInstance(), fallback);
}

TEST(NotificationSeams, AnalyticsDefaultIgnoresEveryCall) {
    IAnalytics::resetInstance();
    IAnalytics* analytics = IAnalytics::getInstance();
    EXPECT_EQ(analytics, IAnalytics::getDefault());
    analytics->logNamedEvent("Controller Connected");
    analytics->logEvent("Launched From Local Notification", "Key", "n1");
    analytics->spareEventHook1();
    analytics->spareEventHook2();
}

TEST(NotificationSeams, RecorderDefaultKeepsItsFewValues) {
    IKamcordKeld::resetInstance();
    IKamcordKeld& recorder = *IKamcordKeld::getInstance();
    ASSERT_EQ(&recorder, IKamcordKeld::getDefault());
    EXPECT_FALSE(recorder.isAvailable());
    EXPECT_EQ(recorder.recordingEnabled, 1);
    EXPECT_FALSE(recorder.recording);

    IKamcordKeld own;
    own.startRecording();
    own.setEnabled(true);
    EXPECT_TRUE(own.recording);
    EXPECT_EQ(own.recordingEnabled, 1);
    own.setEnabled(false);
    EXPECT_FALSE(own.recording);
    EXPECT_EQ(own.recordingEnabled, 0);
    own.setEnabled(true);
    EXPECT_FALSE(own.recording);

    own.setMetadata("Land", "North");
    own.setMetadata("Hero", "none");
    own.setNumericMetadata("Level", 12);
    EXPECT_EQ(own.textMetadata.size(), 2u);
    EXPECT_EQ(own.numericMetadata.at("Level"), 12);
    own.clearMetadata();
    EXPECT_TRUE(own.textMetadata.empty());
    EXPECT_TRUE(own.numericMetadata.empty());
    EXPECT_FALSE(own.spareQuery1());
    EXPECT_FALSE(own.spareQuery2());
}

TEST(NotificationSeams, DeviceKeepsTheBadgeNumber) {
    Device device;
    EXPECT_EQ(device.getBadgeNumber(), 0);
    device.setBadgeNumber(3);
    EXPECT_EQ(device.getBadgeNumber(), 3);
}

}  // namespace
}  // namespace keld
