#include "engine/app/InputEventBuffer.h"

#include "engine/core/os/Clock.h"

namespace keld {

InputEvent::InputEvent() { stampTime(); }

InputEvent::InputEvent(const InputEvent& other) { *this = other; }

InputEvent& InputEvent::operator=(const InputEvent& other) {
    consumed = false;
    if (this == &other) return *this;
    actionName.assign(other.actionName);  // keeps this record's storage
    actionId = other.actionId;
    device = other.device;
    index = other.index;
    type = other.type;
    tapCount = other.tapCount;
    x = other.x;
    y = other.y;
    deltaX = other.deltaX;
    deltaY = other.deltaY;
    value = other.value;
    for (int i = 0; i < 3; ++i) {
        rayStart[i] = other.rayStart[i];
        rayDirection[i] = other.rayDirection[i];
    }
    timeSeconds = other.timeSeconds;
    timeMicroseconds = other.timeMicroseconds;
    player = other.player;
    isAxis = other.isAxis;
    return *this;
}

void InputEvent::reset() {
    set(kInputDeviceTouch, 0, false, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i) rayStart[i] = rayDirection[i] = 0.0f;
}

void InputEvent::set(int newDevice, int newType, bool axis, float newX, float newY) {
    setNamed({}, 0, newDevice, newType, axis, newX, newY);
}

void InputEvent::setNamed(std::string_view name, uint64_t id, int newDevice, int newType, bool axis, float newX,
                          float newY) {
    consumed = false;
    actionName.assign(name);
    actionId = id;
    device = newDevice;
    type = newType;
    index = 0;
    tapCount = 0;
    x = deltaX = newX;
    y = deltaY = newY;
    value = 0.0f;
    player = 0;
    isAxis = axis;
    stampTime();
}

void InputEvent::stampTime() {
    const TimeOfDay now = getTimeOfDay();
    timeSeconds = now.seconds;
    timeMicroseconds = now.microseconds;
}

InputEvent* InputEventBuffer::acquire() {
    ScopedLock hold(lock_);
    if (writeCount_ >= kCapacity) return nullptr;
    InputEvent& record = arrays_[writeIndex_][writeCount_++];
    record.actionName.clear();
    record.actionId = 0;
    record.consumed = false;
    return &record;
}

bool InputEventBuffer::post(const InputEvent& record) {
    ScopedLock hold(lock_);
    InputEvent* slot = acquire();
    if (!slot) return false;
    *slot = record;
    slot->consumed = false;
    return true;
}

void InputEventBuffer::swap() {
    ScopedLock hold(lock_);
    readCount_ = writeCount_;
    writeIndex_ = 1 - writeIndex_;
    writeCount_ = 0;
    ++swaps_;
}

int InputEventBuffer::pendingCount() const {
    ScopedLock hold(const_cast<Mutex&>(lock_));
    return writeCount_;
}

void InputEventBuffer::clear() {
    ScopedLock hold(lock_);
    writeCount_ = 0;
    readCount_ = 0;
    ++swaps_;
}

InputEventBuffer& inputEventBuffer() {
    static InputEventBuffer* buffer = new InputEventBuffer();
    return *buffer;
}

InputEvent* acquireInputEvent() { return inputEventBuffer().acquire(); }

}  // namespace keld
