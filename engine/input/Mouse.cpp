#include "engine/input/Mouse.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/app/InputHooks.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/WindowManager.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyState.h"
#include "engine/input/PointerUiRegistration.h"
#include "engine/scene/Camera.h"

namespace keld {

namespace {

// Null while the default is current.
std::atomic<Mouse*> installedMouse{nullptr};
std::atomic<Mouse*> defaultMouse{nullptr};
std::atomic<int> pointerInput{1};
std::atomic<Mouse::PointerModeHandler> modeHandler{nullptr};

constexpr int kCtrlKey = 2;

uint64_t wallMilliseconds() {
    const TimeOfDay now = getTimeOfDay();
    return uint64_t(now.seconds) * 1000u + uint64_t(now.microseconds) / 1000u;
}

bool finite(float a, float b, float c, float d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

float clampTo(float v, float high) { return std::clamp(v, 0.0f, std::max(high, 0.0f)); }

// Holds the raw buffer's lock from taking a record until it is filled, as a
// writer off the game thread must.
struct BufferHold {
    Mutex* held = nullptr;
    ~BufferHold() {
        if (held) held->unlock();
    }
};

void onMouseTestInterfaces(Event*) { Mouse::defaultInstance(); }

void onInputDeviceChanged(Event*) {
    const int mode = Device::inputMode();
    if (mode == 2) Mouse::current()->hideCursorForNavigation();
    else if (mode == 0) Mouse::current()->showCursorAfterNavigation();
}

void beginPointerFrame() { Mouse::current()->beginInputFrame(); }
void endPointerReports() { Mouse::current()->clearPointerReports(); }
void releasePointers() { Mouse::current()->releaseAllPointers(); }

void addMouseListeners() {
    GlobalEvents::addEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<Event*>(&onMouseTestInterfaces));
    GlobalEvents::addEventListener(GlobalEvents::INPUT_DEVICE_CHANGED, FunctionFunctor<Event*>(&onInputDeviceChanged));
    setPointerFrameHooks(&beginPointerFrame, &endPointerReports);
    // Focus loss releases the keys before the pointers; the steps run in the
    // order added and adding one twice keeps the first place, so the keys'
    // step goes in first whichever file starts first.
    addFocusLossStep(&releaseAllKeys);
    addFocusLossStep(&releasePointers);
}

void removeMouseListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<Event*>(&onMouseTestInterfaces));
    GlobalEvents::removeEventListener(GlobalEvents::INPUT_DEVICE_CHANGED,
                                      FunctionFunctor<Event*>(&onInputDeviceChanged));
    if (pointerFrameStartHook() == &beginPointerFrame) setPointerFrameHooks(nullptr, nullptr);
    removeFocusLossStep(&releasePointers);
}

INITIALIZER(addMouseListeners, removeMouseListeners);

}  // namespace

int pointerInputMode() { return pointerInput.load(); }
void setPointerInputMode(int on) { pointerInput.store(on ? 1 : 0); }

// --- Instances ----------------------------------------------------------------

Mouse::Mouse() {
    if (const Mouse* first = defaultMouse.load()) {
        padConnected = first->padConnected;
        systemDialogOpen = first->systemDialogOpen;
        pointerModeForced = first->pointerModeForced;
        relativeMode = first->relativeMode;
        systemCursorHidden = first->systemCursorHidden;
        centredMode = first->centredMode;
        centredReports = first->centredReports;
    }
    GlobalEvents::addEventListener(GlobalEvents::APPLICATION_CREATED,
                                   SpecificFunctor<Mouse, Event*>(this, &Mouse::onApplicationCreated));
    GlobalEvents::addEventListener(GlobalEvents::MONITORS_CHANGED,
                                   SpecificFunctor<Mouse, Event*>(this, &Mouse::onMonitorsChanged));
    GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE,
                                   SpecificFunctor<Mouse, Event*>(this, &Mouse::onSceneUpdate));
}

Mouse::~Mouse() { GlobalEvents::removeEventListenersOf(this); }

