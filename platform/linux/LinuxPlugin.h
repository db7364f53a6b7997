#pragma once
// What the headless and the desktop plug-in share: the bundle and documents
// folders, the device, the main thread's loop and the renderer's view.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/OSPlugin.h"
#include "engine/core/object/Event.h"
#include "platform/linux/GlView.h"

namespace keld::linux_platform {

class LinuxDevice;
class ServiceRegistration;

// Why a run ended.
enum class StopReason { None, FrameLimit, WindowClosed, Signal, StartFailed, Quit };
const char* stopReasonText(StopReason reason);

class LinuxPlugin : public OSPlugin {
public:
    // Empty paths take the defaults; without an account folder the account
    // is kept in a documents folder that was given, else in
    // defaultAccountPath().
    LinuxPlugin(std::string bundlePath, std::string documentsPath, std::string accountPath = {});
    ~LinuxPlugin() override;

    // File::setResourceRoot with the bundle folder.
    void initResourcePath() override;
    // Creates the documents and the account folder (0700), makes the first
    // the documents directory, keeps the save files there and the secure
    // values in the account folder, has the graphics prefs read from the
    // documents and installs the device, whose install id is kept there too.
    void initDocumentsPath() override;

    // The screen framebuffer here is a framebuffer object of the back end's
    // own, with RGBA8 and D24S8 render buffers that the view copies to the
    // window: the platform owns no texture storage, has no drawable to
    // attach and never holds a bind back for the display.
    bool ownsTextureStorage(const KdTexture*) override { return false; }
    void willAllocateScreenStorage(KdTexture*) override {}
    bool attachDrawableStorage(KdTexture*) override { return false; }
    void detachDrawableStorage(KdTexture*) override {}
    bool waitsForDisplay() const override { return false; }

    const std::string& bundlePath() const { return bundlePath_; }
    const std::string& documentsPath() const { return documentsPath_; }
    // With a trailing "/": the store's ledger, the cloud folder and the
    // secure values.
    const std::string& accountPath() const { return accountPath_; }
    // The services of the registration table this plug-in installs while it
    // runs (before bootUp): every row by default, only these when named.
    void useServices(const std::vector<std::string>& names);
    const ServiceRegistration& services() const { return *services_; }
    LinuxDevice* device() { return device_.get(); }

    // The main thread's loop: boots, starts the game thread, ticks every
    // 1/30 s until quit (a termination signal counts), then waits for the game
    // thread. Returns the process exit code: 0, or 1 when the start failed or
    // the game thread did not end.
    int runMainLoop();

    // The application leaves for the background: the suspend interrupt,
    // then the background steps (AppLifecycle).
    void enterBackground();
    // The application returns: the foreground steps, then the resume
    // interrupt (a second resume is ignored by the frame).
    void enterForeground();

    // Main thread: the window's (or the headless drawable's) size; false
    // without one. swapWindowShape turns it, width and height swapped.
    virtual bool windowShape(int& width, int& height) const { return false; }
    virtual void swapWindowShape() {}

    // What ended the run from outside the game (the window closed, a
    // termination signal); None otherwise.
    StopReason quitCause() const { return quitCause_.load(); }

    // --- The renderer's view ------------------------------------------------
    // The plug-in starts the renderer on its view (off by default: tests of
    // the frame alone run without one).
    void setRendererEnabled(bool on) { rendererEnabled_ = on; }
    bool rendererEnabled() const { return rendererEnabled_; }
    // The view, once its context exists; null otherwise (game thread).
    GlView* view() const { return view_.get(); }
    // Any thread: the view has started and not yet stopped.
    bool viewRunning() const { return viewRunning_.load(); }
    // After the last frame the screen framebuffer is written there as a PNG
    // (top row first); empty for none.
    void setScreenshotPath(std::string path) { screenshotPath_ = std::move(path); }
    const std::string& screenshotPath() const { return screenshotPath_; }
    // The last frame's picture could not be written (the run has failed).
    bool screenshotFailed() const { return screenshotFailed_.load(); }
    // Game thread: the screen framebuffer written as NAME.png in the folder
    // of the screenshot path (an input script's screenshot step). False
    // without a path, a view or a plain name.
    bool writeNamedScreenshot(const std::string& name);
    // Applies the pending screen size once per frame (game thread).
    void updateFrame() override;
    // The screenshot, then the application's shutdown (which stops the
    // renderer); the view goes with it.
    void shutDownApplication() override;
    // A quit frees a game thread waiting on the size hand-over first.
    bool quitAndWait(double timeoutSeconds = 10.0) override;
    // No share sheet here: the text, a space and the URL (the URL alone
    // without a text) go to the clipboard; the subject is not used.
    void share(const std::string& url, const std::string& subject, const std::string& text) override;
    static std::string shareText(const std::string& url, const std::string& text);
    // The boot-up object's list names no graphics interface this machine has.
    bool graphicsRefused() const override { return graphicsRefused_.load(); }

protected:
    // Called on the main thread before each tick (the desktop pumps events).
    virtual void beforeTick() {}
    // Seconds between the main thread's ticks.
    virtual double mainTickSeconds() const;
    // Game thread, the context current: chooses the interface for the
    // context's version and starts the view on the drawable `measure`
    // reports. Once.
    void startView(int contextVersion, std::function<ViewMeasure()> measure);
    std::unique_ptr<GlView> view_;
    std::atomic<bool> viewRunning_{false};
    // Records the first cause from outside and asks to quit.
    void quitFor(StopReason cause);
    std::unique_ptr<ServiceRegistration> services_;

private:
    void onApplicationCreated(Event*);
    void onConfigLoaded(Event*);

    std::atomic<StopReason> quitCause_{StopReason::None};
    std::atomic<bool> graphicsRefused_{false};
    std::string bundlePath_;
    std::string documentsPath_;
    std::string accountPath_;
    std::unique_ptr<LinuxDevice> device_;
    bool rendererEnabled_ = false;
    std::string screenshotPath_;
    std::atomic<bool> screenshotFailed_{false};
};

// Writes RGBA rows given bottom row first as a PNG with the top row first;
// false when it cannot be written.
bool writeScreenshot(const std::string& path, const std::vector<uint8_t>& rgba, int32_t width, int32_t height);

}  // namespace keld::linux_platform
