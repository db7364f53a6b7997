// The program's check scene with 10,000 sprites in its 2D layer, drawn by the
// GL back end on the no-op GL (no device work, no GPU): the draw phase (the
// frame's start and the layers' walk into their queues), finalRender (the
// pass chain: batch fill and the driver's calls) and endFrame (the frame's
// end, the queues emptied, the layers' post-render step), each in
// nanoseconds per sprite; the peer copies the sprites' vertex bytes with
// memcpy. Aim: each phase within 3x of the copy. Also one applyOptions of
// the options as they stand.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "app/scenes/CheckScene.h"
#include "app/scenes/CheckSceneTextures.h"
#include "engine/app/Device.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Object3D.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/gl/recording/NoopGl.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/queues/RenderQueueRegistry.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/scene/sky/SkyBox.h"

namespace {

using namespace keld;

constexpr int kSprites = 10000;
constexpr int kWidth = 480, kHeight = 270;
constexpr float kStep = 1.0f / 60.0f;

struct CheckFrame {
    NoopGl noop;
    app::CheckScene* scene = nullptr;
    std::vector<Sprite*> sprites;
    bool ready = false;

    CheckFrame() {
        noop.install();
        resetDeviceValues();
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        setDeviceScreenSize(kWidth, kHeight, true);
        setPendingScreenSize(kWidth, kHeight);
        setForceScreenResize(true);
        commitScreenSize();
        setGraphicsApi(kGraphicsApiOpenGlEs, 30);
        initGraphics(1, 9, 61);
        createShaderTypes();
        scene = new app::CheckScene();
        // Small untextured quads on a grid over the screen: without the
        // platform's main-thread ticks no texture load completes here.
        for (int i = 0; i < kSprites; ++i) {
            auto* s = new Sprite();
            s->setUntextured(true);
            s->setDimensions(4.0f, 2.0f);
            s->setPosition(float(i % 100) * 4.8f, float(i / 100) * 2.7f, 0.0f);
            scene->overlay()->addChild(s);
            sprites.push_back(s);
        }
        // The sheet and the sky load on their own; the first frames upload.
        for (int i = 0; i < 200 && !ready; ++i) {
            frame();
            ready = (sprites.front()->flags & kFlagDrawable) != 0;
            if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (int i = 0; i < 3; ++i) frame();
    }
    ~CheckFrame() {
        delete scene;
        shutdownGraphics();
        resetGraphicsContext();
        resetScreenMetrics();
        File::setResourceRoot("");
    }

    // One frame as the renderer's draw hook runs it, each phase timed.
    struct Phases {
        double draw = 0, render = 0, end = 0;
    };
    Phases frame() {
        using Clock = std::chrono::steady_clock;
        IGraphics& g = *graphicsInstance();
        Phases p;
        const auto t0 = Clock::now();
        g.beginFrame(kStep);
        DisplayObject::flushInvalidations();
        scene->fillLayerQueues();
        const auto t1 = Clock::now();
        {
            GraphicsLockGuard hold;
            g.finalRender();
            const auto t2 = Clock::now();
            g.endFrame();
            clearAllRenderQueues();
            scene->afterLayersRendered();
            g.afterFrame();
            const auto t3 = Clock::now();
            p.render = std::chrono::duration<double>(t2 - t1).count();
            p.end = std::chrono::duration<double>(t3 - t2).count();
        }
        p.draw = std::chrono::duration<double>(t1 - t0).count();
        return p;
    }
    // The vertex bytes of one sprite as the 2D layer's program reads them:
    // four vertices of the program's stride (the no-op GL reports the
    // vertex inputs a device would). Without a program, four vertices of
    // position, texture coordinates and colour (24 bytes).
    size_t spriteVertexBytes() const {
        const MaterialState& m = sprites.front()->primaryRecord->material;
        const KdShader* program = m.resolvedProgram ? m.resolvedProgram.get() : m.passProgram.get();
        return program && program->vertexStride ? size_t(program->vertexStride) * 4 : 4 * 24;
    }
};

// range(0): 0 draw phase, 1 finalRender, 2 endFrame.
void BM_CheckSceneSpriteFrame(benchmark::State& state) {
    CheckFrame frame;
    if (!frame.ready) {
        state.SkipWithError("the sprites are not drawable");
        return;
    }
    const int phase = int(state.range(0));
    double total = 0;
    for (auto _ : state) {
        const CheckFrame::Phases p = frame.frame();
        const double seconds = phase == 0 ? p.draw : phase == 1 ? p.render : p.end;
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
    state.counters["ns_per_sprite"] = total * 1e9 / (double(state.iterations()) * kSprites);
    state.counters["vertex_bytes"] = double(frame.spriteVertexBytes());
    state.counters["sky_drawn"] = (frame.scene->sky()->flags & kFlagDrawable) ? 1 : 0;
    const uint64_t quadsBefore = RenderQueue::spriteQuadsWritten();
    frame.frame();
    state.counters["packed_quads"] = double(RenderQueue::spriteQuadsWritten() - quadsBefore);
}
BENCHMARK(BM_CheckSceneSpriteFrame)
    ->ArgName("phase")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The draw phase and final render following the objects' links instead of
// the layers' packed threads.
void BM_CheckSceneSpriteFrameLinked(benchmark::State& state) {
    LayerFrameStore::setPackedWalks(false);
    BM_CheckSceneSpriteFrame(state);
    LayerFrameStore::setPackedWalks(true);
}
BENCHMARK(BM_CheckSceneSpriteFrameLinked)->ArgName("phase")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The draw phase and final render with every sprite written by its own batch
// writer instead of from packed quads.
void BM_CheckSceneSpriteFrameOwnWriters(benchmark::State& state) {
    RenderQueue::setSpriteQuadRuns(false);
    BM_CheckSceneSpriteFrame(state);
    RenderQueue::setSpriteQuadRuns(true);
}
BENCHMARK(BM_CheckSceneSpriteFrameOwnWriters)
    ->ArgName("phase")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The bytes are what the sprites' program reads: four vertices of its stride.
void BM_CopySpriteVertexBytes(benchmark::State& state) {
    size_t bytes = 0;
    {
        CheckFrame frame;
        bytes = frame.spriteVertexBytes();
    }
    std::vector<uint8_t> from(bytes * kSprites, 1), to(bytes * kSprites);
    // Seen from outside, so the copies are not dropped as never read.
    benchmark::DoNotOptimize(to.data());
    benchmark::DoNotOptimize(from.data());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kSprites; ++i) std::memcpy(to.data() + size_t(i) * bytes, from.data() + size_t(i) * bytes, bytes);
        benchmark::ClobberMemory();
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(state.iterations() * kSprites);
    state.counters["ns_per_sprite"] = total * 1e9 / (double(state.iterations()) * kSprites);
    state.counters["vertex_bytes"] = double(bytes);
}
BENCHMARK(BM_CopySpriteVertexBytes)->Unit(benchmark::kMicrosecond);

void BM_CheckSceneApplyOptions(benchmark::State& state) {
    CheckFrame frame;
    IGraphics& g = *graphicsInstance();
    for (auto _ : state) g.applyOptions();
}
BENCHMARK(BM_CheckSceneApplyOptions)->Unit(benchmark::kMicrosecond);

}  // namespace