Mouse* Mouse::defaultInstance() {
    // Never destroyed: platform threads may still report at exit.
    static Mouse* const mouse = [] {
        Mouse* made = new Mouse();
        defaultMouse.store(made);
        return made;
    }();
    return mouse;
}

Mouse* Mouse::current() {
    Mouse* mouse = installedMouse.load(std::memory_order_acquire);
    return mouse ? mouse : defaultInstance();
}

void Mouse::setCurrent(Mouse* mouse) {
    Mouse* fallback = defaultInstance();
    if (mouse == fallback) mouse = nullptr;
    Mouse* previous = installedMouse.exchange(mouse, std::memory_order_acq_rel);
    if (previous != mouse) delete previous;
}

void Mouse::resetCurrent() { setCurrent(nullptr); }

void Mouse::setPointerModeHandler(PointerModeHandler handler) { modeHandler.store(handler); }

// --- Queries ----------------------------------------------------------------------

bool Mouse::isReplaced() const { return current() != defaultMouse.load(); }

bool Mouse::isMouseAvailable() const {
    return enabled && Device::deviceClass() == 2 && Device::inputMode() != 2;
}

bool Mouse::isCursorRequested() const { return isPointerModeActive() && cursorRequests > 0; }

bool Mouse::isPointerModeActive() const {
    if (!enabled || !padConnected) return false;
    if (systemDialogOpen || pointerModeForced) return true;
    if (pointerModeDefault) return true;
    return windowPointerMode;
}

bool Mouse::wantsSystemCursorHidden() const {
    if (systemDialogOpen || pointerModeForced) return false;
    if (isRelativeMode()) return true;
    return !isPointerModeActive();
}

bool Mouse::isRelativeMode() const { return relativeMode && !systemDialogOpen && !pointerModeForced; }

DisplayObject* Mouse::getFollowTarget() const { return followed.as<DisplayObject>(); }

// --- Settings ------------------------------------------------------------------------

void Mouse::requestCursor(int delta) {
    if (!enabled) return;
    if (delta > 0 && cursorRequests < 1) setCursorSpriteVisible(true);
    if (cursorRequests >= 1 && -int64_t(cursorRequests) >= delta) setCursorSpriteVisible(false);
    cursorRequests = int32_t(std::clamp<int64_t>(int64_t(cursorRequests) + delta, 0, INT32_MAX));
}

void Mouse::setCursorSpriteVisible(bool visible) {
    if (!enabled) return;
    const PointerUiRegistration& ui = pointerUiRegistration();
    if (ui.hasCursorSprite && ui.hasCursorSprite() && ui.setCursorSpriteVisible) ui.setCursorSpriteVisible(visible);
}

void Mouse::setRelativeMode(bool on) {
    if (relativeMode == on) return;
    relativeMode = on;
    cursorStateDirty = true;
}

void Mouse::setCursorStyle(int style) {
    if (cursorStyle == style) return;
    cursorStyle = style;
    cursorStateDirty = true;
}

void Mouse::setPointerModeDefault(bool on) {
    if (pointerModeDefault == on) return;
    pointerModeDefault = on;
    cursorStateDirty = true;
}

void Mouse::setSystemDialogOpen(bool open) {
    if (systemDialogOpen == open) return;
    systemDialogOpen = open;
    cursorStateDirty = true;
}

void Mouse::setPointerModeForced(bool on) {
    if (pointerModeForced == on) return;
    pointerModeForced = on;
    cursorStateDirty = true;
}

void Mouse::hideSystemCursor() {
    if (systemCursorHidden) return;
    systemCursorHidden = true;
    platformCursorHiddenChanged(true);
}

void Mouse::showSystemCursor() {
    if (!systemCursorHidden) return;
    systemCursorHidden = false;
    platformCursorHiddenChanged(false);
}

// --- Moving ------------------------------------------------------------------------------

void Mouse::savePosition() {
    savedX = pointerX;
    savedY = pointerY;
}

