#pragma once
// Device motion as data events on accelerometerEvents(): the raw
// acceleration (type 0), the shake count (type 1) and a smoothed tilt
// (type 2). The platform reports readings on its own thread; the pending ones
// are delivered on the game thread at UPDATE, one event per kind, and only
// for the kinds the game wants (a pending kind waits until it is wanted).

namespace keld {

class EventDispatcher;

inline constexpr int kAccelerometerAcceleration = 0;
inline constexpr int kAccelerometerShake = 1;
inline constexpr int kAccelerometerTilt = 2;

EventDispatcher& accelerometerEvents();

// How a game asks for readings; all off at start. The platform reads its
// sensor only while one is on (accelerometerWanted).
void setTiltWanted(bool wanted);
void setAccelerationWanted(bool wanted);
void setShakeWanted(bool wanted);
bool tiltWanted();
bool accelerationWanted();
bool shakeWanted();
bool accelerometerWanted();

// The platform's entry with a raw reading in g: the tilt moves a tenth of the
// way to it; the acceleration takes it when all three axes differ from the
// previous reading.
void reportAccelerometerReading(float x, float y, float z);
// The platform's shake rule counted `numShakes` in the current burst.
void reportShakes(int numShakes);

// Delivers what is pending and wanted: acceleration, tilt, shake.
void deliverAccelerometerEvents();
// Values, flags and wishes back to the start (tests).
void resetAccelerometer();

}  // namespace keld
