#include "platform/linux/gameservice/LocalGameServiceInstall.h"

#include <sys/stat.h>

#include <memory>

#include "engine/app/AppConfig.h"
#include "platform/linux/gameservice/LocalGameService.h"

namespace keld::linux_platform {

namespace {
std::unique_ptr<LocalGameService> gInstalled;
}  // namespace

void installLocalGameService(const AppConfig& config, const std::string& accountFolder, const std::string& bundlePath) {
    removeLocalGameService();
    gInstalled.reset();
    LocalGameService::Settings settings;
    settings.accountFolder = accountFolder;
    if (!settings.accountFolder.empty() && settings.accountFolder.back() != '/') settings.accountFolder += '/';
    settings.signIn = config.getInt("gameServiceSignIn") != 0;
    const int64_t port = config.getInt("localLinkPort");
    settings.link.port = port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : LocalLink::kDefaultPort;
    settings.link.localNetwork = config.getInt("localLinkNetwork") == 1;
    std::string bundle = bundlePath;
    if (!bundle.empty() && bundle.back() != '/') bundle += '/';
    const std::string descriptions = bundle + LocalGameService::kAchievementsFile;
    struct stat info {};
    if (::stat(descriptions.c_str(), &info) == 0) settings.achievementsPath = descriptions;
    gInstalled = std::make_unique<LocalGameService>(std::move(settings));
    setCurrentGameService(gInstalled.get());
}

void removeLocalGameService() {
    if (!gInstalled) return;
    if (currentGameService() == gInstalled.get()) setCurrentGameService(nullptr);
    gInstalled->shutdown();
}

LocalGameService* installedLocalGameService() { return gInstalled.get(); }

}  // namespace keld::linux_platform
