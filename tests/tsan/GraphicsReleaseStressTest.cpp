// A loader thread makes, uploads and releases textures while the game thread
// runs frames on the recording back end: creation under the graphics lock,
// releases through the rings' own locks, frees in the frame's endFrame.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/app/Device.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace {

TEST(GraphicsReleaseStress, LoaderReleasesWhileFramesRun) {
    keld::resetDeviceValues();
    keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 320, 240);
    keld::IGraphics* graphics = keld::graphicsInstance();
    // The driver's own textures and the lighting pass's targets.
    const size_t kept = keld::KdTexture::registry().liveCount();
    constexpr int kTextures = 2000;
    std::atomic<bool> loaderDone{false};
    std::atomic<int> made{0};

    std::thread loader([&] {
        uint8_t pixels[16 * 16 * 4] = {};
        for (int i = 0; i < kTextures; ++i) {
            keld::KdTexture* texture;
            {
                keld::GraphicsLockGuard hold;
                texture = keld::graphicsFactory()->createTexture();
                texture->setup(keld::KdTexture::kUsageSampled, keld::KdTexture::kKind2D, 9, 16, 16, 1, 0);
            }
            texture->upload(pixels, 0, 0, 0, 0);  // takes the graphics lock itself
            made.fetch_add(1);
            graphics->releaseTexture(texture);
        }
        loaderDone = true;
    });

    int frames = 0;
    while (!loaderDone || frames < 10) {
        graphics->beginFrame(0.016f);
        keld::GraphicsLockGuard hold;
        graphics->finalRender();
        graphics->endFrame();
        ++frames;
    }
    loader.join();
    for (int i = 0; i < 3; ++i) {
        keld::GraphicsLockGuard hold;
        graphics->endFrame();
    }
    EXPECT_EQ(made.load(), kTextures);
    // Only the textures made before the loader are left.
    EXPECT_EQ(keld::KdTexture::registry().liveCount(), kept);
    keld::stopRecordingGraphics();
    EXPECT_EQ(keld::KdTexture::registry().liveCount(), 0u);
    keld::recordingLog().clear();
}

}  // namespace
