#include "engine/display/Lockstep.h"

namespace keld {

std::atomic<bool> lockstepWaiting{false};

}  // namespace keld