void Mouse::restorePosition() { movePointer(false, false, nullptr, nullptr, savedX, savedY, 0.0f, 0.0f); }

void Mouse::centrePointer() {
    movePointer(false, false, nullptr, nullptr, stageWidth() / 2.0f, stageHeight() / 2.0f, 0.0f, 0.0f);
}

void Mouse::movePointerTo(float x, float y) {
    movePointer(false, false, nullptr, nullptr, x, y, x - pointerX, y - pointerY);
}

void Mouse::dragPointerTo(float x, float y, bool buttonDown, InputEvent* records, int* counter) {
    movePointer(buttonDown, true, records, counter, x, y, x - pointerX, y - pointerY);
}

void Mouse::movePointer(bool buttonDown, bool fromDevice, InputEvent* records, int* counter, float x, float y,
                        float dx, float dy) {
    // A non-finite move would leave the stage; the report would be refused anyway.
    if (!finite(x, y, dx, dy)) return;
    if (!systemCursorHidden || centredMode) platformWarpCursor(x, y);
    if (dx == 0.0f && dy == 0.0f) {
        pointerX = clampTo(x, stageWidth());
        pointerY = clampTo(y, stageHeight());
    }
    const int kind = buttonDown ? kPointerDrag : kPointerHover;
    const int index = buttonDown ? kLeftSlot : kHoverIndex;
    if (fromDevice) {
        addPointerEvent(kind, index, records, counter, x, y, dx, dy);
        return;
    }
    suppressModeSwitch(0);
    addPointerEvent(kind, index, records, counter, x, y, dx, dy);
    suppressModeSwitch(-1);
}

void Mouse::followTarget(DisplayObject* target, bool hold, float seconds) {
    followed.reset(target);
    followHoldsPointer = false;
    updateFollow(false);
    if (seconds > 0.0f) {
        followHoldsPointer = hold;
        if (followTime <= 0.0f) listenToFollowUpdates(true);
        followTime = seconds;
    } else {
        followed.reset();
    }
}

void Mouse::updateFollow(bool advance) {
    DisplayObject* target = getFollowTarget();
    if (target && isPointerModeActive()) {
        if (target->flags & kFlagIn3DLayer) {
            KeldApplication* app = KeldApplication::current();
            Layer* top = app ? dynamic_cast<Layer*>(app->topLayer()) : nullptr;
            if (top && top->camera) {
                const Vector3 world = target->localToGlobal(nullptr, false, 0.0f, 0.0f, 0.0f);
                const Vector2 screen = top->camera->worldToScreen(false, world.x, world.y, world.z);
                movePointerTo(screen.x, screen.y);
            }
        } else {
            const Vector3 centre = target->localToScreen(target->width * 0.5f, target->height * 0.5f, 0.0f, false);
            movePointerTo(centre.x, centre.y);
        }
    }
    if (!advance || followTime <= 0.0f) return;
    if (getFollowTarget()) {
        followTime -= frameStep();
        if (followTime > 0.0f) return;
    }
    followTime = 0.0f;
    followed.reset();
    followHoldsPointer = false;
    listenToFollowUpdates(false);
}

void Mouse::onFollowUpdate(Event*) { updateFollow(true); }

void Mouse::listenToFollowUpdates(bool on) {
    if (on == followListening) return;
    followListening = on;
    const SpecificFunctor<Mouse, Event*> listener(this, &Mouse::onFollowUpdate);
    if (on) GlobalEvents::addEventListener(GlobalEvents::UPDATE, listener);
    else GlobalEvents::removeEventListener(GlobalEvents::UPDATE, listener);
}

void Mouse::setPosition(float x, float y) {
    pointerX = x;
    pointerY = y;
    for (TouchSlot& s : touches) {
        s.pressX = s.lastX = x;
        s.pressY = s.lastY = y;
    }
}

// --- Reports ---------------------------------------------------------------------------------

