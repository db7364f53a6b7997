#include "platform/linux/DesktopPlugin.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

// GCC names AddressSanitizer with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
#define KELD_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELD_LEAK_CHECK 1
#endif
#endif
#if defined(KELD_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/input/KeyState.h"
#include "platform/linux/DesktopMouse.h"
#include "platform/linux/InputScriptFeeder.h"
#include "platform/linux/LinuxDevice.h"
#include "platform/linux/LinuxInputTextField.h"
#include "platform/linux/LinuxOrientationController.h"
#include "platform/linux/LinuxTextViewPlatform.h"
#include "platform/linux/SdlGamePads.h"
#include "platform/linux/ServiceTable.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/core/os/Thread.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/gl/GlFunctions.h"

namespace keld::linux_platform {

namespace {

// A frame waits this long at most for the pump of its scripted input.
constexpr double kScriptPumpWaitSeconds = 10.0;
// The main thread's tick while a script runs: the frames wait for it.
constexpr double kScriptTickSeconds = 1.0 / 500.0;

// SDL and the GL driver keep allocations for the life of the process (and
// Mesa unloads its driver before the leak check can name it); they are not
// the program's leaks, so the leak checker ignores what they allocate.
struct LibraryAllocations {
#if defined(KELD_LEAK_CHECK)
    LibraryAllocations() { __lsan_disable(); }
    ~LibraryAllocations() { __lsan_enable(); }
#else
    ~LibraryAllocations() {}
#endif
};

// Keeps every library loaded so far (the GL driver among them) for the life
// of the process. Closing the window would otherwise unload Mesa's driver
// with the only references to what it still holds, and a new window would
// load it again.
void pinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0] != '\0')
                if (void* handle = dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
            return 0;
        },
        nullptr);
}

constexpr unsigned int kColorBufferBit = 0x4000;
constexpr unsigned int kDepthBufferBit = 0x0100;

void applyScreenSize(int width, int height) {
    if (width > 0 && height > 0) setDeviceScreenSize(width, height, width >= height);
}
}  // namespace

DesktopPlugin::DesktopPlugin(std::string bundlePath, std::string documentsPath, std::string accountPath)
    : LinuxPlugin(std::move(bundlePath), std::move(documentsPath), std::move(accountPath)) {
    services_->listenAll(true);
    Device::switchToDefaultInput();
}

DesktopPlugin::~DesktopPlugin() {
    // The game thread uses the context: it ends before the window closes.
    if (!gameThreadFinished()) quitAndWaitUntilEnded();
    closeWindow();
}

bool DesktopPlugin::openWindow() {
    if (window_) return true;
    LibraryAllocations library;
    // Termination signals are the program's own (see TerminationSignals).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        logMessage("DesktopPlugin: no display (%s)", SDL_GetError());
        return false;
    }
    sdlStarted_ = true;
    // SDL falls back to drivers that show nothing when there is no display;
    // those count as a display only when asked for by name (tests do).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool showsNothing = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (showsNothing && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        logMessage("DesktopPlugin: no display");
        closeWindow();
        return false;
    }
    windowConfig_.load(documentsPath());

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    const int x = windowConfig_.hasPosition ? windowConfig_.x : SDL_WINDOWPOS_CENTERED;
    const int y = windowConfig_.hasPosition ? windowConfig_.y : SDL_WINDOWPOS_CENTERED;
    if (firstWidth_ > 0 && firstHeight_ > 0) {
        windowConfig_.width = firstWidth_;
        windowConfig_.height = firstHeight_;
    }
    window_ = SDL_CreateWindow("Skarnveld", x, y, windowConfig_.width, windowConfig_.height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        logMessage("DesktopPlugin: no window (%s)", SDL_GetError());
        closeWindow();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    contextVersion_ = 30;
    if (!context_) {
        logMessage("DesktopPlugin: no OpenGL ES 3 context (%s); trying ES 2", SDL_GetError());
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        context_ = SDL_GL_CreateContext(window_);
        contextVersion_ = 20;
    }
    if (!context_) {
        logMessage("DesktopPlugin: no OpenGL ES context (%s)", SDL_GetError());
        contextVersion_ = 0;
        closeWindow();
        return false;
    }
    pinLoadedLibraries();
    glClearColor_ = reinterpret_cast<GlClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    glClear_ = reinterpret_cast<GlClear>(SDL_GL_GetProcAddress("glClear"));
    glViewport_ = reinterpret_cast<GlViewport>(SDL_GL_GetProcAddress("glViewport"));
    // The game thread makes it current; it may be current on one thread only.
    SDL_GL_MakeCurrent(window_, nullptr);

    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    drawableWidth_.store(w);
    drawableHeight_.store(h);
    applyScreenSize(w, h);
    int points = 0, pointsHigh = 0;
    SDL_GetWindowSize(window_, &points, &pointsHigh);
    input_.setWindowSize(points, pointsHigh);
    LinuxInputTextField::setWindowSize(points, pointsHigh);
    // The text views are SDL's text input from now on.
    setTextViewPlatform(&linuxTextViewPlatform());
    setKeyboardPresent(true);
    Mouse::setCurrent(new DesktopMouse(SDL_GetWindowID(window_)));
    LinuxDevice::setWindowId(SDL_GetWindowID(window_));
    if (Device* device = Device::instance()) {
        device->graphicsApi = 2;
        device->graphicsApiVersion = contextVersion_;
    }
    logMessage("DesktopPlugin: %s window %dx%d, OpenGL ES %d", driver ? driver : "?", w, h, contextVersion_ / 10);
    graphicsReady_.store(true);
    return true;
}

