// Screenshots in steady state allocate nothing: the request, the capture's
// read-back at the end of the pass, the scaling and the publication on the
// scene update, on the no-op GL, once a capture of the same size was made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "../GlBackEndRun.h"
#include "engine/app/Device.h"
#include "engine/core/alloc/AllocationCounter.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/framebuffers/KdFramebuffer_Gl.h"
#include "engine/graphics/gl/recording/NoopGl.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/renderer/ScreenshotController.h"

namespace keld {
namespace {

// Copies each image into memory sized once.
struct KeptShot : ReferenceObject {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(96) * 64 * 3);
    int shots = 0;
    void heard(Event* event) {
        auto* data = static_cast<DataEvent*>(event);
        const size_t bytes = size_t(data->getInt("width")) * size_t(data->getInt("height")) * 3;
        std::memcpy(pixels.data(), data->getPointer("pixels"), std::min(bytes, pixels.size()));
        ++shots;
    }
};

TEST(ScreenshotSteadyStateAllocation, CapturesOfAKeptSizeDoNotAllocate) {
    struct Row {
        const char* name;
        uint8_t format;
        int32_t width, height;
    };
    const Row rows[] = {{"equal size, RGBA8", 9, 48, 32}, {"equal size, RGB8", 8, 48, 32},
                        {"half size", 9, 24, 16}, {"enlarged", 8, 96, 64}};
    NoopGl noop(GlDeviceProfile::es30());
    noop.install();
    ASSERT_NE(test::startGlBackEnd(30), nullptr);
    setStageSize(480, 320);
    {
        std::unique_ptr<KdTexture> colour;
        std::unique_ptr<KdFramebuffer> screen(graphicsFactory()->createFramebuffer(3));
        ScreenshotController controller;
        KeptShot listener;
        graphicsEventDispatcher().addEventListener(ScreenshotController::EVENT_SCREENSHOT,
                                                   SpecificFunctor<KeptShot, Event*>(&listener, &KeptShot::heard));
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            colour.reset(graphicsFactory()->createTexture());
            colour->setup(KdTexture::kUsageRenderTarget, KdTexture::kKind2D, row.format, 48, 32, 1, 0);
            screen->setColorAttachment(0, colour.get());
            const auto frame = [&] {
                controller.request(row.width, row.height, 0, 0, 480, 320);
                screen->bindForDrawing();
                controller.beginCapture(screen.get(), 0);
                screen->finish();
                GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE);
                KdFramebuffer::setCurrent(nullptr);
            };
            for (int i = 0; i < 3; ++i) frame();
            const int before = listener.shots;
            EXPECT_EQ(countAllocations(frame), 0);
            EXPECT_GT(listener.shots, before) << "the counted frames published";
        }
        screen.reset();
        colour.reset();
    }
    test::stopGlBackEnd();
    resetDeviceValues();
}

}  // namespace
}  // namespace keld
