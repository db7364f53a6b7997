#pragma once
// Installs a fake process clock for the lifetime of a test.

#include "engine/core/os/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

struct FakeClockScope {
    keld::FakeClock clock;
    explicit FakeClockScope(double steady = 100.0, int64_t wallMicros = 1'750'000'000'000'000)
        : clock(steady, wallMicros) {
        keld::setProcessClock(&clock);
    }
    ~FakeClockScope() { keld::setProcessClock(nullptr); }

    // Returns once another thread has read the steady time `reads` more times
    // (it is polling this clock), `stop` became true, or `boundSeconds` of real
    // time passed; true when the reads happened. The bound turns a waiter that
    // never polls into a failure instead of a hang.
    bool awaitPolls(int64_t reads, const std::atomic<bool>& stop, double boundSeconds = 10.0) const {
        const int64_t target = clock.steadyReads() + reads;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(boundSeconds);
        while (clock.steadyReads() < target && !stop && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        return clock.steadyReads() >= target;
    }
};