void DesktopPlugin::closeWindow() {
    graphicsReady_.store(false);
    if (&textViewPlatform() == &linuxTextViewPlatform()) setTextViewPlatform(nullptr);
    LibraryAllocations library;
    // The script's pad goes while SDL still runs.
    if (script_ && sdlStarted_) script_->finish();
    if (window_) windowConfig_.save(documentsPath());
    if (context_) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    if (window_) {
        // Our pointer goes with the window it warps in.
        auto* mouse = dynamic_cast<DesktopMouse*>(Mouse::current());
        if (mouse && mouse->windowId() == SDL_GetWindowID(window_)) Mouse::resetCurrent();
        LinuxDevice::setWindowId(0);
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (sdlStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
        sdlStarted_ = false;
    }
}

uint32_t DesktopPlugin::windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

bool DesktopPlugin::windowShape(int& width, int& height) const {
    if (!window_) return false;
    SDL_GetWindowSize(window_, &width, &height);
    return width > 0 && height > 0;
}

// The size change arrives as a window event, which resizes the view.
void DesktopPlugin::swapWindowShape() {
    int width = 0, height = 0;
    if (windowShape(width, height)) SDL_SetWindowSize(window_, height, width);
}

void DesktopPlugin::makeGraphicsContextCurrent() {
    if (!window_ || !context_) return;
    LibraryAllocations library;
    if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) != 0) {
        KELD_LOG_ERROR("cannot make the OpenGL ES context current: %s", SDL_GetError());
        return;
    }
    SDL_GL_SetSwapInterval(0);
    if (!rendererEnabled() || view_) return;
    {
        // Mesa makes a dispatch stub for every name it does not know and
        // keeps it for the process.
        LibraryAllocations library;
        loadGlFunctions([](const char* name) { return SDL_GL_GetProcAddress(name); });
    }
    SDL_Window* window = window_;
    startView(contextVersion_, [window] {
        // The drawable is measured in pixels already: SDL reports the
        // high-density size, so the scale is 1.
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return ViewMeasure{double(w), double(h), 1.0};
    });
    if (view_) rendererDraws_.store(true);
}

void DesktopPlugin::present() {
    if (!window_ || !context_) return;
    // The frame just drawn, before the window gets it.
    for (const std::string& name : pendingShots_) writeNamedScreenshot(name);
    pendingShots_.clear();
    if (view_ && view_->started()) GlView::blitScreenToWindow(drawableWidth_.load(), drawableHeight_.load());
    if (!rendererDraws_.load() && glClear_ && glClearColor_) {
        if (glViewport_) glViewport_(0, 0, drawableWidth_.load(), drawableHeight_.load());
        glClearColor_(0.0f, 0.0f, 0.0f, 1.0f);
        glClear_(kColorBufferBit | kDepthBufferBit);
    }
    {
        LibraryAllocations library;
        SDL_GL_SwapWindow(window_);
    }
    presented_.fetch_add(1);
}

void DesktopPlugin::shutDownApplication() {
    LinuxPlugin::shutDownApplication();
    // Lets the main thread delete the context after the game thread ends.
    if (window_ && context_) {
        LibraryAllocations library;
        SDL_GL_MakeCurrent(window_, nullptr);
    }
}

