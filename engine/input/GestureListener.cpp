#include "engine/input/GestureListener.h"

namespace keld {

double microsecondsBetween(int64_t fromSeconds, int64_t fromMicros, int64_t toSeconds, int64_t toMicros) {
    // In doubles: record times come from outside and may be anything.
    return (static_cast<double>(toSeconds) - static_cast<double>(fromSeconds)) * 1e6 +
           (static_cast<double>(toMicros) - static_cast<double>(fromMicros));
}

const InputEvent* GestureListener::matched(int step) const {
    if (step < 0 || step >= static_cast<int>(matched_.size()) || !matched_[step].held) return nullptr;
    return &matched_[step].record;
}

bool GestureListener::isStale(const InputEvent& record) const {
    // Every step held: nothing is left to run out.
    if (!hasLastStep_ || heldCount_ >= static_cast<int>(steps_.size())) return false;
    const double elapsed =
        microsecondsBetween(lastStepSeconds_, lastStepMicros_, record.timeSeconds, record.timeMicroseconds);
    for (size_t i = 0; i < steps_.size(); ++i) {
        if (!matched_[i].held && steps_[i].maxMicros > 0 && elapsed > steps_[i].maxMicros) return true;
    }
    return false;
}

void GestureListener::feed(const InputEvent& record) {
    // Every listener hears every record of the frame: the records it has no
    // use for leave here, before any time is worked out.
    if (!enabled) return;
    const int i = record.index;
    if (i < 0 || i >= static_cast<int>(steps_.size())) return;
    if (matched_[i].held) {
        // Nothing matched since the last completion, or every step held:
        // the repeat can't have gone stale.
        if (!hasLastStep_ || heldCount_ >= static_cast<int>(steps_.size())) return;
    } else if (!hasLastStep_ && record.type != steps_[i].eventType) {
        // Nothing under way: a record of another type can't start or end it.
        return;
    }
    feedStep(record, i);
}

void GestureListener::feedStep(const InputEvent& record, int i) {
    if (matched_[i].held) {
        // A step already matched: a repeat of it is ignored while the
        // sequence can still complete. Once it cannot, the repeat starts a
        // new one; otherwise a lone touch held step 0 for good and the next
        // real gesture timed out on it.
        if (!isStale(record)) return;
        reset();
    }
    const double elapsed =
        hasLastStep_ ? microsecondsBetween(lastStepSeconds_, lastStepMicros_, record.timeSeconds, record.timeMicroseconds)
                     : 0.0;
    const GestureStep& step = steps_[i];
    const bool late = step.maxMicros > 0 && elapsed > step.maxMicros;
    if (i != step.fingerIndex || record.type != step.eventType || late) {
        if (late) reset();
        return;
    }
    storeStep(record, i);
    lastStepSeconds_ = record.timeSeconds;
    lastStepMicros_ = record.timeMicroseconds;
    hasLastStep_ = true;
    if (heldCount_ < static_cast<int>(matched_.size())) return;
    completed = true;
    complete();
}

void GestureListener::storeStep(const InputEvent& record, int step) {
    if (step < 0 || step >= static_cast<int>(matched_.size())) return;
    Slot& slot = matched_[step];
    slot.record = record;
    if (!slot.held) ++heldCount_;
    slot.held = true;
}

void GestureListener::reset() {
    if (heldCount_ > 0) {
        for (Slot& slot : matched_) slot.held = false;
    }
    heldCount_ = 0;
    completed = false;
    hasLastStep_ = false;
    lastStepSeconds_ = 0;
    lastStepMicros_ = 0;
}

void GestureListener::addStep(int fingerIndex, int eventType, double seconds) {
    GestureStep step;
    step.fingerIndex = fingerIndex;
    step.eventType = eventType;
    step.maxMicros = static_cast<int32_t>(seconds * 1'000'000.0);
    steps_.push_back(step);
    matched_.emplace_back();
}

void GestureListener::complete() {
    completed = true;
    hasLastStep_ = false;
    lastStepSeconds_ = 0;
    lastStepMicros_ = 0;
}

void GestureListener::makeRecord(InputEvent& out) const {
    out.reset();
    out.device = kInputDeviceTouch;
    out.type = type;
    out.index = index;
}

}  // namespace keld
