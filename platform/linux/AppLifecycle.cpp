#include "platform/linux/AppLifecycle.h"

#include <atomic>

#include "engine/app/Ads.h"
#include "engine/app/Analytics.h"
#include "engine/app/Cloud.h"
#include "engine/app/NotificationServices.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/data/Data.h"
#include "engine/sound/ISoundEngine.h"
#include "platform/linux/notifications/LocalNotificationServices.h"

namespace keld::linux_platform {

namespace {

std::atomic<int> soundInterruptions{0};

LocalNotificationServices* localNotifications() {
    return dynamic_cast<LocalNotificationServices*>(INotificationServices::getInstance());
}

}  // namespace

void noteSoundInterrupted() { soundInterruptions.fetch_add(1); }

int soundInterruptionCount() { return soundInterruptions.load(); }

void runLaunchSteps() {
    IAds::getInstance()->onAppForeground(true);
    INotificationServices* notifications = INotificationServices::getInstance();
    if (LocalNotificationServices* local = localNotifications()) {
        if (auto payload = local->takeLaunchPayload()) {
            Data userInfo;
            userInfo.child(INotificationServices::kPayloadKey).setText(*payload);
            local->handleNotification(userInfo);
            const Data data = local->getNotificationData();
            if (const std::string* key = data.findText(INotificationServices::kPayloadKey))
                IAnalytics::getInstance()->logEvent(LocalNotificationServices::kAnalyticsEvent, "Key", *key);
        }
    }
    notifications->refreshBadge();
}

void runBackgroundSteps() { INotificationServices::getInstance()->refreshBadge(); }

void runForegroundSteps() {
    ICloud* cloud = ICloud::getInstance();
    if (cloud->getAutoDownload() && !cloud->periodicPromptCheck) {
        // The prompt may open a window: the game thread's work. The instance
        // is looked up again there, as it may have been replaced meanwhile.
        runOnThread(kWorkGameThread, [] { ICloud::getInstance()->promptForTransfer(); });
    }
    IAds::getInstance()->onAppForeground(false);
    INotificationServices* notifications = INotificationServices::getInstance();
    notifications->refreshBadge();
    if (notifications->enabled) notifications->requestRegistration();
    if (LocalNotificationServices* local = localNotifications()) local->openDeliveredNotification();
    if (soundInterruptions.exchange(0) > 0) ISoundEngine::current()->resumeContext();
}

}  // namespace keld::linux_platform
