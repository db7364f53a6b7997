#pragma once
// The raw input records of one frame, double-buffered: the platform writes
// into one array while the game thread reads the other. The game thread swaps
// them once per frame under the input lock.

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/os/Mutex.h"

namespace keld {

// Input devices of a record.
inline constexpr int kInputDeviceAction = 26;
inline constexpr int kInputDevicePointer = 27;
inline constexpr int kInputDeviceKeyboard = 28;
inline constexpr int kInputDeviceGamePad = 29;
// A pointer that arrives as a world ray (start and direction) instead of a
// screen point.
inline constexpr int kInputDeviceRay = 30;

struct InputEvent {
    int32_t device = 0;
    int32_t index = 0;
    int32_t type = 0;
    int32_t tapCount = 0;
    float x = 0.0f;
    float y = 0.0f;
    float startX = 0.0f;
    float startY = 0.0f;
    float value = 0.0f;
    // Read only for kInputDeviceRay.
    float rayStart[3] = {0.0f, 0.0f, 0.0f};
    float rayDirection[3] = {0.0f, 0.0f, 0.0f};
    double time = 0.0;
    std::string actionName;
    int32_t actionId = 0;
    int32_t player = 0;
    bool consumed = false;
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

    Mutex& lock() { return lock_; }

private:
    Mutex lock_;
    std::array<std::array<InputEvent, kCapacity>, 2> arrays_{};
    int writeIndex_ = 0;
    int writeCount_ = 0;
    int readCount_ = 0;
};

// The process-wide buffer; built on first use, never destroyed.
InputEventBuffer& inputEventBuffer();

// inputEventBuffer().acquire().
InputEvent* acquireInputEvent();

}  // namespace keld
