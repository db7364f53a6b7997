// The 3D layer's queue keys while lighting is deferred: the fetch layout's
// G-buffer bits on the lit queues, and on the later queues while they still
// draw into the G-buffer.
#include <gtest/gtest.h>

#include <memory>

#include "engine/display/Layer3D.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/passes/RenderPassDeferredLighting.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "tests/engine/display/RecordTestSupport.h"

namespace keld {
namespace {

using testing::DisplayGraphicsTest;

class Layer3DDeferredKeys : public DisplayGraphicsTest {
protected:
    void TearDown() override {
        setLightingMode(0);
        graphics().shadowsMode = 0;
        graphics().getLightingSettings() = LightingSettings{};
        graphicsCapabilities.hasFramebufferFetch = true;
        DisplayGraphicsTest::TearDown();
    }
};

TEST_F(Layer3DDeferredKeys, FetchBitsFollowThePassAndItsEffects) {
    constexpr uint64_t kFetch = uint64_t(1) << 59;
    const struct Row {
        const char* name;
        bool fetch;
        uint8_t flags;
        int shadowsMode;
        bool occlusion, depthOfField;
        ShaderStateKey lit, after, top;
    } rows[] = {
        {"fetch, occlusion setting", true, 1, 0, false, false, {kFetch, 8 + 0x10}, {kFetch, 0x10}, {kFetch, 0x10}},
        {"fetch, shadow maps", true, 0, 2, false, false, {kFetch, 0x11}, {kFetch, 0x10}, {kFetch, 0x10}},
        {"fetch, occlusion on", true, 0, 0, true, false, {kFetch, 0}, {0, 0}, {0, 0}},
        {"fetch, depth of field", true, 0, 0, false, true, {kFetch, 0}, {kFetch, 0}, {0, 0}},
        {"textures", false, 1, 2, false, false, {0, 8}, {0, 0}, {0, 0}},
    };
    for (const Row& row : rows) {
        graphicsCapabilities.hasFramebufferFetch = row.fetch;
        auto pass = std::make_unique<RenderPassDeferredLighting>();
        setLightingMode(1);
        graphics().getLightingSettings().flags = row.flags;
        graphics().getLightingSettings().shadowCount = 0;
        graphics().shadowsMode = row.shadowsMode;
        if (row.occlusion) pass->enableAmbientOcclusion();
        if (row.depthOfField) pass->enableDepthOfField();
        Layer3D layer;
        layer.updateQueueShaderKeys();
        EXPECT_EQ(layer.queue(Layer3D::kOpaque)->key(), row.lit) << row.name;
        EXPECT_EQ(layer.queue(Layer3D::kDiscreteAlpha)->key(), row.lit) << row.name;
        EXPECT_EQ(layer.queue(Layer3D::kDlAfter)->key(), row.after) << row.name;
        EXPECT_EQ(layer.queue(Layer3D::kAlpha)->key(), row.after) << row.name;
        EXPECT_EQ(layer.queue(Layer3D::kTop)->key(), row.top) << row.name;
        setLightingMode(0);
    }
}

}  // namespace
}  // namespace keld
