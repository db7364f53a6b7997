#pragma once
// The plug-in without a window: graphics count as ready at once and frames are
// only counted, not shown. With the renderer enabled it draws into the
// headless EGL context's screen framebuffer of the drawable size (1280 x 720
// unless set); without an EGL display it runs on without a renderer. Its step mode runs the main thread's and the game
// thread's work on the calling thread against a fake clock, so a test decides
// exactly when each tick and frame happens.

#include <atomic>
#include <memory>

#include "engine/core/os/Clock.h"
#include "platform/linux/LinuxPlugin.h"

namespace keld::linux_platform {

class HeadlessPlugin : public LinuxPlugin {
public:
    HeadlessPlugin(std::string bundlePath, std::string documentsPath, std::string accountPath = {});
    ~HeadlessPlugin() override;

    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    bool isBootUpGraphicsReady() override { return true; }
    // The application's end; a game thread of its own then lets go of the
    // context, so that a later view can make it current.
    void shutDownApplication() override;
    // With the renderer enabled: the headless context current on the calling
    // thread; the first call starts the view.
    void makeGraphicsContextCurrent() override;
    // The drawable's size in pixels; sides below 1 keep the default.
    void setDrawableSize(int width, int height);
    bool windowShape(int& width, int& height) const override;
    // Swaps the drawable's sides; a running view takes the new size.
    void swapWindowShape() override;
    // Records this OpenGL ES version (20 or 30) instead of the context's own:
    // tests run the ES 2 path on Mesa's ES 3 context.
    void setRecordedVersion(int version) { recordedVersion_ = version; }
    void present() override { ++presented_; }
    // Nothing is shown: a run with a frame limit steps its frames back to back.
    bool showsFrames() const override { return false; }
    int presentedFrames() const { return presented_; }

    // Installs a fake clock, boots on the calling thread, records it as both
    // the main and the game thread and starts the application. False when the
    // start failed.
    bool startStepMode();
    // Per frame: one main-thread tick, one game frame, the fake clock moved by
    // one frame time.
    void step(int frames = 1);
    // Shuts the application down on the calling thread and restores the clock.
    void stopStepMode();
    bool inStepMode() const { return stepClock_ != nullptr; }
    FakeClock* stepClock() { return stepClock_.get(); }

private:
    std::unique_ptr<FakeClock> stepClock_;
    int presented_ = 0;
    std::atomic<int> width_{kDefaultWidth};
    std::atomic<int> height_{kDefaultHeight};
    bool noContext_ = false;
    int recordedVersion_ = 0;
};

}  // namespace keld::linux_platform
