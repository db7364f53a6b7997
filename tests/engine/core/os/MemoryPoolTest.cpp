#include "engine/core/os/MemoryPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/os/Log.h"

namespace {

using keld::MemoryPool;

std::byte* bytes(void* p) { return static_cast<std::byte*>(p); }

// Death tests read standard error; the log writes to standard output.
void logToStderr() {
    keld::setLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
}

TEST(MemoryPool, GrowsByChunksHandingOutBlocksInAddressOrder) {
    MemoryPool pool("ParticleMemoryPool", 120, 3276, 819);
    EXPECT_EQ(pool.chunkCount(), 0u);  // nothing until the first allocate
    EXPECT_FALSE(pool.hasFreeBlocks());

    std::vector<void*> blocks;
    blocks.push_back(pool.allocate());
    ASSERT_EQ(pool.chunkCount(), 1u);
    EXPECT_EQ(blocks[0], pool.chunk(0));
    blocks.push_back(pool.allocate());
    EXPECT_EQ(bytes(blocks[1]), bytes(blocks[0]) + pool.blockStride());

    while (blocks.size() < 3276) blocks.push_back(pool.allocate());
    EXPECT_EQ(pool.chunkCount(), 1u);
    EXPECT_FALSE(pool.hasFreeBlocks());
    blocks.push_back(pool.allocate());  // the 3277th
    ASSERT_EQ(pool.chunkCount(), 2u);
    EXPECT_EQ(blocks.back(), pool.chunk(1));
    EXPECT_EQ(pool.chunk(2), nullptr);
    EXPECT_EQ(pool.inUse(), 3277);

    // 818 more fit in the second chunk, the next one makes a third.
    for (int i = 0; i < 818; ++i) blocks.push_back(pool.allocate());
    EXPECT_EQ(pool.chunkCount(), 2u);
    blocks.push_back(pool.allocate());
    EXPECT_EQ(pool.chunkCount(), 3u);

    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (void* b : blocks) pool.release(b);
    EXPECT_EQ(pool.inUse(), 0);
}

TEST(MemoryPool, LastReturnedIsNextHandedOutWithItsContents) {
    MemoryPool pool("pool", 32, 4, 4);
    void* a = pool.allocate();
    void* b = pool.allocate();
    std::memset(a, 0xA5, 32);
    std::memset(b, 0x5A, 32);
    pool.release(a);
    pool.release(b);
    EXPECT_EQ(pool.allocate(), b);
    void* again = pool.allocate();
    ASSERT_EQ(again, a);
    // The pool keeps its links outside the block: nothing the caller wrote is lost.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(static_cast<unsigned char*>(again)[i], 0xA5) << i;
    pool.release(nullptr);  // nothing
    EXPECT_EQ(pool.inUse(), 2);
}

TEST(MemoryPool, GrowWithFreeBlocksAddsNothing) {
    MemoryPool pool("pool", 8, 2, 2);
    pool.release(pool.allocate());
    EXPECT_TRUE(pool.grow());
    EXPECT_EQ(pool.chunkCount(), 1u);

    MemoryPool fixed("fixed", 8, 4, 0);
    EXPECT_FALSE(fixed.grow());
    EXPECT_EQ(fixed.chunkCount(), 0u);
}

TEST(MemoryPool, BlocksHonourTheAlignment) {
    struct Case {
        size_t blockSize;
        size_t alignment;
    } cases[] = {{1, 1}, {1, 8}, {24, 16}, {100, 64}, {0, 16}, {8, 4096}};
    for (const Case& c : cases) {
        MemoryPool p("aligned", c.blockSize, 3, 2, c.alignment);
        std::vector<void*> blocks;
        for (int i = 0; i < 6; ++i) blocks.push_back(p.allocate());
        for (void* b : blocks) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % c.alignment, 0u) << c.blockSize << "/" << c.alignment;
            if (c.blockSize) std::memset(b, 0xFF, c.blockSize);  // no neighbour overlaps
        }
        EXPECT_GE(p.blockStride(), c.blockSize);
        EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
        for (void* b : blocks) p.release(b);
    }
}

