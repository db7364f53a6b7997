#pragma once
// Delayed and periodic functor calls, counted down in frame time.
//
// A pending call owns a copy of its functor and the event it will be called
// with (deleted after the last call or on cancel). Its delay runs down by the
// advance step × the object's speed × the call's speed, and stands still while
// the call is paused. A delay of a whole number of steps (0.1 s at 100 frames
// a second) runs out on that step, whatever the floats' last bits say. Calls due in the same advance run in the order they were
// scheduled; a call scheduled during an advance (a call rescheduling itself
// included) waits at least for the next advance. A call whose functor's
// target has died is dropped with its event, never called.
//
// The event type of a call is the type of its event; calls without an event
// match only the type -1 ("all") of the cancel, pause and query operations.
//
// Not thread-safe: schedule, cancel and advance on the game thread.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/Object.h"
#include "engine/core/object/Reference.h"

namespace keld {

class DelayObject : public Object {
public:
    // With autoUpdate the object advances itself by frameStep() on every
    // GlobalEvents::UPDATE.
    explicit DelayObject(bool autoUpdate = false);
    ~DelayObject() override;

    // Calls the functor once with the event after `seconds` (0 or less: at the
    // next advance). Takes ownership of the event (may be null).
    void delayCall(const GenericFunctor& functor, Event* event, float seconds);
    // Calls the functor with the event every `seconds` until cancelled; at most
    // once per advance. Takes ownership of the event.
    void periodicCall(const GenericFunctor& functor, Event* event, float seconds);
    // delayCall with a plain Event(eventType) made only when the call runs:
    // nothing is allocated, and the call matches eventType like an owned
    // event of that type would.
    void delayCallOfType(const GenericFunctor& functor, int eventType, float seconds);

    // Runs the countdown by `seconds` (× speed()) and makes the due calls.
    void advance(float seconds);

    // Cancels the pending calls of an equal functor (of that event type, −1
    // all). With forgetSpeed the speed remembered for the functor's target is
    // forgotten too. Returns how many were cancelled.
    int cancelDelayedCall(const GenericFunctor& functor, int eventType = -1, bool forgetSpeed = false);
    // The same for every call whose functor is bound to the target.
    int cancelDelayedCallsOf(const ReferenceObject* target, int eventType = -1, bool forgetSpeed = false);
    // Cancels everything and forgets every speed.
    void cancelAll();

    void pauseDelayedCall(const GenericFunctor& functor, int eventType = -1);
    void resumeDelayedCall(const GenericFunctor& functor, int eventType = -1);
    void pauseDelayedCallsOf(const ReferenceObject* target, int eventType = -1);
    void resumeDelayedCallsOf(const ReferenceObject* target, int eventType = -1);

    // Sets the speed of the target's pending calls (of that type) and
    // remembers it for the target's calls scheduled later.
    void setDelaySpeedOf(const ReferenceObject* target, int eventType, float speed);
    // Sets the speed of one functor's pending calls (not remembered).
    void setDelaySpeed(const GenericFunctor& functor, int eventType, float speed);
    // The speed calls of the target (with that event type) start with: 1
    // unless remembered.
    float delaySpeedOf(const ReferenceObject* target, int eventType = -1) const;

    // Makes the functor's pending calls due at the next advance; true when
    // there was one.
    bool triggerDelayedCall(const GenericFunctor& functor, int eventType = -1);

    // Seconds of delay left before the functor's first pending call (not
    // scaled by speeds); 0 when none is pending.
    float delayTimeLeft(const GenericFunctor& functor, int eventType = -1) const;
    // The same for the target's first pending call whose event has the type;
    // calls without an event are skipped.
    float delayTimeLeftOf(const ReferenceObject* target, int eventType) const;
    bool hasDelayedCall(const GenericFunctor& functor, int eventType = -1) const;
    bool hasDelayedCallsOf(const ReferenceObject* target, int eventType = -1) const;

    // Pending, not cancelled calls.
    int pendingCount() const;

    // Scales the countdown of every call of this object.
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }

private:
    struct Call;
    struct RememberedSpeed {
        Reference target;
        int eventType;
        float speed;
    };

    // The new call; null when the functor's target is gone.
    Call* schedule(const GenericFunctor& functor, Event* event, float seconds, bool periodic);
    void onUpdate();
    // Ends a call: frees its functor and event and marks it for removal.
    void drop(Call* call);
    void compact();
    void forgetSpeed(const ReferenceObject* target);
    void sweepDeadSpeeds();

    template <class Match, class Apply>
    int forEachMatching(Match&& match, int eventType, Apply&& apply) const;
    // The same over the calls scheduled for the target only.
    template <class Match, class Apply>
    int forEachOfTarget(const ReferenceObject* target, Match&& match, int eventType, Apply&& apply) const;

    std::vector<Call*> calls_;  // scheduling order
    // Each call's target, side by side in the same order: a search by
    // target walks these and touches only its target's calls.
    std::vector<const ReferenceObject*> callTargets_;
    // By target, each target's entries in the order they were set. A dead
    // target's entries are ignored and swept once the index has doubled.
    std::unordered_map<const ReferenceObject*, std::vector<RememberedSpeed>> speeds_;
    size_t sweepSpeedsAt_ = 64;
    float speed_ = 1.0f;
    bool autoUpdate_;
    bool advancing_ = false;
    bool dirty_ = false;  // some call was dropped since the last compaction
};

// The global delay object, advanced on GlobalEvents::UPDATE.
DelayObject& globalDelayObject();
// The second global one, for sound: advanced on the same event by the same step.
DelayObject& soundDelayObject();

// delayCall on the global delay object: (functor, event (owned, may be null),
// seconds).
void delayCall(const GenericFunctor& functor, Event* event, float seconds);
// delayCallOfType on the global delay object.
void delayCallOfType(const GenericFunctor& functor, int eventType, float seconds);

}  // namespace keld
