#include <cstdio>
#include <string>

#include "BuildInfo.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/CheckScene.h"
#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/os/DebugLog.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/passes/RenderPassDeferredLighting.h"
#include "engine/graphics/passes/RenderPassShadowMap.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/network/RelayGameNetworkInstall.h"
#include "engine/graphics/passes/RenderPassVolumetricShadows.h"
#include "engine/ui/focus/FocusManager.h"
#include "platform/linux/LaunchOptions.h"
#include "platform/linux/LinuxProgram.h"
#include "platform/linux/LaunchScenes.h"
#include "relay/client/NameServerAddress.h"

namespace {

// What --scene chose; read when the frame makes the application.
std::string& chosenScene() {
    static std::string scene = keld::linux_platform::defaultLaunchScene();
    return scene;
}

// With --scene the program runs that launch scene through this boot-up
// object; without it, the game's (game/app) answers global event 49.
class MinimalBootUp final : public keld::ApplicationBootUpInterface {
public:
    keld::KeldApplication* createApplication() override {
        if (keld::Device* device = keld::Device::instance()) device->appVersion = KELD_VERSION;
        // The program navigates focus per window, not globally; off before
        // any focus manager is made.
        keld::FocusManager::setGlobalNavigation(false);
        return keld::linux_platform::newLaunchSceneApplication(chosenScene());
    }
    // At start-up deferred lighting is allowed, then the saved options decide
    // whether it runs ("lighting"), with occlusion ("ssao") and supersampling
    // ("antialias_ss"). The renderer calls this again for a pass switched in
    // at run time, from inside the options' own application: then only the
    // new pass is set up. A deferred pass gets the game's effect values.
    void configureGlobalGraphicsStates() override {
        keld::IGraphics* graphics = keld::graphicsInstance();
        if (!graphics) return;
        if (!keld::KeldApplication::current()) {
            graphics->setDeferredLightingAllowed(true);
            graphics->applyOptions();
        }
        if (keld::RenderPassDeferredLighting* pass = keld::RenderPassDeferredLighting::instance()) {
            if (graphics->deferredLightingPass() == pass) keld::applyDeferredBootValues(*pass);
        }
    }
};

void setMinimalBootUp() {
    static MinimalBootUp* bootUp = new MinimalBootUp();
    keld::KeldApplication::setBootUpInterface(bootUp);
}

// Online play: the relay game network and the lockstep over it, for the
// program's life.
void installOnlinePlay() { keld::installRelayGameNetwork(); }
void removeOnlinePlay() { keld::removeRelayGameNetwork(); }

void addOnlinePlayListeners() {
    keld::GlobalEvents::addEventListener(keld::GlobalEvents::INITIALIZE_INTERFACES,
                                         keld::FunctionFunctor<void>(&installOnlinePlay));
    keld::GlobalEvents::addEventListener(keld::GlobalEvents::QUIT, keld::FunctionFunctor<void>(&removeOnlinePlay));
}

void removeOnlinePlayListeners() {
    keld::GlobalEvents::removeEventListener(keld::GlobalEvents::INITIALIZE_INTERFACES,
                                            keld::FunctionFunctor<void>(&installOnlinePlay));
    keld::GlobalEvents::removeEventListener(keld::GlobalEvents::QUIT,
                                            keld::FunctionFunctor<void>(&removeOnlinePlay));
}

INITIALIZER(addOnlinePlayListeners, removeOnlinePlayListeners);

}  // namespace

int main(int argc, char** argv) {
    keld::app::registerAppScenes();
    // The renderer builds its shadow passes from these creators at start-up.
    keld::installShadowMapPass();
    keld::installDeferredLightingPass();
    keld::RenderPassVolumetricShadows::install();
    // Without --scene the program is the game.
    keld::linux_platform::setDefaultLaunchScene("");
    keld::linux_platform::LaunchOptions options;
    std::string error;
    if (!keld::linux_platform::parseLaunchOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "skarnveld: %s\n%s", error.c_str(), keld::linux_platform::launchUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(keld::linux_platform::launchUsage().c_str(), stdout);
        return 0;
    }
    chosenScene() = options.scene;
    keld::setDebugLogging(options.verbose);
    if (!options.relayServer.empty()) {
        RelayKit::LoadBalancing::setDefaultNameServerAddress(options.relayServer.c_str());
    }
    // The program's check scene opens behind its loading window.
    keld::app::setCheckSceneStartsLoading(options.loadingWindow);
    keld::logMessage("skarnveld %s (Keld engine)", KELD_VERSION);
    keld::logMessage("build: %s, %s, commit %s, %s%s%s", KELD_BUILD_TYPE, KELD_COMPILER, KELD_GIT_COMMIT,
                     KELD_BUILD_DATE, KELD_SANITIZERS[0] ? ", sanitizers " : "", KELD_SANITIZERS);
    if (!options.scene.empty()) setMinimalBootUp();
    keld::KeldApplication::ensureBootUpInterface();
    return keld::linux_platform::runLinuxProgram(options).exitCode;
}
