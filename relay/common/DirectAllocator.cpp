#include "relay/common/DirectAllocator.h"

#include <cstdlib>
#include <new>

namespace RelayKit::Common::MemoryManagement::Internal {

DirectAllocator& DirectAllocator::instance() {
    // Stateless, but never destroyed: a release at exit still finds it.
    static DirectAllocator* const allocator = new DirectAllocator;
    return *allocator;
}

void* DirectAllocator::allocate(size_t bytes) { return bytes == 0 ? nullptr : std::malloc(bytes); }

void DirectAllocator::release(void* block) { std::free(block); }

void* DirectAllocator::reallocate(void* block, size_t bytes) {
    if (bytes == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, bytes);
}

}  // namespace RelayKit::Common::MemoryManagement::Internal
