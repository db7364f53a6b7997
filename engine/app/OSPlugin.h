#pragma once
// The platform plug-in: boots the engine on the main thread, runs the
// main-thread tick, owns the game-and-render thread and its frame loop, hands
// operating-system interrupts to the game thread and quits. A platform derives
// from it and answers the graphics questions.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "engine/app/AppConfig.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/Mutex.h"
#include "engine/core/object/Reference.h"
#include "engine/core/os/Thread.h"

namespace keld {

class KdTexture;
class KeldApplication;
class OrientationController;

// 0 active, 1 inactive, 2 in the background. The frame loop neither updates
// nor draws while it is not 0.
int applicationState();
void setApplicationState(int state);

class OSPlugin : public ReferenceObject {
public:
    // Interrupt codes.
    static constexpr int kInterruptSuspend = 0;
    static constexpr int kInterruptResume = 1;
    static constexpr int kInterruptFocusLost = 2;
    static constexpr int kInterruptFocusGained = 3;
    // Run states.
    static constexpr int kRunStateRunning = 2;
    static constexpr int kRunStateBooting = 3;

    // Becomes the current plug-in.
    OSPlugin();
    ~OSPlugin() override;

    // The current plug-in, or null.
    static OSPlugin* current();

    // --- Main thread ----------------------------------------------------
    // Fires PRE_BOOT_UP (0), sets the resource and documents paths, logs the
    // documents path, loads config_app.json and fires APP_CONFIG_LOADED (5).
    void bootUp();
    // Records the calling thread as the main thread, sets 60 frames per
    // second unless a rate was set and runs the input's main-thread start.
    void initMainThread();
    int runState() const { return runState_.load(); }
    void setRunState(int state) { runState_.store(state); }

    // One main-thread tick: updateMainThread, then onMainThreadTimer.
    void mainThreadTick();
    // The rotation request, then, while an application exists and no quit was
    // requested, MAIN_THREAD_UPDATE (13) and the work queues 1 and 0.
    virtual void updateMainThread();
    // Fires MAIN_THREAD_TIMER (12).
    void onMainThreadTimer();

    // Starts the game-and-render thread. False when it could not be started.
    bool startGameThread();
    // True once the game thread has ended (or never started).
    bool gameThreadFinished() const { return !gameThreadRunning_.load(); }
    // True when the game thread ended because start-up failed.
    bool startFailed() const { return startFailed_.load(); }

    // Requests quit, wakes every wait and waits for the game thread to end,
    // at most `timeoutSeconds`. False when it did not end in time.
    virtual bool quitAndWait(double timeoutSeconds = 10.0);
    // quitAndWait, and when the game thread outlasts its limit (logged),
    // waits on without one: what the thread still uses must not go first.
    void quitAndWaitUntilEnded();

    // --- Interrupts (any thread; handled on the game thread) ------------
    // Queues an interrupt code for the game thread. With `wait`, and when a
    // game thread runs and the caller is not it, waits until it was handled
    // (at most interruptWaitSeconds; a quit ends the wait at once).
    void interrupt(int code, bool wait = false);
    void onSuspend() { interrupt(kInterruptSuspend); }
    void onResume() { interrupt(kInterruptResume); }
    void onFocusLost() { interrupt(kInterruptFocusLost); }
    // Restarts the resume stopwatch first.
    void onFocusGained();
    // Runs the application's notification hook on the game thread.
    void onRemoteNotification();

    // --- Game thread ----------------------------------------------------
    // The body of the game-and-render thread: waits for graphics, starts the
    // application, runs frames until quit, shuts the application down.
    void gameThreadAndRenderThread();
    // Polls isBootUpGraphicsReady every 1/30 s, handling interrupts, until it
    // holds (true) or quit is requested or graphicsReadyTimeout passes (false,
    // with a message).
    bool waitForGraphics();
    // Fires INITIALIZE_INTERFACES (1), TEST_INTERFACES (2) and
    // INITIALIZE_STATICS (3) with the context current, configures the global
    // graphics states, creates the application, fires APPLICATION_CREATED (4)
    // and requests DEFAULT_STATE. False (with a message) when there is no
    // boot-up object or it made no application.
    bool startApplication();
    // One frame (after beforeFrame): the game thread's work queue, interrupts, orientation
    // changes, then (while active) input, tick, updateFrame, update, deferred
    // deletes, post update, draw and present; otherwise onBackgroundFrame.
    void runFrame();
    // Game thread, before each frame's work: a platform that feeds scripted
    // input waits here until the input due by this frame is in.
    virtual void beforeFrame() {}
    // Sleeps to the frame time; an overrun of a whole frame skips the next draw,
    // except in a run with a frame limit, which draws every frame (its frames
    // must not depend on the machine's speed). A run with a frame limit on a
    // platform that shows no frames does not sleep: nobody watches them, and
    // the frame clock's step is the frame rate's, not the time taken.
    void paceFrame(double frameStartSeconds);
    // Whether frames reach a display someone watches in real time.
    virtual bool showsFrames() const { return true; }
    // willQuit, the save store's quit save, then deletes the application and
    // fires QUIT (11).
    virtual void shutDownApplication();
    // Handles every queued interrupt; returns how many.
    int handleInterrupts();
    // Focus loss (2) runs the application's two focus-lost hooks, then the
    // input's focus-loss steps.
    virtual void handleInterrupt(int code);
    bool isSuspended() const { return suspended_; }

