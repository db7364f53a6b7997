// CPU time of one main-pass frame (prepare and render) of the deferred pass
// with ambient occlusion, bloom and depth of field, in both layouts, against
// the forward pass with bloom: the ratio of the two is the deferred frame's
// CPU cost. The queues and the light draw nothing themselves, so what is
// measured is the pass: its binds, full-screen draws, key look-ups and the
// post-effect buffer. Run on the recording back end, whose every built-in
// shader builds (the deferred shaders are not in the bundle this bench links
// against, and a shader that does not build skips its draw).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/LayerSlot.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/passes/RenderPassDeferredLighting.h"
#include "engine/graphics/passes/RenderPassForwardLighting.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/queues/RenderQueueOrderedBatch.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/recording/RecordingShaders.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"

namespace {

struct Queue : keld::RenderQueueOrderedBatch {
    explicit Queue(keld::RenderCamera* withCamera) : RenderQueueOrderedBatch("l3dOpaque", 0) {
        empty = 0;
        camera = withCamera;
    }
    void render(bool, bool) override {}
};

struct DeferredLight : keld::RenderLight {
    void countRecords(keld::LightRecordCount&) const override {}
    void writeRecords(uint8_t*&, uint8_t*&) override {}
};

struct DeferredLayer : keld::LayerSlot, keld::RenderLayer {
    DeferredLight sun;
    int lightCount() const override { return 1; }
    keld::RenderLight* light(int) override { return &sun; }
};

struct DeferredFrameBenchRun {
    keld::RenderCamera camera;
    Queue scene{&camera}, after{&camera}, top{&camera}, ui{&camera};
    DeferredLayer layer;
    std::unique_ptr<keld::KeldApplication> app;
    DeferredFrameBenchRun() {
        keld::resetDeviceValues();
        keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 1280, 720);
        for (const char* name : {"Blur", "Ssao"}) {
            keld::RecordingShaderDescription description;
            description.attributes = {keld::kAttribPosition};
            description.samplers = {{0, 0}, {1, 1}, {2, 2}, {5, 3}, {7, 4}};
            keld::registerRecordingShader(name, description);
        }
        const float t = 1.0f / std::tan(0.5236f);
        const float p[16] = {t, 0, 0, 0, 0, t, 0, 0, 0, 0, -1.0002f, -1, 0, 0, -2.0002f, 0};
        std::copy_n(p, 16, camera.projection);
        keld::graphicsInstance()->renderSettings()->fogEnabled = true;
        app = std::make_unique<keld::KeldApplication>();
        app->set3DLayer(&layer);
    }
    ~DeferredFrameBenchRun() {
        app->set3DLayer(nullptr);
        app.reset();
        keld::stopRecordingGraphics();
        keld::clearRecordingShaders();
        keld::recordingLog().clear();
        keld::graphicsCapabilities.hasFramebufferFetch = true;
    }
    void attach(keld::RenderPass& pass) {
        pass.addQueue(0, &scene);
        pass.addQueue(1, &after);
        pass.addQueue(2, &top);
        pass.addQueue(3, &ui);
    }
};

void frames(benchmark::State& state, keld::RenderPass& pass) {
    for (auto _ : state) {
        keld::recordingLog().clear();
        pass.prepare();
        pass.render();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_ForwardFrameWithBloom(benchmark::State& state) {
    DeferredFrameBenchRun run;
    {
        keld::RenderPassForwardLighting pass;
        run.attach(pass);
        pass.enableBloom();
        frames(state, pass);
    }
    for (int i = 0; i < 4; ++i) keld::graphicsInstance()->endFrame();
}
BENCHMARK(BM_ForwardFrameWithBloom);

// range(0): 1 with framebuffer fetch, 0 with the G-buffer as textures.
void BM_DeferredFrameWithAllEffects(benchmark::State& state) {
    DeferredFrameBenchRun run;
    keld::graphicsCapabilities.hasFramebufferFetch = state.range(0) != 0;
    {
        keld::RenderPassDeferredLighting pass;
        run.attach(pass);
        keld::applyDeferredBootValues(pass);
        pass.enableAmbientOcclusion();
        pass.enableBloom();
        frames(state, pass);
    }
    for (int i = 0; i < 4; ++i) keld::graphicsInstance()->endFrame();
}
BENCHMARK(BM_DeferredFrameWithAllEffects)->Arg(1)->Arg(0);

}  // namespace
