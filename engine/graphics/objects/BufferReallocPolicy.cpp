#include "engine/graphics/objects/BufferReallocPolicy.h"

#include "engine/core/os/Clock.h"

namespace keld {

bool BufferReallocPolicy::shouldReallocate(uint32_t allocated, uint32_t needed) {
    if (allocated < needed) return true;
    if (allocated == needed) return false;
    if (mode == kNeverShrink) return false;
    if (mode != kShrinkAfterDelay) return true;
    if (int64_t(allocated) - int64_t(needed) < shrinkThreshold) {
        shrinkTimerStart = 0.0;
        return false;
    }
    const double now = processClock().steadySeconds();
    if (shrinkTimerStart == 0.0) {
        // A clock that starts at 0 must still count as waiting.
        shrinkTimerStart = now > 0.0 ? now : 1e-9;
    }
    if (now - shrinkTimerStart + 1e-9 >= shrinkDelay) {
        shrinkTimerStart = 0.0;
        return true;
    }
    return false;
}

}  // namespace keld
