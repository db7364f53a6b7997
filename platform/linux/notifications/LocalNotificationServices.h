#pragma once
// This machine's notification service. Local notifications are kept in
// "notifications.json" in the documents folder (identifier, due wall-clock
// time, title, body, sound, action), so a schedule outlives the program; the
// file is replaced through a temporary file and a rename. A notification
// that falls due while the game is active is not shown and is dropped;
// otherwise it is shown on the desktop through notify-send (started with an
// argument vector, never through a shell) when that program exists, always
// logged, and kept as delivered: the next return to the foreground counts as
// the player opening it. Notifications that fell due while the program was not
// running give the launch payload (the latest; the rest are dropped).
//
// Remote notifications do not exist here: registration ends in
// registrationFailed. Callers on any thread only append requests (under a
// lock) or set flags; the main thread's update carries them out.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/NotificationServices.h"

namespace keld {
class Event;
}

namespace keld::linux_platform {

class LocalNotificationServices : public INotificationServices {
public:
    static constexpr const char* kFileName = "notifications.json";
    static constexpr const char* kDamagedSuffix = ".damaged";
    static constexpr const char* kPermissionSetting = "desktopNotifications";
    static constexpr const char* kNoRemoteText = "remote notifications are not available on this machine";
    static constexpr const char* kAnalyticsEvent = "Launched From Local Notification";

    enum Kind : int32_t { kSchedule = 1, kCancel = 2, kCancelAll = 3, kRefreshBadge = 4 };

    struct NotificationRequest {
        bool playSound = false;
        int32_t kind = 0;
        int32_t delaySeconds = 0;
        std::string identifier;
        std::string title;
        std::string body;
        std::string action;
    };

    struct ScheduledNotification {
        std::string identifier;
        // Wall-clock microseconds since 1970.
        int64_t dueMicroseconds = 0;
        std::string title;
        std::string body;
        bool playSound = false;
        std::string action;
    };

    // Reads the schedule from the folder (the documents folder when empty)
    // and takes out what fell due while the program was not running.
    explicit LocalNotificationServices(std::string documentsFolder = {});
    ~LocalNotificationServices() override;

    bool hasLocalNotifications() override { return true; }
    bool hasRemoteNotifications() override { return false; }
    void requestRegistration() override;
    void handleNotification(const Data& userInfo) override;
    void refreshBadge() override;
    void cancelAllLocalNotifications() override;
    void scheduleLocalNotification(const std::string& identifier, int32_t delaySeconds, const std::string& title,
                                   const std::string& body, bool playSound, const std::string& action) override;
    void cancelLocalNotification(const std::string& identifier) override;

    // The listener of MAIN_THREAD_UPDATE: registration, then the requests in
    // order, then the notifications that fell due.
    virtual void updateMainThread();

    // The launch payload, taken once: the identifier of the latest
    // notification that fell due while the program was not running.
    std::optional<std::string> takeLaunchPayload();
    // The return to the foreground: when a notification was delivered since
    // the last one, the player opened it. True when one was opened.
    bool openDeliveredNotification();
    // Runs the steps of opening a notification with the user info.
    void openNotification(const Data& userInfo);

    // The schedule (main thread).
    const std::vector<ScheduledNotification>& scheduled() const { return schedule_; }
    const std::string& filePath() const { return path_; }
    // Whether permission is granted unless the setting turns it off (tests).
    void setPermissionOverride(std::optional<bool> granted) { permissionOverride_ = granted; }

    std::atomic<bool> registrationRequested{false};
    std::atomic<bool> remoteRegistrationPending{false};

private:
    void onMainThreadUpdate(Event*);
    bool permissionGranted() const;
    void carryOut(const NotificationRequest& request);
    void deliverDue(int64_t nowMicroseconds);
    void load();
    bool save() const;
    void refreshEarliestDue();

    std::string folder_;
    std::string path_;
    std::mutex requestsMutex_;
    std::deque<NotificationRequest> requests_;
    // Taken out of the list under the lock, carried out unlocked.
    std::deque<NotificationRequest> working_;
    std::vector<ScheduledNotification> schedule_;
    // The earliest due time of the schedule: an update with nothing due
    // looks at this one number.
    int64_t earliestDue_ = INT64_MAX;
    std::optional<std::string> delivered_;
    std::optional<std::string> launchPayload_;
    std::optional<bool> permissionOverride_;
    std::mutex stateMutex_;
};

// Reads a notification's user info into the service's data: the payload key
// alone when present, else the message and the plain values of "aps",
// "appData" and the top level. Values are kept as plain text.
void readNotificationUserInfo(const Data& userInfo, Data& into);

}  // namespace keld::linux_platform
