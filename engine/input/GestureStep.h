#pragma once
// One expected record of a gesture: which finger, which record type, and how
// soon after the previous step it must come.

#include <cstdint>

namespace keld {

struct GestureStep {
    int32_t fingerIndex = 0;
    // A record type (kInputPress, kInputTap, ...).
    int32_t eventType = 0;
    // Longest time after the previous step in microseconds; 0 = no limit.
    int32_t maxMicros = 0;
};

}  // namespace keld
