#pragma once
// The desktop plug-in: an SDL2 window made on the main thread, whose event
// pump runs in the main-thread tick, and an OpenGL ES 3 context (ES 2 when 3
// cannot be made) that the game thread makes current, clears and presents each
// frame until the renderer draws. Focus and minimising become the interrupts;
// closing the window quits. The window's size and position are kept in
// config_window.json.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/InputScript.h"
#include "platform/linux/LinuxPlugin.h"
#include "platform/linux/SdlInputBridge.h"
#include "platform/linux/WindowConfig.h"

struct SDL_Window;

namespace keld::linux_platform {

class InputScriptFeeder;

class DesktopPlugin : public LinuxPlugin {
public:
    DesktopPlugin(std::string bundlePath, std::string documentsPath, std::string accountPath = {});
    ~DesktopPlugin() override;

    // Main thread, before the game thread starts: starts SDL's video, opens
    // the window and makes the context. False (and nothing left open) when
    // there is no display or no context can be made.
    bool openWindow();
    // The window's first size (before openWindow), instead of the saved one.
    void setFirstSize(int width, int height) {
        firstWidth_ = width;
        firstHeight_ = height;
    }
    // Main thread, after the game thread ended: saves config_window.json and
    // closes everything.
    void closeWindow();

    bool isBootUpGraphicsReady() override { return graphicsReady_.load(); }
    // The window's size in points (main thread).
    bool windowShape(int& width, int& height) const override;
    void swapWindowShape() override;
    void makeGraphicsContextCurrent() override;
    void present() override;
    void shutDownApplication() override;

    // 30 for OpenGL ES 3, 20 for ES 2; 0 before the context exists.
    int contextVersion() const { return contextVersion_; }
    int presentedFrames() const { return presented_.load(); }
    // Set once the renderer draws the frames; the plug-in then only presents.
    void setRendererDraws(bool draws) { rendererDraws_.store(draws); }
    const WindowConfig& windowConfig() const { return windowConfig_; }
    // SDL's id of the window; 0 while none is open.
    uint32_t windowId() const;

    // Handles one SDL event (main thread); `event` is an SDL_Event.
    void handleEvent(const void* event);
    // Main thread, once per tick (the main loop passes the frames run so
    // far): feeds the input script's steps due by `frame`, then pumps SDL's
    // events into the input bridge and the game pads.
    void pumpEvents(int frame);

    // Timed inputs fed before each pump while the window is open (see
    // InputScript.h). loadInputScript reads the file; false, with the bad
    // line logged, when it cannot be used (a screenshot step needs the
    // screenshot path set first).
    void setInputScript(InputScript script);
    bool loadInputScript(const std::string& path);
    // Each pump of the script's steps waits this long first (a loaded
    // machine's late main thread, for tests).
    void setInputLag(double seconds) { inputLag_ = seconds; }
    // Null without a script.
    const InputScriptFeeder* inputScript() const { return script_.get(); }

protected:
    void beforeTick() override;
    // While a script feeds input, each frame waits (bounded) for the pump of
    // its own frame number, so a step reaches the frame it names however the
    // two threads are scheduled; the main thread then ticks more often.
    void beforeFrame() override;
    double mainTickSeconds() const override;

private:
    using GlClearColor = void (*)(float, float, float, float);
    using GlClear = void (*)(unsigned int);
    using GlViewport = void (*)(int, int, int, int);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int contextVersion_ = 0;
    bool sdlStarted_ = false;
    bool minimised_ = false;
    std::atomic<bool> graphicsReady_{false};
    std::atomic<bool> rendererDraws_{false};
    std::atomic<int> presented_{0};
    std::atomic<int> drawableWidth_{0};
    std::atomic<int> drawableHeight_{0};
    WindowConfig windowConfig_;
    SdlInputBridge input_;
    std::unique_ptr<InputScriptFeeder> script_;
    // The frame number of the last pump while the script runs; the frames
    // wait for it only while scriptRunning_.
    std::atomic<int> pumpedFrame_{-1};
    std::atomic<bool> scriptRunning_{false};
    double inputLag_ = 0.0;
    // Screenshot steps due, written after the next frame is drawn (game
    // thread).
    std::vector<std::string> pendingShots_;
    int firstWidth_ = 0;
    int firstHeight_ = 0;
    GlClearColor glClearColor_ = nullptr;
    GlClear glClear_ = nullptr;
    GlViewport glViewport_ = nullptr;
};

}  // namespace keld::linux_platform
