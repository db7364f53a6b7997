// A steady frame of the renderer on the recording back end must not touch the
// heap: the draw phase through the application frame (begin frame, the
// layers' fill, final render with a camera and lights, transient geometry,
// quad draws with per-draw uniform buffers and uniforms, end frame).
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/app/KeldApplication.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/objects/ShaderLibrary.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

// A pass that fills geometry and draws a few quads the way later passes do.
struct DrawingPass : TestPass {
    void render() override {
        ShaderStateKey key;
        key.word0 |= kKeySkipTransform;
        KdShaderPipeline* pipeline = getBuiltinShaderPipeline(0, key, kVariantFloatPositions);
        const uint16_t units[16] = {};
        for (int i = 0; i < 10; ++i) {
            graphicsInstance()->acquireUniformBuffer();
            graphicsDriver()->applyShaderUniforms(pipeline->shader, pipeline, false);
            graphicsDriver()->bindUnitTextures(units, 16, false, nullptr, pipeline->shader);
            graphicsInstance()->drawQuad(pipeline, RenderStateRecord(kRenderStateClearDepth));
        }
    }
};

TEST(GraphicsFrameAllocation, ASteadyFrameDoesNotAllocate) {
    resetDeviceValues();
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    {
        TestLayer layer3D, layer2D;
        TestCamera camera3D, camera2D;
        TestLight lightA, lightB;
        DrawingPass pass;
        KeldApplication app;
        lightA.lightId = 1;
        lightB.lightId = 2;
        layer3D.camera = &camera3D;
        layer3D.lights = {&lightA, &lightB};
        layer2D.camera = &camera2D;
        app.set3DLayer(&layer3D);
        app.set2DLayer(&layer2D);
        pass.indexBytes = 600;
        pass.vertexBytes = 2400;
        graphicsInstance()->passChain().append(&pass);
        graphicsInstance()->setMainPass(&pass);

        // Three frames give each transient slot and ring entry its storage.
        for (int i = 0; i < 6; ++i) app.draw();
        EXPECT_EQ(countAllocations([&] { app.draw(); }), 0);
        graphicsInstance()->setMainPass(nullptr);
    }
    stopRecordingGraphics();
    recordingLog().clear();
}

}  // namespace
}  // namespace keld::testing