    // Quit after this many frames (0: no limit).
    void setFrameLimit(int frames) { frameLimit_ = frames; }
    int framesRun() const { return framesRun_.load(); }
    void setGraphicsReadyTimeout(double seconds) { graphicsReadyTimeout_ = seconds; }
    void setInterruptWaitSeconds(double seconds) { interruptWaitSeconds_ = seconds; }
    // quitAndWaitUntilEnded's limit before it logs and waits on.
    void setQuitWaitSeconds(double seconds) { quitWaitSeconds_ = seconds; }

    // --- Platform answers -----------------------------------------------
    virtual void initResourcePath() {}
    virtual void initDocumentsPath() {}
    virtual bool isBootUpGraphicsReady() { return false; }
    virtual void makeGraphicsContextCurrent() {}
    // True when making the context current found no graphics interface of
    // the boot-up object's list on this machine: the start fails.
    virtual bool graphicsRefused() const { return false; }
    virtual bool canDrawFrame() { return true; }
    virtual void present() {}
    virtual void onBackgroundFrame() {}
    // The platform's step between input and update.
    virtual void updateFrame() {}
    // Offers a link with a text to other applications; nothing in the base.
    virtual void share(const std::string& url, const std::string& subject, const std::string& text) {}

    // --- Graphics storage (render thread, graphics lock held) -----------
    // Whether the platform supplies this screen texture's storage itself
    // (the texture then never allocates or deletes it).
    virtual bool ownsTextureStorage(const KdTexture* texture) { return false; }
    // Called before a screen-colour texture's storage is allocated.
    virtual void willAllocateScreenStorage(KdTexture* texture) {}
    // Binds the view's drawable as the storage of the bound render buffer
    // (or texture); false when the platform has none, and the back end
    // allocates the storage itself.
    virtual bool attachDrawableStorage(KdTexture* texture) { return false; }
    virtual void detachDrawableStorage(KdTexture* texture) {}
    // Whether a screen framebuffer's bind first waits for the platform's
    // frame signal.
    virtual bool waitsForDisplay() const { return false; }
    // Set by the back end when a screen clear (or getting the frame's
    // drawable) took long: the GPU is behind the display.
    std::atomic<bool> drawableLate{false};

    // --- config_app.json ------------------------------------------------
    AppConfig& config() { return config_; }
    bool isRkServerDisabled() const { return config_.getBool("disableRkServer"); }
    bool isProxyDetectionOn() const { return config_.getBool("firebaseProxyServerAutodetect"); }
    bool isProxyForced() const { return config_.getBool("firebaseProxyServerForce"); }
    bool getProxyDetectionResult() const { return config_.getBool("firebaseProxyServerAutodetectResult"); }
    double getProxyDetectionTime() const { return config_.getDouble("firebaseProxyServerAutodetectTime"); }
    void setProxyDetection(bool result, double minutes);
    void clearProxyDetection() { setProxyDetection(false, 0.0); }

protected:
    static void runGameThread(void* plugin);

    AppConfig config_;
    std::unique_ptr<OrientationController> ownOrientation_;

private:
    std::atomic<int> runState_{kRunStateBooting};
    // The queue of interrupt codes and the hand-over count: a caller that
    // waits for its interrupt waits until `handled_` reaches its ticket.
    std::mutex interruptLock_;
    std::condition_variable interruptHandled_;
    std::deque<int> interrupts_;
    uint64_t queued_ = 0;
    uint64_t handled_ = 0;
    ThreadHandle gameThread_ = 0;
    std::atomic<bool> gameThreadRunning_{false};
    std::atomic<bool> startFailed_{false};
    bool suspended_ = false;
    Stopwatch resumeStopwatch_;
    bool skipNextDraw_ = false;
    int frameLimit_ = 0;
    double quitWaitSeconds_ = 10.0;
    std::atomic<int> framesRun_{0};
    double graphicsReadyTimeout_ = 15.0;
    double interruptWaitSeconds_ = 2.0;
};

// The current plug-in (the engine's driver pointer).
inline OSPlugin* osDriver() { return OSPlugin::current(); }

}  // namespace keld
