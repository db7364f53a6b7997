#pragma once
// Where the engine reads time. A process-wide `Clock` answers both a steady
// time (never goes back; for time-outs, sleeps and frame steps) and the
// wall-clock time since 1970. The real clock is installed by default; tests
// install a `FakeClock` and move it by hand.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace keld {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary origin; never decreases.
    virtual double steadySeconds() const = 0;
    // Wall-clock time in microseconds since 1970-01-01 UTC.
    virtual int64_t wallMicroseconds() const = 0;
    // How long a thread that still has `remainingSeconds` of this clock to
    // wait may block in real time before it looks at the clock again.
    virtual std::chrono::nanoseconds waitSlice(double remainingSeconds) const = 0;
};

// steady_clock and system_clock.
class RealClock final : public Clock {
public:
    double steadySeconds() const override;
    int64_t wallMicroseconds() const override;
    std::chrono::nanoseconds waitSlice(double remainingSeconds) const override;
};

// A clock that only moves when told to. Waiters on it look again every
// millisecond of real time, so advancing it releases them promptly.
class FakeClock final : public Clock {
public:
    explicit FakeClock(double steadyStart = 0.0, int64_t wallStartMicroseconds = 1'750'000'000'000'000);

    double steadySeconds() const override;
    int64_t wallMicroseconds() const override;
    std::chrono::nanoseconds waitSlice(double remainingSeconds) const override;

    // Moves both times forward; a negative step does nothing.
    void advance(double seconds);
    // Sets the wall-clock time alone, as when the system time is changed.
    void setWallMicroseconds(int64_t microseconds);
    // How often steadySeconds() has been read: lets a test see that a waiter
    // is looking at this clock.
    int64_t steadyReads() const { return steadyReads_.load(); }

private:
    std::atomic<int64_t> steadyNanoseconds_;
    // The wall time is the steady time plus this offset, so that many small
    // steps move both by exactly the same amount.
    std::atomic<int64_t> wallOffsetNanoseconds_;
    mutable std::atomic<int64_t> steadyReads_{0};
};

// The installed clock (the real one unless a test replaced it).
Clock& processClock();
// Installs a clock; null restores the real one. The caller keeps ownership and
// must keep it alive while installed.
void setProcessClock(Clock* clock);

// Waits on `cv` (with `lock` held) until ready() holds or `seconds` of the
// process clock have passed; a negative bound waits as long as it takes.
// Returns ready().
template <class Ready>
bool waitOnClock(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, double seconds, Ready ready) {
    if (seconds < 0) {
        cv.wait(lock, ready);
        return true;
    }
    const Clock& clock = processClock();
    const double deadline = clock.steadySeconds() + seconds;
    while (!ready()) {
        const auto slice = clock.waitSlice(deadline - clock.steadySeconds());
        if (slice.count() <= 0) break;
        cv.wait_for(lock, slice);
    }
    return ready();
}

// Current wall-clock time as whole seconds and microseconds since 1970.
struct TimeOfDay {
    int64_t seconds = 0;
    int32_t microseconds = 0;
};
TimeOfDay getTimeOfDay();

// Wall-clock stopwatch. Its start is kept as seconds and microseconds since
// 1970 so that it can be stored and set again.
class Stopwatch {
public:
    // Starts now.
    Stopwatch();
    // Starts again now.
    void restart();
    // Seconds from the start to now with microsecond resolution; negative
    // when the start lies in the future.
    double elapsedSeconds() const;
    // Milliseconds from the start to now, held within the int32 range.
    int32_t elapsedMilliseconds() const;
    // True when the start is not later than now.
    bool startIsPast() const;

    int64_t startSeconds() const { return start_.seconds; }
    // Moves the start to the beginning of that second since 1970.
    void setStartSeconds(int64_t seconds);

private:
    TimeOfDay start_;
};

}  // namespace keld