TEST(MemoryPool, DestroyEmptiesThePoolWhichCanGrowAgain) {
    MemoryPool pool("pool", 16, 4, 2);
    for (int i = 0; i < 5; ++i) pool.release(pool.allocate());
    for (int i = 0; i < 6; ++i) pool.allocate();
    ASSERT_EQ(pool.chunkCount(), 2u);
    pool.destroy();  // logs the six blocks still out
    EXPECT_EQ(pool.inUse(), 0);
    EXPECT_FALSE(pool.hasFreeBlocks());
    EXPECT_EQ(pool.chunkCount(), 0u);

    void* b = pool.allocate();
    EXPECT_EQ(b, pool.chunk(0));
    EXPECT_EQ(pool.chunkCount(), 1u);
    pool.release(b);
}

TEST(MemoryPool, AThreadsCachedBlocksGoBackWhenItEnds) {
    MemoryPool pool("pool", 16, 64, 64);
    std::thread([&] {
        std::vector<void*> blocks;
        for (int i = 0; i < 64; ++i) blocks.push_back(pool.allocate());
        for (void* b : blocks) pool.release(b);
        EXPECT_EQ(pool.inUse(), 0);
    }).join();
    // The whole first chunk is free again for this thread: no growth.
    std::set<void*> blocks;
    for (int i = 0; i < 64; ++i) blocks.insert(pool.allocate());
    EXPECT_EQ(blocks.size(), 64u);
    EXPECT_EQ(pool.chunkCount(), 1u);
    EXPECT_EQ(pool.inUse(), 64);
    for (void* b : blocks) pool.release(b);
}

TEST(MemoryPool, OtherThreadsCachesDieWithThePool) {
    // A thread keeps blocks cached while the pool is destroyed (and then
    // deleted); it must neither hand those out again nor touch them later.
    auto pool = std::make_unique<MemoryPool>("pool", 16, 8, 8);
    std::promise<void> cached, destroyed, reused, deleted;
    std::thread worker([&] {
        pool->release(pool->allocate());
        cached.set_value();
        ASSERT_EQ(destroyed.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
        void* b = pool->allocate();  // from the chunk grown after the destroy
        EXPECT_EQ(b, pool->chunk(0));
        pool->release(b);
        reused.set_value();
        ASSERT_EQ(deleted.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
        // Ending the thread now must leave the deleted pool alone.
    });
    ASSERT_EQ(cached.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    pool->destroy();
    destroyed.set_value();
    ASSERT_EQ(reused.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    pool.reset();
    // A pool made now may take the same cache slot.
    MemoryPool next("next", 16, 8, 8);
    next.release(next.allocate());
    deleted.set_value();
    worker.join();
    EXPECT_EQ(next.inUse(), 0);
}

TEST(MemoryPoolDeathTest, MisuseStopsTheProgram) {
    EXPECT_DEATH(
        {
            logToStderr();
            MemoryPool pool("cannotGrow", 8, 4, 0);
            pool.allocate();
        },
        "memory pool cannotGrow cannot grow");
    EXPECT_DEATH(
        {
            logToStderr();
            MemoryPool pool("twice", 8, 4, 4);
            void* b = pool.allocate();
            pool.release(b);
            pool.release(b);
        },
        "returned twice to memory pool twice");
    EXPECT_DEATH(
        {
            logToStderr();
            MemoryPool small("small", 8, 2, 2);
            MemoryPool big("big", 8, 64, 64);
            big.allocate();
            void* b = nullptr;
            for (int i = 0; i < 10; ++i) b = big.allocate();
            small.allocate();
            small.release(b);
        },
        "does not belong to memory pool small");
}

}  // namespace
