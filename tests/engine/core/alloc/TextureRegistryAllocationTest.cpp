// What display objects do with textures every frame must not touch the heap:
// registry look-ups (names longer than a short string included), acquiring
// and releasing a loaded texture, atlas frame look-ups and the registry's
// POST_UPDATE listener.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "engine/files/PngCodec.h"
#include "engine/files/TextureVariants.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/resources/texture/AtlasFrames.h"
#include "engine/resources/texture/TextureData.h"

namespace keld {
namespace {

TEST(TextureRegistryAllocation, LookUpsAcquireReleaseAndPostUpdateDoNotAllocate) {
    const std::string root = std::filesystem::temp_directory_path() / ("keld_texalloc_" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    const std::vector<uint8_t> pixels(8 * 8 * 3, 90);
    const std::vector<uint8_t> png = encodePng(pixels.data(), 8, 8, false);
    const std::string name = "interface_button_background";  // longer than a short string
    File::writeFile(root + "/" + name + ".png", png.data(), int32_t(png.size()), false);
    File::setResourceRoot(root);
    resetTextureFormatProbe();
    resetDeviceValues();
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    {
        TextureData* texture = TextureData::acquire(name);
        ASSERT_NE(texture, nullptr);
        registerAtlasFrame("interface_button_background_pressed", name, 64, 32, 8, 8, 2);
        TextureData::renderTargetTextures().push_back(texture);

        const std::string path = "ui/interface_button_background.png";
        EXPECT_EQ(TextureData::find(path), texture);
        EXPECT_EQ(countAllocations([&] { (void)TextureData::find(path); }), 0) << "find";
        EXPECT_EQ(countAllocations([&] {
                      TextureData::acquire(path);
                      texture->release();
                  }),
                  0)
            << "acquire and release";
        EXPECT_EQ(countAllocations([] { (void)findAtlasFrame("interface_button_background_pressed"); }), 0)
            << "findAtlasFrame";
        EXPECT_EQ(countAllocations([] { GlobalEvents::dispatchEvent(GlobalEvents::POST_UPDATE); }), 0)
            << "POST_UPDATE";
        EXPECT_TRUE(texture->isReady());

        TextureData::renderTargetTextures().clear();
        GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
    }
    stopRecordingGraphics();
    File::setResourceRoot("");
    resetTextureFormatProbe();
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace keld
