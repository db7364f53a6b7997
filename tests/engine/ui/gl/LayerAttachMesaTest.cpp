// A 2D layer's queues handed to the same pass twice (a scene joining the main
// pass again after a late layer) are drawn once, on Mesa (recorded as version
// 30 and 20): a half-transparent black fill over a white clear reads half
// grey, never the quarter that a second blend would leave. The main pass
// keeps its queues' batches after drawing them (as a pass into a texture
// does), so a queue listed twice would draw twice.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/display/sprite/Fill.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kLayerAttachWidth = 64, kLayerAttachHeight = 32;

struct BatchKeepingPass : ScreenQueuesPass {
    BatchKeepingPass() { releaseBatches_ = false; }
};

class LayerAttachMesaTest : public UiMesaTest {
protected:
    LayerAttachMesaTest() : UiMesaTest(kLayerAttachWidth, kLayerAttachHeight) {}

    // The centre pixel's red of the frame drawn now, the frame kept as a PNG.
    int drawCentre(const std::string& name) {
        app->runFrame();
        const Bytes pixels = readScreen(kLayerAttachWidth, kLayerAttachHeight);
        test::writeReadBackPng(pixels, kLayerAttachWidth, kLayerAttachHeight,
                               freshTestArtifact("layer_attach_" + name + "_es" + std::to_string(GetParam()) + ".png"));
        const size_t centre = (size_t(kLayerAttachHeight / 2) * kLayerAttachWidth + kLayerAttachWidth / 2) * 4;
        return pixels.size() > centre ? pixels[centre] : -1;
    }
};

INSTANTIATE_TEST_SUITE_P(Versions, LayerAttachMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(LayerAttachMesaTest, ALayerAttachedTwiceIsDrawnOnce) {
    makeLayerScene(255);
    ASSERT_NE(pass, nullptr);
    ScreenQueuesPass::uninstall(pass);
    pass = std::make_unique<BatchKeepingPass>();
    pass->setClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    IGraphics* graphics = graphicsInstance();
    ASSERT_NE(graphics, nullptr);
    graphics->passChain().append(pass.get());
    // The layer's queues join the new main pass.
    graphics->setMainPass(pass.get());
    auto* shade = new Fill(0x000000, float(kLayerAttachWidth), float(kLayerAttachHeight), 0.5f);
    layer->addChild(shade);
    EXPECT_NEAR(drawCentre("joined"), 128, 3);
    for (int times = 1; times <= 2; ++times) {
        SCOPED_TRACE(times);
        layer->attachQueuesToPass(pass.get());
        EXPECT_NEAR(drawCentre("again_" + std::to_string(times)), 128, 3);
    }
}

}  // namespace
}  // namespace keld::testing
