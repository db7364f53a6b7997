// A steady-state frame of the deferred pass with fog, a light, occlusion,
// bloom and depth of field allocates nothing, in both layouts, on the
// recording back end.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/app/KeldApplication.h"
#include "engine/core/alloc/AllocationCounter.h"
#include "engine/graphics/passes/RenderPassDeferredLighting.h"
#include "engine/graphics/queues/RenderQueueOrderedBatch.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

struct FilledQueue : RenderQueueOrderedBatch {
    explicit FilledQueue(RenderCamera* withCamera) : RenderQueueOrderedBatch("l3dOpaque", 0) {
        empty = 0;
        camera = withCamera;
    }
    void render(bool, bool) override { recordingLog().add(RecOp::DriverDrawCommand, {0, 0}); }
};

class DeferredFrameAllocation : public RecordingGraphicsTest {};

TEST_F(DeferredFrameAllocation, ASteadyFrameWithAllEffectsAllocatesNothing) {
    ASSERT_EQ(countAllocations(allocateOnce), 100);  // the counter works
    for (const char* name : {"Blur", "Ssao"}) {
        RecordingShaderDescription description;
        description.attributes = {kAttribPosition};
        description.samplers = {{0, 0}, {1, 1}, {2, 2}, {5, 3}, {7, 4}};
        registerRecordingShader(name, description);
    }
    graphics().renderSettings()->fogEnabled = true;
    TestCamera camera;
    const float t = 1.0f / std::tan(0.5236f);
    const float p[16] = {t, 0, 0, 0, 0, t, 0, 0, 0, 0, -1.0002f, -1, 0, 0, -2.0002f, 0};
    std::copy_n(p, 16, camera.projection);
    KeldApplication app;
    TestLayer layer;
    TestLight light;
    layer.lights = {&light};
    app.set3DLayer(&layer);
    for (bool fetch : {true, false}) {
        graphicsCapabilities.hasFramebufferFetch = fetch;
        FilledQueue scene(&camera), after(&camera), top(&camera), ui(&camera);
        auto pass = std::make_unique<RenderPassDeferredLighting>();
        pass->addQueue(0, &scene);
        pass->addQueue(1, &after);
        pass->addQueue(2, &top);
        pass->addQueue(3, &ui);
        applyDeferredBootValues(*pass);
        pass->enableAmbientOcclusion();
        pass->enableBloom();
        auto frame = [&] {
            recordingLog().clear();
            pass->prepare();
            pass->render();
        };
        frame();
        frame();
        EXPECT_EQ(countAllocations(frame), 0) << "fetch " << fetch;
        pass.reset();
    }
    app.set3DLayer(nullptr);
    graphicsCapabilities.hasFramebufferFetch = true;
}

}  // namespace
}  // namespace keld::testing
