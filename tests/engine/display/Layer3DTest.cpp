// The 3D layer's queues: selection by queue word, pass phases by lighting
// mode, shader keys from the lighting settings, and the render walk.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Layer3D.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/queues/RenderQueueRegistry.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "tests/engine/display/RecordTestSupport.h"

namespace keld {
namespace {

using testing::DisplayGraphicsTest;

class Layer3DTest : public DisplayGraphicsTest {
protected:
    void TearDown() override {
        setLightingMode(0);
        DisplayGraphicsTest::TearDown();
    }
};

struct PhaseLog : RenderPass {
    std::vector<std::pair<std::string, int>> added;
    void addQueue(int list, RenderQueue* queue) override { added.emplace_back(queue->name(), list); }
    void render() override {}
    void releaseTargets() override {}
    void resize() override {}
};

// Counts its visits; answers `enter` and asks for `revisits` more visits.
struct VisitCounter : DisplayObject {
    int visits = 0;
    bool enter = true;
    int revisits = 0;
    bool renderVisit() override {
        ++visits;
        if (revisits > 0) {
            --revisits;
            requestRevisit();
        }
        return enter;
    }
};

TEST_F(Layer3DTest, QueueWordsSelectTheirQueues) {
    Layer3D layer;
    const uint32_t slot = uint32_t(layer.layerIndex()) << 16;
    struct Row {
        uint32_t word;
        const char* queue;
    } rows[] = {
        {0, "l3dOpaque"},        {0x100, "l3dOpaque"},           {0x2040, "l3dTopWithDepthSortedMasks"},
        {0x40, "l3dTop"},        {0x80, "l3dTopUi"},             {0x28, "l3dSkyboxAlpha"},
        {0x8, "l3dSkybox"},      {0x20, "l3dAlpha"},             {0x8810, "l3dDiscreteAlphaIgnoreLighting"},
        {0x8000, "l3dDlAfter"},  {0x800, "l3dDlAfter"},          {0x10, "l3dDiscreteAlpha"},
        {0x400, "l3dOpaqueObscured"}, {0x1, "l3dBottom"},        {0x4000, "l3dOpaqueNoDepthWrite"},
        {0x1000, "l3dManualShader"},  {0x200, "l3dOpaqueFirst"}, {0x4, "l3dOrderedOpaque"},
    };
    EXPECT_EQ(renderQueueRegistry()[layer.layerIndex()].size(), size_t(Layer3D::kSelectionEntries));
    for (const Row& row : rows) {
        RenderQueue* q = findRenderQueue(slot | row.word);
        ASSERT_NE(q, nullptr) << std::hex << row.word;
        EXPECT_EQ(q->name(), row.queue) << std::hex << row.word;
    }
}

TEST_F(Layer3DTest, PhasesFollowTheLightingMode) {
    struct Row {
        const char* name;
        int mode;
        std::vector<std::pair<std::string, int>> expected;
    } rows[] = {
        {"forward",
         0,
         {{"l3dBottom", 0}, {"l3dOpaqueFirst", 0}, {"l3dOpaqueObscured", 0}, {"l3dOpaque", 0},
          {"l3dOpaqueNoDepthWrite", 0}, {"l3dOrderedOpaque", 0}, {"l3dDlAfter", 0}, {"l3dManualShader", 0},
          {"l3dSkybox", 0}, {"l3dDiscreteAlpha", 0}, {"l3dDiscreteAlphaIgnoreLighting", 0}, {"l3dSkyboxAlpha", 0},
          {"l3dAlpha", 0}, {"l3dTopWithDepthSortedMasks", 0}, {"l3dTop", 0}, {"l3dTopUi", 3}}},
        {"deferred",
         1,
         {{"l3dBottom", 0}, {"l3dOpaqueFirst", 0}, {"l3dOpaqueObscured", 0}, {"l3dOpaque", 0},
          {"l3dOpaqueNoDepthWrite", 0}, {"l3dOrderedOpaque", 0}, {"l3dDiscreteAlpha", 0}, {"l3dDlAfter", 1},
          {"l3dDiscreteAlphaIgnoreLighting", 1}, {"l3dManualShader", 1}, {"l3dSkybox", 1}, {"l3dSkyboxAlpha", 1},
          {"l3dAlpha", 1}, {"l3dTopWithDepthSortedMasks", 2}, {"l3dTop", 2}, {"l3dTopUi", 3}}},
    };
    Layer3D layer;
    for (const Row& row : rows) {
        setLightingMode(row.mode);
        PhaseLog pass;
        layer.attachQueuesToPass(&pass);
        EXPECT_EQ(pass.added, row.expected) << row.name;
    }
}

TEST_F(Layer3DTest, ShaderKeysFollowTheLightingSettings) {
    struct Row {
        const char* name;
        int shadows;
        uint64_t litSecond;
    } rows[] = {{"no shadows", 0, 3 * 8}, {"one shadow", 1, 3 * 8 + 2}, {"two shadows", 2, 3 * 8 + 6}};
    Layer3D layer;
    const ShaderStateKey topUiKey{0x55, 0x66};
    layer.queue(Layer3D::kTopUi)->setKey(topUiKey);
    for (const Row& row : rows) {
        graphics().getLightingSettings().flags = 3;
        graphics().getLightingSettings().shadowCount = row.shadows;
        layer.updateQueueShaderKeys();
        for (auto which : {Layer3D::kBottom, Layer3D::kOpaqueFirst, Layer3D::kOpaqueObscured, Layer3D::kOpaque,
                           Layer3D::kOpaqueNoDepthWrite, Layer3D::kOrderedOpaque, Layer3D::kDiscreteAlpha}) {
            EXPECT_EQ(layer.queue(which)->key(), (ShaderStateKey{0, row.litSecond}))
                << row.name << " " << layer.queue(which)->name();
        }
        for (auto which : {Layer3D::kDlAfter, Layer3D::kDiscreteAlphaIgnoreLighting, Layer3D::kManualShader,
                           Layer3D::kSkybox, Layer3D::kSkyboxAlpha, Layer3D::kAlpha,
                           Layer3D::kTopWithDepthSortedMasks, Layer3D::kTop}) {
            EXPECT_EQ(layer.queue(which)->key(), (ShaderStateKey{0, 0})) << row.name << " " << layer.queue(which)->name();
        }
        EXPECT_EQ(layer.queue(Layer3D::kTopUi)->key(), topUiKey) << row.name;
    }
    graphics().getLightingSettings() = LightingSettings{};
}

TEST_F(Layer3DTest, TheRendererEventsRefreshTheKeys) {
    Layer3D layer;
    graphics().getLightingSettings() = LightingSettings{};
    graphics().getLightingSettings().flags = 1;
    for (int event : {IGraphics::EVENT_MAIN_PASS_REPLACED, IGraphics::EVENT_AMBIENT_OCCLUSION,
                      IGraphics::EVENT_SHADOWS_CHANGED, IGraphics::EVENT_LIGHTING_QUALITY}) {
        layer.queue(Layer3D::kOpaque)->setKey(ShaderStateKey{});
        graphics().dispatchEvent(event);
        EXPECT_EQ(layer.queue(Layer3D::kOpaque)->key().word1, 8u) << event;
    }
    layer.queue(Layer3D::kOpaque)->setKey(ShaderStateKey{});
    graphics().dispatchEvent(IGraphics::EVENT_ANTI_ALIASING);
    EXPECT_EQ(layer.queue(Layer3D::kOpaque)->key().word1, 0u);
    graphics().getLightingSettings() = LightingSettings{};
}

TEST_F(Layer3DTest, TheAlphaThresholdIsTheDoubleOneThousandth) {
    struct Row {
        float alpha;
        int visits;
    } rows[] = {{0.0009f, 0}, {0.001f, 1}};
    for (const Row& row : rows) {
        Layer3D layer;
        auto* child = own(new VisitCounter());
        layer.addChild(child);
        DisplayObject::flushInvalidations();
        layer.alpha = row.alpha;
        layer.render();
        EXPECT_EQ(child->visits, row.visits) << row.alpha;
        EXPECT_EQ(graphics().currentCamera, row.visits ? layer.renderCamera() : nullptr);
        graphics().setCurrentCamera(nullptr);
        child->removeFromParent();
    }
}

TEST_F(Layer3DTest, TheWalkSkipsRefusedSubtreesAndRevisitsOnce) {
    Layer3D layer;
    auto* refusing = own(new VisitCounter());
    auto* hidden = own(new VisitCounter());
    auto* revisited = own(new VisitCounter());
    auto* after = own(new VisitCounter());
    layer.addChild(refusing);
    refusing->addChild(hidden);
    layer.addChild(revisited);
    layer.addChild(after);
    refusing->enter = false;
    revisited->revisits = 5;
    DisplayObject::flushInvalidations();
    layer.render();
    EXPECT_EQ(refusing->visits, 1);
    EXPECT_EQ(hidden->visits, 0);
    // Each request is taken back before the next visit.
    EXPECT_EQ(revisited->visits, 6);
    EXPECT_EQ(after->visits, 1);
    layer.removeAllChildren();
}

}  // namespace
}  // namespace keld
