#include "engine/app/OSPlugin.h"

#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/app/InputHooks.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/os/Log.h"
#include "engine/app/OrientationController.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/data/DataManager.h"
#include "engine/files/FileLocations.h"

namespace keld {

namespace {
std::atomic<int> applicationStateValue{0};
std::atomic<OSPlugin*> currentPlugin{nullptr};
constexpr double kGraphicsPollSeconds = 0.033;
}  // namespace

int applicationState() { return applicationStateValue.load(); }
void setApplicationState(int state) { applicationStateValue.store(state); }

OSPlugin::OSPlugin() { currentPlugin.store(this); }

OSPlugin::~OSPlugin() {
    if (gameThreadRunning_.load() || gameThread_ != 0) quitAndWaitUntilEnded();
    if (ownOrientation_ && OrientationController::current() == ownOrientation_.get()) {
        OrientationController::setCurrent(nullptr);
    }
    OSPlugin* self = this;
    currentPlugin.compare_exchange_strong(self, nullptr);
}

OSPlugin* OSPlugin::current() { return currentPlugin.load(); }

// --- Main thread ---------------------------------------------------------

void OSPlugin::bootUp() {
    setRunState(kRunStateBooting);
    GlobalEvents::dispatchEvent(GlobalEvents::PRE_BOOT_UP);
    initResourcePath();
    initDocumentsPath();
    logMessage("documents path: %s", File::documentsDirectory().c_str());
    config_.load(File::documentsDirectory());
    if (!OrientationController::current()) {
        ApplicationBootUpInterface* bootUp = KeldApplication::bootUpInterface();
        ownOrientation_ = std::make_unique<OrientationController>(bootUp ? bootUp->getDefaultOrientation() : 6);
        ownOrientation_->initPreference(-1, bootUp ? bootUp->getSupportedOrientations() : 7);
        OrientationController::setCurrent(ownOrientation_.get());
    }
    GlobalEvents::dispatchEvent(GlobalEvents::APP_CONFIG_LOADED);
}

void OSPlugin::initMainThread() {
    recordMainThread();
    if (!frameRateIsSet()) setFrameRate(60.0f);
    if (InputStep start = mainThreadStartHook()) start();
    setRunState(kRunStateRunning);
}

void OSPlugin::mainThreadTick() {
    updateMainThread();
    onMainThreadTimer();
}

void OSPlugin::updateMainThread() {
    if (OrientationController* orientation = OrientationController::current()) orientation->applyRotationRequest();
    if (!KeldApplication::current() || isQuitRequested()) return;
    GlobalEvents::dispatchEvent(GlobalEvents::MAIN_THREAD_UPDATE);
    drainThreadQueue(kWorkMainThread);
    drainThreadQueue(0);
}

void OSPlugin::onMainThreadTimer() { GlobalEvents::dispatchEvent(GlobalEvents::MAIN_THREAD_TIMER); }

bool OSPlugin::startGameThread() {
    if (gameThreadRunning_.load()) return false;
    gameThreadRunning_.store(true);
    gameThread_ = startThread(&OSPlugin::runGameThread, this, "RK_GameThread");
    if (gameThread_ == 0) {
        gameThreadRunning_.store(false);
        KELD_LOG_ERROR("the game thread could not be started");
        return false;
    }
    return true;
}

void OSPlugin::runGameThread(void* argument) {
    auto* plugin = static_cast<OSPlugin*>(argument);
    plugin->gameThreadAndRenderThread();
    GlobalEvents::dispatchEvent(GlobalEvents::THREAD_FINISHED);
    std::lock_guard<std::mutex> hold(plugin->interruptLock_);
    plugin->gameThreadRunning_.store(false);
    plugin->interruptHandled_.notify_all();
}

bool OSPlugin::quitAndWait(double timeoutSeconds) {
    requestQuit();
    // Whoever waits for an interrupt hand-over must not wait for a game
    // thread that is leaving.
    {
        std::lock_guard<std::mutex> hold(interruptLock_);
        interruptHandled_.notify_all();
    }
    // The game thread itself only asks; its loop ends after this frame.
    if (isGameThread() || gameThread_ == 0) return true;
    if (!joinThread(gameThread_, timeoutSeconds)) {
        KELD_LOG_ERROR("the game thread did not finish within %.1f s", timeoutSeconds);
        return false;
    }
    gameThread_ = 0;
    return true;
}

void OSPlugin::quitAndWaitUntilEnded() {
    if (!quitAndWait(quitWaitSeconds_)) quitAndWait(-1.0);
}

// --- Interrupts ----------------------------------------------------------

void OSPlugin::interrupt(int code, bool wait) {
    if (code < kInterruptSuspend || code > kInterruptFocusGained) return;
    std::unique_lock<std::mutex> hold(interruptLock_);
    interrupts_.push_back(code);
    const uint64_t ticket = ++queued_;
    if (!wait || !gameThreadRunning_.load() || isGameThread()) return;
    const bool handled = waitOnClock(hold, interruptHandled_, interruptWaitSeconds_, [&] {
        return handled_ >= ticket || isQuitRequested() || !gameThreadRunning_.load();
    });
    if (!handled) {
        logMessage("OSPlugin::interrupt: interrupt %d not handled within %.1f s", code, interruptWaitSeconds_);
    }
}

void OSPlugin::onFocusGained() {
    resumeStopwatch_.restart();
    interrupt(kInterruptFocusGained);
}

void OSPlugin::onRemoteNotification() {
    runOnThread(kWorkGameThread, [] {
        if (KeldApplication* app = KeldApplication::current()) app->onRemoteNotification();
    });
}

int OSPlugin::handleInterrupts() {
    std::deque<int> codes;
    {
        std::lock_guard<std::mutex> hold(interruptLock_);
        codes.swap(interrupts_);
    }
    for (int code : codes) handleInterrupt(code);
    if (!codes.empty()) {
        std::lock_guard<std::mutex> hold(interruptLock_);
        handled_ += codes.size();
        interruptHandled_.notify_all();
    }
    return static_cast<int>(codes.size());
}

void OSPlugin::handleInterrupt(int code) {
    KeldApplication* app = KeldApplication::current();
    switch (code) {
        case kInterruptSuspend:
            if (suspended_) return;
            suspended_ = true;
            setApplicationState(2);
            if (app) {
                app->suspend();
                app->afterSuspend();
            }
            GlobalEvents::dispatchEvent(GlobalEvents::FRAME);
            return;
        case kInterruptResume:
            // A resume without a suspend before it is ignored.
            if (!suspended_) return;
            suspended_ = false;
            setApplicationState(0);
            if (app) app->resume();
            return;
        case kInterruptFocusLost:
            if (app) {
                app->onFocusLost();
                app->onFocusLostLate();
            }
            // Keys and pointers held when focus went would never see their release.
            runFocusLossSteps();
            return;
        case kInterruptFocusGained:
            if (app) {
                app->onFocusGained();
                app->onFocusGainedLate();
            }
            return;
        default:
            return;
    }
}

// --- Game thread ---------------------------------------------------------

void OSPlugin::gameThreadAndRenderThread() {
    recordGameThread();
    bool started = waitForGraphics() && startApplication();
    if (!started && !isQuitRequested()) startFailed_.store(true);
    if (started) {
        while (!isQuitRequested()) {
            const double frameStart = processClock().steadySeconds();
            runFrame();
            if (frameLimit_ > 0 && framesRun_.load() >= frameLimit_) requestQuit();
            if (!isQuitRequested()) paceFrame(frameStart);
        }
    }
    shutDownApplication();
    // Ends the main thread's loop as well.
    requestQuit();
    clearGameThread();
}

bool OSPlugin::waitForGraphics() {
    const double start = processClock().steadySeconds();
    while (!isBootUpGraphicsReady()) {
        if (isQuitRequested()) return false;
        handleInterrupts();
        if (processClock().steadySeconds() - start >= graphicsReadyTimeout_) {
            KELD_LOG_ERROR("graphics were not ready after %.1f s: the platform never created its view or context",
                           graphicsReadyTimeout_);
            return false;
        }
        sleepSeconds(static_cast<float>(kGraphicsPollSeconds));
    }
    return true;
}

bool OSPlugin::startApplication() {
    makeGraphicsContextCurrent();
    if (graphicsRefused()) return false;
    GlobalEvents::dispatchEvent(GlobalEvents::INITIALIZE_INTERFACES);
    GlobalEvents::dispatchEvent(GlobalEvents::TEST_INTERFACES);
    GlobalEvents::dispatchEvent(GlobalEvents::INITIALIZE_STATICS);
    ApplicationBootUpInterface* bootUp = KeldApplication::bootUpInterface();
    if (!bootUp) {
        KELD_LOG_ERROR("no application boot-up object is set");
        return false;
    }
    bootUp->configureGlobalGraphicsStates();
    KeldApplication* app = bootUp->createApplication();
    if (!app) {
        KELD_LOG_ERROR("the boot-up object created no application");
        return false;
    }
    GlobalEvents::dispatchEvent(GlobalEvents::APPLICATION_CREATED);
    app->setState(KeldApplication::DEFAULT_STATE);
    return true;
}

void OSPlugin::runFrame() {
    beforeFrame();
    drainThreadQueue(kWorkGameThread);
    handleInterrupts();
    if (OrientationController* orientation = OrientationController::current()) {
        orientation->processOrientationChanges();
    }
    KeldApplication* app = KeldApplication::current();
    if (!app || applicationState() != 0) {
        onBackgroundFrame();
        return;
    }
    app->processInput();
    app->tick();
    updateFrame();
    app->update();
    app->runDeferredDeletes();
    app->postUpdate();
    if (skipNextDraw_) {
        skipNextDraw_ = false;
    } else if (canDrawFrame()) {
        app->draw();
        present();
    }
    framesRun_.fetch_add(1);
}

void OSPlugin::paceFrame(double frameStartSeconds) {
    const double frameTime = frameTimeMicroseconds() / 1e6;
    if (frameTime <= 0.0 || (frameLimit_ > 0 && !showsFrames())) return;
    const double elapsed = processClock().steadySeconds() - frameStartSeconds;
    if (elapsed < frameTime) {
        sleepSeconds(static_cast<float>(frameTime - elapsed));
    } else if (elapsed - frameTime >= frameTime && frameLimit_ == 0) {
        skipNextDraw_ = true;
    }
}

void OSPlugin::shutDownApplication() {
    KeldApplication* app = KeldApplication::current();
    if (app) app->willQuit();
    // What is left is saved before the application and its objects go.
    DataManager::onQuit();
    delete app;
    GlobalEvents::dispatchEvent(GlobalEvents::QUIT);
}

void OSPlugin::setProxyDetection(bool result, double minutes) {
    config_.setInt("firebaseProxyServerAutodetectResult", result ? 1 : 0);
    config_.setDouble("firebaseProxyServerAutodetectTime", minutes);
}

}  // namespace keld
