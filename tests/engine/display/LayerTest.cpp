// The layer's table entry and registered queues, its size and camera aim,
// the 2D layer's place at the bounds' corner, its cumulative values as a
// root, and the sky-box fog flag.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Log.h"
#include "engine/display/Layer.h"
#include "engine/display/Layer2D.h"
#include "engine/graphics/queues/RenderQueueRegistry.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/scene/Camera.h"
#include "tests/engine/display/DisplayTestSupport.h"
#include "tests/support/GraphicsDoubles.h"
#include "tests/support/LogCapture.h"

namespace keld {
namespace {

using testing::DisplayTest;

class LayerTest : public DisplayTest {
protected:
    void TearDown() override {
        setUIBounds(nullptr);
        resetDeviceValues();
        DisplayTest::TearDown();
    }
};

TEST_F(LayerTest, TakesTheFirstFreeEntry) {
    auto first = std::make_unique<Layer>();
    auto second = std::make_unique<Layer>();
    EXPECT_EQ(first->layerIndex(), 1);
    EXPECT_EQ(second->layerIndex(), 2);
    EXPECT_EQ(Layer::fromIndex(2), second.get());
    first.reset();
    EXPECT_EQ(Layer::fromIndex(1), nullptr);
    Layer again;
    EXPECT_EQ(again.layerIndex(), 1);
}

TEST_F(LayerTest, AFullTableLogsAndEntryZeroIsClearedOnlyByItsHolder) {
    std::vector<std::unique_ptr<Layer>> layers;
    for (int i = 1; i < Layer::kTableSize; ++i) layers.push_back(std::make_unique<Layer>());
    ASSERT_EQ(layers.back()->layerIndex(), Layer::kTableSize - 1);
    test::LogCapture log;
    auto overflowA = std::make_unique<Layer>();
    EXPECT_EQ(overflowA->layerIndex(), 0);
    EXPECT_EQ(log.matching("layer table full").size(), 1u);
    auto overflowB = std::make_unique<Layer>();
    EXPECT_EQ(Layer::fromIndex(0), overflowB.get());
    overflowA.reset();
    EXPECT_EQ(Layer::fromIndex(0), overflowB.get());
    // A fallback layer's queues select nothing and leave the other lists alone.
    overflowB->addRenderQueue(std::make_unique<RenderQueueUnorderedBatch>("q", 0));
    EXPECT_TRUE(renderQueueRegistry()[0].empty());
    overflowB.reset();
    EXPECT_EQ(Layer::fromIndex(0), nullptr);
}

TEST_F(LayerTest, QueuesAreRegisteredUnderTheEntryAndLeaveWithTheLayer) {
    auto layer = std::make_unique<Layer>();
    const int slot = layer->layerIndex();
    RenderQueue* a = layer->addRenderQueue(std::make_unique<RenderQueueUnorderedBatch>("a", 0));
    layer->addRenderQueue(std::make_unique<RenderQueueUnorderedBatch>("b", 0x40));
    EXPECT_EQ(findRenderQueue(uint32_t(slot) << 16), a);
    EXPECT_EQ(layer->getRenderQueues().size(), 2u);
    layer.reset();
    EXPECT_TRUE(renderQueueRegistry()[slot].empty());
    EXPECT_EQ(findRenderQueue(uint32_t(slot) << 16), nullptr);
}

TEST_F(LayerTest, SizeAimsTheCameraAtTheScreenOrItsOwnViewport) {
    setDeviceScreenSize(800, 600, true);
    struct Row {
        const char* name;
        bool ownViewport;
        float expectedWidth, expectedHeight;
    } rows[] = {{"screen", false, screenWidth(), screenHeight()}, {"own viewport", true, 300.0f, 200.0f}};
    for (const Row& row : rows) {
        Layer layer;
        Camera camera(&layer);
        layer.camera = &camera;
        if (row.ownViewport) layer.useOwnViewport();
        layer.setFixedSize(300.0f, 200.0f);
        EXPECT_FALSE(layer.followsScreenSize()) << row.name;
        EXPECT_EQ(layer.width, 300.0f) << row.name;
        EXPECT_EQ(layer.height, 200.0f) << row.name;
        EXPECT_EQ(camera.viewWidth(), row.expectedWidth) << row.name;
        EXPECT_EQ(camera.viewHeight(), row.expectedHeight) << row.name;
        layer.camera = nullptr;
    }
}

TEST_F(LayerTest, FollowsTheUIBoundsAtEveryResize) {
    testing::TestUIBounds bounds;
    bounds.w = 400.0f;
    bounds.h = 300.0f;
    setUIBounds(&bounds);
    setDeviceScreenSize(800, 600, true);
    Layer layer;
    EXPECT_EQ(layer.width, screenWidth());
    layer.followScreenSize();
    EXPECT_EQ(layer.width, 400.0f);
    bounds.w = 500.0f;
    GlobalEvents::dispatchEvent(GlobalEvents::SCREEN_RESIZED);
    EXPECT_EQ(layer.width, 500.0f);
    layer.stopFollowingScreenSize();
    bounds.w = 600.0f;
    GlobalEvents::dispatchEvent(GlobalEvents::SCREEN_RESIZED);
    EXPECT_EQ(layer.width, 500.0f);
    EXPECT_TRUE(layer.isLandscape());
    layer.setFixedSize(10.0f, 10.0f);
    EXPECT_TRUE(layer.isLandscape());
    EXPECT_FALSE(layer.isPortrait());
}

TEST_F(LayerTest, A2DLayerGoesBackToTheBoundsCornerAtEveryResize) {
    struct CornerBounds : testing::TestUIBounds {
        float cornerX = 0.0f, cornerY = 0.0f, uiScale = 1.0f;
        float getX() const override { return cornerX; }
        float getY() const override { return cornerY; }
        float scale() const override { return uiScale; }
    };
    CornerBounds bounds;
    bounds.w = 400.0f;
    bounds.h = 300.0f;
    setUIBounds(&bounds);
    Layer2D layer;
    EXPECT_EQ(layer.x, 0.0f);
    // New insets: the corner in UI units, placed in stage units.
    bounds.cornerX = 48.0f;
    bounds.cornerY = 16.0f;
    bounds.uiScale = 2.0f;
    bounds.w = 350.0f;
    GlobalEvents::dispatchEvent(GlobalEvents::SCREEN_RESIZED);
    EXPECT_EQ(layer.x, 96.0f);
    EXPECT_EQ(layer.y, 32.0f);
    EXPECT_EQ(layer.scaleX, 2.0f);
    EXPECT_EQ(layer.width, 350.0f);
    // A layer of a fixed size stays where it is.
    layer.setFixedSize(10.0f, 10.0f);
    bounds.cornerX = 0.0f;
    GlobalEvents::dispatchEvent(GlobalEvents::SCREEN_RESIZED);
    EXPECT_EQ(layer.x, 96.0f);
}

TEST_F(LayerTest, CumulativeValuesOfARoot) {
    struct Row {
        const char* name;
        float sx, sy, sz, alpha;
        float scale;
        int alphaByte;
        bool onThread;
    } rows[] = {
        {"smallest axis", 2.0f, 0.5f, 1.0f, 1.0f, 0.5f, 255, true},
        {"zero axis", 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 255, false},
        {"negative axis", -3.0f, 2.0f, 4.0f, 0.5f, 2.0f, 127, true},
        {"faint", 1.0f, 1.0f, 1.0f, 0.01f, 1.0f, 0, false},
    };
    for (const Row& row : rows) {
        Layer layer;
        layer.setScale(row.sx, row.sy, row.sz);
        layer.alpha = row.alpha;
        layer.updateCumulativeRoot();
        EXPECT_EQ(layer.cumulativeScale, row.scale) << row.name;
        EXPECT_EQ(layer.alphaByte, row.alphaByte) << row.name;
        EXPECT_EQ((layer.flags & kFlagVisibleThread) != 0, row.onThread) << row.name;
    }
}

TEST_F(LayerTest, ConversionsUndoEachOther) {
    Layer layer;
    layer.setPosition(10.0f, 20.0f, 30.0f);
    layer.setScale(2.0f, 4.0f, 0.5f);
    const Vector3 screen = layer.layerToScreen3D(1.0f, 2.0f, 4.0f);
    EXPECT_EQ(screen.x, 12.0f);
    EXPECT_EQ(screen.y, 28.0f);
    EXPECT_EQ(screen.z, 32.0f);
    const Vector2 back = layer.screenToLayer(12.0f, 28.0f);
    EXPECT_EQ(back.x, 1.0f);
    EXPECT_EQ(back.y, 2.0f);
}

TEST_F(LayerTest, ASkyBoxIgnoringFogKeepsTheFarDistance) {
    Layer layer;
    Camera camera(&layer);
    layer.camera = &camera;
    camera.setFarDistance(900.0f);
    const float fogEnd = camera.effectiveViewDistance();
    DisplayObject* box = make();
    layer.addSkyBox(box);
    EXPECT_FALSE(layer.skyBoxIgnoresFog());
    EXPECT_EQ(camera.effectiveViewDistance(), fogEnd);
    box->ignoresFog = 1;
    layer.refreshSkyBoxFlag();
    EXPECT_TRUE(layer.skyBoxIgnoresFog());
    EXPECT_EQ(camera.effectiveViewDistance(), 900.0f);
    layer.removeSkyBox(box);
    EXPECT_FALSE(layer.skyBoxIgnoresFog());
    EXPECT_EQ(camera.effectiveViewDistance(), fogEnd);
    layer.camera = nullptr;
}

struct CompleteListener : ReferenceObject {
    int heard = 0;
    void onEvent(Event* event) { heard += event->type == 0 ? 1 : 100; }
};

TEST_F(LayerTest, DispatchCompleteSendsEventZero) {
    Layer layer;
    CompleteListener listener;
    layer.addEventListener(0, SpecificFunctor(&listener, &CompleteListener::onEvent));
    layer.dispatchComplete();
    EXPECT_EQ(listener.heard, 1);
}

}  // namespace
}  // namespace keld
