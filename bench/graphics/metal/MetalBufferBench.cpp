// The Metal buffer ring's update of an unchanged size on the fake (real
// shared memory) against memcpy of the same bytes into a kept buffer, and
// depth-stencil look-ups of 200 keys in draw order against a standard hash
// map of the same states, in one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/metal/buffers/KdUniformBuffer_Mtl.h"
#include "engine/graphics/metal/objects/DepthStencilCache.h"
#include "engine/graphics/metal/recording/RecordingMetal.h"
#include "engine/graphics/objects/GraphicsFactory.h"

namespace {

// The Metal back end on the fake, started once.
keld::RecordingMetal& fake() {
    static auto* device = [] {
        auto* made = new keld::MtlRef<keld::RecordingMetal>(keld::RecordingMetal::make());
        (*made)->logging = false;
        keld::setPlatformMetalDevice(*made);
        keld::setGraphicsApi(keld::kGraphicsApiMetal, 10);
        keld::initGraphics(1, 9, 61);
        return made;
    }();
    return **device;
}

void BM_MetalBufferRing_UnchangedSize(benchmark::State& state) {
    fake();
    const size_t size = size_t(state.range(0));
    std::vector<uint8_t> source(size, 7);
    auto* buffer = static_cast<keld::KdUniformBuffer_Mtl*>(keld::graphicsFactory()->createUniformBuffer(0));
    buffer->setData(source.data(), uint32_t(size));
    for (auto _ : state) {
        buffer->setData(source.data(), uint32_t(size));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size));
    delete buffer;
}
BENCHMARK(BM_MetalBufferRing_UnchangedSize)->Arg(256)->Arg(64 << 10);

void BM_Memcpy_KeptBuffer(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    std::vector<uint8_t> source(size, 7), kept(size);
    for (auto _ : state) {
        std::memcpy(kept.data(), source.data(), size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size));
}
BENCHMARK(BM_Memcpy_KeptBuffer)->Arg(256)->Arg(64 << 10);

// 200 render-state words: depth functions, masks and stencil operations.
std::vector<uint64_t> drawOrderWords() {
    std::vector<uint64_t> words;
    for (uint64_t i = 0; i < 200; ++i) {
        words.push_back(1 | 2 | ((i % 8) << 2) | (uint64_t(i & 1) << 8) | ((i % 5) << 9) | ((i % 7) << 18) |
                        ((i * 13 & 0xFF) << 40) | ((i * 29 & 0xFF) << 48) | ((i % 8) << 56));
    }
    return words;
}

void BM_DepthStencilCache_DrawOrder(benchmark::State& state) {
    keld::RecordingMetal& device = fake();
    keld::DepthStencilCache cache;
    const std::vector<uint64_t> words = drawOrderWords();
    for (const uint64_t w : words) cache.find(&device, w);
    for (auto _ : state) {
        for (const uint64_t w : words) benchmark::DoNotOptimize(cache.find(&device, w));
    }
    state.SetItemsProcessed(int64_t(state.iterations() * words.size()));
}
BENCHMARK(BM_DepthStencilCache_DrawOrder);

void BM_UnorderedMap_DrawOrder(benchmark::State& state) {
    keld::RecordingMetal& device = fake();
    std::unordered_map<uint64_t, keld::MtlRef<keld::MtlDepthStencilState>> map;
    const std::vector<uint64_t> words = drawOrderWords();
    for (const uint64_t w : words) {
        map.emplace(keld::depthStencilKey(w), device.newDepthStencilState(keld::depthStencilDescriptor(w)));
    }
    for (auto _ : state) {
        for (const uint64_t w : words) benchmark::DoNotOptimize(map.find(keld::depthStencilKey(w))->second.get());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * words.size()));
}
BENCHMARK(BM_UnorderedMap_DrawOrder);

}  // namespace
