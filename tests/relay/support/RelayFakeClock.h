#pragma once
// Replaces the relay client's millisecond clock for the lifetime of a test
// and steps it by hand.

#include <atomic>
#include <cstdint>

#include "relay/common/RelayTime.h"

class RelayFakeClock : public RelayKit::Common::TimeSource {
public:
    explicit RelayFakeClock(uint32_t startMs = 1000) : now_(startMs) { RelayKit::Common::setTimeSource(this); }
    ~RelayFakeClock() override { RelayKit::Common::setTimeSource(nullptr); }
    RelayFakeClock(const RelayFakeClock&) = delete;
    RelayFakeClock& operator=(const RelayFakeClock&) = delete;

    uint32_t nowMs() const override { return now_.load(std::memory_order_relaxed); }
    void set(uint32_t ms) { now_.store(ms, std::memory_order_relaxed); }
    // Wraps past 2^32 as the real counter does.
    void step(uint32_t ms) { now_.fetch_add(ms, std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> now_;
};
