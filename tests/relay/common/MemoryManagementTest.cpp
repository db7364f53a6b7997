// The relay client's memory: the split between pools and the system, the
// pools' chunk growth and cap, reallocation, typed arrays, the recursive
// spin lock, and the poisoning that keeps pooled memory checkable.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "relay/common/DirectAllocator.h"
#include "relay/common/MemoryManagement.h"
#include "relay/common/MemoryPoolManager.h"
#include "relay/common/RecursiveSpinLock.h"

#if defined(__SANITIZE_ADDRESS__)
#define RELAY_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RELAY_TEST_ASAN 1
#endif
#endif
#ifdef RELAY_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace MM = RelayKit::Common::MemoryManagement;
using MM::Internal::DirectAllocator;
using MM::Internal::MemoryPoolManager;

namespace {

int poolOfManagedBlock(const void* block) {
    return MemoryPoolManager::poolOf(static_cast<const unsigned char*>(block) - MM::kHeaderSize);
}

struct ArrayOrderProbe {
    static std::vector<int> built;
    static std::vector<int> destroyed;
    int id;
    ArrayOrderProbe() : id(static_cast<int>(built.size())) { built.push_back(id); }
    ~ArrayOrderProbe() { destroyed.push_back(id); }
};
std::vector<int> ArrayOrderProbe::built;
std::vector<int> ArrayOrderProbe::destroyed;

}  // namespace

TEST(RelayMemory, SplitsBetweenThePoolsAndTheSystemAt32768BytesWithTheHeader) {
    const size_t before = MemoryPoolManager::instance().liveBlockCount();
    void* pooled = MM::allocate(32752);
    void* direct = MM::allocate(32753);
    void* small = MM::allocate(10);
    ASSERT_NE(pooled, nullptr);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(MM::allocatorOf(pooled), MM::AllocatorInterface::get());
    EXPECT_EQ(poolOfManagedBlock(pooled), 15);
    EXPECT_EQ(MM::allocatorOf(direct), &DirectAllocator::instance());
    EXPECT_EQ(poolOfManagedBlock(small), 5);  // 26 bytes with the header
    EXPECT_EQ(MM::requestedSize(small), 10u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % 16, 0u);
    std::memset(pooled, 1, 32752);
    std::memset(direct, 2, 32753);
    EXPECT_EQ(MM::allocate(0), nullptr);
    EXPECT_EQ(MemoryPoolManager::instance().liveBlockCount(), before + 2);
    MM::deallocate(pooled);
    MM::deallocate(direct);
    MM::deallocate(small);
    MM::deallocate(nullptr);
    EXPECT_EQ(MemoryPoolManager::instance().liveBlockCount(), before);
}

TEST(RelayMemory, PoolsGrowByChunksThatDoubleThePool) {
    MemoryPoolManager m;
    std::vector<void*> blocks;
    blocks.push_back(m.allocate(26));
    EXPECT_EQ(MemoryPoolManager::poolOf(blocks[0]), 5);
    EXPECT_EQ(m.chunkCount(5), 1u);
    EXPECT_EQ(m.freeBlockCount(5), 31u);
    EXPECT_EQ(m.nextChunkBlocks(5), 32u);
    while (blocks.size() < 31) blocks.push_back(m.allocate(32));
    EXPECT_EQ(m.chunkCount(5), 1u);
    blocks.push_back(m.allocate(17));  // the 32nd empties the first chunk
    EXPECT_EQ(m.chunkCount(5), 2u);
    EXPECT_EQ(m.freeBlockCount(5), 32u);
    EXPECT_EQ(m.nextChunkBlocks(5), 64u);
    while (blocks.size() < 64) blocks.push_back(m.allocate(20));
    EXPECT_EQ(m.chunkCount(5), 3u);
    EXPECT_EQ(m.freeBlockCount(5), 64u);
    EXPECT_EQ(m.nextChunkBlocks(5), 128u);
    EXPECT_EQ(m.liveBlockCount(), 64u);
    for (void* b : blocks) m.release(b);
    EXPECT_EQ(m.liveBlockCount(), 0u);
    EXPECT_EQ(m.freeBlockCount(5), 128u);

    // First chunks: 1024 bytes' worth up to pool 9, one block above.
    const MemoryPoolManager fresh;
    const size_t firstChunk[] = {1024, 512, 256, 128, 64, 32, 16, 8, 4, 2, 1, 1};
    for (int pool = 0; pool < 12; ++pool) EXPECT_EQ(fresh.nextChunkBlocks(pool), firstChunk[pool]) << pool;
    EXPECT_EQ(fresh.nextChunkBlocks(63), 1u);
    EXPECT_EQ(MemoryPoolManager::poolIndexFor(1), 0);
    EXPECT_EQ(MemoryPoolManager::poolIndexFor(2), 1);
    EXPECT_EQ(MemoryPoolManager::poolIndexFor(3), 2);
    EXPECT_EQ(MemoryPoolManager::poolIndexFor(32768), 15);
    EXPECT_EQ(MemoryPoolManager::poolIndexFor(32769), 16);
    EXPECT_EQ(m.allocate(0), nullptr);
}

