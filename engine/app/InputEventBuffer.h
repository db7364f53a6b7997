#pragma once
// The raw input records of one frame, double-buffered: the platform writes
// into one array while the game thread reads the other. The game thread swaps
// them once per frame under the input lock.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/os/Mutex.h"

namespace keld {

// Input devices of a record. Touch is also the device of gesture records and
// of a reset record; action records carry the device of their binding.
inline constexpr int kInputDeviceTouch = 26;
inline constexpr int kInputDevicePointer = 27;
inline constexpr int kInputDeviceKeyboard = 28;
inline constexpr int kInputDeviceGamePad = 29;
// A pointer that arrives as a world ray (start and direction) instead of a
// screen point.
inline constexpr int kInputDeviceRay = 30;

// Record types.
inline constexpr int kInputPress = 0;
// A release that counted as a tap (tapCount taps in a row); no release follows.
inline constexpr int kInputTap = 1;
inline constexpr int kInputDrag = 2;
inline constexpr int kInputRelease = 3;
inline constexpr int kInputPressure = 4;
// The pointer moved with no button down.
inline constexpr int kInputMove = 5;
// deltaY holds the amount, its sign the direction.
inline constexpr int kInputWheel = 6;
inline constexpr int kInputKeyDown = 7;
inline constexpr int kInputKeyUp = 8;
inline constexpr int kInputPadButtonDown = 9;
inline constexpr int kInputPadButtonUp = 10;
inline constexpr int kInputPadAxis = 11;
inline constexpr int kInputTwoFingerPress = 12;
inline constexpr int kInputTwoFingerTap = 13;
inline constexpr int kInputTwoFingerRelease = 14;
inline constexpr int kInputThreeFingerPress = 16;
inline constexpr int kInputThreeFingerTap = 17;
inline constexpr int kInputThreeFingerRelease = 18;
// Four and five fingers share these.
inline constexpr int kInputMultiFingerPress = 20;
inline constexpr int kInputMultiFingerTap = 21;
inline constexpr int kInputMultiFingerRelease = 22;
inline constexpr int kInputPinchIn = 23;
inline constexpr int kInputPinchOut = 24;
inline constexpr int kInputRotate = 25;

// One input record. Copies never carry `consumed`: a copy is a new record
// that nobody has taken yet.
struct InputEvent {
    // reset()'s values, the time now.
    InputEvent();
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);

    // Device touch, everything else zero or empty, the time now.
    void reset();
    // A record without an action: index and tapCount 0, the deltas equal to
    // the position, value 0, the time now, not consumed. Callers overwrite
    // what their record needs afterwards.
    void set(int device, int type, bool isAxis, float x, float y);
    // The same, carrying an action's name and id.
    void setNamed(std::string_view name, uint64_t id, int device, int type, bool isAxis, float x, float y);
    // Creation time from the process clock's time of day.
    void stampTime();

    int32_t device = kInputDeviceTouch;
    int32_t index = 0;
    int32_t type = 0;
    int32_t tapCount = 0;
    float x = 0.0f;
    float y = 0.0f;
    // Movement since the previous report of the same finger or pointer; a
    // copy of x, y on pad and action records.
    float deltaX = 0.0f;
    float deltaY = 0.0f;
    // Touch pressure, 0 where the device has none.
    float value = 0.0f;
    // Read only for kInputDeviceRay.
    float rayStart[3] = {0.0f, 0.0f, 0.0f};
    float rayDirection[3] = {0.0f, 0.0f, 0.0f};
    int64_t timeSeconds = 0;
    int64_t timeMicroseconds = 0;
    std::string actionName;
    uint64_t actionId = 0;
    int32_t player = 0;
    bool consumed = false;
    bool isAxis = false;
};

class InputEventBuffer {
public:
    static constexpr int kCapacity = 256;

    // Under the input lock, the next record of the array being filled with its
    // action name cleared, action id 0 and not consumed (other fields keep old
    // values); null once kCapacity records were taken this frame. A writer on
    // another thread than the game thread holds lock() from acquire until the
    // record is filled, or uses post().
    InputEvent* acquire();
    // Copies a whole record in under the lock; false when the frame is full.
    bool post(const InputEvent& record);

    // Game thread, once per frame: makes the filled array the one to read and
    // starts an empty one for the writers.
    void swap();
    // The records swapped in by the last swap(); the readers may change them
    // (consumed flags, appended action records up to kCapacity).
    InputEvent* readEvents() { return arrays_[1 - writeIndex_].data(); }
    int& readCount() { return readCount_; }
    // Records taken in the array being filled.
    int pendingCount() const;

    // Empties both arrays (frame start-up, tests).
    void clear();
    // Swaps so far: a writer that keeps a record to update later (a merged
    // drag) checks under lock() that no swap has happened since.
    uint32_t swapCount() const { return swaps_; }

    Mutex& lock() { return lock_; }

private:
    Mutex lock_;
    std::array<std::array<InputEvent, kCapacity>, 2> arrays_{};
    int writeIndex_ = 0;
    int writeCount_ = 0;
    int readCount_ = 0;
    uint32_t swaps_ = 0;
};

// The process-wide buffer; built on first use, never destroyed.
InputEventBuffer& inputEventBuffer();

// inputEventBuffer().acquire().
InputEvent* acquireInputEvent();

}  // namespace keld
