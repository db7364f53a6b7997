#pragma once
// Large blocks go straight to the system.

#include "relay/common/AllocatorInterface.h"

namespace RelayKit::Common::MemoryManagement::Internal {

class DirectAllocator : public AllocatorInterface {
public:
    static DirectAllocator& instance();

    void setGrowthCap(size_t) override {}
    void* allocate(size_t bytes) override;
    void release(void* block) override;
    void* reallocate(void* block, size_t bytes) override;
};

}  // namespace RelayKit::Common::MemoryManagement::Internal
