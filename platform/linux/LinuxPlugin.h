#pragma once
// What the headless and the desktop plug-in share: the bundle and documents
// folders, the device, and the main thread's loop.

#include <atomic>
#include <memory>
#include <string>

#include "engine/app/OSPlugin.h"

namespace keld::linux_platform {

class LinuxDevice;

// Why a run ended.
enum class StopReason { None, FrameLimit, WindowClosed, Signal, StartFailed, Quit };
const char* stopReasonText(StopReason reason);

class LinuxPlugin : public OSPlugin {
public:
    // Empty paths take the defaults.
    LinuxPlugin(std::string bundlePath, std::string documentsPath);
    ~LinuxPlugin() override;

    // File::setResourceRoot with the bundle folder.
    void initResourcePath() override;
    // Creates the documents folder (0700), makes it the documents directory,
    // keeps the save files there and installs the device, whose install id is
    // kept there too.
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
    LinuxDevice* device() { return device_.get(); }

    // The main thread's loop: boots, starts the game thread, ticks every
    // 1/30 s until quit (a termination signal counts), then waits for the game
    // thread. Returns the process exit code: 0, or 1 when the start failed or
    // the game thread did not end.
    int runMainLoop();

    // What ended the run from outside the game (the window closed, a
    // termination signal); None otherwise.
    StopReason quitCause() const { return quitCause_.load(); }

protected:
    // Called on the main thread before each tick (the desktop pumps events).
    virtual void beforeTick() {}
    // Records the first cause from outside and asks to quit.
    void quitFor(StopReason cause);

private:
    std::atomic<StopReason> quitCause_{StopReason::None};
    std::string bundlePath_;
    std::string documentsPath_;
    std::unique_ptr<LinuxDevice> device_;
};

}  // namespace keld::linux_platform
