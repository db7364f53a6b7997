// The relay client's pooled allocation against malloc and free: the same
// sequence of mixed 16 to 2,000-byte blocks (the sizes of its strings,
// commands and buffers), 256 live at a time, released in a scattered order.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "relay/common/MemoryManagement.h"

namespace {

constexpr int kRelayBenchLive = 256;
constexpr int kRelayBenchSteps = 4096;

struct RelayBenchSequence {
    std::vector<size_t> sizes;
    std::vector<int> slots;  // which live block each step replaces
    RelayBenchSequence() {
        uint32_t x = 12345;
        auto next = [&] {
            x = x * 1664525u + 1013904223u;
            return x >> 8;
        };
        for (int i = 0; i < kRelayBenchSteps; ++i) {
            // Mostly small (names, short commands), some up to 2,000 bytes.
            const uint32_t r = next();
            sizes.push_back(r % 4 == 0 ? 16 + r % 1985 : 16 + r % 240);
            slots.push_back(static_cast<int>(next() % kRelayBenchLive));
        }
    }
};

const RelayBenchSequence& relayBenchSequence() {
    static const RelayBenchSequence s;
    return s;
}

template <class Allocate, class Release>
void runRelayBenchSequence(benchmark::State& state, Allocate allocate, Release release) {
    const RelayBenchSequence& seq = relayBenchSequence();
    std::vector<void*> live(kRelayBenchLive, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < kRelayBenchSteps; ++i) {
            void*& slot = live[seq.slots[i]];
            release(slot);
            slot = allocate(seq.sizes[i]);
            static_cast<char*>(slot)[0] = 1;
        }
        benchmark::ClobberMemory();
    }
    for (void*& p : live) release(p);
    state.SetItemsProcessed(state.iterations() * kRelayBenchSteps);
}

void BM_RelayPoolAllocate(benchmark::State& state) {
    runRelayBenchSequence(
        state, [](size_t n) { return RelayKit::Common::MemoryManagement::allocate(n); },
        [](void* p) { RelayKit::Common::MemoryManagement::deallocate(p); });
}
BENCHMARK(BM_RelayPoolAllocate);

void BM_SystemMalloc(benchmark::State& state) {
    runRelayBenchSequence(
        state, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}
BENCHMARK(BM_SystemMalloc);

}  // namespace
