#include "engine/core/animation/DelayObject.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "engine/core/os/FrameClock.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/MemoryPool.h"

namespace keld {

// A call keeps its functor in its own pool block when the functor fits (a
// member or plain function does), so scheduling takes no heap allocation.
inline constexpr size_t kInlineFunctorBytes = 64;

struct DelayObject::Call {
    Call() = default;
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call() {
        if (functorInline) {
            functor->~GenericFunctor();
        } else {
            delete functor;
        }
    }

    alignas(std::max_align_t) unsigned char functorStorage[kInlineFunctorBytes];
    GenericFunctor* functor = nullptr;
    bool functorInline = false;
    std::unique_ptr<Event> event;
    // The functor's target when scheduled; null for plain functions.
    const ReferenceObject* target = nullptr;
    // Counted down in double: a delay of whole steps leaves no residue that
    // float sums would (0.1 s is not ten float steps of 0.01 s).
    double timeLeft = 0.0;
    double period = 0.0;
    float speed = 1.0f;
    // The type of a plain event made only for the call (plainEvent).
    int plainType = 0;
    bool periodic = false;
    bool paused = false;
    // Cancelled, done or its target died; freed by the next compaction.
    bool dead = false;
    // Called with a plain Event(plainType) on the stack: nothing to own.
    bool plainEvent = false;

