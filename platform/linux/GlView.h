#pragma once
// The OpenGL ES view of this machine: the drawable the renderer's screen
// framebuffer is shown in (a window's, or a headless size) and the renderer's
// start-up on it. An EGL context is current on one thread only, so the
// start-up runs on the game-and-render thread once the context is current,
// before the interfaces are initialised. The main thread keeps the window
// and its size changes: it publishes a new size as pending, and serves (or
// cancels) the game thread's hand-over wait.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/graphics/context/ViewMeasure.h"

namespace keld::linux_platform {

// Walks the boot-up object's interface list: the first code
// isGraphicsApiSupported accepts that is OpenGL ES is recorded with
// setGraphicsApi(2, contextVersion). False when the list names none.
bool chooseGraphicsInterface(int contextVersion);

class GlView {
public:
    explicit GlView(std::function<ViewMeasure()> measure) : measure_(std::move(measure)) {}

    // Game-and-render thread, context current, under the graphics lock:
    // initGraphics(1, 9, 61), the device screen size, the UI bounds, the
    // pending size applied, viewInitialised. Once.
    void startUp();
    bool started() const { return started_; }
    // The drawable in pixels (packViewDims of the measure).
    uint64_t getDims() const { return packViewDims(measure_()); }
    // Main thread, when the drawable changed size: getDims, then the UI
    // bounds' safe area.
    void resizeSurface();

    // Main thread: a new drawable size becomes pending and the game thread's
    // next commit hands over through the handshake.
    static void publishSize(int32_t width, int32_t height);
    // Main thread, each tick: when the game thread waits on the hand-over
    // and a size change is pending, updates the UI bounds for the new
    // surface and frees it. (The window's drawable follows the window by
    // itself here.)
    static void serveHandshake();
    // Main thread, on a suspend or quit: frees a waiting game thread.
    static void cancelHandshake();

    // Game thread, under the graphics lock: copies the current screen
    // framebuffer's colour into framebuffer 0 (the window's), scaled to
    // `width` x `height`.
    static void blitScreenToWindow(int32_t width, int32_t height);
    // Game thread: the current screen framebuffer's colour as RGBA rows,
    // bottom row first; false without one.
    static bool readScreen(std::vector<uint8_t>& rgba, int32_t& width, int32_t& height);

private:
    std::function<ViewMeasure()> measure_;
    bool started_ = false;
};

}  // namespace keld::linux_platform
