#include "platform/linux/notifications/LocalNotificationServices.h"

#include <algorithm>
#include <utility>

#include "engine/app/Analytics.h"
#include "engine/app/Device.h"
#include "engine/app/OSPlugin.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/Log.h"
#include "engine/data/Data2.h"
#include "engine/files/File.h"
#include "engine/files/FileLocations.h"
#include "platform/linux/online/DesktopLauncher.h"

namespace keld::linux_platform {

namespace {

// A larger schedule is not read: it is kept aside as damaged.
constexpr std::size_t kMaxScheduleBytes = 1 << 20;
constexpr int64_t kScheduleMicrosPerSecond = 1'000'000;

bool isPlainValue(const Data& node) { return node.children().empty() && node.count() <= 1; }

// Plain values (text and numbers) of a dictionary become children of the same
// name; dictionaries and lists are skipped.
void copyPlainValues(const Data& from, Data& into, std::string_view except = {}) {
    for (const auto& [name, value] : from.children()) {
        if (name == except || !isPlainValue(value)) continue;
        into.child(name).setText(value.text());
    }
}

std::string withTrailingSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

void readNotificationUserInfo(const Data& userInfo, Data& into) {
    if (const Data* payload = userInfo.find(INotificationServices::kPayloadKey)) {
        into.child(INotificationServices::kPayloadKey).setText(payload->text());
        return;
    }
    if (const Data* aps = userInfo.find("aps")) {
        if (const Data* alert = aps->find("alert")) {
            // An alert without text leaves the message out.
            const std::string* message = isPlainValue(*alert) ? &alert->text() : alert->findText("body");
            if (message && (isPlainValue(*alert) || isPlainValue(*alert->find("body"))))
                into.child("message").setText(*message);
        }
        copyPlainValues(*aps, into);
    }
    if (const Data* appData = userInfo.find("appData")) copyPlainValues(*appData, into);
    copyPlainValues(userInfo, into, "aps");
}

LocalNotificationServices::LocalNotificationServices(std::string documentsFolder)
    : folder_(withTrailingSlash(documentsFolder.empty() ? File::documentsDirectory() : std::move(documentsFolder))),
      path_(folder_ + kFileName) {
    className_ = "LocalNotificationServices";
    load();
    const int64_t now = processClock().wallMicroseconds();
    const auto firstLater = std::stable_partition(schedule_.begin(), schedule_.end(),
                                                  [now](const auto& entry) { return entry.dueMicroseconds <= now; });
    if (firstLater != schedule_.begin()) {
        // What fell due while the program was not running: the latest is the
        // launch payload, the rest are dropped.
        const auto latest = std::max_element(schedule_.begin(), firstLater, [](const auto& a, const auto& b) {
            return a.dueMicroseconds < b.dueMicroseconds;
        });
        launchPayload_ = latest->identifier;
        schedule_.erase(schedule_.begin(), firstLater);
        save();
    }
    refreshEarliestDue();
    GlobalEvents::addEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                   SpecificFunctor(this, &LocalNotificationServices::onMainThreadUpdate));
}

LocalNotificationServices::~LocalNotificationServices() {
    GlobalEvents::removeEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                      SpecificFunctor(this, &LocalNotificationServices::onMainThreadUpdate));
    std::lock_guard<std::mutex> lock(requestsMutex_);
    requests_.clear();
}

// --- Calls from any thread ------------------------------------------------------------------

void LocalNotificationServices::requestRegistration() { registrationRequested.store(true); }

void LocalNotificationServices::handleNotification(const Data& userInfo) {
    clearNotificationData();
    readNotificationUserInfo(userInfo, notificationData);
}

void LocalNotificationServices::refreshBadge() {
    NotificationRequest request;
    request.kind = kRefreshBadge;
    std::lock_guard<std::mutex> lock(requestsMutex_);
    requests_.push_back(std::move(request));
}

void LocalNotificationServices::cancelAllLocalNotifications() {
    NotificationRequest request;
    request.kind = kCancelAll;
    std::lock_guard<std::mutex> lock(requestsMutex_);
    requests_.push_back(std::move(request));
}

