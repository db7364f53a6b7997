// The particle pools and the growth of animation arrays.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/particles/ParticleAnimation.h"
#include "engine/particles/ParticlePools.h"
#include "support/LogCapture.h"

namespace {

using namespace keld;

TEST(ParticlePools, NamesAndChunkCounts) {
    struct Row {
        MemoryPool* pool;
        const char* name;
        int32_t first, later;
        size_t blockSize;
    };
    const Row rows[] = {
        {&particlePool(), "ParticleMemoryPool", 3276, 819, sizeof(Particle)},
        {&advancedParticlePool(), "AdvancedParticleMemoryPool", 4096, 1024, sizeof(AdvancedParticle)},
        {&particleAnimationPool(8), "AdvancedParticleAnimation8MemoryPool", 409, 409, 8 * sizeof(ParticleAnimation)},
        {&particleAnimationPool(16), "AdvancedParticleAnimation16MemoryPool", 204, 204, 16 * sizeof(ParticleAnimation)},
        {&particleAnimationPool(32), "AdvancedParticleAnimation32MemoryPool", 102, 102, 32 * sizeof(ParticleAnimation)},
        {&particleAnimationPool(64), "AdvancedParticleAnimation64MemoryPool", 25, 25, 64 * sizeof(ParticleAnimation)},
        {&particleAnimationPool(128), "AdvancedParticleAnimation128MemoryPool", 12, 12, 128 * sizeof(ParticleAnimation)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.pool->name(), row.name);
        EXPECT_EQ(row.pool->initialCount(), row.first);
        EXPECT_EQ(row.pool->growCount(), row.later);
        EXPECT_EQ(row.pool->blockSize(), row.blockSize);
    }
    // Capacity classes: each capacity up to a class's size belongs to it.
    EXPECT_EQ(&particleAnimationPool(1), &particleAnimationPool(8));
    EXPECT_EQ(&particleAnimationPool(9), &particleAnimationPool(16));
    EXPECT_EQ(&particleAnimationPool(65), &particleAnimationPool(128));
}

TEST(ParticlePools, SimplePoolGrowsByChunksInAddressOrder) {
    MemoryPool& pool = particlePool();
    // Start from an empty pool (no block is out between tests).
    ASSERT_EQ(pool.inUse(), 0);
    pool.destroy();
    std::vector<void*> held;
    held.push_back(pool.allocate());
    EXPECT_EQ(pool.chunkCount(), 1u);
    EXPECT_EQ(held[0], pool.chunk(0));
    held.push_back(pool.allocate());
    EXPECT_EQ(static_cast<std::byte*>(held[1]), static_cast<std::byte*>(held[0]) + pool.blockStride());
    while (held.size() < 3276) held.push_back(pool.allocate());
    EXPECT_EQ(pool.chunkCount(), 1u);
    held.push_back(pool.allocate());  // the 3,277th
    EXPECT_EQ(pool.chunkCount(), 2u);
    while (held.size() < 3276 + 819) held.push_back(pool.allocate());
    EXPECT_EQ(pool.chunkCount(), 2u);
    held.push_back(pool.allocate());
    EXPECT_EQ(pool.chunkCount(), 3u);
    for (void* block : held) pool.release(block);
}

TEST(ParticlePools, ReleasedBlockIsHandedOutNext) {
    MemoryPool& pool = particlePool();
    void* a = pool.allocate();
    void* b = pool.allocate();
    pool.release(a);
    EXPECT_EQ(pool.allocate(), a);
    pool.release(a);
    pool.release(b);
}

TEST(ParticlePools, CapacityFor) {
    const int rows[][2] = {{0, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 32}, {31, 32}, {63, 64}, {64, 128}, {127, 128}};
    for (const auto& row : rows) EXPECT_EQ(capacityFor(row[0]), row[1]) << "count " << row[0];
}

AdvancedParticle blankParticle() {
    AdvancedParticle p{};
    p.alpha = 1.0f;
    return p;
}

TEST(ParticlePools, NinthAnimationMovesTheArrayKeepingOrder) {
    AdvancedParticle p = blankParticle();
    MemoryPool& pool8 = particleAnimationPool(8);
    MemoryPool& pool16 = particleAnimationPool(16);
    const int32_t in8 = pool8.inUse();
    const int32_t in16 = pool16.inUse();
    for (int i = 0; i < 8; ++i) {
        addParticleAnimationFrom(&p, ParticleField::X, 0, 0, 0, float(i), float(i + 1), 1.0f, 0.0f);
    }
    EXPECT_EQ(p.animationCapacity, 8);
    EXPECT_EQ(pool8.inUse(), in8 + 1);
    addParticleAnimationFrom(&p, ParticleField::X, 0, 0, 0, 8.0f, 9.0f, 1.0f, 0.0f);
    EXPECT_EQ(p.animationCapacity, 16);
    EXPECT_EQ(p.animationCount, 9);
    EXPECT_EQ(pool8.inUse(), in8);
    EXPECT_EQ(pool16.inUse(), in16 + 1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(p.animations[i].from, float(i)) << i;
    releaseParticleAnimations(&p);
    EXPECT_EQ(p.animations, nullptr);
    EXPECT_EQ(pool16.inUse(), in16);
    releaseParticleAnimations(&p);  // no array: nothing
    EXPECT_EQ(pool16.inUse(), in16);
}

TEST(ParticlePools, AnimationBeyondTheLastClassIsDroppedAndLoggedOnce) {
    resetParticleAnimationLog();  // another test may have logged it already
    keld::test::LogCapture log;
    AdvancedParticle p = blankParticle();
    for (int i = 0; i < 128; ++i) {
        ASSERT_TRUE(addParticleAnimation(&p, ParticleField::Alpha, 0, 0, 0, 0.5f, 1.0f, 2.0f));
    }
    EXPECT_EQ(p.animationCapacity, 128);
    const ParticleAnimation last = p.animations[127];
    EXPECT_FALSE(addParticleAnimation(&p, ParticleField::Alpha, 0, 0, 0, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(addParticleAnimationFrom(&p, ParticleField::Y, 0, 0, 0, 1.0f, 2.0f, 1.0f, 0.0f));
    EXPECT_EQ(p.animationCount, 128);
    EXPECT_EQ(p.alpha, 1.0f);  // the dropped zero-length one stored nothing
    EXPECT_EQ(p.animations[127].start, last.start);
    EXPECT_EQ(log.matching("dropped").size(), 1u);  // one line for both
    releaseParticleAnimations(&p);
}

}  // namespace
