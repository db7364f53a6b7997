#include "engine/core/os/FrameClock.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "engine/core/os/Clock.h"

namespace keld {
namespace {

struct FrameClockState {
    std::mutex writeLock;  // keeps the writers' sets of values together
    std::atomic<float> rate{kStartFrameRate};
    std::atomic<bool> rateSet{false};
    std::atomic<int32_t> frameMicros{static_cast<int32_t>(1e6 / kStartFrameRate)};
    std::atomic<float> step{1.0f / kStartFrameRate};
    std::atomic<float> factor{1.0f};
    std::atomic<float> factor60{2.0f};
    std::atomic<float> baseRate{0.0f};
    std::atomic<uint32_t> counter{0};
    std::atomic<double> time{0.0};
    // Process-clock time of the previous tick; negative before the first.
    double lastTick = -1.0;
};

FrameClockState& state() {
    static auto* s = new FrameClockState;  // never destroyed: read during exit
    return *s;
}

void storeStep(FrameClockState& s, float step) {
    s.step.store(step, std::memory_order_relaxed);
    s.factor.store(30.0f * step, std::memory_order_relaxed);
    s.factor60.store(60.0f * step, std::memory_order_relaxed);
}

}  // namespace

void setFrameRate(float framesPerSecond) {
    FrameClockState& s = state();
    std::lock_guard guard(s.writeLock);
    // Also catches NaN.
    const float fps = framesPerSecond > 0.0f ? framesPerSecond : 0.0f;
    s.rate.store(fps, std::memory_order_relaxed);
    s.frameMicros.store(fps > 0.0f ? static_cast<int32_t>(1e6 / fps) : 0, std::memory_order_relaxed);
    storeStep(s, fps > 0.0f ? 1.0f / fps : kUnpacedFrameStep);
    s.rateSet.store(true, std::memory_order_relaxed);
    if (s.baseRate.load(std::memory_order_relaxed) == 0.0f) s.baseRate.store(fps, std::memory_order_relaxed);
}

float frameRate() { return state().rate.load(std::memory_order_relaxed); }
bool frameRateIsSet() { return state().rateSet.load(std::memory_order_relaxed); }
int32_t frameTimeMicroseconds() { return state().frameMicros.load(std::memory_order_relaxed); }
float frameStep() { return state().step.load(std::memory_order_relaxed); }
float frameFactor() { return state().factor.load(std::memory_order_relaxed); }
float frameFactor60() { return state().factor60.load(std::memory_order_relaxed); }
float baseFrameRate() { return state().baseRate.load(std::memory_order_relaxed); }

void setBaseFrameRate(float framesPerSecond) {
    state().baseRate.store(framesPerSecond > 0.0f ? framesPerSecond : 0.0f, std::memory_order_relaxed);
}

float tickFrameClock() {
    FrameClockState& s = state();
    std::lock_guard guard(s.writeLock);
    const double now = processClock().steadySeconds();
    const double previous = s.lastTick;
    s.lastTick = now;
    const float fps = s.rate.load(std::memory_order_relaxed);
    float step;
    if (fps > 0.0f) {
        step = 1.0f / fps;
    } else if (previous < 0.0) {
        step = kUnpacedFrameStep;
    } else {
        const float limit =
            s.time.load(std::memory_order_relaxed) <= kEarlyStepSeconds ? kEarlyStepLimit : kLateStepLimit;
        step = static_cast<float>(std::clamp(now - previous, 0.0, static_cast<double>(limit)));
    }
    storeStep(s, step);
    return step;
}

void countFrame() {
    FrameClockState& s = state();
    std::lock_guard guard(s.writeLock);
    s.time.store(s.time.load(std::memory_order_relaxed) + s.step.load(std::memory_order_relaxed),
                 std::memory_order_relaxed);
    s.counter.fetch_add(1, std::memory_order_relaxed);
}

uint32_t frameCounter() { return state().counter.load(std::memory_order_relaxed); }
double currentTime() { return state().time.load(std::memory_order_relaxed); }

double timeSince(double time) {
    const double elapsed = currentTime() - time;
    return elapsed > 0.0 ? elapsed : 0.0;
}

bool thirtyHertzTickThisFrame() {
    const float fps = frameRate();
    const uint32_t period = fps <= 0.0f ? 2u : std::max(1u, static_cast<uint32_t>(fps / 30.0f));
    return frameCounter() % period == 0;
}

void resetFrameClock() {
    FrameClockState& s = state();
    std::lock_guard guard(s.writeLock);
    s.rate.store(kStartFrameRate);
    s.rateSet.store(false);
    s.frameMicros.store(static_cast<int32_t>(1e6 / kStartFrameRate));
    storeStep(s, 1.0f / kStartFrameRate);
    s.baseRate.store(0.0f);
    s.counter.store(0);
    s.time.store(0.0);
    s.lastTick = -1.0;
}

void Timeout::start(double seconds) {
    if (!(seconds > 0.0)) {
        active = false;
        return;
    }
    active = true;
    startTime = currentTime();
    duration = seconds;
}

bool Timeout::expired() {
    if (!active || currentTime() - startTime < duration) return false;
    active = false;
    return true;
}

double Timeout::remaining() const {
    if (!active) return 0.0;
    return std::max(0.0, duration - (currentTime() - startTime));
}

}  // namespace keld