void LocalNotificationServices::scheduleLocalNotification(const std::string& identifier, int32_t delaySeconds,
                                                          const std::string& title, const std::string& body,
                                                          bool playSound, const std::string& action) {
    if (!enabled) registrationRequested.store(true);
    NotificationRequest request{playSound, kSchedule, delaySeconds, identifier, title, body, action};
    std::lock_guard<std::mutex> lock(requestsMutex_);
    requests_.push_back(std::move(request));
}

void LocalNotificationServices::cancelLocalNotification(const std::string& identifier) {
    NotificationRequest request;
    request.kind = kCancel;
    request.identifier = identifier;
    std::lock_guard<std::mutex> lock(requestsMutex_);
    requests_.push_back(std::move(request));
}

// --- Main thread ----------------------------------------------------------------------------

void LocalNotificationServices::onMainThreadUpdate(Event*) { updateMainThread(); }

bool LocalNotificationServices::permissionGranted() const {
    if (permissionOverride_) return *permissionOverride_;
    OSPlugin* plugin = OSPlugin::current();
    return !plugin || plugin->config().getInt(kPermissionSetting) != 0;
}

void LocalNotificationServices::updateMainThread() {
    if (registrationRequested.exchange(false)) {
        enabled = true;
        if (permissionGranted()) {
            remoteRegistrationPending.store(true);
        } else {
            enabled = false;
        }
    }
    if (remoteRegistrationPending.exchange(false)) registrationFailed(kNoRemoteText);
    {
        std::lock_guard<std::mutex> lock(requestsMutex_);
        working_.swap(requests_);
    }
    const bool hadRequests = !working_.empty();
    bool changed = false;
    while (!working_.empty()) {
        const int32_t kind = working_.front().kind;
        carryOut(working_.front());
        changed = changed || kind != kRefreshBadge;
        working_.pop_front();
    }
    if (changed) refreshEarliestDue();
    const std::size_t before = schedule_.size();
    deliverDue(processClock().wallMicroseconds());
    if ((hadRequests && changed) || schedule_.size() != before) save();
}

void LocalNotificationServices::carryOut(const NotificationRequest& request) {
    switch (request.kind) {
        case kSchedule: {
            const int64_t now = processClock().wallMicroseconds();
            ScheduledNotification entry{request.identifier,
                                        now + std::max<int64_t>(request.delaySeconds, 0) * kScheduleMicrosPerSecond,
                                        request.title, request.body, request.playSound, request.action};
            // A notification of the same identifier is replaced.
            std::erase_if(schedule_, [&](const auto& other) { return other.identifier == request.identifier; });
            schedule_.push_back(std::move(entry));
            return;
        }
        case kCancel:
            std::erase_if(schedule_, [&](const auto& entry) { return entry.identifier == request.identifier; });
            return;
        case kCancelAll:
            schedule_.clear();
            return;
        case kRefreshBadge: {
            Device* device = Device::instance();
            if (!device) return;
            const int number = device->getBadgeNumber();
            if (number == 0) return;
            device->setBadgeNumber(number + 1);
            device->setBadgeNumber(0);
            device->setBadgeNumber(number);
            return;
        }
        default:
            return;
    }
}

void LocalNotificationServices::deliverDue(int64_t now) {
    if (earliestDue_ > now) return;
    std::vector<ScheduledNotification> due;
    std::vector<ScheduledNotification> later;
    for (ScheduledNotification& entry : schedule_)
        (entry.dueMicroseconds <= now ? due : later).push_back(std::move(entry));
    schedule_ = std::move(later);
    refreshEarliestDue();
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.dueMicroseconds < b.dueMicroseconds; });
    DesktopLauncher& launcher = DesktopLauncher::current();
    for (const ScheduledNotification& entry : due) {
        if (applicationState() == 0) {
            // While the game is active a notification is not shown.
            logMessage("willPresentNotification - User Info : {keldData = %s}\n", entry.identifier.c_str());
            continue;
        }
        // "--" ends the options, so a title starting with "-" stays a title.
        if (launcher.hasProgram("notify-send")) launcher.launch({"notify-send", "--", entry.title, entry.body});
        logMessage("Notification %s: %s - %s\n", entry.identifier.c_str(), entry.title.c_str(), entry.body.c_str());
        std::lock_guard<std::mutex> lock(stateMutex_);
        delivered_ = entry.identifier;
    }
}

