#include "engine/core/os/Clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace keld {
namespace {

std::atomic<Clock*> installedClock{nullptr};

Clock& realClock() {
    static auto* clock = new RealClock;  // never destroyed: threads may read it during exit
    return *clock;
}

constexpr int64_t kMicrosPerSecond = 1'000'000;

int64_t toMicros(const TimeOfDay& t) { return t.seconds * kMicrosPerSecond + t.microseconds; }

}  // namespace

double RealClock::steadySeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int64_t RealClock::wallMicroseconds() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::chrono::nanoseconds RealClock::waitSlice(double remainingSeconds) const {
    if (!(remainingSeconds > 0)) return std::chrono::nanoseconds(0);
    // Cap at a day so that a huge bound cannot overflow the conversion; the
    // waiter simply looks again.
    const double capped = std::min(remainingSeconds, 86400.0);
    return std::chrono::nanoseconds(static_cast<int64_t>(std::ceil(capped * 1e9)));
}

FakeClock::FakeClock(double steadyStart, int64_t wallStartMicroseconds)
    : steadyNanoseconds_(std::llround(steadyStart * 1e9)),
      wallOffsetNanoseconds_(wallStartMicroseconds * 1000 - steadyNanoseconds_.load()) {}

double FakeClock::steadySeconds() const {
    steadyReads_.fetch_add(1, std::memory_order_relaxed);
    return static_cast<double>(steadyNanoseconds_.load()) / 1e9;
}

int64_t FakeClock::wallMicroseconds() const {
    const int64_t nanos = wallOffsetNanoseconds_.load() + steadyNanoseconds_.load();
    // Floor, so that times before 1970 round the same way as after.
    return nanos >= 0 ? nanos / 1000 : -((-nanos + 999) / 1000);
}

std::chrono::nanoseconds FakeClock::waitSlice(double remainingSeconds) const {
    if (!(remainingSeconds > 0)) return std::chrono::nanoseconds(0);
    return std::chrono::milliseconds(1);
}

void FakeClock::advance(double seconds) {
    if (!(seconds > 0)) return;
    steadyNanoseconds_.fetch_add(std::llround(seconds * 1e9));
}

void FakeClock::setWallMicroseconds(int64_t microseconds) {
    wallOffsetNanoseconds_.store(microseconds * 1000 - steadyNanoseconds_.load());
}

Clock& processClock() {
    Clock* c = installedClock.load(std::memory_order_acquire);
    return c ? *c : realClock();
}

void setProcessClock(Clock* clock) { installedClock.store(clock, std::memory_order_release); }

TimeOfDay getTimeOfDay() {
    const int64_t us = processClock().wallMicroseconds();
    // Floor division keeps the microseconds in [0, 1e6) before 1970 too.
    int64_t seconds = us / kMicrosPerSecond;
    int64_t rest = us % kMicrosPerSecond;
    if (rest < 0) {
        rest += kMicrosPerSecond;
        --seconds;
    }
    return TimeOfDay{seconds, static_cast<int32_t>(rest)};
}

Stopwatch::Stopwatch() : start_(getTimeOfDay()) {}

void Stopwatch::restart() { start_ = getTimeOfDay(); }

double Stopwatch::elapsedSeconds() const {
    return static_cast<double>(toMicros(getTimeOfDay()) - toMicros(start_)) / 1e6;
}

int32_t Stopwatch::elapsedMilliseconds() const {
    const int64_t ms = (toMicros(getTimeOfDay()) - toMicros(start_)) / 1000;
    if (ms > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (ms < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(ms);
}

bool Stopwatch::startIsPast() const { return toMicros(start_) <= toMicros(getTimeOfDay()); }

void Stopwatch::setStartSeconds(int64_t seconds) {
    // A start read from a file may be anything; held to about 126,000 years
    // either side of 1970 the microsecond sums cannot overflow.
    constexpr int64_t kLimit = 4'000'000'000'000;
    start_ = TimeOfDay{std::clamp(seconds, -kLimit, kLimit), 0};
}

}  // namespace keld
