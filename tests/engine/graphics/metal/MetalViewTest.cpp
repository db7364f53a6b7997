// The Metal view on the fake: the start-up's sizes, the layer it hands the
// driver, and a resize.

#include <gtest/gtest.h>

#include "MetalFrameTestSupport.h"
#include "engine/graphics/context/BootGraphicsPrefs.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"

namespace keld {
namespace {

TEST(MetalViewTest, StartUpSizesTheLayerAndHandsItToTheDriver) {
    test::shaderLibraryBundle();
    MtlRef<RecordingMetal> metal = RecordingMetal::make();
    setPlatformMetalDevice(metal);
    setGraphicsApi(kGraphicsApiMetal, 10);
    ViewMeasure measure{375.5, 667.0, 3.0};
    MetalView view([&] { return measure; }, metal->makeLayer());
    view.startUp();
    auto& layer = static_cast<RecordingMetalLayer&>(*view.layer());
    EXPECT_EQ(layer.drawableWidth(), 1125u);
    EXPECT_EQ(layer.drawableHeight(), 2001u);
    EXPECT_EQ(layer.pixelFormat(), mtl::kPixelFormatBGRA8Unorm);
    EXPECT_TRUE(layer.framebufferOnly());
    EXPECT_EQ(layer.device(), metal.get());
    ASSERT_TRUE(GraphicsDriver_Mtl::instance());
    EXPECT_EQ(GraphicsDriver_Mtl::instance()->layer(), view.layer());
    EXPECT_EQ(screenSize().width, 1125);
    EXPECT_EQ(screenSize().height, 2001);
    // Rotated: the layer's new drawable size, and the size pending.
    measure = ViewMeasure{667.0, 375.5, 3.0};
    view.resizeSurface();
    EXPECT_EQ(layer.drawableWidth(), 2001u);
    EXPECT_EQ(layer.drawableHeight(), 1125u);
    EXPECT_EQ(pendingScreenSize().width, 2001);
    EXPECT_EQ(pendingScreenSize().height, 1125);
    shutdownGraphics();
    resetGraphicsContext();
    resetScreenMetrics();
    // The prefs this run wrote, kept in memory without a documents folder.
    resetBootGraphicsPrefs();
    setPlatformMetalDevice(nullptr);
}

}  // namespace
}  // namespace keld