void DesktopPlugin::setInputScript(InputScript script) {
    script_ = std::make_unique<InputScriptFeeder>(std::move(script));
    scriptRunning_.store(!script_->done());
    // The script's taps and double taps are timed in frames, not by the
    // machine's speed.
    input_.setTimeSource([this] { return double(framesRun()) * double(frameStep()); });
    script_->setScreenshotRequest([this](const std::string& name) {
        runOnThread(kWorkGameThread, [this, name] { pendingShots_.push_back(name); });
    });
}

bool DesktopPlugin::loadInputScript(const std::string& path) {
    InputScript script;
    std::string error;
    if (!script.load(path, error)) {
        logMessage("%s", error.c_str());
        return false;
    }
    if (const int line = script.firstScreenshotLine(); line > 0 && screenshotPath().empty()) {
        logMessage("input script %s line %d: a screenshot step needs --screenshot", path.c_str(), line);
        return false;
    }
    logMessage("input script %s: %zu step%s", path.c_str(), script.steps().size(),
               script.steps().size() == 1 ? "" : "s");
    setInputScript(std::move(script));
    return true;
}

void DesktopPlugin::beforeTick() {
    if (viewRunning()) GlView::serveHandshake();
    pumpEvents(framesRun());
}

void DesktopPlugin::pumpEvents(int frame) {
    LibraryAllocations library;
    if (script_ && window_ && inputLag_ > 0.0 && scriptRunning_.load()) {
        sleepSeconds(float(inputLag_));
        frame = framesRun();
    }
    if (script_ && window_) script_->feed(frame, SDL_GetWindowID(window_));
    SDL_Event event;
    // Bounded, so a flood of events cannot starve the tick.
    for (int i = 0; i < 256 && SDL_PollEvent(&event); ++i) handleEvent(&event);
    if (SdlGamePads* pads = SdlGamePads::current()) pads->tick();
    if (script_ && window_) {
        pumpedFrame_.store(frame);
        if (script_->done()) scriptRunning_.store(false);
    }
}

void DesktopPlugin::beforeFrame() {
    if (!scriptRunning_.load()) return;
    const int frame = framesRun();
    Clock& clock = processClock();
    const double start = clock.steadySeconds();
    while (pumpedFrame_.load() < frame && scriptRunning_.load() && !isQuitRequested()) {
        if (clock.steadySeconds() - start > kScriptPumpWaitSeconds) {
            logMessage("input script: no pump for frame %d after %.0f s; frames no longer wait for it", frame,
                       kScriptPumpWaitSeconds);
            scriptRunning_.store(false);
            return;
        }
        sleepSeconds(0.0005f);
    }
}

double DesktopPlugin::mainTickSeconds() const {
    return scriptRunning_.load() ? kScriptTickSeconds : LinuxPlugin::mainTickSeconds();
}

void DesktopPlugin::handleEvent(const void* raw) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    if (event.type == SDL_QUIT) {
        quitFor(StopReason::WindowClosed);
        return;
    }
    if (input_.handle(event)) return;
    if (SdlGamePads* pads = SdlGamePads::current(); pads && pads->handle(event)) return;
    if (event.type != SDL_WINDOWEVENT) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            quitFor(StopReason::WindowClosed);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            onFocusGained();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            onFocusLost();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // A game thread waiting on the size hand-over must not stay
            // blocked while suspended.
            GlView::cancelHandshake();
            if (!minimised_) enterBackground();
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (minimised_) enterForeground();
            minimised_ = false;
            break;
        case SDL_WINDOWEVENT_MOVED:
            windowConfig_.hasPosition = true;
            windowConfig_.x = event.window.data1;
            windowConfig_.y = event.window.data2;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            windowConfig_.width = std::max<int>(event.window.data1, WindowConfig::kMinSize);
            windowConfig_.height = std::max<int>(event.window.data2, WindowConfig::kMinSize);
            input_.setWindowSize(event.window.data1, event.window.data2);
            LinuxInputTextField::setWindowSize(event.window.data1, event.window.data2);
            if (OrientationController* orientation = OrientationController::current()) {
                orientation->queueOrientationChange(LinuxOrientationController::shapeOrientation(
                    event.window.data1, event.window.data2, orientation->getPreferredOrientation()));
            }
            int w = 0, h = 0;
            if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
            const bool changed = w != drawableWidth_.load() || h != drawableHeight_.load();
            drawableWidth_.store(w);
            drawableHeight_.store(h);
            if (viewRunning()) {
                if (changed) {
                    setViewTransitionInProgress(true);
                    GlView::publishSize(w, h);
                }
            } else {
                runOnThread(kWorkGameThread, [w, h] { applyScreenSize(w, h); });
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace keld::linux_platform
