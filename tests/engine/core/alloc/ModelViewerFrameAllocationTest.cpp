// A model viewer's idle frames through the application's frame: once its
// idle timer is armed, the frames that wait for the automatic turn and the
// frames that turn the model (the tilt returning to rest) allocate nothing.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer2D.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/scene/primitive/Box.h"
#include "engine/ui/viewer/ModelViewer.h"

namespace keld::testing {
namespace {

TEST(ModelViewerFrameAllocation, IdleAndTurningFramesDoNotAllocate) {
    resetDeviceValues();
    resetFrameClock();
    startRecordingGraphics(RecordingProfile::MesaEs3, 480, 320);
    createShaderTypes();
    {
        KeldApplication app;
        auto* layer = new Layer2D();
        app.set2DLayer(layer);
        auto* viewer = new ModelViewer();
        viewer->setChildColorAlpha(ModelViewer::kHitAreaId, 0xFF0000, 0.0f, 200.0f, 200.0f);
        auto* box = new Box("", Box::kUvTiled, false, 1.0f, 1.0f, 1.0f);
        box->setScale(40.0f, 40.0f, 40.0f);
        viewer->setModel(box, true);
        viewer->setAutoRotate(true, 2.0f);
        viewer->setRotationX(20.0f, 0.0f);
        layer->addChild(viewer);
        const auto frame = [&] {
            app.tick();
            app.update();
            app.runDeferredDeletes();
            app.postUpdate();
            DisplayObject::flushInvalidations();
        };
        // Past the flash; the idle timer armed on the first frame.
        for (int i = 0; i < 10; ++i) frame();
        ASSERT_TRUE(viewer->idleArmed);
        ASSERT_FALSE(viewer->autoRotating);
        EXPECT_EQ(countAllocations([&] { frame(); }), 0);

        for (int i = 0; i < 60; ++i) frame();
        ASSERT_TRUE(viewer->autoRotating);
        const float turn = viewer->getRotationY();
        EXPECT_EQ(countAllocations([&] { frame(); }), 0);
        EXPECT_GT(viewer->getRotationY(), turn + 50.0f);
        EXPECT_FLOAT_EQ(viewer->getRotationX(), 0.0f);
    }
    globalDelayObject().cancelAll();
    deleteDeferredObjects();
    DisplayObject::flushInvalidations();
    releaseShaderTypes();
    stopRecordingGraphics();
    recordingLog().clear();
    resetFrameClock();
}

}  // namespace
}  // namespace keld::testing
