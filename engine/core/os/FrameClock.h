#pragma once
// The frame clock: the target frame rate, the step of the current frame, the
// application clock and the frame counter.
//
// There is one frame step for every reader. With a frame rate set it is
// exactly 1/fps every frame, so that every peer of a lockstep match advances by
// the same amount; only with rate 0 (unpaced) does the tick measure the time
// since the last frame, clamped.
//
// The values are written by the game thread's frame loop (and setFrameRate by
// whoever fixes the rate) and may be read from any thread.

#include <cstdint>

namespace keld {

// Before the first setFrameRate the clock runs at this rate.
inline constexpr float kStartFrameRate = 30.0f;
// The nominal step of an unpaced clock.
inline constexpr float kUnpacedFrameStep = 1.0f / 60.0f;
// Clamp of a measured step while the application clock is at most
// kEarlyStepSeconds, and the clamp afterwards.
inline constexpr float kEarlyStepLimit = 0.05f;
inline constexpr float kLateStepLimit = 0.5f;
inline constexpr double kEarlyStepSeconds = 30.0;

// Sets the target frame rate; 0 or less is unpaced (the tick measures each
// step). Stores the rate, the frame time in microseconds (1e6 / fps truncated,
// 0 unpaced), the step 1/fps (1/60 unpaced) and the factors 30 × step and
// 60 × step, and marks the rate as set. While baseFrameRate() is 0 the rate is
// recorded there too.
void setFrameRate(float framesPerSecond);

// The target frames per second; 30 until set, 0 when unpaced.
float frameRate();
// True once setFrameRate has been called.
bool frameRateIsSet();
// Microseconds per frame for pacing; 0 when unpaced.
int32_t frameTimeMicroseconds();
// Seconds of the current frame.
float frameStep();
// 30 × frameStep(): 1 at 30 fps, 0.5 at 60. Motion tuned per thirtieth of a
// second is multiplied by it.
float frameFactor();
// 60 × frameStep().
float frameFactor60();

// The rate the application runs at outside matches: the first rate set, or
// what the game stores at start-up; the multiplayer layer restores it.
float baseFrameRate();
void setBaseFrameRate(float framesPerSecond);

// Computes the step of the frame about to run and stores it as frameStep():
// 1/fps with a rate set; unpaced, the process-clock time since the previous
// tick, held within 0 .. kEarlyStepLimit while currentTime() is at most
// kEarlyStepSeconds and within 0 .. kLateStepLimit afterwards (the first tick
// takes the nominal step). Returns the step.
float tickFrameClock();

// Counts one update: adds frameStep() to the application clock and 1 to the
// frame counter. The plain frame update calls it once per frame, the lockstep
// turn loop once per turn instead.
void countFrame();

// Updates counted so far (wraps at 2^32).
uint32_t frameCounter();
// The application clock in seconds: the sum of the steps of counted frames.
double currentTime();
// Seconds from an application-clock time to now; never negative.
double timeSince(double time);

// True on the frames of a 30-per-second cadence: every frame at 30 fps or
// less, every second frame at 60 fps and when unpaced, every (fps / 30)th
// frame otherwise. Frame 0 is a tick.
bool thirtyHertzTickThisFrame();

// Back to the start-up state: 30 fps not set, no base rate, counter and
// application clock 0. For a new application run and for tests.
void resetFrameClock();

// A one-shot time-out on the application clock.
struct Timeout {
    bool active = false;
    double startTime = 0.0;
    double duration = 0.0;

    // Arms it for `seconds` from now; 0 or less disarms it.
    void start(double seconds);
    void stop() { active = false; }
    // True once, when the duration has passed; then disarmed.
    bool expired();
    // Seconds until it expires (0 when disarmed or due).
    double remaining() const;
};

}  // namespace keld
