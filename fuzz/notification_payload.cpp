// Outside bytes as a notification's user info (JSON) read through
// handleNotification, and as the schedule file "notifications.json" read at
// start. Neither may crash; a payload key keeps the data to that one child,
// and every entry kept from the file has an identifier.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/data/Data.h"
#include "fuzz/FuzzTarget.h"
#include "platform/linux/notifications/LocalNotificationServices.h"

namespace {

using keld::linux_platform::LocalNotificationServices;

const std::filesystem::path& notificationFuzzFolder() {
    static const std::filesystem::path folder = [] {
        return std::filesystem::path(keld::fuzz::scratchFolder("keld_fuzz_notifications"));
    }();
    return folder;
}

}  // namespace

KELD_FUZZ_TARGET(notification_payload)(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string folder = notificationFuzzFolder().string();
    std::filesystem::remove(folder + "/notifications.json");
    {
        LocalNotificationServices services(folder);
        keld::Data userInfo;
        if (userInfo.fromJson(bytes)) {
            services.handleNotification(userInfo);
            if (userInfo.has("keldData") && services.notificationData.children().size() != 1) std::abort();
        }
    }
    {
        std::ofstream out(folder + "/notifications.json", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    LocalNotificationServices services(folder);
    for (const auto& entry : services.scheduled())
        if (entry.identifier.empty()) std::abort();
    return 0;
}
