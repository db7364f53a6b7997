// Lists' frames: once warm, ten lists of 200 items standing still, and the
// same lists flinging (the content moved every frame, items hidden at the
// edges, the clip rectangle followed), allocate nothing.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer2D.h"
#include "engine/display/sprite/Fill.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"

namespace keld::testing {
namespace {

TEST(ListFrameAllocation, IdleAndScrollingFramesDoNotAllocate) {
    resetDeviceValues();
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    createShaderTypes();
    {
        KeldApplication app;
        auto* layer = new Layer2D();
        app.set2DLayer(layer);
        List* lists[10];
        for (int l = 0; l < 10; ++l) {
            auto* list = new List(0, 60.0f, 300.0f);
            for (int i = 0; i < 200; ++i) list->addItem(new Fill(0x336699, 60.0f, 20.0f, 1.0f), false);
            list->layout();
            list->setPosition(float(l) * 64.0f, 0.0f, 0.0f);
            list->setHideOutsideItems(l % 2 == 0);
            layer->addChild(list);
            lists[l] = list;
        }
        const auto frame = [&] {
            app.tick();
            app.update();
            app.runDeferredDeletes();
            app.postUpdate();
            DisplayObject::flushInvalidations();
        };
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_EQ(countAllocations([&] {
                      for (int i = 0; i < 10; ++i) frame();
                  }),
                  0);

        for (List* list : lists) list->setVelocity(0.0f, 20.0f);
        frame();
        const float before = lists[0]->getScrollY();
        EXPECT_EQ(countAllocations([&] {
                      for (int i = 0; i < 10; ++i) frame();
                  }),
                  0);
        EXPECT_GT(lists[0]->getScrollY(), before + 100.0f);
        EXPECT_NE(lists[0]->getLayout()->clipRect.width, 0);
    }
    deleteDeferredObjects();
    DisplayObject::flushInvalidations();
    releaseShaderTypes();
    stopRecordingGraphics();
    recordingLog().clear();
}

}  // namespace
}  // namespace keld::testing