    bool hasEvent() const { return event || plainEvent; }
    bool hasType(int eventType) const { return eventType == -1 || (hasEvent() && type() == eventType); }
    int type() const { return event ? event->type : plainEvent ? plainType : -1; }
};

namespace {

// A call is due once what is left is a rounding residue of the step: the
// float delay and the float step of a delay that is a whole number of steps
// differ in their last bits.
constexpr double kDueResidue = 1e-3;

MemoryPool& callPool() {
    static auto* pool = new MemoryPool("DelayedCallPool", 128, 1024, 1024);
    return *pool;
}

}  // namespace

DelayObject::DelayObject(bool autoUpdate) : autoUpdate_(autoUpdate) {
    static_assert(sizeof(Call) <= 128, "a delayed call must fit its pool block");
    className_ = "DelayObject";
    if (autoUpdate_) GlobalEvents::addEventListener(GlobalEvents::UPDATE, SpecificFunctor(this, &DelayObject::onUpdate));
}

DelayObject::~DelayObject() {
    if (autoUpdate_) {
        GlobalEvents::removeEventListener(GlobalEvents::UPDATE, SpecificFunctor(this, &DelayObject::onUpdate));
    }
    for (Call* call : calls_) call->dead = true;
    advancing_ = false;
    compact();
}

void DelayObject::onUpdate() { advance(frameStep()); }

void DelayObject::delayCall(const GenericFunctor& functor, Event* event, float seconds) {
    schedule(functor, event, seconds, false);
}

void DelayObject::periodicCall(const GenericFunctor& functor, Event* event, float seconds) {
    schedule(functor, event, seconds, true);
}

void DelayObject::delayCallOfType(const GenericFunctor& functor, int eventType, float seconds) {
    if (Call* call = schedule(functor, nullptr, seconds, false)) {
        call->plainEvent = true;
        call->plainType = eventType;
        call->speed = delaySpeedOf(call->target, eventType);
    }
}

DelayObject::Call* DelayObject::schedule(const GenericFunctor& functor, Event* event, float seconds, bool periodic) {
    std::unique_ptr<Event> owned(event);
    if (!functor.isAlive()) return nullptr;  // its target is already gone
    Call* call = new (callPool().allocate()) Call;
    call->functor = functor.cloneInto(call->functorStorage, sizeof call->functorStorage);
    call->functorInline = call->functor != nullptr;
    if (!call->functor) call->functor = functor.clone().release();
    call->event = std::move(owned);
    call->target = functor.target();
    call->timeLeft = seconds > 0.0f ? double(seconds) : 0.0;
    call->period = call->timeLeft;
    call->periodic = periodic;
    call->speed = delaySpeedOf(call->target, call->type());
    calls_.push_back(call);
    callTargets_.push_back(call->target);
    return call;
}

void DelayObject::advance(float seconds) {
    if (advancing_) return;  // a call advancing its own delay object
    advancing_ = true;
    Reference self(this);  // a call may delete this delay object
    // Time never runs backwards (nor as NaN).
    const float step = seconds > 0.0f ? seconds * speed_ : 0.0f;
    // Calls added by the calls made here lie beyond `count`: they wait.
    const size_t count = calls_.size();
    for (size_t i = 0; i < count; ++i) {
        Call* call = calls_[i];
        if (call->dead) continue;
        if (!call->functor->isAlive()) {
            drop(call);
            continue;
        }
        if (call->paused) continue;
        const double used = double(step) * double(call->speed);
        call->timeLeft -= used;
        if (call->timeLeft > used * kDueResidue) continue;
        if (call->periodic) {
            // At most once per advance, however small the period.
            call->timeLeft = std::max(0.0, call->timeLeft + call->period);
        } else {
            call->dead = true;  // no longer pending while it runs
            dirty_ = true;
        }
        if (call->plainEvent) {
            Event plain(call->plainType);
            call->functor->call(&plain);
        } else {
            call->functor->call(call->event.get());
        }
        if (!self.get()) return;
    }
    advancing_ = false;
    compact();
}

void DelayObject::drop(Call* call) {
    call->dead = true;
    dirty_ = true;
    if (!advancing_) compact();
}

void DelayObject::compact() {
    if (!dirty_) return;
    dirty_ = false;
    size_t kept = 0;
    for (size_t i = 0; i < calls_.size(); ++i) {
        Call* call = calls_[i];
        if (call->dead) {
            call->~Call();
            callPool().release(call);
            continue;
        }
        calls_[kept] = call;
        callTargets_[kept] = callTargets_[i];
        ++kept;
    }
    calls_.resize(kept);
    callTargets_.resize(kept);
}

template <class Match, class Apply>
int DelayObject::forEachMatching(Match&& match, int eventType, Apply&& apply) const {
    int matched = 0;
    for (Call* call : calls_) {
        if (call->dead || !call->functor->isAlive() || !call->hasType(eventType) || !match(*call)) continue;
        ++matched;
        if (!apply(call)) break;
    }
    return matched;
}

template <class Match, class Apply>
int DelayObject::forEachOfTarget(const ReferenceObject* target, Match&& match, int eventType, Apply&& apply) const {
    int matched = 0;
    for (size_t i = 0; i < calls_.size(); ++i) {
        if (callTargets_[i] != target) continue;
        Call* call = calls_[i];
        if (call->dead || !call->functor->isAlive() || !call->hasType(eventType) || !match(*call)) continue;
        ++matched;
        if (!apply(call)) break;
    }
    return matched;
}

namespace {

// Equal functors have the same target, and a call keeps the one its functor
// had (one whose target died is skipped as not alive): searches by functor
// look only at the calls of its target.
auto byFunctor(const GenericFunctor& functor) {
    return [&functor](const auto& call) { return call.functor->equals(functor); };
}
auto byTarget(const ReferenceObject* target) {
    return [target](const auto& call) { return target != nullptr && call.target == target; };
}

}  // namespace

int DelayObject::cancelDelayedCall(const GenericFunctor& functor, int eventType, bool forget) {
    if (forget) forgetSpeed(functor.target());
    const int n =
        forEachOfTarget(functor.target(), byFunctor(functor), eventType, [](Call* c) { return c->dead = true; });
    if (n) {
        dirty_ = true;
        if (!advancing_) compact();
    }
    return n;
}

int DelayObject::cancelDelayedCallsOf(const ReferenceObject* target, int eventType, bool forget) {
    if (forget) forgetSpeed(target);
    const int n = forEachOfTarget(target, byTarget(target), eventType, [](Call* c) { return c->dead = true; });
    if (n) {
        dirty_ = true;
        if (!advancing_) compact();
    }
    return n;
}

void DelayObject::cancelAll() {
    speeds_.clear();
    for (Call* call : calls_) call->dead = true;
    dirty_ = !calls_.empty();
    if (!advancing_) compact();
}

void DelayObject::pauseDelayedCall(const GenericFunctor& functor, int eventType) {
    forEachOfTarget(functor.target(), byFunctor(functor), eventType, [](Call* c) { return c->paused = true; });
}

void DelayObject::resumeDelayedCall(const GenericFunctor& functor, int eventType) {
    forEachOfTarget(functor.target(), byFunctor(functor), eventType, [](Call* c) { return !(c->paused = false); });
}

void DelayObject::pauseDelayedCallsOf(const ReferenceObject* target, int eventType) {
    forEachOfTarget(target, byTarget(target), eventType, [](Call* c) { return c->paused = true; });
}

void DelayObject::resumeDelayedCallsOf(const ReferenceObject* target, int eventType) {
    forEachOfTarget(target, byTarget(target), eventType, [](Call* c) { return !(c->paused = false); });
}

void DelayObject::setDelaySpeedOf(const ReferenceObject* target, int eventType, float speed) {
    if (!target) return;
    forEachOfTarget(target, byTarget(target), eventType, [speed](Call* c) {
        c->speed = speed;
        return true;
    });
    // Forget a dead target's entries (another object at its address) and the one this replaces.
    std::vector<RememberedSpeed>& entries = speeds_[target];
    std::erase_if(entries, [&](const RememberedSpeed& s) { return !s.target.get() || s.eventType == eventType; });
    entries.push_back(RememberedSpeed{Reference(const_cast<ReferenceObject*>(target)), eventType, speed});
    if (speeds_.size() >= sweepSpeedsAt_) sweepDeadSpeeds();
}

void DelayObject::sweepDeadSpeeds() {
    for (auto it = speeds_.begin(); it != speeds_.end();) {
        std::erase_if(it->second, [](const RememberedSpeed& s) { return !s.target.get(); });
        it = it->second.empty() ? speeds_.erase(it) : std::next(it);
    }
    sweepSpeedsAt_ = std::max<size_t>(64, 2 * speeds_.size());
}

void DelayObject::setDelaySpeed(const GenericFunctor& functor, int eventType, float speed) {
    forEachOfTarget(functor.target(), byFunctor(functor), eventType, [speed](Call* c) {
        c->speed = speed;
        return true;
    });
}

float DelayObject::delaySpeedOf(const ReferenceObject* target, int eventType) const {
    if (!target) return 1.0f;
    const auto found = speeds_.find(target);
    if (found == speeds_.end()) return 1.0f;
    // The latest entry that applies wins.
    const std::vector<RememberedSpeed>& entries = found->second;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->target.get() && (it->eventType == -1 || it->eventType == eventType)) return it->speed;
    }
    return 1.0f;
}

