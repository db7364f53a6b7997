#include "platform/linux/LinuxDevice.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <cstdlib>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include "BuildInfo.h"
#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/os/Log.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/data/Profile.h"
#include "engine/files/FileLocations.h"
#include "engine/localisation/Languages.h"
#include "engine/localisation/LocalisationHooks.h"
#include "engine/resources/font/FontData.h"
#include "platform/linux/LinuxPaths.h"
#include "platform/linux/SdlGamePads.h"

namespace keld::linux_platform {

namespace {
std::atomic<uint32_t> gTitleWindow{0};
}  // namespace

LinuxDevice::LinuxDevice(const std::string& documentsFolder) {
    setModel(0);
    struct sysinfo info {};
    if (::sysinfo(&info) == 0) {
        const unsigned long long bytes = static_cast<unsigned long long>(info.totalram) * info.mem_unit;
        ramMB = static_cast<int>(std::min<unsigned long long>(bytes >> 20, 1u << 30));
    }
    struct utsname name {};
    if (::uname(&name) == 0) {
        osName = name.sysname;
        osVersion = name.release;
    }
    // Shown to other players as the alias of a player who is not logged in:
    // a neutral name, not the host or user name.
    deviceName = "Player";
    appName = "Skarnveld";
    appId = "skarnveld";
    appVersion = KELD_VERSION;
    savesPath = documentsFolder;
    if (!documentsFolder.empty()) deviceId = loadOrCreateInstallId(documentsFolder);
    std::string languages;
    for (int i = 0; i < languageCount; ++i) {
        if (!isLanguageSupported(i)) continue;
        if (!languages.empty()) languages += ' ';
        languages += languageCode(i);
    }
    appLanguages = languages;
}

std::string LinuxDevice::environmentLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && value[0]) return value;
    }
    return "";
}

int LinuxDevice::languageOfLocale(const std::string& locale) {
    std::string code = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
    if (code.empty() || code == "C" || code == "POSIX") return 0;
    return languageIndexForCode(code);
}

bool LinuxDevice::playHapticFeedback(int kind) {
    SdlGamePads* pads = SdlGamePads::current();
    return pads && pads->rumble(kind);
}

int LinuxDevice::preferredLanguage() const { return languageOfLocale(environmentLocale()); }

void LinuxDevice::setIdleTimerEnabled(bool enabled) {
    Device::setIdleTimerEnabled(enabled);
    // SDL's video calls belong to the main thread; the flag is read there, so
    // the last of several quick changes wins.
    runOnThread(kWorkMainThread, [this] {
        if (Device::instance() != this || !SDL_WasInit(SDL_INIT_VIDEO)) return;
        if (idleTimerEnabled()) SDL_EnableScreenSaver();
        else SDL_DisableScreenSaver();
    });
}

void LinuxDevice::setWindowId(uint32_t id) { gTitleWindow.store(id); }

std::string LinuxDevice::windowTitle(int badge) {
    return badge > 0 ? "Skarnveld (" + std::to_string(badge) + ")" : "Skarnveld";
}

void LinuxDevice::setBadgeNumber(int number) {
    Device::setBadgeNumber(number);
    runOnThread(kWorkMainThread, [this] {
        if (Device::instance() != this || !SDL_WasInit(SDL_INIT_VIDEO)) return;
        if (SDL_Window* window = SDL_GetWindowFromID(gTitleWindow.load()))
            SDL_SetWindowTitle(window, windowTitle(getBadgeNumber()).c_str());
    });
}

void LinuxDevice::copyToPasteboard(const std::string& text) {
    runOnThread(kWorkMainThread, [text] {
        if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_SetClipboardText(text.c_str()) != 0)
            logMessage("no clipboard here: the text was not copied");
    });
}

void LinuxDevice::applyMachine(const std::string& machine) {
    const int id = machineModelId(machine);
    // An unknown name keeps the computer's own facts (model 0 with its real
    // memory): a typo must not drop every graphics default.
    if (id == 0) {
        if (!machine.empty()) logMessage("deviceMachine \"%s\" names no known machine: ignored", machine.c_str());
        return;
    }
    setModel(id);
    Profile::deviceFacts().machineType = modelId;
}

void installDevice(LinuxDevice* device) {
    Device::setInstance(device);
    if (!device) {
        resetLocalisationHooks();
        return;
    }
    ProfileDeviceFacts& facts = Profile::deviceFacts();
    facts.machineType = device->modelId;
    facts.appVersion = device->appVersion;
    facts.deviceId = device->deviceId;

    LocalisationHooks& hooks = localisationHooks();
    hooks.deviceClass = [] { return Device::deviceClass(); };
    hooks.inputMode = [] { return Device::inputMode(); };
    hooks.isLanguageSupported = [](int language) {
        Device* d = Device::instance();
        return d ? d->isLanguageSupported(language) : language >= 0 && language < 12;
    };
    hooks.preferredLanguage = [] {
        Device* d = Device::instance();
        return d ? d->preferredLanguage() : 0;
    };
    hooks.dropDynamicFonts = [] { FontData::dropDynamicFonts(); };
    hooks.applyLanguageFonts = [](int language) { KeldApplication::applyLanguageFonts(language); };
    hooks.defaultInputDevice = [] {
        ApplicationBootUpInterface* bootUp = KeldApplication::bootUpInterface();
        return bootUp ? bootUp->defaultInputDevice() : 1;
    };
}

std::vector<int> bootUpGraphicsApiOrder() {
    std::vector<int> apis;
    if (ApplicationBootUpInterface* bootUp = KeldApplication::bootUpInterface()) bootUp->getGraphicsApiOrder(apis);
    else apis.push_back(kGraphicsApiOpenGLES);
    return apis;
}

}  // namespace keld::linux_platform
