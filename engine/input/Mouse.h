#pragma once
// The engine's pointer: the position of the mouse or of the pad-driven
// virtual pointer, 64 pointer slots (buttons or touches) with tap and
// repeated-tap detection, the reports of the current frame, and the policy
// that decides whether pointer mode (a visible cursor) is on. Reports become
// pointer records (device 27). Positions are in stage units, y up, always
// inside the stage.
//
// A default instance, made on first use (or on TEST_INTERFACES), is current
// until a platform installs its own; everything reaches the pointer through
// Mouse::current().
// A later instance takes over the default's mode settings.

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Reference.h"
#include "engine/core/os/Mutex.h"
#include "engine/input/MouseEvent.h"
#include "engine/input/TouchSlot.h"

namespace keld {

class DisplayObject;
class Event;
class Object;
struct InputEvent;

// Report kinds of addPointerEvent.
inline constexpr int kPointerPress = 0;
inline constexpr int kPointerRelease = 1;
inline constexpr int kPointerDrag = 2;
inline constexpr int kPointerHover = 3;

// Whether the latest input came from the pointer (1 at start). A report from
// a device sets it, unless program-made moves hold it off this frame.
int pointerInputMode();
void setPointerInputMode(int on);

class Mouse : public EventDispatcher {
public:
    static constexpr int kSlotCount = 64;
    static constexpr int kReportCapacity = 128;
    // A caller's record array holds at most this many records.
    static constexpr int kRecordArrayCapacity = 256;
    // The index of a program-made hover move.
    static constexpr int kHoverIndex = 53;
    // The mouse buttons' slots.
    static constexpr int kLeftSlot = 0;
    static constexpr int kRightSlot = 1;
    static constexpr int kMiddleSlot = 2;

    Mouse();
    ~Mouse() override;

    // The installed instance, or the default one.
    static Mouse* current();
    // Made on first use; never destroyed.
    static Mouse* defaultInstance();
    // Installs `mouse` (null means the default) and owns it; the previous
    // installed one is deleted unless it is the default.
    static void setCurrent(Mouse* mouse);
    static void resetCurrent();

    // Called with true when pointer mode turns on and false when it turns
    // off, before the pointer is centred (the input-action controller's
    // mouse mode joins here).
    using PointerModeHandler = void (*)(bool on);
    static void setPointerModeHandler(PointerModeHandler handler);

    // --- Queries -------------------------------------------------------------
    virtual bool isReplaced() const;
    // Enabled, on a computer, and not in game-pad input.
    virtual bool isMouseAvailable() const;
    virtual bool supportsPointer() const { return true; }
    virtual bool isCursorRequested() const;
    // False unless enabled with a pad connected; then true while a system
    // dialog is open, pointer mode is forced or on by default; else the
    // topmost window's flag.
    virtual bool isPointerModeActive() const;
    virtual bool wantsSystemCursorHidden() const;
    virtual bool isRelativeMode() const;
    bool isPositionFrozen() const { return positionFrozen; }
    bool isSystemCursorHidden() const { return systemCursorHidden; }

    // --- Settings (each marks the cursor state dirty when it changes) ---------
    virtual void requestCursor(int delta);
    virtual void setCursorSpriteVisible(bool visible);
    virtual void setRelativeMode(bool on);
    virtual void setCursorStyle(int style);
    virtual void setPointerModeDefault(bool on);
    virtual void setSystemDialogOpen(bool open);
    virtual void setPointerModeForced(bool on);
    void freezePosition() { positionFrozen = true; }
    void unfreezePosition() { positionFrozen = false; }
    virtual void hideSystemCursor();
    virtual void showSystemCursor();

    // --- Moving --------------------------------------------------------------
    virtual void savePosition();
    virtual void restorePosition();
    virtual void centrePointer();
    virtual void movePointerTo(float x, float y);
    // A drag (button down) or hover report into the caller's record array at
    // `counter`.
    virtual void dragPointerTo(float x, float y, bool buttonDown, InputEvent* records, int* counter);
    // Moves the pointer; dx = dy = 0 is a jump to (x, y). A program-made move
    // (not from a device) does not switch to pointer input.
    virtual void movePointer(bool buttonDown, bool fromDevice, InputEvent* records, int* counter, float x, float y,
                             float dx, float dy);
    // Keeps the pointer on the target's screen point in pointer mode; with
    // seconds > 0 for that long (reports ignored meanwhile with `hold`),
    // otherwise once.
    virtual void followTarget(DisplayObject* target, bool hold, float seconds);
    virtual void updateFollow(bool advance);
    // Pointer position and every slot's press and last positions.
    virtual void setPosition(float x, float y);

