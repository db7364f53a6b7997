#include "engine/app/NotificationServices.h"

#include "engine/app/ServiceInstance.h"
#include "engine/core/object/GlobalEvents.h"

namespace keld {

namespace {

ServiceInstance<INotificationServices>& notificationSlot() {
    static ServiceInstance<INotificationServices> slot;
    return slot;
}

// The platform installs its own service on INITIALIZE_INTERFACES; this
// listener only makes sure the default exists.
void testNotificationInterface() { INotificationServices::getDefault(); }

void addNotificationListeners() {
    INotificationServices::getDefault();
    GlobalEvents::addEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<>(&testNotificationInterface));
}

void removeNotificationListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<>(&testNotificationInterface));
}

INITIALIZER(addNotificationListeners, removeNotificationListeners);

}  // namespace

INotificationServices::INotificationServices() { className_ = "INotificationServices"; }

INotificationServices::~INotificationServices() = default;

INotificationServices* INotificationServices::getInstance() { return notificationSlot().current(); }

INotificationServices* INotificationServices::getDefault() { return notificationSlot().defaultInstance(); }

void INotificationServices::setInstance(INotificationServices* services) { notificationSlot().install(services); }

void INotificationServices::resetInstance() { notificationSlot().reset(); }

std::string INotificationServices::getNotificationPayload() {
    const std::string* payload = notificationData.findText(kPayloadKey);
    return payload ? *payload : std::string();
}

void INotificationServices::setDeviceToken(const std::string& token) {
    deviceToken = token;
    dispatchEvent(DEVICE_TOKEN_RECEIVED);
}

void INotificationServices::registrationFailed(const std::string&) { dispatchEvent(REGISTRATION_FAILED); }

}  // namespace keld
