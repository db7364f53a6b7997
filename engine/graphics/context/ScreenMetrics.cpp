#include "engine/graphics/context/ScreenMetrics.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/app/Device.h"
#include "engine/app/OrientationController.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Log.h"
#include "engine/core/os/Mutex.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/providers/DisplayObjectWalker.h"
#include "engine/graphics/providers/UIBounds.h"

namespace keld {

namespace {

struct ScreenState {
    Mutex lock;  // the screen-size mutex: screen, pending, force
    ScreenSize screen;
    ScreenSize pending;
    bool force = false;
    // Game thread only.
    ViewportRect screenViewport;
    ViewportRect renderViewport;
    float orientedWidth = 480.0f;
    float orientedHeight = 320.0f;
    float pixelScaleX = 0.0f;
    float pixelScaleY = 0.0f;
    float contentScale = 0.0f;
    bool committedOnce = false;
};

ScreenState& state() {
    static ScreenState* s = new ScreenState();
    return *s;
}

std::atomic<bool> transitionFlag{false};
std::atomic<bool> initialisedFlag{false};
std::atomic<bool> platformPendingFlag{false};
std::atomic<bool> cancelFlag{false};
std::atomic<double> handshakeBound{2.0};
std::atomic<DisplayWaitQuery> displayQuery{nullptr};
std::atomic<double> displayBound{0.1};

bool isRotated(float angle) { return std::fabs(std::fabs(angle) - 90.0f) < 0.01f; }

// v rounded half away from zero, as an integer well inside int64; NaN is 0.
int64_t nearest(double v) {
    if (!(v == v)) return 0;
    constexpr double kLimit = 1e12;
    if (v > kLimit) v = kLimit;
    if (v < -kLimit) v = -kLimit;
    return static_cast<int64_t>(std::round(v));
}

// Drawables beyond these are refused: no screen is that long or that thin,
// and the stage would run to hundreds of thousands of units.
constexpr int32_t kMaxDrawableSide = 16384;
constexpr int32_t kMaxDrawableAspect = 8;

bool usableDrawable(ScreenSize size) {
    if (size.width < 1 || size.height < 1) return false;
    if (size.width > kMaxDrawableSide || size.height > kMaxDrawableSide) return false;
    const int64_t longer = std::max(size.width, size.height), shorter = std::min(size.width, size.height);
    return longer <= shorter * kMaxDrawableAspect;
}

uint16_t toU16(int64_t v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }

std::atomic<MainPassViewportQuery> mainPassViewportQuery{nullptr};
std::atomic<MainPassResize> mainPassResize{nullptr};

}  // namespace

ScreenSize screenSize() {
    ScreenState& s = state();
    ScopedLock hold(s.lock);
    return s.screen;
}

ScreenSize pendingScreenSize() {
    ScreenState& s = state();
    ScopedLock hold(s.lock);
    return s.pending;
}

void setPendingScreenSize(int32_t width, int32_t height) {
    ScreenState& s = state();
    ScopedLock hold(s.lock);
    s.pending = {width, height};
}

void setForceScreenResize(bool force) {
    ScreenState& s = state();
    ScopedLock hold(s.lock);
    s.force = force;
}

bool forceScreenResize() {
    ScreenState& s = state();
    ScopedLock hold(s.lock);
    return s.force;
}

bool applyPendingScreenSize(bool immediate) {
    ScreenState& s = state();
    {
        ScopedLock hold(s.lock);
        if (!s.force) {
            if (s.pending.width < 1 || s.pending.height < 1) {
                // (0, 0) is nothing pending; any other size without area is
                // refused once and dropped.
                if (s.pending.width == 0 && s.pending.height == 0) return false;
                const ScreenSize refused = s.pending;
                s.pending = {0, 0};
                KELD_LOG_ERROR("drawable size %dx%d refused: the screen stays %dx%d", int(refused.width),
                               int(refused.height), int(s.screen.width), int(s.screen.height));
                return false;
            }
            if (s.pending.width == s.screen.width && s.pending.height == s.screen.height) return false;
        }
    }
    if (forceScreenResize()) {
        commitScreenSize();
        return true;
    }
    if (viewInitialised() && !immediate) {
        if (!platformSizeChangePending()) return true;
        const std::optional<int> posted = screenSizeHandshake().waitFor(handshakeBound.load(), true);
        if (!posted) {
            // The main thread never answered (suspended, gone): as a cancel.
            setPlatformSizeChangePending(false);
            setCancelScreenResize(false);
            return true;
        }
        if (cancelScreenResize()) {
            setCancelScreenResize(false);
            return true;
        }
    }
    commitScreenSize();
    return true;
}

void commitScreenSize() {
    ScreenState& s = state();
    ScreenSize size;
    ScreenSize refused;
    bool forced = false;
    {
        ScopedLock hold(s.lock);
        bool realPending = s.pending.width >= 1 && s.pending.height >= 1 &&
                           (s.pending.width != s.screen.width || s.pending.height != s.screen.height);
        if (realPending && !usableDrawable(s.pending)) {
            // The last good size and stage stay; the absurd one is dropped.
            refused = s.pending;
            s.pending = {0, 0};
            realPending = false;
        }
        // A forced commit also takes a real pending size; it never drops one.
        if (realPending) s.screen = s.pending;
        if (s.force || realPending) s.pending = {0, 0};
        forced = s.force;
        s.force = false;
        size = s.screen;
    }
    if (refused.width != 0) {
        KELD_LOG_ERROR("drawable size %dx%d refused: the stage stays %gx%g", int(refused.width), int(refused.height),
                       double(stageWidth()), double(stageHeight()));
        if (!forced) return;
    }
    const bool rotated = isRotated(screenAngleDegrees());
    s.screenViewport = {0, 0, size.width, size.height};
    const MainPassViewportQuery query = mainPassViewportQuery.load(std::memory_order_acquire);
    bool supersampling = false;
    ViewportRect mainPassViewport;
    if (query && query(supersampling, mainPassViewport)) {
        if (supersampling) {
            s.screenViewport.x *= 2;
            s.screenViewport.y *= 2;
            s.screenViewport.width *= 2;
            s.screenViewport.height *= 2;
        }
        s.renderViewport = mainPassViewport;
    } else {
        s.renderViewport = s.screenViewport;
    }

    const float vw = float(s.screenViewport.width);
    const float vh = float(s.screenViewport.height);
    float stageW = 480.0f;
    float stageH = 320.0f;
    if (vw >= 1.0f && vh >= 1.0f) {
        float a = vw / vh;
        if (rotated) a = 1.0f / a;
        if (vw > vh) {
            if (a >= 1.5f) stageW = 320.0f * a;
            else stageH = 480.0f / a;
        } else {
            stageW = 320.0f;
            stageH = 480.0f;
            if (a >= 0.6666667f) stageW = 480.0f * a;
            else stageH = 320.0f / a;
        }
    }
    setStageSize(stageW, stageH);
    s.orientedWidth = rotated ? stageH : stageW;
    s.orientedHeight = rotated ? stageW : stageH;
    const float scaleX = vw / stageW;
    const float scaleY = vh / stageH;
    s.pixelScaleX = rotated ? scaleY : scaleX;
    s.pixelScaleY = rotated ? scaleX : scaleY;

    IUIBounds* bounds = uiBounds();
    if (bounds) {
        if (bounds->width() == 0.0f) bounds->setWidth(stageW);
        if (bounds->height() == 0.0f) bounds->setHeight(stageH);
    }
    s.contentScale = vw / (rotated ? stageH : stageW);

    if (!s.committedOnce) {
        // The resolution tiers of loaded art, decided once per process.
        s.committedOnce = true;
        for (int option : {2, 3, 4}) setGlobalOption(option, 0);
        const Device* device = Device::instance();
        const int ram = device ? device->ramMB : 0;
        if (s.contentScale > 1.95f) setGlobalOption(2, 1);
        if (s.contentScale > 2.9f && ram >= 551) setGlobalOption(3, 1);
        if (Device::deviceClass() == 2) setGlobalOption(4, 1);
    }
    if (bounds) bounds->applySafeArea();
    if (const MainPassResize resize = mainPassResize.load(std::memory_order_acquire)) resize();
    if (DisplayObjectWalker* walker = displayObjectWalker()) walker->reapplyViewports();
    GlobalEvents::dispatchEvent(GlobalEvents::SCREEN_RESIZED);
}

ViewportRect screenViewport() { return state().screenViewport; }
ViewportRect renderViewport() { return state().renderViewport; }
void setRenderViewport(const ViewportRect& viewport) { state().renderViewport = viewport; }

void setMainPassHooks(MainPassViewportQuery query, MainPassResize resize) {
    mainPassViewportQuery.store(query, std::memory_order_release);
    mainPassResize.store(resize, std::memory_order_release);
}

float orientedStageWidth() { return state().orientedWidth; }
float orientedStageHeight() { return state().orientedHeight; }
float stagePixelScaleX() { return state().pixelScaleX; }
float stagePixelScaleY() { return state().pixelScaleY; }
float contentScale() { return state().contentScale; }

float screenAngleDegrees() {
    const OrientationController* orientation = OrientationController::current();
    return orientation ? orientation->screenAngle() : 0.0f;
}

void setViewTransitionInProgress(bool on) { transitionFlag.store(on); }
bool viewTransitionInProgress() { return transitionFlag.load(); }
void setViewInitialised(bool on) { initialisedFlag.store(on); }
bool viewInitialised() { return initialisedFlag.load(); }
void setPlatformSizeChangePending(bool on) { platformPendingFlag.store(on); }
bool platformSizeChangePending() { return platformPendingFlag.load(); }
void setCancelScreenResize(bool on) { cancelFlag.store(on); }
bool cancelScreenResize() { return cancelFlag.load(); }

ThreadSignal& screenSizeHandshake() {
    static ThreadSignal* signal = new ThreadSignal();
    return *signal;
}

void setScreenSizeHandshakeBound(double seconds) { handshakeBound.store(seconds); }

void cancelPendingScreenResize() {
    if (!screenSizeHandshake().isWaiting() || !platformSizeChangePending()) return;
    setCancelScreenResize(true);
    setPlatformSizeChangePending(false);
    screenSizeHandshake().post(0);
}

void setDisplayWaitQuery(DisplayWaitQuery query) { displayQuery.store(query); }
bool displayWaitRequested() {
    DisplayWaitQuery query = displayQuery.load();
    return query && query();
}
ThreadSignal& displayFrameSignal() {
    static ThreadSignal* signal = new ThreadSignal();
    return *signal;
}
void setDisplayWaitBound(double seconds) { displayBound.store(seconds); }
double displayWaitBoundSeconds() { return displayBound.load(); }

void layoutRectToPixels(float x, float y, float width, float height, PixelRect16& out) {
    const ViewportRect view = state().renderViewport;
    const double rx = view.x;
    const double ry = view.y;
    const double rw = view.width;
    const double rh = view.height;
    const double sw = stageWidth();
    const double sh = stageHeight();
    const float angle = screenAngleDegrees();
    int64_t px, py, pw, ph;
    if (std::fabs(angle - 90.0f) < 0.01f) {
        const double sx = rw / sh;
        const double sy = rh / sw;
        px = nearest(rx + double(y) * sx);
        py = nearest(ry + (sw - double(x) - double(width)) * sy);
        pw = nearest(double(height) * sx);
        ph = nearest(double(width) * sy);
    } else if (std::fabs(angle + 90.0f) < 0.01f) {
        const double sx = rw / sh;
        const double sy = rh / sw;
        px = nearest(rx + (sh - double(height) - double(y)) * sx);
        py = nearest(ry + double(x) * sy);
        pw = nearest(double(height) * sx);
        ph = nearest(double(width) * sy);
    } else {
        const double sx = rw / sw;
        const double sy = rh / sh;
        px = nearest(rx + double(x) * sx);
        py = nearest(ry + double(y) * sy);
        pw = nearest(double(width) * sx);
        ph = nearest(double(height) * sy);
    }
    const int64_t maxW = view.width;
    const int64_t maxH = view.height;
    bool invisible = false;
    if ((px < 0 && -px >= pw) || px > maxW) invisible = true;
    else if (px < 0) {
        pw += px;
        px = 0;
    }
    if ((py < 0 && -py >= ph) || py > maxH) invisible = true;
    else if (py < 0) {
        ph += py;
        py = 0;
    }
    if (!invisible) {
        if (px + pw > maxW) pw = maxW - px;
        if (py + ph > maxH) ph = maxH - py;
        // Clipped to nothing is invisible, never width 0 ("no clip").
        if (pw <= 0 || ph <= 0) invisible = true;
    }
    out.x = toU16(px);
    out.y = toU16(py);
    out.width = invisible ? kInvisibleWidth : toU16(pw);
    out.height = toU16(ph);
}

void resetScreenMetrics() {
    ScreenState& s = state();
    {
        ScopedLock hold(s.lock);
        s.screen = {};
        s.pending = {};
        s.force = false;
    }
    s.screenViewport = {};
    s.renderViewport = {};
    s.orientedWidth = 480.0f;
    s.orientedHeight = 320.0f;
    s.pixelScaleX = s.pixelScaleY = s.contentScale = 0.0f;
    s.committedOnce = false;
    transitionFlag.store(false);
    initialisedFlag.store(false);
    platformPendingFlag.store(false);
    cancelFlag.store(false);
    handshakeBound.store(2.0);
    displayQuery.store(nullptr);
    displayBound.store(0.1);
}

}  // namespace keld