bool Mouse::addPointerEvent(int kind, int index, InputEvent* records, int* counter, float x, float y, float dx,
                            float dy) {
    if (kind < kPointerPress || kind > kPointerHover) return false;
    if (!finite(x, y, dx, dy)) return false;
    if (index < 0 || index >= kSlotCount) return false;
    const float width = stageWidth();
    const float height = stageHeight();
    if (getFollowTarget() && followHoldsPointer) return false;
    if (kind == kPointerHover && centredMode && dx == 0.0f && dy == 0.0f && x == width * 0.5f && y == height * 0.5f)
        return false;

    ScopedLock hold(lock);
    if (reportCount >= kReportCapacity) return false;
    if (int64_t(frameCounter()) > modeSwitchFrame) setPointerInputMode(1);

    bool carriesCentre = false;
    if (centredMode || !isPointerModeActive()) {
        carriesCentre = true;
        ++centredReports;
    }

    if (index == kLeftSlot && readKeys().keys[kCtrlKey].down) index = kRightSlot;

    float px = x, py = y;
    if (positionFrozen) {
        px = pointerX;
        py = pointerY;
    } else if (isRelativeMode()) {
        px = pointerX + dx;
        py = pointerY + dy;
    }
    pointerX = clampTo(px, width);
    pointerY = clampTo(py, height);
    const float reportX = carriesCentre ? width * 0.5f : pointerX;
    const float reportY = carriesCentre ? height * 0.5f : pointerY;

    MouseEvent& report = reports[size_t(reportCount++)];
    report.type = kind;
    report.index = index;
    report.x = reportX;
    report.y = reportY;
    report.previousX = report.previousY = report.startX = report.startY = 0.0f;

    InputEvent* record = nullptr;
    BufferHold bufferHold;
    if (records) {
        // A caller's array holds kRecordArrayCapacity records; past that the
        // record is lost, as when the raw buffer is full.
        if (counter && *counter >= 0 && *counter < kRecordArrayCapacity) record = &records[(*counter)++];
    } else {
        InputEventBuffer& buffer = inputEventBuffer();
        bufferHold.held = &buffer.lock();
        bufferHold.held->lock();
        record = buffer.acquire();
    }

    TouchSlot& s = touches[size_t(index)];
    // Only presses and releases read the clock.
    const uint64_t now = kind <= kPointerRelease ? wallMilliseconds() : 0;
    auto fill = [&](int type, bool isAxis, float ax, float ay, int taps) {
        if (!record) return;
        record->set(kInputDevicePointer, type, isAxis, ax, ay);
        record->index = index;
        record->tapCount = taps;
        record->x = reportX;
        record->y = reportY;
    };
    switch (kind) {
        case kPointerPress:
            fill(kInputPress, false, 0.0f, 0.0f, 1);
            s.down = true;
            s.pressX = s.lastX = pointerX;
            s.pressY = s.lastY = pointerY;
            s.pressTimeMs = now;
            break;
        case kPointerRelease: {
            s.down = false;
            const float movedX = std::fabs(s.pressX - pointerX);
            const float movedY = std::fabs(s.pressY - pointerY);
            // In float, as the settings are: 0.4 s is 400 ms, not a hair more.
            const bool tap =
                float(now - s.pressTimeMs) < tapTime * 1000.0f && movedX <= tapDistance && movedY <= tapDistance;
            if (tap) {
                const bool continues = float(now - s.lastTapTimeMs) < doubleTapTime * 1000.0f &&
                                       movedX <= doubleTapDistance && movedY <= doubleTapDistance;
                s.tapCount = continues ? s.tapCount + 1 : 1;
                s.lastTapTimeMs = now;
                fill(kInputTap, false, 0.0f, 0.0f, s.tapCount);
            } else {
                fill(kInputRelease, false, 0.0f, 0.0f, 1);
            }
            break;
        }
        case kPointerDrag:
            fill(kInputDrag, true, dx, dy, 1);
            report.previousX = s.lastX;
            report.previousY = s.lastY;
            report.startX = s.pressX;
            report.startY = s.pressY;
            s.lastX = pointerX;
            s.lastY = pointerY;
            break;
        default:
            fill(kInputMove, true, dx, dy, 1);
            if (!touches[kLeftSlot].down && !touches[kMiddleSlot].down && !touches[kRightSlot].down)
                lastHoverEvent = record;
            report.index = -1;
            break;
    }
    return true;
}

