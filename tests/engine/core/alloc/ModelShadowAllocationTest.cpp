// A model's shadow hand-over, once warm, must not touch the heap: the caster
// jobs onto the renderer's lists, the receiver and shadow-map caster records
// into their queues, and the emptying after the frame.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "BundleGraphicsTest.h"

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/display/Layer.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "engine/files/TextureVariants.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/ShaderKeyBits.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/scene/Light.h"
#include "engine/scene/model/Model.h"

namespace keld {
namespace {

class ModelShadowAllocation : public BundleGraphicsTest {};

TEST_F(ModelShadowAllocation, AWarmHandOverDoesNotAllocate) {
    IGraphics* graphics = graphicsInstance();
    ASSERT_NE(graphics, nullptr);
    auto* scene = new Layer();
    scene->flags |= kFlagIn3DLayer;
    auto* sun = new Light(Light::Directional);
    scene->addLight(sun);
    sun->setCastsShadows(true);
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        graphics->shadowsMode = mode;
        auto* walked = new Model("box.rkm2");
        auto* listening = new Model("box.rkm2");
        for (Model* model : {walked, listening}) {
            scene->addChild(model);
            model->flags |= kFlagIn3DLayer;
            model->setCastsShadows(true, false);
            model->setReceivesShadows(true, false);
            for (RenderRecord* record : model->renderRecords) record->material.litKey = {kKeyShadowVolumetric, 0};
        }
        listening->enablePreRenderCallback();
        auto handOver = [&] {
            listening->onPreRender();
            for (Model* model : {walked, listening}) {
                for (DrawEntry& entry : model->drawEntries) {
                    model->currentDrawEntry = &entry;
                    model->submitRecordShadows(entry.record);
                }
            }
        };
        auto frame = [&] {
            handOver();
            graphics->afterFrame();
        };
        for (int i = 0; i < 3; ++i) frame();
        handOver();
        if (mode == 1) {
            EXPECT_FALSE(graphics->frameCasters.empty());
            EXPECT_FALSE(graphics->staticCasters.empty());
            EXPECT_FALSE(graphics->receiverQueue()->isEmpty());
        } else {
            EXPECT_FALSE(IGraphics::shadowCasterQueue(0)->isEmpty());
        }
        graphics->afterFrame();
        EXPECT_EQ(countAllocations([&] {
                      for (int i = 0; i < 10; ++i) frame();
                  }),
                  0);
        listening->disablePreRenderCallback();
        scene->destroyAllChildren();
        deleteDeferredObjects();
    }
    graphics->shadowsMode = 0;
    scene->destroy();
}

}  // namespace
}  // namespace keld
