#include "engine/particles/ParticlePools.h"

#include <cstring>

#include "engine/core/os/Log.h"
#include "engine/particles/ParticleAnimation.h"

namespace keld {

namespace {

// Capacity classes, smallest first.
constexpr int kClassCount = 5;
constexpr int kClassCapacity[kClassCount] = {8, 16, 32, 64, 128};
// Blocks per chunk of each class (first chunk and later chunks alike).
constexpr int32_t kClassChunk[kClassCount] = {409, 204, 102, 25, 12};
constexpr const char* kClassName[kClassCount] = {
    "AdvancedParticleAnimation8MemoryPool",  "AdvancedParticleAnimation16MemoryPool",
    "AdvancedParticleAnimation32MemoryPool", "AdvancedParticleAnimation64MemoryPool",
    "AdvancedParticleAnimation128MemoryPool",
};

int classOf(int capacity) {
    fatalAssert(capacity > 0 && capacity <= kMaxParticleAnimations);
    int c = 0;
    while (capacity > kClassCapacity[c]) ++c;
    return c;
}

MemoryPool& classPool(int c) {
    // Never destroyed: particles may still be released while statics go.
    static MemoryPool* const pools[kClassCount] = {
        new MemoryPool(kClassName[0], sizeof(ParticleAnimation) * 8, kClassChunk[0], kClassChunk[0]),
        new MemoryPool(kClassName[1], sizeof(ParticleAnimation) * 16, kClassChunk[1], kClassChunk[1]),
        new MemoryPool(kClassName[2], sizeof(ParticleAnimation) * 32, kClassChunk[2], kClassChunk[2]),
        new MemoryPool(kClassName[3], sizeof(ParticleAnimation) * 64, kClassChunk[3], kClassChunk[3]),
        new MemoryPool(kClassName[4], sizeof(ParticleAnimation) * 128, kClassChunk[4], kClassChunk[4]),
    };
    return *pools[c];
}

}  // namespace

MemoryPool& particlePool() {
    static MemoryPool* const pool = new MemoryPool("ParticleMemoryPool", sizeof(Particle), 3276, 819);
    return *pool;
}

MemoryPool& advancedParticlePool() {
    static MemoryPool* const pool =
        new MemoryPool("AdvancedParticleMemoryPool", sizeof(AdvancedParticle), 4096, 1024);
    return *pool;
}

MemoryPool& particleAnimationPool(int capacity) { return classPool(classOf(capacity)); }

void makeParticlePools() {
    particlePool();
    advancedParticlePool();
    classPool(0);
}

int capacityFor(int count) {
    fatalAssert(count >= 0 && count < kMaxParticleAnimations);
    for (int c = 0;; ++c) {
        if (count < kClassCapacity[c]) return kClassCapacity[c];
    }
}

ParticleAnimation* growParticleAnimations(AdvancedParticle* p, int capacity) {
    auto* array = static_cast<ParticleAnimation*>(particleAnimationPool(capacity).allocate());
    if (p->animations) {
        std::memcpy(static_cast<void*>(array), p->animations, sizeof(ParticleAnimation) * p->animationCount);
        particleAnimationPool(p->animationCapacity).release(p->animations);
    }
    p->animationCapacity = uint8_t(kClassCapacity[classOf(capacity)]);
    p->animations = array;
    return array;
}

void releaseParticleAnimations(AdvancedParticle* p) {
    if (!p->animations) return;
    if (p->animationCapacity != 0) particleAnimationPool(p->animationCapacity).release(p->animations);
    p->animations = nullptr;
}

}  // namespace keld
