#include "engine/core/animation/DelayObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/os/FrameClock.h"
#include "engine/core/object/GlobalEvents.h"

namespace {

using keld::DelayObject;
using keld::Event;
using keld::SpecificFunctor;

// Counts live events so a test can see that every owned event was freed.
struct CountedEvent : Event {
    static inline int alive = 0;
    explicit CountedEvent(int type) : Event(type) { ++alive; }
    ~CountedEvent() override { --alive; }
};

struct Target : keld::Object {
    std::string log;
    std::string letter = "x";
    DelayObject* delays = nullptr;
    void onCall(Event* e) { log += e ? std::to_string(e->type) : letter; }
    void a() { log += 'a'; }
    void b() { log += 'b'; }
    void c() { log += 'c'; }
    void again() {
        log += 'r';
        delays->delayCall(SpecificFunctor(this, &Target::again), nullptr, 0.0f);
    }
    void cancelB() {
        log += 'a';
        delays->cancelDelayedCall(SpecificFunctor(this, &Target::b));
    }
};

struct DelayObjectTest : ::testing::Test {
    DelayObject delays;
    Target target;
    void SetUp() override {
        CountedEvent::alive = 0;
        target.delays = &delays;
    }
    void TearDown() override {
        delays.cancelAll();
        EXPECT_EQ(CountedEvent::alive, 0);
    }
    // Advances `steps` times by `seconds` and returns the log.
    std::string run(int steps, float seconds = 0.25f) {
        for (int i = 0; i < steps; ++i) delays.advance(seconds);
        return target.log;
    }
};

TEST_F(DelayObjectTest, FiresOnTheAdvanceThatUsesUpTheDelay) {
    struct Case {
        float delay;
        int firesOnAdvance;
    } cases[] = {{0.5f, 2}, {0.25f, 1}, {0.6f, 3}, {0.0f, 1}, {-1.0f, 1}};
    for (const Case& c : cases) {
        target.log.clear();
        delays.delayCall(SpecificFunctor(&target, &Target::a), nullptr, c.delay);
        EXPECT_EQ(run(c.firesOnAdvance - 1), "") << c.delay;
        EXPECT_EQ(run(1), "a") << c.delay;
        EXPECT_EQ(run(3), "a") << c.delay;  // once only
        EXPECT_EQ(delays.pendingCount(), 0);
    }
}

TEST_F(DelayObjectTest, ADelayOfWholeStepsEndsOnItsLastStep) {
    // None of these is a float sum of its steps.
    struct Case {
        float delay, step;
        int firesOnAdvance;
    } cases[] = {{0.1f, 0.01f, 10}, {0.07f, 0.01f, 7}, {0.2f, 1.0f / 60.0f, 12}, {1.0f, 0.01f, 100},
                 {0.105f, 0.01f, 11}};
    for (const Case& c : cases) {
        target.log.clear();
        delays.delayCall(SpecificFunctor(&target, &Target::a), nullptr, c.delay);
        EXPECT_EQ(run(c.firesOnAdvance - 1, c.step), "") << c.delay;
        EXPECT_EQ(run(1, c.step), "a") << c.delay;
    }
}

TEST_F(DelayObjectTest, NegativeOrNanStepsDoNotMoveTime) {
    const SpecificFunctor call(&target, &Target::a);
    delays.delayCall(call, nullptr, 0.5f);
    for (float step : {-1.0f, std::nanf(""), 0.0f}) delays.advance(step);
    EXPECT_EQ(target.log, "");
    EXPECT_FLOAT_EQ(delays.delayTimeLeft(call), 0.5f);
}

TEST_F(DelayObjectTest, CallsDueTogetherRunInSchedulingOrder) {
    delays.delayCall(SpecificFunctor(&target, &Target::c), nullptr, 0.5f);
    delays.delayCall(SpecificFunctor(&target, &Target::a), nullptr, 0.25f);
    delays.delayCall(SpecificFunctor(&target, &Target::b), nullptr, 0.4f);
    EXPECT_EQ(run(1, 0.5f), "cab");
}

TEST_F(DelayObjectTest, PauseKeepsTheRemainingTime) {
    const SpecificFunctor call(&target, &Target::a);
    delays.delayCall(call, nullptr, 1.0f);
    run(1);
    delays.pauseDelayedCall(call);
    EXPECT_EQ(run(8), "");
    EXPECT_FLOAT_EQ(delays.delayTimeLeft(call), 0.75f);
    delays.resumeDelayedCall(call);
    EXPECT_EQ(run(2), "");
    EXPECT_EQ(run(1), "a");

    // The same by target.
    target.log.clear();
    delays.delayCall(call, nullptr, 0.5f);
    delays.pauseDelayedCallsOf(&target);
    EXPECT_EQ(run(4), "");
    delays.resumeDelayedCallsOf(&target);
    EXPECT_EQ(run(2), "a");
}

TEST_F(DelayObjectTest, SpeedsScaleTheCountdown) {
    struct Case {
        const char* name;
        float objectSpeed;
        float targetSpeedBefore;  // remembered before scheduling; 0 = none
        float targetSpeedAfter;   // set on the pending call; 0 = none
        int firesOnAdvance;       // a 1 s call, 0.25 s steps
    } cases[] = {
        {"plain", 1.0f, 0.0f, 0.0f, 4},
        {"object speed 2", 2.0f, 0.0f, 0.0f, 2},
        {"remembered target speed 2", 1.0f, 2.0f, 0.0f, 2},
        {"target speed 4 on a pending call", 1.0f, 0.0f, 4.0f, 1},
        {"both", 2.0f, 2.0f, 0.0f, 1},
        {"half speed", 0.5f, 0.0f, 0.0f, 8},
    };
    for (const Case& c : cases) {
        target.log.clear();
        delays.cancelAll();
        delays.setSpeed(c.objectSpeed);
        if (c.targetSpeedBefore > 0) delays.setDelaySpeedOf(&target, -1, c.targetSpeedBefore);
        delays.delayCall(SpecificFunctor(&target, &Target::a), nullptr, 1.0f);
        if (c.targetSpeedAfter > 0) delays.setDelaySpeedOf(&target, -1, c.targetSpeedAfter);
        EXPECT_EQ(run(c.firesOnAdvance - 1), "") << c.name;
        EXPECT_EQ(run(1), "a") << c.name;
    }
    delays.setSpeed(1.0f);
}

TEST_F(DelayObjectTest, RememberedSpeedIsForgottenOnRequest) {
    delays.setDelaySpeedOf(&target, -1, 3.0f);
    EXPECT_EQ(delays.delaySpeedOf(&target), 3.0f);
    delays.cancelDelayedCallsOf(&target, -1, false);
    EXPECT_EQ(delays.delaySpeedOf(&target), 3.0f);
    delays.cancelDelayedCall(SpecificFunctor(&target, &Target::a), -1, true);
    EXPECT_EQ(delays.delaySpeedOf(&target), 1.0f);
    delays.setDelaySpeedOf(&target, 7, 2.0f);  // only for calls with event type 7
    EXPECT_EQ(delays.delaySpeedOf(&target, 7), 2.0f);
    EXPECT_EQ(delays.delaySpeedOf(&target, 8), 1.0f);
}

TEST_F(DelayObjectTest, CancelByFunctorTargetAndEventType) {
    Target other;
    struct Case {
        const char* name;
        int (*cancel)(DelayObject&, Target&);
        int cancelled;
        const char* remaining;  // what still runs, in scheduling order
    } cases[] = {
        {"functor, all types",
         [](DelayObject& d, Target& t) { return d.cancelDelayedCall(SpecificFunctor(&t, &Target::onCall)); }, 3,
         "o"},
        {"functor, type 5",
         [](DelayObject& d, Target& t) { return d.cancelDelayedCall(SpecificFunctor(&t, &Target::onCall), 5); },
         1, "6xo"},
        {"target, all types", [](DelayObject& d, Target& t) { return d.cancelDelayedCallsOf(&t); }, 3, "o"},
        {"target, type 6", [](DelayObject& d, Target& t) { return d.cancelDelayedCallsOf(&t, 6); }, 1, "5xo"},
        {"target, type without calls", [](DelayObject& d, Target& t) { return d.cancelDelayedCallsOf(&t, 9); }, 0,
         "56xo"},
    };
    for (const Case& c : cases) {
        target.log.clear();
        other.log.clear();
        other.letter = "o";
        target.letter = "x";
        const SpecificFunctor call(&target, &Target::onCall);
        delays.delayCall(call, new CountedEvent(5), 0.25f);
        delays.delayCall(call, new CountedEvent(6), 0.25f);
        delays.delayCall(call, nullptr, 0.25f);
        delays.delayCall(SpecificFunctor(&other, &Target::onCall), nullptr, 0.25f);
        EXPECT_EQ(c.cancel(delays, target), c.cancelled) << c.name;
        run(1);
        EXPECT_EQ(target.log + other.log, c.remaining) << c.name;
        EXPECT_EQ(CountedEvent::alive, 0) << c.name;  // cancelled and finished calls free their events
    }
}

// Searches by functor or by target find their target's calls after earlier
// calls were cancelled or ran and the list closed up behind them.
TEST_F(DelayObjectTest, SearchesFindTheirTargetsCallsAfterTheListClosesUp) {
    Target first, second, third;
    first.letter = "1";
    second.letter = "2";
    third.letter = "3";
    delays.delayCall(SpecificFunctor(&first, &Target::onCall), nullptr, 1.0f);
    delays.delayCall(SpecificFunctor(&second, &Target::onCall), nullptr, 0.25f);
    delays.delayCall(SpecificFunctor(&third, &Target::onCall), nullptr, 1.0f);
    delays.delayCall(SpecificFunctor(&second, &Target::a), nullptr, 1.0f);
    EXPECT_EQ(delays.cancelDelayedCallsOf(&first), 1);
    run(1);
    EXPECT_EQ(second.log, "2");
    EXPECT_TRUE(delays.hasDelayedCall(SpecificFunctor(&third, &Target::onCall)));
    EXPECT_FALSE(delays.hasDelayedCall(SpecificFunctor(&second, &Target::onCall)));
    EXPECT_FLOAT_EQ(delays.delayTimeLeft(SpecificFunctor(&second, &Target::a)), 0.75f);
    EXPECT_TRUE(delays.hasDelayedCallsOf(&second));
    EXPECT_EQ(delays.cancelDelayedCall(SpecificFunctor(&third, &Target::onCall)), 1);
    EXPECT_EQ(delays.pendingCount(), 1);
    run(4);
    EXPECT_EQ(first.log + second.log + third.log, "2a");
}

TEST_F(DelayObjectTest, QueriesAndTrigger) {
    const SpecificFunctor call(&target, &Target::onCall);
    EXPECT_FALSE(delays.hasDelayedCall(call));
    EXPECT_EQ(delays.delayTimeLeft(call), 0.0f);
    EXPECT_FALSE(delays.triggerDelayedCall(call));

    delays.delayCall(call, nullptr, 2.0f);
    delays.delayCall(call, new CountedEvent(4150), 1.5f);
    run(2);
    EXPECT_TRUE(delays.hasDelayedCall(call));
    EXPECT_TRUE(delays.hasDelayedCall(call, 4150));
    EXPECT_FALSE(delays.hasDelayedCall(call, 4151));
    EXPECT_FLOAT_EQ(delays.delayTimeLeft(call), 1.5f);  // the first pending call
    EXPECT_FLOAT_EQ(delays.delayTimeLeft(call, 4150), 1.0f);
    EXPECT_FLOAT_EQ(delays.delayTimeLeftOf(&target, 4150), 1.0f);  // calls without an event are skipped
    EXPECT_EQ(delays.delayTimeLeftOf(&target, 4151), 0.0f);

    EXPECT_TRUE(delays.triggerDelayedCall(call, 4150));
    EXPECT_EQ(run(1, 0.0f), "4150");
    EXPECT_FALSE(delays.hasDelayedCall(call, 4150));
    EXPECT_TRUE(delays.hasDelayedCall(call));
}

// A call whose plain event is made only when it runs: queries, speeds and
// cancels see its type as they see an owned event's, and the functor gets
// an event of that type.
TEST_F(DelayObjectTest, APlainTypedCallMatchesItsTypeLikeAnOwnedEvent) {
    const SpecificFunctor call(&target, &Target::onCall);
    delays.setDelaySpeedOf(&target, 7, 2.0f);  // remembered for type 7 only
    delays.delayCallOfType(call, 7, 1.0f);
    delays.delayCallOfType(call, 8, 1.0f);
    EXPECT_TRUE(delays.hasDelayedCall(call, 7));
    EXPECT_TRUE(delays.hasDelayedCallsOf(&target, 8));
    EXPECT_FALSE(delays.hasDelayedCall(call, 9));
    EXPECT_FLOAT_EQ(delays.delayTimeLeftOf(&target, 8), 1.0f);
    EXPECT_EQ(run(2), "7") << "type 7 runs at its speed 2";
    EXPECT_FLOAT_EQ(delays.delayTimeLeftOf(&target, 8), 0.5f);
    EXPECT_EQ(delays.cancelDelayedCallsOf(&target, 8), 1);
    EXPECT_EQ(run(4), "7");
    delays.delayCallOfType(call, 9, 0.25f);
    EXPECT_EQ(run(1), "79");
    EXPECT_EQ(delays.pendingCount(), 0);
}

TEST_F(DelayObjectTest, CallsScheduledDuringAnAdvanceWaitForTheNext) {
    // Rescheduling itself with no delay runs once per advance, never in a loop.
    delays.delayCall(SpecificFunctor(&target, &Target::again), nullptr, 0.0f);
    EXPECT_EQ(run(1), "r");
    EXPECT_EQ(run(2), "rrr");
    delays.cancelAll();

    // A periodic call with no period runs once per advance as well.
    target.log.clear();
    delays.periodicCall(SpecificFunctor(&target, &Target::a), nullptr, 0.0f);
    EXPECT_EQ(run(3), "aaa");
    delays.cancelAll();

    // A periodic call every 0.5 s with steps of 0.25 s.
    target.log.clear();
    delays.periodicCall(SpecificFunctor(&target, &Target::onCall), new CountedEvent(3), 0.5f);
    EXPECT_EQ(run(1), "");
    EXPECT_EQ(run(1), "3");
    EXPECT_EQ(run(4), "333");
    EXPECT_EQ(run(1, 5.0f), "3333");  // a long step still runs it once
    EXPECT_EQ(CountedEvent::alive, 1);  // the periodic call keeps its event
}

TEST_F(DelayObjectTest, ACallCanCancelALaterOneDueInTheSameAdvance) {
    delays.delayCall(SpecificFunctor(&target, &Target::cancelB), nullptr, 0.25f);
    delays.delayCall(SpecificFunctor(&target, &Target::b), nullptr, 0.25f);
    EXPECT_EQ(run(1), "a");
    EXPECT_EQ(delays.pendingCount(), 0);
}

TEST_F(DelayObjectTest, CallOfADeadTargetIsSkippedAndItsEventFreed) {
    auto* doomed = new Target;
    delays.delayCall(SpecificFunctor(doomed, &Target::onCall), new CountedEvent(1), 0.25f);
    delays.periodicCall(SpecificFunctor(doomed, &Target::onCall), new CountedEvent(2), 0.0f);
    delays.setDelaySpeedOf(doomed, -1, 2.0f);
    EXPECT_EQ(delays.pendingCount(), 2);
    delete doomed;
    EXPECT_EQ(delays.pendingCount(), 0);
    run(2);  // under AddressSanitizer a call into the dead target would show
    EXPECT_EQ(CountedEvent::alive, 0);

    // A target already dead when scheduling: nothing is kept.
    auto* gone = new Target;
    const SpecificFunctor stale(gone, &Target::onCall);
    delete gone;
    delays.delayCall(stale, new CountedEvent(3), 0.0f);
    EXPECT_EQ(CountedEvent::alive, 0);
    EXPECT_EQ(delays.pendingCount(), 0);
}

// A delay object inside an object that one of its own calls deletes.
struct Owner : keld::Object {
    DelayObject delays;
    void close() { delete this; }
};

TEST(DelayObjectOwned, ACallMayDeleteItsDelayObject) {
    CountedEvent::alive = 0;
    Target later;
    auto* owner = new Owner;
    owner->delays.delayCall(SpecificFunctor(owner, &Owner::close), nullptr, 0.0f);
    owner->delays.delayCall(SpecificFunctor(&later, &Target::a), new CountedEvent(1), 0.0f);
    owner->delays.advance(0.25f);  // AddressSanitizer shows any use of the freed object
    EXPECT_EQ(later.log, "");      // the later call went with it
    EXPECT_EQ(CountedEvent::alive, 0);
}

TEST(DelayObjectGlobal, GlobalDelayObjectsAdvanceOnTheUpdateEvent) {
    keld::resetFrameClock();
    keld::setFrameRate(4.0f);  // step 0.25 s
    Target target;
    keld::delayCall(SpecificFunctor(&target, &Target::a), nullptr, 0.5f);
    keld::soundDelayObject().delayCall(SpecificFunctor(&target, &Target::b), nullptr, 0.25f);
    keld::GlobalEvents::dispatchEvent(keld::GlobalEvents::UPDATE);
    EXPECT_EQ(target.log, "b");
    keld::GlobalEvents::dispatchEvent(keld::GlobalEvents::UPDATE);
    EXPECT_EQ(target.log, "ba");
    keld::resetFrameClock();
}

}  // namespace
