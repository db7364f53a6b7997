// What a display object asks of a loaded model file every frame must not
// touch the heap: dummy, point and box queries, and acquiring and releasing
// a cached model file.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "BundleGraphicsTest.h"

#include <string>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "engine/files/TextureVariants.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/resources/model/ModelData.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "tools/stand_in_models/StandInModels.h"

namespace keld {
namespace {

class ModelQueryAllocation : public BundleGraphicsTest {};

TEST_F(ModelQueryAllocation, DummyPointAndBoxQueriesDoNotAllocate) {
    // The stand-in models with names longer than a short string, so that a
    // copy of one would show.
    const std::string lid = "lid_of_the_castle_gate_tower";
    const std::string muzzle = "muzzle_of_the_left_hand_cannon";
    auto box = standin::texturedBox();
    auto tube = standin::skinnedTube();
    box->dummyNames[0] = lid;
    tube->pointNames[0] = muzzle;
    box->finishLoad();
    tube->finishLoad();
    KeldModelCollection& b = *box;
    KeldModelCollection& t = *tube;
    float rotation[3];
    float position[3];
    float lo[3];
    float hi[3];
    EXPECT_EQ(countAllocations([&] {
                  for (float frame : {0.0f, 12.5f, 30.0f, 99.0f}) {
                      (void)b.dummyPosition(lid, frame);
                      (void)b.dummyTransform(lid, rotation, frame);
                      b.boundsAtFrame(lo, hi, frame, 2.0f);
                      t.boundsAtFrame(lo, hi, frame, 1.0f);
                  }
                  (void)b.hasAttachment(lid);
                  (void)t.hasAttachment(muzzle);
                  (void)t.pointPosition(muzzle);
                  t.pointTransform(muzzle, position, rotation);
              }),
              0);
    EXPECT_FLOAT_EQ(position[1], 1.0f) << "the queries ran";
    EXPECT_FLOAT_EQ(b.dummyPosition(lid, 0)[1], 1.0f);
}

TEST_F(ModelQueryAllocation, AcquireAndReleaseOfALoadedModelFileDoNotAllocate) {
    ModelData* box = ModelData::acquire("box.rkm2");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(countAllocations([&] {
                  ModelData::acquire("box.rkm2");
                  box->releaseUse();
              }),
              0);
    EXPECT_TRUE(box->loaded);
}

}  // namespace
}  // namespace keld
