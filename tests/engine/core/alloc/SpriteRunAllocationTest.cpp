// Frames of a 2D layer whose plain sprites are written from packed quads:
// once warm, frames with sprites moving, changing colour and stepping their
// texture region (the still ones queued again without their visits)
// allocate nothing.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <memory>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer2D.h"
#include "engine/display/LayerFrameStore.h"
#include "engine/display/sprite/Fill.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/renderer/ScreenQueuesPass.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/shader/types/ShaderTypes.h"

namespace keld::testing {
namespace {

TEST(SpriteRunAllocation, SteadyFramesOfPackedSpriteRunsDoNotAllocate) {
    resetDeviceValues();
    startRecordingGraphics(RecordingProfile::MesaEs3, 320, 240);
    createShaderTypes();
    {
        KeldApplication app;
        auto* layer = new Layer2D();
        app.set2DLayer(layer);
        std::unique_ptr<ScreenQueuesPass> pass = ScreenQueuesPass::install();
        ASSERT_NE(pass, nullptr);
        std::vector<Fill*> fills;
        for (int i = 0; i < 60; ++i) {
            auto* fill = new Fill(0x204080 + i, 6.0f, 4.0f, 1.0f);
            fill->setPosition(float(i % 20) * 8.0f, float(i / 20) * 6.0f, 0.0f);
            layer->addChild(fill);
            fills.push_back(fill);
        }
        int step = 0;
        const auto frame = [&] {
            ++step;
            for (int i = 0; i < 60; i += 7) fills[size_t(i)]->setPosition(float(step % 9), float(i), 0.0f);
            fills[20]->setColorHex(step % 2 ? 0xFF0000 : 0x00FF00, 1.0f);
            fills[30]->setTextureRegion(0.0f, 0.0f, float(1 + step % 3), 4.0f);
            app.runFrame();
        };
        for (int i = 0; i < 4; ++i) frame();
        const uint64_t before = RenderQueue::spriteQuadsWritten();
        const uint64_t kept = layer->frameStore().drawnVisitsRequeued();
        EXPECT_EQ(countAllocations([&] {
                      for (int i = 0; i < 5; ++i) frame();
                  }),
                  0);
        EXPECT_GT(RenderQueue::spriteQuadsWritten() - before, 5u * 40u) << "the sprites are written from quads";
        EXPECT_GT(layer->frameStore().drawnVisitsRequeued() - kept, 5u * 40u) << "the still ones are kept";
        ScreenQueuesPass::uninstall(pass);
    }
    deleteDeferredObjects();
    DisplayObject::flushInvalidations();
    releaseShaderTypes();
    stopRecordingGraphics();
    recordingLog().clear();
}

}  // namespace
}  // namespace keld::testing
