#include "engine/app/InputEventBuffer.h"

namespace keld {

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
}

int InputEventBuffer::pendingCount() const {
    ScopedLock hold(const_cast<Mutex&>(lock_));
    return writeCount_;
}

void InputEventBuffer::clear() {
    ScopedLock hold(lock_);
    writeCount_ = 0;
    readCount_ = 0;
}

InputEventBuffer& inputEventBuffer() {
    static InputEventBuffer* buffer = new InputEventBuffer();
    return *buffer;
}

InputEvent* acquireInputEvent() { return inputEventBuffer().acquire(); }

}  // namespace keld
