#pragma once
// The test bundle as the resource root and a recording renderer at 640 x 480,
// for the allocation tests of loaded models.
#include <gtest/gtest.h>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "engine/files/TextureVariants.h"
#include "engine/graphics/recording/RecordingGraphics.h"

namespace keld {

class BundleGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        resetTextureFormatProbe();
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    }
    void TearDown() override {
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        stopRecordingGraphics();
        File::setResourceRoot("");
        resetTextureFormatProbe();
    }
};

}  // namespace keld
