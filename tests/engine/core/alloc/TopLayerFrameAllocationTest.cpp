// The top layer's frames: once warm, frames with the ping readout shown at a
// steady round trip, the pointer marker placed and a busy indicator bobbing
// allocate nothing; the readout's text is set only when the time changes.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <string>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/NetworkStatus.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer2D.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/localisation/BuiltInLabels.h"
#include "engine/localisation/Languages.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/windows/TopLayer.h"

namespace keld::testing {
namespace {

class TopLayerAllocationNetwork final : public INetworkStatus {
public:
    std::string getServiceName() const override { return "Steady Network"; }
    int getRoundTripTime() const override { return roundTrip; }
    bool isInRoom() const override { return true; }
    int roundTrip = 120;
};

TEST(TopLayerFrameAllocation, SteadyFramesWithThePingShownDoNotAllocate) {
    resetDeviceValues();
    Device::setDeviceClass(2);
    FocusManager::setGlobalNavigation(false);
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    createShaderTypes();
    registerBuiltInLabels();
    TopLayerAllocationNetwork network;
    setNetworkStatus(&network);
    {
        KeldApplication app;
        app.set2DLayer(new Layer2D());
        auto* top = new TopLayer();
        top->setDestroyWhenReplaced(true);
        app.setTopLayer(top);
        top->getBusyIndicator(true);
        const auto frame = [&] {
            app.tick();
            app.update();
            app.runDeferredDeletes();
            app.postUpdate();
            DisplayObject::flushInvalidations();
        };
        for (int i = 0; i < 3; ++i) frame();
        ASSERT_EQ(top->getPingText()->getText(), "Ping: 120");
        EXPECT_EQ(countAllocations([&] {
                      for (int i = 0; i < 20; ++i) frame();
                  }),
                  0);
    }
    setNetworkStatus(nullptr);
    resetLocalization();
    deleteDeferredObjects();
    DisplayObject::flushInvalidations();
    releaseShaderTypes();
    stopRecordingGraphics();
    recordingLog().clear();
}

}  // namespace
}  // namespace keld::testing
