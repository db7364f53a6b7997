// A skeletal model's frame, once warm, must not touch the heap: advancing
// its animation, the pose and the bone palette; a second palette request in
// the same rendered frame is free.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "engine/files/TextureVariants.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/model/Model.h"

namespace keld {
namespace {

class ModelSkinningAllocation : public ::testing::Test {
protected:
    void SetUp() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        resetTextureFormatProbe();
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
        animation::resetAnimationSets();
        animation::loadAnimationSets();
    }
    void TearDown() override {
        deleteDeferredObjects();
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        animation::resetAnimationSets();
        stopRecordingGraphics();
        File::setResourceRoot("");
        resetTextureFormatProbe();
    }
};

TEST_F(ModelSkinningAllocation, AWarmSkeletalFrameDoesNotAllocate) {
    Model model("rig.rkm2");
    ASSERT_TRUE(model.hasSkeletalAnimation());
    model.playAnimation("walk", 0.0f);
    int frame = 1000;
    auto step = [&] {
        setRenderFrameNumber(frame++);
        model.advanceFrames(false, 1.0f / 30.0f);
        model.updateSkinning();
        model.updateSkinning();
    };
    for (int i = 0; i < 3; ++i) step();
    EXPECT_EQ(countAllocations([&] {
                  for (int i = 0; i < 10; ++i) step();
              }),
              0);
}

}  // namespace
}  // namespace keld
