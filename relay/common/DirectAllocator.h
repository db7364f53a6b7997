#pragma once
// Large blocks go straight to the system.

#include <atomic>

#include "relay/common/AllocatorInterface.h"

namespace RelayKit::Common::MemoryManagement::Internal {

class DirectAllocator : public AllocatorInterface {
public:
    static DirectAllocator& instance();

    void setGrowthCap(size_t) override {}
    void* allocate(size_t bytes) override;
    void release(void* block) override;
    void* reallocate(void* block, size_t bytes) override;

    // Bytes handed out since start (reallocations count their new size):
    // tests check that a bounded reader never came here.
    size_t bytesServed() const { return served_.load(std::memory_order_relaxed); }

private:
    std::atomic<size_t> served_{0};
};

}  // namespace RelayKit::Common::MemoryManagement::Internal