void DelayObject::forgetSpeed(const ReferenceObject* target) { speeds_.erase(target); }

bool DelayObject::triggerDelayedCall(const GenericFunctor& functor, int eventType) {
    return forEachOfTarget(functor.target(), byFunctor(functor), eventType, [](Call* c) {
               c->timeLeft = 0.0;
               return true;
           }) > 0;
}

float DelayObject::delayTimeLeft(const GenericFunctor& functor, int eventType) const {
    float left = 0.0f;
    forEachOfTarget(functor.target(), byFunctor(functor), eventType, [&left](Call* c) {
        left = float(std::max(0.0, c->timeLeft));
        return false;
    });
    return left;
}

float DelayObject::delayTimeLeftOf(const ReferenceObject* target, int eventType) const {
    float left = 0.0f;
    forEachOfTarget(
        target, [target](const Call& c) { return target != nullptr && c.target == target && c.hasEvent(); }, eventType,
        [&left](Call* c) {
            left = float(std::max(0.0, c->timeLeft));
            return false;
        });
    return left;
}

bool DelayObject::hasDelayedCall(const GenericFunctor& functor, int eventType) const {
    return forEachOfTarget(functor.target(), byFunctor(functor), eventType, [](Call*) { return false; }) > 0;
}

bool DelayObject::hasDelayedCallsOf(const ReferenceObject* target, int eventType) const {
    return forEachOfTarget(target, byTarget(target), eventType, [](Call*) { return false; }) > 0;
}

int DelayObject::pendingCount() const {
    return forEachMatching([](const Call&) { return true; }, -1, [](Call*) { return true; });
}

DelayObject& globalDelayObject() {
    static auto* d = new DelayObject(true);  // never destroyed
    return *d;
}

DelayObject& soundDelayObject() {
    static auto* d = new DelayObject(true);
    return *d;
}

void delayCallOfType(const GenericFunctor& functor, int eventType, float seconds) {
    globalDelayObject().delayCallOfType(functor, eventType, seconds);
}

void delayCall(const GenericFunctor& functor, Event* event, float seconds) {
    globalDelayObject().delayCall(functor, event, seconds);
}

}  // namespace keld
