#include "engine/input/Accelerometer.h"

#include "engine/core/object/Event.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Mutex.h"

namespace keld {

namespace {

struct Motion {
    bool tiltWanted = false;
    bool accelerationWanted = false;
    bool shakeWanted = false;
    float tilt[3] = {0, 0, 0};
    float acceleration[3] = {0, 0, 0};
    float previous[3] = {0, 0, 0};
    int numShakes = 0;
    bool tiltPending = false;
    bool accelerationPending = false;
    bool shakePending = false;
};

// The lock keeps an event from mixing values of two readings.
Mutex& motionLock() {
    static Mutex* lock = new Mutex();
    return *lock;
}

Motion& motion() {
    static Motion* state = new Motion();
    return *state;
}

void onUpdate(Event*) { deliverAccelerometerEvents(); }
void onApplicationDestroying(Event*) { accelerometerEvents().removeAllEventListeners(); }

void addAccelerometerListeners() {
    motionLock();
    motion();
    accelerometerEvents();
    GlobalEvents::addEventListener(GlobalEvents::UPDATE, FunctionFunctor<Event*>(&onUpdate));
    GlobalEvents::addEventListener(GlobalEvents::APPLICATION_DESTROYING,
                                   FunctionFunctor<Event*>(&onApplicationDestroying));
}

void removeAccelerometerListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE, FunctionFunctor<Event*>(&onUpdate));
    GlobalEvents::removeEventListener(GlobalEvents::APPLICATION_DESTROYING,
                                      FunctionFunctor<Event*>(&onApplicationDestroying));
}

INITIALIZER(addAccelerometerListeners, removeAccelerometerListeners);

void setFlag(bool Motion::*flag, bool value) {
    ScopedLock hold(motionLock());
    motion().*flag = value;
}

bool flag(bool Motion::*flag) {
    ScopedLock hold(motionLock());
    return motion().*flag;
}

void deliverXyz(int type, const char* const keys[3], const float values[3]) {
    DataEvent event(type);
    for (int i = 0; i < 3; ++i) event.setFloat(keys[i], values[i]);
    accelerometerEvents().dispatch(event);
}

}  // namespace

EventDispatcher& accelerometerEvents() {
    static EventDispatcher* dispatcher = new EventDispatcher();
    return *dispatcher;
}

void setTiltWanted(bool wanted) { setFlag(&Motion::tiltWanted, wanted); }
void setAccelerationWanted(bool wanted) { setFlag(&Motion::accelerationWanted, wanted); }
void setShakeWanted(bool wanted) { setFlag(&Motion::shakeWanted, wanted); }
bool tiltWanted() { return flag(&Motion::tiltWanted); }
bool accelerationWanted() { return flag(&Motion::accelerationWanted); }
bool shakeWanted() { return flag(&Motion::shakeWanted); }
bool accelerometerWanted() { return tiltWanted() || accelerationWanted() || shakeWanted(); }

void reportAccelerometerReading(float x, float y, float z) {
    const float reading[3] = {x, y, z};
    ScopedLock hold(motionLock());
    Motion& m = motion();
    bool allChanged = true;
    for (int i = 0; i < 3; ++i) {
        m.tilt[i] = reading[i] * 0.1f + m.tilt[i] * 0.9f;
        if (reading[i] == m.previous[i]) allChanged = false;
    }
    m.tiltPending = true;
    if (allChanged) {
        for (int i = 0; i < 3; ++i) m.acceleration[i] = reading[i];
        m.accelerationPending = true;
    }
    for (int i = 0; i < 3; ++i) m.previous[i] = reading[i];
}

void reportShakes(int numShakes) {
    ScopedLock hold(motionLock());
    motion().numShakes = numShakes;
    motion().shakePending = true;
}

void deliverAccelerometerEvents() {
    // Taken under the lock, delivered without it: a reading that arrives
    // meanwhile waits for the next update.
    Motion taken;
    {
        ScopedLock hold(motionLock());
        Motion& m = motion();
        taken = m;
        if (m.accelerationPending && m.accelerationWanted) m.accelerationPending = false;
        if (m.tiltPending && m.tiltWanted) m.tiltPending = false;
        if (m.shakePending && m.shakeWanted) m.shakePending = false;
    }
    if (taken.accelerationPending && taken.accelerationWanted) {
        static const char* const keys[3] = {"accelerationX", "accelerationY", "accelerationZ"};
        deliverXyz(kAccelerometerAcceleration, keys, taken.acceleration);
    }
    if (taken.tiltPending && taken.tiltWanted) {
        static const char* const keys[3] = {"tiltX", "tiltY", "tiltZ"};
        deliverXyz(kAccelerometerTilt, keys, taken.tilt);
    }
    if (taken.shakePending && taken.shakeWanted) {
        DataEvent event(kAccelerometerShake);
        event.setInt("numShakes", taken.numShakes);
        accelerometerEvents().dispatch(event);
    }
}

void resetAccelerometer() {
    ScopedLock hold(motionLock());
    motion() = Motion{};
}

}  // namespace keld
