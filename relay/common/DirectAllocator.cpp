#include "relay/common/DirectAllocator.h"

#include <cstdlib>
#include <new>

namespace RelayKit::Common::MemoryManagement::Internal {

DirectAllocator& DirectAllocator::instance() {
    // Stateless, but never destroyed: a release at exit still finds it.
    static DirectAllocator* const allocator = new DirectAllocator;
    return *allocator;
}

void* DirectAllocator::allocate(size_t bytes) {
    if (bytes == 0) return nullptr;
    served_.fetch_add(bytes, std::memory_order_relaxed);
    return std::malloc(bytes);
}

void DirectAllocator::release(void* block) { std::free(block); }

void* DirectAllocator::reallocate(void* block, size_t bytes) {
    if (bytes == 0) {
        std::free(block);
        return nullptr;
    }
    served_.fetch_add(bytes, std::memory_order_relaxed);
    return std::realloc(block, bytes);
}

}  // namespace RelayKit::Common::MemoryManagement::Internal
