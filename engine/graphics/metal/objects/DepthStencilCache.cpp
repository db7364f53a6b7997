#include "engine/graphics/metal/objects/DepthStencilCache.h"

#include "engine/core/os/Log.h"

namespace keld {

namespace {

uint64_t bits(uint64_t word, int first, int count) { return (word >> first) & ((uint64_t(1) << count) - 1); }

// Engine stencil operations 0-7 (keep, replace, increment, decrement,
// invert, increment wrap, decrement wrap, zero) as Metal's.
constexpr uint32_t kStencilOperations[8] = {
    mtl::kStencilOperationKeep,          mtl::kStencilOperationReplace,       mtl::kStencilOperationIncrementClamp,
    mtl::kStencilOperationDecrementClamp, mtl::kStencilOperationInvert,       mtl::kStencilOperationIncrementWrap,
    mtl::kStencilOperationDecrementWrap, mtl::kStencilOperationZero,
};

MtlStencilDescriptor face(uint64_t word, int firstOperationBit) {
    MtlStencilDescriptor d;
    d.compareFunction = bits(word, 8, 1) ? uint32_t(bits(word, 56, 8) & 7) : mtl::kCompareFunctionAlways;
    d.stencilFailure = kStencilOperations[bits(word, firstOperationBit, 3)];
    d.depthFailure = kStencilOperations[bits(word, firstOperationBit + 3, 3)];
    d.depthStencilPass = kStencilOperations[bits(word, firstOperationBit + 6, 3)];
    d.readMask = uint32_t(bits(word, 48, 8));
    d.writeMask = uint32_t(bits(word, 40, 8));
    return d;
}

}  // namespace

uint64_t depthStencilKey(uint64_t w) {
    uint64_t key = bits(w, 0, 1);
    key |= (bits(w, 1, 1) ? bits(w, 2, 3) : 7) << 1;
    key |= bits(w, 9, 3) << 4 | bits(w, 12, 3) << 7 | bits(w, 15, 3) << 10;
    key |= bits(w, 18, 3) << 13 | bits(w, 21, 3) << 16 | bits(w, 24, 3) << 19;
    key |= bits(w, 48, 8) << 32;
    key |= bits(w, 40, 8) << 40;
    key |= (bits(w, 8, 1) ? bits(w, 56, 8) : 7) << 48;
    return key;
}

MtlDepthStencilDescriptor depthStencilDescriptor(uint64_t w) {
    MtlDepthStencilDescriptor d;
    d.depthWriteEnabled = bits(w, 0, 1) != 0;
    d.depthCompareFunction = bits(w, 1, 1) ? uint32_t(bits(w, 2, 3)) : mtl::kCompareFunctionAlways;
    d.frontFace = face(w, 9);
    d.backFace = face(w, 18);
    return d;
}

DepthStencilCache::DepthStencilCache() : slots_(kCapacities[kFirstCapacity]) {}

void DepthStencilCache::clear() {
    capacityIndex_ = kFirstCapacity;
    slots_.assign(kCapacities[kFirstCapacity], Slot());
    count_ = 0;
    fullLogged_ = false;
    for (std::vector<Uncached>& list : uncached_) list.clear();
    uncachedFrame_ = 0;
}

void DepthStencilCache::endFrame() {
    uncachedFrame_ = (uncachedFrame_ + 1) % kUncachedFrames;
    // The list now reused was last filled kUncachedFrames frame ends ago.
    uncached_[uncachedFrame_].clear();
}

size_t DepthStencilCache::uncachedCount() const {
    size_t n = 0;
    for (const std::vector<Uncached>& list : uncached_) n += list.size();
    return n;
}

MtlDepthStencilState* DepthStencilCache::takeUncached(uint64_t key) {
    for (int f = 0; f < kUncachedFrames; ++f) {
        std::vector<Uncached>& list = uncached_[f];
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].key != key) continue;
            MtlDepthStencilState* state = list[i].state.get();
            if (f != uncachedFrame_) {
                // Used again this frame: it must outlive this frame too.
                uncached_[uncachedFrame_].push_back(std::move(list[i]));
                list.erase(list.begin() + std::ptrdiff_t(i));
            }
            return state;
        }
    }
    return nullptr;
}

int64_t DepthStencilCache::probe(const std::vector<Slot>& slots, uint64_t key) const {
    const uint64_t capacity = slots.size();
    for (uint64_t i = 0; i < 3 * capacity; ++i) {
        const size_t at = size_t((key + i * i) % capacity);
        if (!slots[at].used || slots[at].key == key) return int64_t(at);
    }
    return -1;
}

MtlDepthStencilState* DepthStencilCache::lookUp(uint64_t key) const {
    const int64_t at = probe(slots_, key);
    return at >= 0 && slots_[size_t(at)].used ? slots_[size_t(at)].state.get() : nullptr;
}

bool DepthStencilCache::grow() {
    while (capacityIndex_ + 1 < int(std::size(kCapacities))) {
        ++capacityIndex_;
        std::vector<Slot> bigger(kCapacities[capacityIndex_]);
        bool placed = true;
        for (Slot& slot : slots_) {
            if (!slot.used) continue;
            const int64_t at = probe(bigger, slot.key);
            if (at < 0) {
                placed = false;
                break;
            }
            bigger[size_t(at)] = std::move(slot);
        }
        if (placed) {
            slots_ = std::move(bigger);
            return true;
        }
        // Probes ran out while moving: put back what moved and try the next.
        for (Slot& slot : bigger) {
            if (!slot.used) continue;
            const int64_t at = probe(slots_, slot.key);
            if (at >= 0) slots_[size_t(at)] = std::move(slot);
        }
    }
    return false;
}

bool DepthStencilCache::insert(uint64_t key, MtlRef<MtlDepthStencilState> state) {
    int64_t at = probe(slots_, key);
    while (at < 0) {
        if (!grow()) return false;
        at = probe(slots_, key);
    }
    Slot& slot = slots_[size_t(at)];
    if (!slot.used) ++count_;
    slot.key = key;
    slot.used = true;
    slot.state = std::move(state);
    return true;
}

MtlDepthStencilState* DepthStencilCache::find(MtlDevice* device, uint64_t word) {
    const uint64_t key = depthStencilKey(word);
    if (MtlDepthStencilState* state = lookUp(key)) return state;
    if (MtlDepthStencilState* state = takeUncached(key)) return state;
    if (!device) return nullptr;
    MtlRef<MtlDepthStencilState> state = device->newDepthStencilState(depthStencilDescriptor(word));
    MtlDepthStencilState* made = state.get();
    if (!state || insert(key, state)) return made;
    if (!fullLogged_) {
        fullLogged_ = true;
        KELD_LOG_ERROR("the depth-stencil cache is full at %u slots: states are made without being kept",
                       unsigned(capacity()));
    }
    // Encoders of this frame may hold it after the next look-up.
    uncached_[uncachedFrame_].push_back({key, std::move(state)});
    return made;
}

}  // namespace keld
