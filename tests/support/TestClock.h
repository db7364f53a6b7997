#pragma once
// Installs a fake process clock for the lifetime of a test.

#include "engine/core/os/Clock.h"

#include <atomic>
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
    // (it is polling this clock), or `stop` became true.
    void awaitPolls(int64_t reads, const std::atomic<bool>& stop) const {
        const int64_t target = clock.steadyReads() + reads;
        while (clock.steadyReads() < target && !stop) std::this_thread::yield();
    }
};
