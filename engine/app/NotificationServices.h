#pragma once
// The notification service's seam: one current instance (a do-nothing
// default until the platform installs its own). Local notifications carry
// their own data as one text under "keldData" in the user info; the platform
// hands received notifications in as a data tree and the service keeps the
// parsed result.

#include <cstdint>
#include <string>

#include "engine/core/object/EventDispatcher.h"
#include "engine/data/Data.h"

namespace keld {

class INotificationServices : public EventDispatcher {
public:
    static constexpr int DEVICE_TOKEN_RECEIVED = 6728;
    static constexpr int REGISTRATION_FAILED = 6729;
    static constexpr const char* kPayloadKey = "keldData";

    INotificationServices();
    ~INotificationServices() override;

    // The installed instance, or the default one.
    static INotificationServices* getInstance();
    // The default instance, made on first use and never destroyed.
    static INotificationServices* getDefault();
    // Resets to the default, then installs the instance (owned from now on;
    // null or the default leave the default current).
    static void setInstance(INotificationServices* services);
    // Deletes the installed instance unless it is the default.
    static void resetInstance();

    // --- Operations, with the default's behaviour ------------------------------
    virtual bool isEnabled() { return enabled; }
    virtual std::string getDeviceToken() { return deviceToken; }
    virtual Data getNotificationData() { return notificationData; }
    // The text of the "keldData" child, or empty.
    virtual std::string getNotificationPayload();
    virtual void clearNotificationData() { notificationData = Data(); }
    virtual void setDeviceToken(const std::string& token);
    // The platform's description is not kept.
    virtual void registrationFailed(const std::string& description);
    virtual bool hasLocalNotifications() { return false; }
    virtual bool hasRemoteNotifications() { return false; }
    virtual void requestRegistration() {}
    virtual void handleNotification(const Data& userInfo) {}
    virtual void refreshBadge() {}
    virtual void cancelAllLocalNotifications() {}
    virtual void scheduleLocalNotification(const std::string& identifier, int32_t delaySeconds,
                                           const std::string& title, const std::string& body, bool playSound,
                                           const std::string& action) {}
    virtual void cancelLocalNotification(const std::string& identifier) {}

    // --- State ---------------------------------------------------------------------
    Data notificationData;
    std::string deviceToken;
    bool enabled = false;
    // The notification received last arrived while the application was not active.
    bool launchedFromNotification = false;
};

}  // namespace keld
