#pragma once
// Depth-stencil states by their 64-bit key (depthStencilKey of a render-state
// word): an open-addressing table with quadratic probes over prime
// capacities (1009 at the start; 101 ... 100003 in the list), growing to the
// next capacity when a key's probes run out. States stay for the life of the
// cache, which belongs to the driver's device: a new device starts empty.
// Past 100003 slots a state is made without being kept in the table (logged
// once); it lives on in a per-frame list until three frame ends after the
// last frame that asked for it, as released GPU objects do, since encoders
// of that frame still hold it.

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

    // The driver's frame end: releases the states made past the table that
    // no frame of the last kUncachedFrames asked for.
    void endFrame();
    static constexpr int kUncachedFrames = 3;

    uint32_t capacity() const { return uint32_t(slots_.size()); }
    size_t size() const { return count_; }
    // States kept past the table's end, in every frame's list.
    size_t uncachedCount() const;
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
    struct Uncached {
        uint64_t key = 0;
        MtlRef<MtlDepthStencilState> state;
    };
    // The uncached state of a key, moved into this frame's list; null when none lives.
    MtlDepthStencilState* takeUncached(uint64_t key);

    // States past the table's end by the frame that asked for them last;
    // uncachedFrame_ is this frame's list. Only a table that cannot grow
    // fills them, so a linear look-up is enough.
    std::vector<Uncached> uncached_[kUncachedFrames];
    int uncachedFrame_ = 0;
};

}  // namespace keld
