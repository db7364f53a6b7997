// The shadow-map pass's CPU time per caster, drawn by the GL back end on the
// no-op GL (no device work): each caster is a box of its own renderable and
// depth-only program, drawn once per cascade. range(0) is the caster count,
// range(1) 1 for four cascades, 0 for one view: the ratio of the two is what
// the cascades add. Items are casters.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/app/Device.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/gl/recording/NoopGl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/objects/ShaderLibrary.h"
#include "engine/graphics/passes/RenderPassShadowMap.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"

namespace {

using namespace keld;

struct Sun : RenderLight {
    void countRecords(LightRecordCount&) const override {}
    void writeRecords(uint8_t*&, uint8_t*&) override {}
};
Sun sun;
RenderLight* findSun() { return &sun; }

// Each caster: its own renderable, the box's 36 vertices bound and drawn
// with depth writes, as a model's caster batch does. The no-op GL reports
// no active attributes, so there the bind is skipped and the state, the
// uniforms and the draw call remain.
struct Casters : RenderQueueUnorderedBatch {
    KdShaderPipeline* pipeline = nullptr;
    KdBuffer* box = nullptr;
    std::vector<KdRenderableObject*> renderables;
    Casters() : RenderQueueUnorderedBatch("shadow_map0", 0) { empty = 0; }
    void render(bool, bool) override {
        if (!pipeline || !box) return;
        const int position = pipeline->attributeIndexForSlot(kAttribPosition);
        for (KdRenderableObject* r : renderables) {
            r->applyState(RenderStateRecord(0x0F), pipeline);
            if (position >= 0) r->bindVertexBuffer(position, pipeline->attributes[size_t(position)], box, 0);
            r->drawArrays(kPrimitiveTriangles, 36, 1);
        }
    }
};

struct ShadowFrame {
    NoopGl noop;
    Casters casters;
    std::unique_ptr<RenderPassShadowMap> pass;

    explicit ShadowFrame(int count) {
        noop.install();
        resetDeviceValues();
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        setDeviceScreenSize(480, 270, true);
        setPendingScreenSize(480, 270);
        setForceScreenResize(true);
        commitScreenSize();
        setGraphicsApi(kGraphicsApiOpenGlEs, 30);
        initGraphics(1, 9, 61);
        setMainLightFinder(&findSun);
        GraphicsLockGuard hold;
        IGraphics& g = *graphicsInstance();
        GraphicsFactory& factory = *graphicsFactory();
        g.shadowsMode = RenderPassShadowMap::kShadowMapMode;
        g.shadowMapResolution = 2048;
        pass = std::make_unique<RenderPassShadowMap>();
        pass->addQueue(0, &casters);
        const uint32_t variant = kVariantFourComponentPositions | kVariantColorWritesOff | kVariantFloatPositions;
        casters.pipeline = getShaderPipelineByName("ShadowMap", ShaderStateKey(), variant);
        std::vector<float> vertices(36 * 4, 1.0f);
        casters.box = factory.createBuffer(0);
        casters.box->upload(uint32_t(vertices.size() * sizeof(float)), vertices.data());
        for (int i = 0; i < count; ++i) casters.renderables.push_back(factory.createRenderable());
    }
    ~ShadowFrame() {
        {
            GraphicsLockGuard hold;
            IGraphics& g = *graphicsInstance();
            for (KdRenderableObject* r : casters.renderables) g.releaseRenderable(r);
            g.releaseVertexBuffer(casters.box);
            pass.reset();
        }
        setMainLightFinder(nullptr);
        shutdownGraphics();
        resetGraphicsContext();
        resetScreenMetrics();
        File::setResourceRoot("");
    }
};

void BM_ShadowMapPassPerCaster(benchmark::State& state) {
    const int count = int(state.range(0));
    ShadowFrame frame(count);
    if (!frame.casters.pipeline) {
        state.SkipWithError("the shadow-map program did not build");
        return;
    }
    GraphicsLockGuard hold;
    graphicsInstance()->cascadedShadows = state.range(1) != 0;
    for (auto _ : state) {
        frame.pass->prepare();
        frame.pass->render();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.counters["ns_per_caster"] = benchmark::Counter(double(count) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShadowMapPassPerCaster)->Args({100, 1})->Args({1000, 1})->Args({1000, 0});

}  // namespace
