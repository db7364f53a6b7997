#include "engine/core/os/UniqueId.h"

#include <atomic>

namespace keld {

namespace {
std::atomic<uint32_t> lastUniqueId{0};
}

int32_t nextUniqueId() {
    return static_cast<int32_t>(lastUniqueId.fetch_add(1, std::memory_order_relaxed) + 1);
}

}  // namespace keld
