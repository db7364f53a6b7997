#pragma once
// Makes this machine's game service current (ServiceTable.h's row): its
// settings from config_app.json ("gameServiceSignIn", "localLinkPort",
// "localLinkNetwork"), its records in the account folder, its achievement
// descriptions from the bundle.

#include <string>

namespace keld {
class AppConfig;
}

namespace keld::linux_platform {

class LocalGameService;

// The service's settings as the configuration gives them; a port outside
// 1-65535 is the default.
void installLocalGameService(const AppConfig& config, const std::string& accountFolder, const std::string& bundlePath);
// Clears the current service when it is ours and shuts it down (links,
// lock, views). The object itself lives on until the next install or the
// end of the process: a network that still names it may unbind later.
void removeLocalGameService();
LocalGameService* installedLocalGameService();

}  // namespace keld::linux_platform
