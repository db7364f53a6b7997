// The test pattern stands in for the renderer's lighting pass: it takes that
// pass's place in the chain and as main pass, and gives both back to the
// lighting pass of the moment when it goes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/TextureVariants.h"
#include "platform/linux/TestPatternPass.h"
#include "support/GraphicsDoubles.h"

namespace keld::linux_platform {
namespace {

using keld::testing::RecordingGraphicsTest;
using keld::testing::TestPass;

std::vector<std::string> chainNames(IGraphics& g) {
    std::vector<std::string> names;
    for (RenderPass* p = g.passChain().first(); p; p = p->nextPass()) names.push_back(p->name);
    return names;
}

RenderPass* makeDeferred(IGraphics&) { return new TestPass("deferred"); }

class TestPatternPlace : public RecordingGraphicsTest {
protected:
    void TearDown() override {
        IGraphics::setDeferredLightingPassCreator(nullptr);
        Device::setInstance(nullptr);
        resetTextureFormatProbe();
        RecordingGraphicsTest::TearDown();
    }
};

TEST_F(TestPatternPlace, TakesTheLightingPassPlaceAndGivesItBack) {
    IGraphics& g = graphics();
    TestPass after("after");
    g.passChain().append(&after);
    RenderPass* forward = g.mainPass();
    std::unique_ptr<TestPatternPass> pattern = TestPatternPass::install();
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(g.mainPass(), pattern.get());
    EXPECT_EQ(chainNames(g), (std::vector<std::string>{"TestPatternPass", "after"}));
    TestPatternPass::uninstall(pattern);
    EXPECT_EQ(g.mainPass(), forward);
    EXPECT_EQ(chainNames(g), (std::vector<std::string>{"RenderPassForwardLighting", "after"}));
    g.passChain().remove(&after);
}

TEST_F(TestPatternPlace, GivesThePlaceToTheLightingPassThatReplacedTheOneAside) {
    Device device;
    device.ramMB = 1024;
    device.gpuPower = 5;
    Device::setInstance(&device);
    // Compressed textures count as usable until a bundle is probed.
    resetTextureFormatProbe();
    IGraphics::setDeferredLightingPassCreator(&makeDeferred);
    IGraphics& g = graphics();
    std::unique_ptr<TestPatternPass> pattern = TestPatternPass::install();
    RenderPass* deferred = g.useDeferredLighting();
    ASSERT_NE(deferred, nullptr);
    EXPECT_EQ(g.mainPass(), pattern.get()) << "the pattern stays on screen";
    EXPECT_EQ(chainNames(g), std::vector<std::string>{"TestPatternPass"});
    TestPatternPass::uninstall(pattern);
    EXPECT_EQ(g.mainPass(), deferred);
    EXPECT_EQ(chainNames(g), std::vector<std::string>{"deferred"});
}

}  // namespace
}  // namespace keld::linux_platform
