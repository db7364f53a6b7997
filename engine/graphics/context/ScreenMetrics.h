#pragma once
// The screen size and what follows from it: the committed drawable size, the
// pending size and the protocol by which a size change reaches the game
// thread, the screen and render viewports, the stage (UI layout) metrics, and
// the conversion of stage rectangles to pixels. Also the bounded waits the
// views hand the game thread: the size handshake and the display wait.

#include <cstdint>

#include "engine/core/os/ThreadSignal.h"
#include "engine/graphics/context/ViewportRect.h"

namespace keld {

struct ScreenSize {
    int32_t width = 0;
    int32_t height = 0;
};

// The committed drawable size; (0, 0) at start.
ScreenSize screenSize();
// The size setPendingScreenSize recorded; (0, 0) once committed.
ScreenSize pendingScreenSize();
// Main thread (the view): records a new drawable size.
void setPendingScreenSize(int32_t width, int32_t height);
// Makes the next applyPendingScreenSize commit even an unchanged size.
void setForceScreenResize(bool force);
bool forceScreenResize();

// Decides whether a pending size is committed now, later, or after a
// hand-over to the main thread. Called once per frame on the game thread and
// once by each view at start-up (immediate). True when the call handled a
// change (committed, deferred or cancelled), false when there was none.
bool applyPendingScreenSize(bool immediate);
// Commits the pending size (a forced commit takes a real pending size too)
// and derives the viewports, the stage metrics and the rest; then every
// display object is given its viewport again and SCREEN_RESIZED (32) fires.
void commitScreenSize();

// Drawable area and the rectangle the main pass renders into.
ViewportRect screenViewport();
ViewportRect renderViewport();
// Sets the render viewport without a commit (passes that render elsewhere,
// and tests).
void setRenderViewport(const ViewportRect& viewport);
// The main pass's side of a commit, which the renderer installs: whether it
// renders supersampled and the rectangle it renders into (false while there
// is no main pass: the render viewport is then the screen's), and its resize
// once the metrics are derived.
using MainPassViewportQuery = bool (*)(bool& supersampling, ViewportRect& renderViewport);
using MainPassResize = void (*)();
void setMainPassHooks(MainPassViewportQuery query, MainPassResize resize);

// Stage metrics of the last commit. The stage size itself is the
// application frame's stageWidth() / stageHeight(), which the commit writes.
float orientedStageWidth();
float orientedStageHeight();
float stagePixelScaleX();
float stagePixelScaleY();
float contentScale();

// The screen orientation angle in degrees (0, +90 or -90) of the current
// orientation controller; 0 without one.
float screenAngleDegrees();

// Flags of the size protocol, shared by the main and game threads.
void setViewTransitionInProgress(bool on);
bool viewTransitionInProgress();
void setViewInitialised(bool on);
bool viewInitialised();
void setPlatformSizeChangePending(bool on);
bool platformSizeChangePending();
void setCancelScreenResize(bool on);
bool cancelScreenResize();

// The game thread waits on it while the main thread resizes the drawable;
// the main thread posts 0 when done (or cancels).
ThreadSignal& screenSizeHandshake();
// How long the game thread waits before it treats the hand-over as cancelled
// (2 s unless set).
void setScreenSizeHandshakeBound(double seconds);
// Main thread, on an interrupt: frees a game thread waiting on the hand-over.
void cancelPendingScreenResize();

// The display wait: when the platform asks for it, a screen framebuffer's
// bind on the game thread first waits for the platform's frame signal.
using DisplayWaitQuery = bool (*)();
void setDisplayWaitQuery(DisplayWaitQuery query);
bool displayWaitRequested();
ThreadSignal& displayFrameSignal();
// The longest a bind waits for it (0.1 s unless set); a time-out draws on.
void setDisplayWaitBound(double seconds);
double displayWaitBoundSeconds();

// A stage rectangle in pixels of the render viewport, clipped to it. An
// invisible rectangle has width 0xFFFF (width 0 means "no clip" to callers).
struct PixelRect16 {
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};
inline constexpr uint16_t kInvisibleWidth = 0xFFFF;
void layoutRectToPixels(float x, float y, float width, float height, PixelRect16& out);

// Back to the start-up state (no size, no flags, first commit not yet made).
void resetScreenMetrics();

}  // namespace keld
