#pragma once
// The relay client's millisecond clock: 32 bits that wrap after about 49.7
// days, so times compare by their difference. The clock is the monotonic
// one (a wall-clock step would fire or hold every time-out at once); peers
// see only differences or echoes of it. A TimeSource replaces it.

#include <cstdint>

#include "relay/common/ToString.h"

namespace RelayKit::Common {

class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual uint32_t nowMs() const = 0;
};

// Milliseconds of the monotonic clock (or the installed source), cut to
// 32 bits.
unsigned int getTimeMs();
// Replaces the clock process-wide (read atomically by every thread); null
// restores the monotonic clock. Not owned.
void setTimeSource(TimeSource* source);

class RelayTime : public Base {
public:
    using ToString::toString;

    RelayTime(int milliseconds = 0) : time_(milliseconds) {}

    int value() const { return time_; }
    RelayTime operator-(const RelayTime& other) const {
        return RelayTime(static_cast<int>(static_cast<uint32_t>(time_) - static_cast<uint32_t>(other.time_)));
    }
    // Earlier when the unsigned difference exceeds a day less a
    // millisecond: right across a wrap for times less than a day apart.
    bool operator<(const RelayTime& other) const {
        return static_cast<uint32_t>(time_) - static_cast<uint32_t>(other.time_) > 86399999u;
    }
    bool operator>(const RelayTime& other) const { return other < *this; }
    bool operator<=(const RelayTime& other) const { return !(other < *this); }
    bool operator>=(const RelayTime& other) const { return !(*this < other); }
    bool operator==(const RelayTime& other) const { return time_ == other.time_; }
    bool operator!=(const RelayTime& other) const { return time_ != other.time_; }

    RelayString& toString(RelayString& out, bool withTypes) const override;

private:
    int time_;
};

}  // namespace RelayKit::Common