    // --- Reports ---------------------------------------------------------------
    // One report of a kind (kPointerPress ...). The record goes into
    // `records` at *counter (then counted) when an array is given, else into
    // the raw input buffer. Ignored whole (false) while a held follow runs,
    // once the frame has kReportCapacity reports, for a centred hover at the
    // centre, for an index outside 0-63 and for a non-finite coordinate. With
    // no room for the record the slot still changes.
    virtual bool addPointerEvent(int kind, int index, InputEvent* records, int* counter, float x, float y, float dx,
                                 float dy);
    // A release (or tap) for every slot down, lowest index first, through the
    // current instance.
    virtual void releaseAllPointers();
    virtual void clearPointerReports();
    virtual void beginInputFrame();
    virtual void onWindowOpened(const Object* window);
    virtual void onWindowClosed();
    // Reports from a device do not switch to pointer input up to
    // frameCounter() + frames.
    virtual void suppressModeSwitch(int64_t frames);
    virtual void applyCursorState();

    // Cursor hidden for key or pad focus navigation; each answers whether it
    // changed the flag (only while focus navigation is on).
    bool hideCursorForNavigation();
    bool showCursorAfterNavigation();

    // --- Listeners -------------------------------------------------------------
    virtual void onApplicationCreated(Event* event);
    virtual void onMonitorsChanged(Event* event);
    virtual void refreshPadConnection(Event* event);
    // Applies a dirty state; the current instance only.
    virtual void onSceneUpdate(Event* event);

    // The reports of this frame, in arrival order.
    int getReportCount() const { return reportCount; }
    const MouseEvent& getReport(int i) const { return reports[i]; }
    const TouchSlot& slot(int i) const { return touches[i]; }
    // This frame's hover record while no mouse button is down, or null.
    const InputEvent* getLastHoverEvent() const { return lastHoverEvent; }
    DisplayObject* getFollowTarget() const;
    int getCursorRequests() const { return cursorRequests; }
    int64_t getModeSwitchFrame() const { return modeSwitchFrame; }

    float pointerX = 0.0f;
    float pointerY = 0.0f;
    bool enabled = true;
    float tapTime = 0.4f;
    float tapDistance = 6.0f;
    float doubleTapTime = 0.2f;
    float doubleTapDistance = 4.0f;
    bool padConnected = false;
    int32_t cursorStyle = 0;
    bool pointerModeDefault = true;
    bool systemDialogOpen = false;
    bool pointerModeForced = false;
    bool windowPointerMode = false;
    bool relativeMode = false;
    bool hiddenForNavigation = false;
    bool cursorStateDirty = false;
    bool pointerModeApplied = false;
    bool systemCursorHidden = false;
    bool positionFrozen = false;
    bool centredMode = false;
    int32_t centredReports = 0;
    float followTime = 0.0f;
    bool followHoldsPointer = false;
    float savedX = 0.0f;
    float savedY = 0.0f;

protected:
    // Platform hooks; nothing in the base.
    virtual void platformWarpCursor(float x, float y) {}
    virtual void platformSetCursorMode(bool on) {}
    virtual void platformCursorHiddenChanged(bool hidden) {}

private:
    void onFollowUpdate(Event* event);
    void listenToFollowUpdates(bool on);

    std::array<TouchSlot, kSlotCount> touches{};
    // Signed and wide: a program-made move in frame 0 leaves it at -1, and
    // the next device report must switch.
    int64_t modeSwitchFrame = 0;
    InputEvent* lastHoverEvent = nullptr;
    int32_t cursorRequests = 0;
    Reference followed;
    bool followListening = false;
    bool padListening = false;
    int32_t reportCount = 0;
    std::array<MouseEvent, kReportCapacity> reports{};
    Mutex lock;
};

}  // namespace keld
