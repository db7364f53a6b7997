#pragma once
// Depth-stencil states by their 64-bit key (depthStencilKey of a render-state
// word): an open-addressing table with quadratic probes over prime
// capacities (1009 at the start; 101 ... 100003 in the list), growing to the
// next capacity when a key's probes run out. States stay for the life of the
// cache, which belongs to the driver's device: a new device starts empty.
// Past 100003 slots a state is made and returned without being kept (logged
// once).

#include <cstdint>
#include <vector>

#include "engine/graphics/metal/api/MetalApi.h"

namespace keld {

// The key of a render-state word: depth writes (bit 0), the depth function
// or always (1-3), the front and back stencil operations (4-21), the
// compare mask (32-39), the write mask (40-47) and the stencil function or
// always (48-55).
uint64_t depthStencilKey(uint64_t renderStateWord);
// The descriptor of a render-state word.
MtlDepthStencilDescriptor depthStencilDescriptor(uint64_t renderStateWord);

class DepthStencilCache {
public:
    static constexpr uint32_t kCapacities[] = {101, 251, 503, 1009, 2503, 5003, 10007, 20011, 40009, 100003};
    static constexpr int kFirstCapacity = 3;

    DepthStencilCache();

    // The state of a word: found, or made through the device and kept.
    // Null without a device.
    MtlDepthStencilState* find(MtlDevice* device, uint64_t renderStateWord);
    // The state of a key already kept; null when absent.
    MtlDepthStencilState* lookUp(uint64_t key) const;
    // Keeps a state under a key; false when the table can grow no further.
    bool insert(uint64_t key, MtlRef<MtlDepthStencilState> state);

    uint32_t capacity() const { return uint32_t(slots_.size()); }
    size_t size() const { return count_; }
    void clear();

private:
    struct Slot {
        uint64_t key = 0;
        MtlRef<MtlDepthStencilState> state;
        bool used = false;
    };
    // The slot of a key, or of the free slot that ends its probes; -1 when
    // the probes run out.
    int64_t probe(const std::vector<Slot>& slots, uint64_t key) const;
    bool grow();

    std::vector<Slot> slots_;
    int capacityIndex_ = kFirstCapacity;
    size_t count_ = 0;
    bool fullLogged_ = false;
    // The state made last past the table's end, kept until the next one.
    MtlRef<MtlDepthStencilState> uncached_;
};

}  // namespace keld
