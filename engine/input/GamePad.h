#pragma once
// The game-pad service. The platform reports pad buttons and sticks from any
// thread; the service keeps which buttons each pad holds and when they were
// pressed, queues the frame's pad events and hands them to the raw input
// buffer once per frame, and announces pads becoming active or inactive.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Reference.h"
#include "engine/core/os/Mutex.h"

namespace keld {

// Event ids dispatched on IGamePad::events.
inline constexpr int GAME_PAD_CONNECTED = 129873;
inline constexpr int GAME_PAD_DISCONNECTED = 129874;

// Button codes.
enum GamePadButton : int {
    kPadA = 0,
    kPadB = 1,
    kPadX = 2,
    kPadY = 3,
    kPadLeftShoulder = 4,
    kPadLeftTrigger = 5,
    kPadRightShoulder = 6,
    kPadRightTrigger = 7,
    kPadLeftStick = 8,
    kPadRightStick = 9,
    kPadStart = 10,
    kPadDpadUp = 11,
    kPadDpadDown = 12,
    kPadDpadLeft = 13,
    kPadDpadRight = 14,
    kPadLeftStickClick = 15,
    kPadRightStickClick = 16,
    kPadBack = 17,
};
inline constexpr int kGamePadButtonCount = 18;

class IGamePad : public ReferenceObject {
public:
    static constexpr int kQueueCapacity = 128;
    using ButtonRow = std::array<int32_t, kGamePadButtonCount>;

    IGamePad();
    ~IGamePad() override;

    virtual bool isSupported() { return true; }
    // Platform pads that look for controllers answer these; the defaults
    // start nothing.
    virtual bool startDiscovery() { return false; }
    virtual void stopDiscovery() {}
    // Nothing when unchanged; otherwise switches the input mode and queues
    // GAME_PAD_CONNECTED (on) or GAME_PAD_DISCONNECTED (off).
    virtual void setActive(bool on);
    virtual bool hasControllers() { return false; }
    virtual void refreshControllers() {}
    virtual bool isConnected(int pad) { return false; }
    virtual bool isAttached(int pad) { return false; }
    // Seconds since the button's last press on the application clock, and the
    // press time; 0 for a button never pressed.
    virtual float getHoldTime(int button, float* pressTime = nullptr);
    // A negative pad asks whether any pad holds the button; false for a button
    // outside 0-17 or a pad beyond the table.
    virtual bool isButtonDown(int pad, int button);
    // The sticks and the d-pad can carry a two-axis value.
    virtual bool isAxisButton(int button);
    virtual int getQueuedCount();
    // type and index of the latest queued event; -1 when none.
    virtual int getLastQueuedType();
    virtual int getLastQueuedButton();
    // Queues a pad event (kInputPadButtonDown, kInputPadButtonUp, kInputPadAxis),
    // at most kQueueCapacity a frame, with the pad's player index in the
    // record's player field, and updates that pad's row of the button table
    // (grown to hold it); non-finite values are dropped whole, as are pads
    // outside 0 to kMaxPads - 1.
    void pushEvent(int button, int type, float x, float y, int pad = 0);
    // pushEvent for pad 0.
    virtual void addPadEvent(int button, int type, float x, float y);
    // Whether `pad` (any pad when negative) holds the button.
    bool isDown(int pad, int button) { return isButtonDown(pad, button); }
    // Events queued since the last hand-over.
    int pendingEventCount() { return getQueuedCount(); }
    // Game thread, once per frame: dispatches the queued notifications, then
    // moves the queued events into the raw input buffer while active.
    virtual void flush();
    // The buttons that went down among the events the last flush handed on
    // (none while inactive), and the last of them; -1 when none.
    int pressedButtonCount() const { return pressedCount_; }
    int lastPressedButton() const { return lastPressed_; }

    // For platform pads: a notification for the next flush.
    void queueNotification(int32_t id);

    // Player indices a pad event may carry.
    static constexpr int kMaxPads = 16;

    bool active = true;
    bool controllersAvailable = false;
    // Pads are used at all; cleared, a platform pad adds and removes nothing.
    bool enabled = true;
    // The platform can read controllers.
    bool supported = false;
    // While no controller is connected the platform looks for one.
    bool autoDiscovery = true;
    bool discovering = false;
    // False: one controller at a time, a new one replacing the others.
    bool multiplePads = true;
    std::map<int, float> pressTimes;
    // Per player index; read and written under the event lock.
    std::vector<ButtonRow> buttonStates;
    std::vector<ButtonRow>& padStates = buttonStates;
    // Appended and drained under the event lock.
    std::deque<int32_t> notifications;
    std::deque<int32_t>& connectionNotices = notifications;
    EventDispatcher events;
    // Radial dead zone of the two sticks; 0 is off.
    double stickDeadZone = 0.0;

    // The installed instance, or the default one.
    static IGamePad* current();
    static IGamePad* defaultInstance();
    // Deletes the previous current instance unless it is the default, then
    // installs `pad` (null means the default).
    static void setCurrent(IGamePad* pad);
    static void resetCurrent();

    // "" for codes outside 0-17.
    static const char* getButtonName(int button);
    // As getButtonName, but Start shows localised label 201.
    static std::string getButtonDisplayName(int button);

    // The event lock: the queue, the button table and the notices.
    Mutex& eventLock() { return lock; }

protected:
    Mutex lock;
    int32_t queuedCount = 0;
    std::array<InputEvent, kQueueCapacity> queued{};

private:
    // Game thread only: written by flush, read by the frame's readers.
    int32_t pressedCount_ = 0;
    int32_t lastPressed_ = -1;
};

}  // namespace keld
