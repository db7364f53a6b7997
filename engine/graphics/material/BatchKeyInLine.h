#pragma once
// The batch tests' fast path, read in line where every drawable is tested:
// two keys interned under this thread's current table compare by id, and a
// current key gives its kept hash. Anything else takes MaterialState's own
// operations, which intern the key first.

#include <cstdint>

#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/MaterialState.h"

namespace keld {

// The generation of this thread's interning table; kNoBatchKeyTable until
// the table exists. Keys are forgotten with 0, and neither value is issued.
inline constexpr uint32_t kNoBatchKeyTable = ~uint32_t(0);
extern constinit thread_local uint32_t currentBatchKeyGeneration;

inline bool batchKeyIsCurrent(const MaterialState& m) {
    return m.batchKeyGeneration == currentBatchKeyGeneration && !m.assigningLights;
}

inline bool sameBatchKeyInLine(const MaterialState& a, const MaterialState& b) {
    if ((a.queueWord ^ b.queueWord) & (kQueueBlended | kQueueDiscreteAlpha)) return false;
    if (batchKeyIsCurrent(a) && batchKeyIsCurrent(b)) return a.batchKeyId == b.batchKeyId;
    return a.sameBatchKey(b);
}

inline uint64_t batchHashInLine(const MaterialState& m) {
    if (!batchKeyIsCurrent(m)) return m.batchHash();
    return m.batchKeyHash ^ (uint64_t(m.queueWord & (kQueueBlended | kQueueDiscreteAlpha)) * 0x9E3779B97F4A7C15ull);
}

}  // namespace keld
