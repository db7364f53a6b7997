#include "platform/linux/LinuxPlugin.h"

#include "engine/core/os/Clock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/app/KeldApplication.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Log.h"
#include "engine/core/os/Thread.h"
#include "engine/data/DataManager.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "engine/files/PictureWriter.h"
#include "engine/graphics/context/BootGraphicsPrefs.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "platform/linux/AppLifecycle.h"
#include "platform/linux/InputScript.h"
#include "platform/linux/LinuxDevice.h"
#include "platform/linux/LinuxOrientationController.h"
#include "platform/linux/LinuxPaths.h"
#include "platform/linux/ServiceTable.h"
#include "platform/linux/TerminationSignals.h"

namespace keld::linux_platform {

namespace {
constexpr double kMainTickSeconds = 1.0 / 30.0;

// The renderer asks the current plug-in whether a screen bind waits.
bool platformWaitsForDisplay() {
    const OSPlugin* plugin = OSPlugin::current();
    return plugin && plugin->waitsForDisplay();
}
}  // namespace

LinuxPlugin::LinuxPlugin(std::string bundlePath, std::string documentsPath, std::string accountPath)
    : services_(std::make_unique<ServiceRegistration>(*this)),
      bundlePath_(bundlePath.empty() ? defaultBundlePath() : std::move(bundlePath)),
      accountPath_(std::move(accountPath)) {
    // A documents folder of its own (a test's, another profile's) keeps its
    // account beside it: it never reaches into the user's real account.
    if (accountPath_.empty()) accountPath_ = documentsPath.empty() ? defaultAccountPath() : documentsPath;
    documentsPath_ = documentsPath.empty() ? defaultDocumentsPath() : std::move(documentsPath);
    for (std::string* path : {&bundlePath_, &documentsPath_, &accountPath_}) {
        if (!path->empty() && path->back() != '/') *path += '/';
    }
    services_->listenAll(false);
    Device::setDeviceClass(2);
    setDisplayWaitQuery(&platformWaitsForDisplay);
    GlobalEvents::addEventListener(GlobalEvents::APPLICATION_CREATED,
                                   SpecificFunctor(this, &LinuxPlugin::onApplicationCreated));
    GlobalEvents::addEventListener(GlobalEvents::APP_CONFIG_LOADED, SpecificFunctor(this, &LinuxPlugin::onConfigLoaded));
}

// The device's model is a setting here, never the host's machine name.
void LinuxPlugin::onConfigLoaded(Event*) {
    if (device_) device_->applyMachine(config().getText("deviceMachine"));
}

// After INITIALIZE_INTERFACES: the launch steps reach this machine's services,
// not the defaults.
void LinuxPlugin::onApplicationCreated(Event*) { runLaunchSteps(); }

void LinuxPlugin::enterBackground() {
    onSuspend();
    runBackgroundSteps();
}

void LinuxPlugin::enterForeground() {
    runForegroundSteps();
    onResume();
}

const char* stopReasonText(StopReason reason) {
    switch (reason) {
        case StopReason::FrameLimit: return "the frame count was reached";
        case StopReason::WindowClosed: return "the window was closed";
        case StopReason::Signal: return "a termination signal arrived";
        case StopReason::StartFailed: return "start-up failed";
        case StopReason::Quit: return "the program asked to quit";
        case StopReason::None: break;
    }
    return "it has not stopped";
}

LinuxPlugin::~LinuxPlugin() {
    GlobalEvents::removeEventListener(GlobalEvents::APPLICATION_CREATED,
                                      SpecificFunctor(this, &LinuxPlugin::onApplicationCreated));
    GlobalEvents::removeEventListener(GlobalEvents::APP_CONFIG_LOADED,
                                      SpecificFunctor(this, &LinuxPlugin::onConfigLoaded));
    // Only a running game thread is asked to quit: the quit request is
    // process-wide, and a plug-in that never ran (a desktop without a display)
    // must not end the one that runs after it.
    if (!gameThreadFinished()) quitAndWaitUntilEnded();
    services_->stop();
    LinuxOrientationController::destroyInstance();
    if (device_ && Device::instance() == device_.get()) installDevice(nullptr);
}

void LinuxPlugin::useServices(const std::vector<std::string>& names) { services_->listen(names); }

void LinuxPlugin::initResourcePath() { File::setResourceRoot(bundlePath_); }

void LinuxPlugin::initDocumentsPath() {
    const bool documentsMade = !documentsPath_.empty() && makePrivateDirectory(documentsPath_);
    const std::string documentsProblem = documentsPath_.empty() ? std::string() : folderProblem(documentsPath_);
    if (!documentsProblem.empty()) {
        KELD_LOG_ERROR("the documents folder %s cannot be used (%s): saves and settings are not kept",
                       documentsPath_.c_str(), documentsProblem.c_str());
    } else if (!documentsMade) {
        KELD_LOG_ERROR("no documents folder: saves and settings are not kept");
    } else {
        File::setDocumentsDirectory(documentsPath_);
        // A folder that exists but cannot be used is named with the reason;
        // the services then keep their files in the documents instead.
        const bool made = !accountPath_.empty() && makePrivateDirectory(accountPath_);
        const std::string problem = accountPath_.empty() ? std::string() : folderProblem(accountPath_);
        if (!made || !problem.empty()) {
            if (!problem.empty()) {
                KELD_LOG_ERROR("the account folder %s cannot be used (%s): purchases, cloud saves and secure "
                               "values stay in the documents",
                               accountPath_.c_str(), problem.c_str());
            } else {
                KELD_LOG_ERROR("no account folder: purchases, cloud saves and secure values stay in the documents");
            }
            accountPath_ = documentsPath_;
        }
        DataManager::installFileStorage(documentsPath_, accountPath_);
    }
    // Graphics prefs read for another documents folder are not this one's.
    resetBootGraphicsPrefs();
    device_ = std::make_unique<LinuxDevice>(File::documentsDirectory());
    installDevice(device_.get());
    // The preference is read from the documents folder just set.
    LinuxOrientationController::ensureInstance();
}

double LinuxPlugin::mainTickSeconds() const { return kMainTickSeconds; }

int LinuxPlugin::runMainLoop() {
    bootUp();
    initMainThread();
    if (!startGameThread()) return 1;
    Clock& clock = processClock();
    while (!isQuitRequested()) {
        if (terminationRequested()) {
            logMessage("termination requested; quitting");
            quitFor(StopReason::Signal);
            break;
        }
        const double start = clock.steadySeconds();
        beforeTick();
        mainThreadTick();
        const double left = mainTickSeconds() - (clock.steadySeconds() - start);
        if (left > 0) sleepSeconds(static_cast<float>(left));
    }
    // A slow shut-down is waited for: the plug-in goes after this returns.
    quitAndWaitUntilEnded();
    return startFailed() ? 1 : 0;
}

void LinuxPlugin::quitFor(StopReason cause) {
    StopReason none = StopReason::None;
    quitCause_.compare_exchange_strong(none, cause);
    requestQuit();
}

void LinuxPlugin::startView(int contextVersion, std::function<ViewMeasure()> measure) {
    if (view_) return;
    if (!chooseGraphicsInterface(contextVersion)) {
        KELD_LOG_ERROR("the boot-up object names no graphics interface this machine has");
        graphicsRefused_.store(true);
        return;
    }
    view_ = std::make_unique<GlView>(std::move(measure));
    view_->startUp();
    viewRunning_.store(true);
}

void LinuxPlugin::updateFrame() {
    if (!view_ || !view_->started()) return;
    applyPendingScreenSize(false);
    // A resize covers the frames until the new size is applied here.
    if (viewTransitionInProgress() && pendingScreenSize().width == 0 && !platformSizeChangePending())
        setViewTransitionInProgress(false);
}

void LinuxPlugin::shutDownApplication() {
    if (view_ && view_->started() && !screenshotPath_.empty()) {
        std::vector<uint8_t> rgba;
        int32_t width = 0, height = 0;
        errno = 0;
        if (!GlView::readScreen(rgba, width, height) || !writeScreenshot(screenshotPath_, rgba, width, height)) {
            KELD_LOG_ERROR("cannot write the screenshot %s%s%s", screenshotPath_.c_str(), errno ? ": " : "",
                           errno ? std::strerror(errno) : "");
            screenshotFailed_.store(true);
        } else {
            logMessage("screenshot %dx%d written to %s", width, height, screenshotPath_.c_str());
        }
    }
    viewRunning_.store(false);
    OSPlugin::shutDownApplication();
    // The application's end stopped the renderer; a later start begins anew.
    if (view_) {
        view_.reset();
        setViewInitialised(false);
        resetScreenMetrics();
    }
}

bool LinuxPlugin::writeNamedScreenshot(const std::string& name) {
    if (screenshotPath_.empty() || !InputScript::isScreenshotName(name) || !view_ || !view_->started()) return false;
    const size_t slash = screenshotPath_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : screenshotPath_.substr(0, slash + 1);
    const std::string path = folder + name + ".png";
    std::vector<uint8_t> rgba;
    int32_t width = 0, height = 0;
    if (!GlView::readScreen(rgba, width, height) || !writeScreenshot(path, rgba, width, height)) {
        KELD_LOG_ERROR("cannot write the screenshot %s", path.c_str());
        return false;
    }
    logMessage("screenshot %s %dx%d written to %s", name.c_str(), width, height, path.c_str());
    return true;
}

bool LinuxPlugin::quitAndWait(double timeoutSeconds) {
    requestQuit();
    GlView::cancelHandshake();
    return OSPlugin::quitAndWait(timeoutSeconds);
}

std::string LinuxPlugin::shareText(const std::string& url, const std::string& text) {
    return text.empty() ? url : text + " " + url;
}

void LinuxPlugin::share(const std::string& url, const std::string&, const std::string& text) {
    if (!device_) return;
    device_->copyToPasteboard(shareText(url, text));
    logMessage("share: the link was copied to the clipboard");
}

bool writeScreenshot(const std::string& path, const std::vector<uint8_t>& rgba, int32_t width, int32_t height) {
    const size_t row = size_t(width) * 4;
    if (width < 1 || height < 1 || rgba.size() < row * size_t(height)) return false;
    std::vector<uint8_t> topFirst(row * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(rgba.data() + size_t(height - 1 - y) * row, row, topFirst.data() + size_t(y) * row);
    const std::vector<uint8_t> png = encodePngPicture(topFirst.data(), width, height);
    if (png.empty()) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace keld::linux_platform
