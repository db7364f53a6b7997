// A 3D layer's steady frame must not touch the heap: the active-light
// rebuild, the walk with each drawable's queue selection and submission
// (mixed queue words and draw orders, so nested queues come and go), and
// clearRenderQueues.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/app/Device.h"
#include "engine/core/object/Object.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/scene/Light.h"

namespace keld {
namespace {

struct Drawable : DisplayObject {
    Drawable(uint32_t word, int32_t order, int slot) {
        flags |= kFlagDrawable;
        RenderRecord* record = addRenderRecord();
        record->material.queueWord = word;
        record->material.setLayerSlot(uint32_t(slot));
        // Blending comes from the material, not from the word alone.
        if (word & 0x20) record->material.setColor(0xFFFFFF80u);
        drawOrder = order;
    }
    bool prepareRenderRecord(RenderRecord* record) override {
        record->material.updateRenderQueue();
        return true;
    }
    void submitRenderRecord(RenderRecord* record) override { record->submit(drawOrder, layer); }
};

TEST(LayerFrameAllocation, ASteadyThreeDLayerFrameDoesNotAllocate) {
    resetDeviceValues();
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    createShaderTypes();
    {
        Layer3D layer;
        const uint32_t words[] = {0, 0x200, 0x4000, 0x4, 0x1, 0x10, 0x20, 0x40, 0x2040, 0x8, 0x8000, 0x400, 0x1000};
        for (int g = 0; g < 10; ++g) {
            auto* group = new DisplayObject();
            layer.addChild(group);
            for (int i = 0; i < 30; ++i) {
                const int n = g * 30 + i;
                group->addChild(new Drawable(words[n % 13], n % 3 == 0 ? -1 : n % 7, layer.layerIndex()));
            }
        }
        for (int i = 0; i < 20; ++i) {
            auto* light = new Light(Light::Point);
            light->priority = (i * 7) % 5;
            layer.addLight(light);
        }
        DisplayObject::flushInvalidations();
        auto frame = [&] {
            layer.render();
            layer.clearRenderQueues();
        };
        for (int i = 0; i < 3; ++i) frame();
        // The frame fills the queues it is meant to.
        layer.render();
        EXPECT_EQ(layer.lightCount(), 20);
        EXPECT_EQ(layer.nestedQueueCount(), 7);
        for (auto which : {Layer3D::kOpaque, Layer3D::kTop, Layer3D::kAlpha, Layer3D::kOpaqueObscured}) {
            EXPECT_FALSE(layer.queue(which)->isEmpty()) << which;
        }
        layer.clearRenderQueues();
        EXPECT_EQ(countAllocations(frame), 0);
    }
    deleteDeferredObjects();
    releaseShaderTypes();
    stopRecordingGraphics();
    recordingLog().clear();
}

}  // namespace
}  // namespace keld