void Mouse::releaseAllPointers() {
    for (int i = 0; i < kSlotCount; ++i) {
        if (touches[size_t(i)].down)
            current()->addPointerEvent(kPointerRelease, i, nullptr, nullptr, pointerX, pointerY, 0.0f, 0.0f);
    }
}

void Mouse::clearPointerReports() {
    ScopedLock hold(lock);
    reportCount = 0;
}

void Mouse::beginInputFrame() {
    lastHoverEvent = nullptr;
    if (centredMode) {
        if (centredReports > 0) centrePointer();
        centredReports = 0;
    }
}

void Mouse::onWindowOpened(const Object* window) {
    const PointerUiRegistration& ui = pointerUiRegistration();
    windowPointerMode = ui.windowPointerMode && window ? ui.windowPointerMode(window) : false;
    cursorStateDirty = true;
}

void Mouse::onWindowClosed() {
    const PointerUiRegistration& ui = pointerUiRegistration();
    const bool flag = ui.topmostWindowPointerMode ? ui.topmostWindowPointerMode() : false;
    if (flag == windowPointerMode) return;
    windowPointerMode = flag;
    cursorStateDirty = true;
}

void Mouse::suppressModeSwitch(int64_t frames) { modeSwitchFrame = int64_t(frameCounter()) + frames; }

void Mouse::applyCursorState() {
    const bool active = isPointerModeActive();
    const bool spriteOn = active && cursorStyle == 1;
    const bool platformMode = active && cursorStyle != 1;
    if (wantsSystemCursorHidden()) hideSystemCursor();
    else showSystemCursor();
    platformSetCursorMode(platformMode);
    const PointerUiRegistration& ui = pointerUiRegistration();
    if (KeldApplication::current() && ui.hasCursorSprite && ui.hasCursorSprite() && ui.setCursorSpriteAlpha)
        ui.setCursorSpriteAlpha(spriteOn ? 1.0f : 0.0f);
    if (active != pointerModeApplied) {
        if (PointerModeHandler handler = modeHandler.load()) handler(active);
        centrePointer();
    }
    pointerModeApplied = active;
}

bool Mouse::hideCursorForNavigation() {
    const PointerUiRegistration& ui = pointerUiRegistration();
    if (hiddenForNavigation || !ui.focusNavigationActive || !ui.focusNavigationActive()) return false;
    hiddenForNavigation = true;
    return true;
}

bool Mouse::showCursorAfterNavigation() {
    const PointerUiRegistration& ui = pointerUiRegistration();
    if (!hiddenForNavigation || !ui.focusNavigationActive || !ui.focusNavigationActive()) return false;
    hiddenForNavigation = false;
    return true;
}

// --- Listeners ---------------------------------------------------------------------------------

void Mouse::onApplicationCreated(Event*) {
    setCursorStyle(1);
    refreshPadConnection(nullptr);
    if (!padListening) {
        padListening = true;
        GlobalEvents::addEventListener(GlobalEvents::INPUT_DEVICE_CHANGED,
                                       SpecificFunctor<Mouse, Event*>(this, &Mouse::refreshPadConnection));
    }
}

void Mouse::onMonitorsChanged(Event*) { setRelativeMode(WindowManager::instance().fullScreenCapture()); }

void Mouse::refreshPadConnection(Event*) {
    padConnected = IGamePad::current()->isConnected(0);
    cursorStateDirty = true;
}

void Mouse::onSceneUpdate(Event*) {
    // A replaced instance still hears the bus; only the current one drives
    // the cursor sprite, the input mode and its own re-centring report.
    if (!cursorStateDirty || current() != this) return;
    applyCursorState();
    cursorStateDirty = false;
}

}  // namespace keld