TEST(RelayMemory, AGrowthCapLimitsEachNewChunk) {
    MemoryPoolManager m;
    m.setGrowthCap(64);
    EXPECT_EQ(m.growthCapBlocks(5), 2u);
    EXPECT_EQ(m.growthCapBlocks(0), 64u);
    EXPECT_EQ(m.growthCapBlocks(6), 1u);
    EXPECT_EQ(m.growthCapBlocks(12), 1u);  // at least one
    std::vector<void*> blocks;
    while (blocks.size() < 32) blocks.push_back(m.allocate(32));
    EXPECT_EQ(m.chunkCount(5), 2u);
    EXPECT_EQ(m.freeBlockCount(5), 2u);
    EXPECT_EQ(m.nextChunkBlocks(5), 34u);
    blocks.push_back(m.allocate(32));
    blocks.push_back(m.allocate(32));
    EXPECT_EQ(m.chunkCount(5), 3u);
    EXPECT_EQ(m.freeBlockCount(5), 2u);
    m.setGrowthCap(0);
    EXPECT_EQ(m.growthCapBlocks(5), 0u);
    for (void* b : blocks) m.release(b);
}

TEST(RelayMemory, ReallocationKeepsAFittingBlockAndTheBytes) {
    MemoryPoolManager m;
    auto* p = static_cast<unsigned char*>(m.allocate(20));
    for (int i = 0; i < 20; ++i) p[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(m.reallocate(p, 30), p);  // fits, more than half the block
    auto* smaller = static_cast<unsigned char*>(m.reallocate(p, 16));  // half: moves down
    ASSERT_NE(smaller, p);
    EXPECT_EQ(MemoryPoolManager::poolOf(smaller), 4);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(smaller[i], i);
    auto* larger = static_cast<unsigned char*>(m.reallocate(smaller, 100));
    EXPECT_EQ(MemoryPoolManager::poolOf(larger), 7);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(larger[i], i);
    EXPECT_EQ(m.liveBlockCount(), 1u);
    EXPECT_EQ(m.reallocate(larger, 0), nullptr);
    EXPECT_EQ(m.liveBlockCount(), 0u);

    const size_t before = MemoryPoolManager::instance().liveBlockCount();
    auto* q = static_cast<unsigned char*>(MM::allocate(100));
    std::memset(q, 7, 100);
    q = static_cast<unsigned char*>(MM::reallocate(q, 40000));  // crosses into the system's
    EXPECT_EQ(MM::allocatorOf(q), &DirectAllocator::instance());
    EXPECT_EQ(MM::requestedSize(q), 40000u);
    EXPECT_EQ(q[99], 7);
    q[39999] = 1;
    q = static_cast<unsigned char*>(MM::reallocate(q, 50));  // and back
    EXPECT_EQ(MM::allocatorOf(q), MM::AllocatorInterface::get());
    EXPECT_EQ(q[49], 7);
    MM::deallocate(q);
    EXPECT_EQ(MemoryPoolManager::instance().liveBlockCount(), before);
}

TEST(RelayMemory, ArraysCarryTheirCountAndBuildAndDestroyInOrder) {
    ArrayOrderProbe::built.clear();
    ArrayOrderProbe::destroyed.clear();
    ArrayOrderProbe* a = MM::allocateArray<ArrayOrderProbe>(3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<const uint64_t*>(a)[-1], 3u);
    EXPECT_EQ(MM::arrayCount(a), 3u);
    EXPECT_EQ(ArrayOrderProbe::built, (std::vector<int>{0, 1, 2}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i].id, i);
    MM::deallocateArray(a);
    EXPECT_EQ(ArrayOrderProbe::destroyed, (std::vector<int>{2, 1, 0}));

    int* none = MM::allocateArray<int>(0);
    EXPECT_NE(none, nullptr);
    EXPECT_EQ(MM::arrayCount(none), 0u);
    MM::deallocateArray(none);

    ArrayOrderProbe::destroyed.clear();
    auto* one = MM::allocate<ArrayOrderProbe>();
    MM::deallocate(one);
    EXPECT_EQ(ArrayOrderProbe::destroyed.size(), 1u);
}

TEST(RelayMemory, SpinLockIsRecursiveAndExcludesOtherThreads) {
    RelayKit::Common::RecursiveSpinLock lock;
    lock.lock();
    lock.lock();  // the owner again: no deadlock
    lock.unlock();
    lock.unlock();

    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                RelayKit::Common::SpinLockGuard outer(lock);
                RelayKit::Common::SpinLockGuard inner(lock);
                counter = counter + 1;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 80000);
}

TEST(RelayMemory, PooledBytesPastTheRequestAndReleasedBlocksArePoisoned) {
#ifndef RELAY_TEST_ASAN
    GTEST_SKIP() << "needs AddressSanitizer";
#else
    auto* p = static_cast<unsigned char*>(MM::allocate(10));
    EXPECT_EQ(__asan_region_is_poisoned(p, 10), nullptr);
    EXPECT_TRUE(__asan_address_is_poisoned(p + 10));
    EXPECT_TRUE(__asan_address_is_poisoned(p + 15));
    MM::deallocate(p);
    EXPECT_TRUE(__asan_address_is_poisoned(p));

    MemoryPoolManager m;
    auto* q = static_cast<unsigned char*>(m.allocate(20));
    EXPECT_TRUE(__asan_address_is_poisoned(q + 20));
    EXPECT_EQ(m.reallocate(q, 30), q);
    EXPECT_EQ(__asan_region_is_poisoned(q, 30), nullptr);
    EXPECT_TRUE(__asan_address_is_poisoned(q + 30));
    m.release(q);
    EXPECT_TRUE(__asan_address_is_poisoned(q));
#endif
}
