#pragma once
// Display-list tests whose objects draw through render records: the
// recording back end runs, and the objects are deleted before it stops.

#include "DisplayTestSupport.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {

class DisplayGraphicsTest : public DisplayTest {
protected:
    void SetUp() override {
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
        DisplayTest::SetUp();
    }
    void TearDown() override {
        DisplayTest::TearDown();
        stopRecordingGraphics();
        resetDeviceValues();
    }
    IGraphics& graphics() { return *graphicsInstance(); }
};

}  // namespace keld::testing