void LocalNotificationServices::refreshEarliestDue() {
    earliestDue_ = INT64_MAX;
    for (const ScheduledNotification& entry : schedule_) earliestDue_ = std::min(earliestDue_, entry.dueMicroseconds);
}

std::optional<std::string> LocalNotificationServices::takeLaunchPayload() {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return std::exchange(launchPayload_, std::nullopt);
}

bool LocalNotificationServices::openDeliveredNotification() {
    std::optional<std::string> identifier;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        identifier = std::exchange(delivered_, std::nullopt);
    }
    if (!identifier) return false;
    Data userInfo;
    userInfo.child(kPayloadKey).setText(*identifier);
    openNotification(userInfo);
    return true;
}

void LocalNotificationServices::openNotification(const Data& userInfo) {
    const std::string* payload = userInfo.findText(kPayloadKey);
    logMessage("didReceiveNotificationResponse - User Info : {keldData = %s}\n", payload ? payload->c_str() : "");
    handleNotification(userInfo);
    launchedFromNotification = applicationState() != 0;
    if (OSPlugin* plugin = OSPlugin::current()) plugin->onRemoteNotification();
    if (launchedFromNotification) {
        if (const std::string* text = notificationData.findText(kPayloadKey))
            IAnalytics::getInstance()->logEvent(kAnalyticsEvent, "Key", *text);
    }
}

// --- The schedule's file ----------------------------------------------------------------------

void LocalNotificationServices::load() {
    schedule_.clear();
    if (!File::exists(path_)) return;
    const FileBuffer bytes = File::readAll(path_, kLocationAbsolute);
    Data2 root;
    const bool readable = bytes && static_cast<std::size_t>(bytes.size()) <= kMaxScheduleBytes &&
                          root.parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(bytes.size()))) &&
                          root.type() == Data2::Type::Object;
    const Data2* list = readable ? root.find("notifications") : nullptr;
    if (!list || list->type() != Data2::Type::Array) {
        logMessage("The notification schedule %s cannot be read; it is kept aside and the schedule starts empty\n",
                   path_.c_str());
        File::renameFile(path_, path_ + kDamagedSuffix, true);
        return;
    }
    for (const Data2& item : list->elements()) {
        const Data2* identifier = item.find("identifier");
        const Data2* due = item.find("due");
        if (!identifier || identifier->type() != Data2::Type::String || identifier->stringValue().empty() || !due ||
            due->type() != Data2::Type::Int) {
            logMessage("A notification without an identifier or a due time is skipped\n");
            continue;
        }
        ScheduledNotification entry;
        entry.identifier = identifier->stringValue();
        entry.dueMicroseconds = due->intValue();
        if (const std::string* text = item.findString("title")) entry.title = *text;
        if (const std::string* text = item.findString("body")) entry.body = *text;
        if (const std::string* text = item.findString("action")) entry.action = *text;
        if (const Data2* sound = item.find("sound")) entry.playSound = sound->intValue() != 0;
        schedule_.push_back(std::move(entry));
    }
}

bool LocalNotificationServices::save() const {
    Data2 root;
    root.member("version").setInt(1);
    Data2& list = root.member("notifications");
    int index = 0;
    for (const ScheduledNotification& entry : schedule_) {
        Data2& item = list.element(index++);
        item.member("identifier").setString(entry.identifier);
        item.member("due").setInt(entry.dueMicroseconds);
        item.member("title").setString(entry.title);
        item.member("body").setString(entry.body);
        item.member("sound").setInt(entry.playSound ? 1 : 0);
        item.member("action").setString(entry.action);
    }
    // An empty list is written as one, not as a null value.
    const std::string json = schedule_.empty() ? std::string("{\"notifications\":[],\"version\":1}") : root.toJson();
    if (File::replaceFile(path_, json)) return true;
    logMessage("The notification schedule %s could not be written\n", path_.c_str());
    return false;
}

}  // namespace keld::linux_platform
