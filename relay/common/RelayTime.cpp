#include "relay/common/RelayTime.h"

#include <atomic>
#include <ctime>

#include "relay/common/RelayString.h"

namespace RelayKit::Common {

namespace {

std::atomic<TimeSource*>& timeSource() {
    static std::atomic<TimeSource*> source{nullptr};
    return source;
}

}  // namespace

unsigned int getTimeMs() {
    if (const TimeSource* s = timeSource().load(std::memory_order_acquire)) return s->nowMs();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<unsigned int>(ms);
}

void setTimeSource(TimeSource* source) { timeSource().store(source, std::memory_order_release); }

RelayString& RelayTime::toString(RelayString& out, bool) const {
    out += time_;
    return out;
}

}  // namespace RelayKit::Common
