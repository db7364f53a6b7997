#include "platform/linux/LinuxProgram.h"

#include "engine/core/os/Log.h"
#include "engine/files/BundleIndex.h"
#include "engine/input/actions/DefaultInputActions.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "platform/linux/DesktopPlugin.h"
#include "platform/linux/HeadlessPlugin.h"
#include "platform/linux/LinuxPaths.h"
#include "platform/linux/SoundWavOutput.h"
#include "platform/linux/TerminationSignals.h"

namespace keld::linux_platform {

namespace {

// As the game starts its input: its actions (once a process), a "legacy_"
// record for every pad record, and the base layer under everything widgets
// acquire.
void startInput() {
    if (!findActionLayer(kBaseActionLayer)) registerDefaultInputActions();
    InputActionController* controller = InputActionController::instance();
    controller->enableLegacyPadEvents();
    controller->setBaseLayer(kBaseActionLayer);
}

RunResult run(LinuxPlugin& plugin, const LaunchOptions& options) {
    plugin.setFrameLimit(options.frames);
    plugin.setScreenshotPath(options.screenshot);
    RunResult result;
    result.exitCode = plugin.runMainLoop();
    if (result.exitCode == 0 && plugin.screenshotFailed()) result.exitCode = 1;
    result.frames = plugin.framesRun();
    result.reason = plugin.quitCause();
    if (result.reason == StopReason::None) {
        if (plugin.startFailed()) result.reason = StopReason::StartFailed;
        else if (options.frames > 0 && result.frames >= options.frames) result.reason = StopReason::FrameLimit;
        else result.reason = StopReason::Quit;
    }
    return result;
}

}  // namespace

RunResult runLinuxProgram(const LaunchOptions& options) {
    installTerminationHandlers();
    RunResult result;
    // Every scene draws from the bundle: without one nothing can run.
    const std::string bundle = options.bundle.empty() ? defaultBundlePath() : options.bundle;
    File::setResourceRoot(bundle);
    if (File::bundleIndex().empty()) {
        KELD_LOG_ERROR("the bundle index is empty: no resources in \"%s\" (--bundle names the bundle folder)",
                       bundle.c_str());
        result.exitCode = 1;
        result.reason = StopReason::StartFailed;
        return result;
    }
    // A picture that cannot be written is known before the frames run.
    if (!options.screenshot.empty()) {
        const std::string problem = outputFileProblem(options.screenshot);
        if (!problem.empty()) {
            logMessage("--screenshot: cannot write %s: %s", options.screenshot.c_str(), problem.c_str());
            result.exitCode = 1;
            result.reason = StopReason::StartFailed;
            return result;
        }
    }
    SoundWavRecorder soundWav;
    if (!options.soundWav.empty()) {
        std::string error;
        if (!soundWav.open(options.soundWav, error)) {
            logMessage("%s", error.c_str());
            result.exitCode = 1;
            result.reason = StopReason::StartFailed;
            return result;
        }
    }
    startInput();
    bool ran = false;
    if (!options.headless) {
        DesktopPlugin desktop(options.bundle, options.documents, options.account);
        desktop.setFirstSize(options.width, options.height);
        desktop.setRendererEnabled(true);
        desktop.setScreenshotPath(options.screenshot);
        desktop.setInputLag(options.inputLagMs / 1000.0);
        // A script that cannot be fed as written would prove nothing: no run.
        const bool scriptReady = options.inputScript.empty() || desktop.loadInputScript(options.inputScript);
        if (scriptReady && desktop.openWindow()) {
            result = run(desktop, options);
            desktop.closeWindow();
            ran = true;
        } else if (!options.inputScript.empty()) {
            if (scriptReady) logMessage("--input-script needs the window, and none opens here");
            result.exitCode = 1;
            result.reason = StopReason::StartFailed;
            ran = true;
        } else {
            logMessage("running without a window");
        }
    }
    if (!ran) {
        HeadlessPlugin headless(options.bundle, options.documents, options.account);
        headless.setDrawableSize(options.width, options.height);
        headless.setRendererEnabled(true);
        result = run(headless, options);
    }
    // The application has ended: the mix is complete.
    if (soundWav.isOpen() && !soundWav.close() && result.exitCode == 0) result.exitCode = 1;
    logMessage("%d frame%s ran; stopped because %s", result.frames, result.frames == 1 ? "" : "s",
               stopReasonText(result.reason));
    return result;
}

}  // namespace keld::linux_platform
