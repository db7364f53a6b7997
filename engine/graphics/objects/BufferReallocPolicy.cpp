#include "engine/graphics/objects/BufferReallocPolicy.h"

#include "engine/core/os/FrameClock.h"

namespace keld {

bool BufferReallocPolicy::shouldReallocate(uint32_t allocated, uint32_t needed) {
    if (allocated < needed) return true;
    if (allocated == needed) return false;
    if (mode == kNeverShrink) return false;
    if (mode != kShrinkAfterDelay) return true;
    if (int64_t(allocated) - int64_t(needed) < shrinkThreshold) {
        surplusSince = 0.0;
        return false;
    }
    if (surplusSince == 0.0) {
        // An application clock still at 0 must count as counting.
        const double now = currentTime();
        surplusSince = now > 0.0 ? now : 1e-9;
    }
    // The tolerance absorbs the rounding of a clock summed from frame steps.
    return timeSince(surplusSince) + 1e-9 >= shrinkDelay;
}

}  // namespace keld
