#include "relay/common/MemoryManagement.h"

#include <cstring>

#include "relay/common/DirectAllocator.h"
#include "relay/common/MemoryPoolManager.h"

namespace RelayKit::Common::MemoryManagement {

namespace {

struct Header {
    uint64_t requested;
    AllocatorInterface* allocator;
};
static_assert(sizeof(Header) == kHeaderSize, "two 64-bit words");

Header* headerOf(const void* block) {
    return reinterpret_cast<Header*>(const_cast<unsigned char*>(static_cast<const unsigned char*>(block)) -
                                     kHeaderSize);
}

AllocatorInterface* allocatorFor(size_t withHeader) {
    if (withHeader > kPoolLimit) return &Internal::DirectAllocator::instance();
    return AllocatorInterface::get();
}

}  // namespace

AllocatorInterface* AllocatorInterface::get() { return &Internal::MemoryPoolManager::instance(); }

void* allocate(size_t bytes) {
    if (bytes == 0 || bytes > SIZE_MAX - kHeaderSize) return nullptr;
    AllocatorInterface* allocator = allocatorFor(bytes + kHeaderSize);
    auto* raw = static_cast<unsigned char*>(allocator->allocate(bytes + kHeaderSize));
    if (!raw) return nullptr;
    *reinterpret_cast<Header*>(raw) = Header{bytes, allocator};
    return raw + kHeaderSize;
}

void deallocate(void* block) {
    if (!block) return;
    Header* h = headerOf(block);
    h->allocator->release(h);
}

void* reallocate(void* block, size_t bytes) {
    if (!block) return allocate(bytes);
    if (bytes == 0) {
        deallocate(block);
        return nullptr;
    }
    if (bytes > SIZE_MAX - kHeaderSize) return nullptr;
    Header* h = headerOf(block);
    AllocatorInterface* wanted = allocatorFor(bytes + kHeaderSize);
    if (wanted == h->allocator) {
        auto* raw = static_cast<unsigned char*>(h->allocator->reallocate(h, bytes + kHeaderSize));
        if (!raw) return nullptr;
        reinterpret_cast<Header*>(raw)->requested = bytes;
        return raw + kHeaderSize;
    }
    // Crossing the pools' limit: the other allocator takes it.
    void* moved = allocate(bytes);
    if (!moved) return nullptr;
    std::memcpy(moved, block, h->requested < bytes ? h->requested : bytes);
    deallocate(block);
    return moved;
}

AllocatorInterface* allocatorOf(const void* block) { return block ? headerOf(block)->allocator : nullptr; }

size_t requestedSize(const void* block) { return block ? headerOf(block)->requested : 0; }

}  // namespace RelayKit::Common::MemoryManagement
