// A resource whose last model goes stays loaded until the frame ends: shown
// again in the same frame it is not read again; at the frame's end it
// unloads as the last release does; released resources drop what is held.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/object/GlobalEvents.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/resources/model/ModelData.h"
#include "engine/scene/model/Model.h"
#include "StandInRigFixture.h"

namespace keld::testing {
namespace {

class ModelFrameHoldTest : public StandInRigFixture {
protected:
    static void endFrame() { GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_END); }
};

TEST_F(ModelFrameHoldTest, TheLastModelsResourceStaysLoadedUntilTheFrameEnds) {
    auto first = std::make_unique<Model>("figure.rkm2");
    ModelData* data = first->modelData;
    const KeldModelCollection* read = data->collection.get();
    ASSERT_NE(read, nullptr);
    first.reset();
    EXPECT_TRUE(data->loaded);
    EXPECT_EQ(data->useCount, 1) << "the frame's hold";

    // Shown again in the frame: the same collection, not a second read.
    auto again = std::make_unique<Model>("figure.rkm2");
    EXPECT_EQ(again->modelData, data);
    EXPECT_EQ(data->collection.get(), read);
    EXPECT_EQ(data->useCount, 2);
    endFrame();
    EXPECT_TRUE(data->loaded) << "a model still shows it";
    EXPECT_EQ(data->useCount, 1);

    again->unloadModel();
    EXPECT_TRUE(data->loaded);
    endFrame();
    EXPECT_FALSE(data->loaded);
    EXPECT_EQ(data->useCount, 0);
    endFrame();
    EXPECT_EQ(data->useCount, 0) << "released once";
}

TEST_F(ModelFrameHoldTest, OnlyTheLastOfSeveralModelsIsHeld) {
    auto a = std::make_unique<Model>("figure.rkm2");
    auto b = std::make_unique<Model>("figure.rkm2");
    ModelData* data = a->modelData;
    a.reset();
    EXPECT_EQ(data->useCount, 1);
    b.reset();
    EXPECT_EQ(data->useCount, 1);
    endFrame();
    EXPECT_FALSE(data->loaded);
    EXPECT_EQ(data->useCount, 0);
}

TEST_F(ModelFrameHoldTest, APersistentResourceIsNotHeld) {
    ModelData* data = ModelData::preload("box.rkm2");
    ASSERT_NE(data, nullptr);
    auto model = std::make_unique<Model>("box.rkm2");
    model.reset();
    EXPECT_EQ(data->useCount, 0);
    ModelData::unpersist("box.rkm2");
    EXPECT_FALSE(data->loaded);
    endFrame();
    EXPECT_EQ(data->useCount, 0);
}

TEST_F(ModelFrameHoldTest, ReleasedResourcesTakeTheHeldOnesWithThem) {
    std::make_unique<Model>("figure.rkm2").reset();
    ASSERT_NE(ModelData::find("figure.rkm2"), nullptr);
    GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
    EXPECT_EQ(ModelData::find("figure.rkm2"), nullptr);
    // Nothing held is left to release (ASan: no freed resource read).
    endFrame();
    auto model = std::make_unique<Model>("figure.rkm2");
    EXPECT_EQ(model->modelData->useCount, 1);
}

}  // namespace
}  // namespace keld::testing
