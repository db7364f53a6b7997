#pragma once
// The base of the gesture recognisers. A listener is fed every routed record
// of a frame, updated once after them, and when it has recognised its gesture
// (`completed`) the frame routes one record of its own for it (device touch,
// the listener's `type` and `index`) and resets it.
//
// The base matches a fixed sequence of steps: step i expects a record of
// finger i of the step's type, within the step's time of the step before.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "engine/input/GestureStep.h"

namespace keld {

class GestureListener {
public:
    GestureListener() = default;
    virtual ~GestureListener() = default;
    GestureListener(const GestureListener&) = delete;
    GestureListener& operator=(const GestureListener&) = delete;

    virtual void init() {}
    // One routed record.
    virtual void feed(const InputEvent& record);
    // Keeps a copy of the record that matched `step`.
    virtual void storeStep(const InputEvent& record, int step);
    // Forgets the matched records, the completion and the last step's time.
    virtual void reset();
    // Once per frame after every record was fed.
    virtual void update() {}
    // Appends a step that must come within `seconds` of the previous one
    // (0: any time).
    virtual void addStep(int fingerIndex, int eventType, double seconds);
    // Marks the gesture recognised.
    virtual void complete();
    // The record the frame routes for a completed gesture.
    virtual void makeRecord(InputEvent& out) const;

    const std::vector<GestureStep>& steps() const { return steps_; }
    // The copy that matched `step`; null when none did.
    const InputEvent* matched(int step) const;
    // Whether a step matched since the last reset or completion, and when.
    bool hasLastStep() const { return hasLastStep_; }
    int64_t lastStepSeconds() const { return lastStepSeconds_; }
    int64_t lastStepMicros() const { return lastStepMicros_; }

    std::string name;
    // The code of the routed record; -1 until set.
    int32_t type = -1;
    int32_t index = 0;
    bool enabled = true;
    bool completed = false;

protected:
    // A fixed slot per step: reset keeps the record (and its name's storage),
    // so matching never allocates once every slot was used.
    struct Slot {
        InputEvent record;
        bool held = false;
    };
    // True when an unmatched step's time ran out: the sequence under way can
    // no longer complete.
    bool isStale(const InputEvent& record) const;
    // feed() past its quick refusals: `step` is the record's finger, in range.
    void feedStep(const InputEvent& record, int step);

    std::vector<Slot> matched_;
    // Slots held; kept by storeStep and reset (and any override of them).
    int heldCount_ = 0;
    std::vector<GestureStep> steps_;
    int64_t lastStepSeconds_ = 0;
    int64_t lastStepMicros_ = 0;
    bool hasLastStep_ = false;
};

// Microseconds from one record time to another (negative when the second is
// earlier), without overflow for any time a record may carry.
double microsecondsBetween(int64_t fromSeconds, int64_t fromMicros, int64_t toSeconds, int64_t toMicros);

}  // namespace keld
