// A layer drawn into a texture on Mesa (recorded as version 30 and 20): a 3D
// layer outside the application's slots, one unit per pixel from the
// bottom left, whose top half
// is a red fill, is requested into a render
// target with a ".png" name. The application's frame draws it once; the
// picture in the documents folder has the target's size, red first rows and
// the clear colour in the last ones (upright), and the layer is destroyed when asked. A
// second fill in the lower half, batched with the first, shows its own colour
// there. The pictures are copied to the test artifacts for a look.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/Layer3D.h"
#include "engine/display/LayerTextureSource.h"
#include "engine/display/sprite/Fill.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/scene/Camera.h"
#include "support/TestArtifacts.h"
#include "support/TestFolder.h"

namespace keld::testing {
namespace {

constexpr int kLayerTextureMesaWidth = 48, kLayerTextureMesaHeight = 32;

class LayerTextureMesaTest : public ResourceMesaTest {
protected:
    void beforeGraphics() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        test::useDrawableSize(kLayerTextureMesaWidth, kLayerTextureMesaHeight);
        // The process's own: another test process writes its picture too.
        documents = freshTestFolder("keld_rtt_" + std::to_string(GetParam()));
        File::setDocumentsDirectory(documents.string());
    }
    void releaseResources() override {
        delete layer.get();
        delete app;
        app = nullptr;
        GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
        DisplayObject::flushInvalidations();
        releaseShaderTypes();
    }
    void afterGraphics() override {
        File::setDocumentsDirectory("");
        File::setResourceRoot("");
        std::filesystem::remove_all(documents);
    }

    static Fill* fill(int32_t colour, float y) {
        auto* f = new Fill(colour, float(kLayerTextureMesaWidth), float(kLayerTextureMesaHeight) / 2, 1.0f);
        f->setPosition(0.0f, y, 0.0f);
        f->setIgnoreLighting(true);
        f->setIgnoreFogRecursive(true, false);
        return f;
    }

    std::filesystem::path documents;
    KeldApplication* app = nullptr;
    TypedReference<Layer3D> layer;
};

INSTANTIATE_TEST_SUITE_P(Versions, LayerTextureMesaTest, ::testing::Values(30, 20), versionName);

// Each case: the fills drawn (colour, bottom edge in pixels) and what the
// picture's top and bottom halves show. Two fills share one queue and its
// batch.
struct PictureCase {
    const char* name;
    std::vector<std::pair<int32_t, float>> fills;
    std::vector<int> top, bottom;
};

TEST_P(LayerTextureMesaTest, ALayerOfFillsGivesAnUprightPicture) {
    const std::vector<PictureCase> cases = {
        // In pixels from the bottom left: the upper half; the lower half
        // keeps the pass's clear colour.
        {"red_top_half", {{0xFF0000, float(kLayerTextureMesaHeight) / 2}}, {255, 0, 0}, {0, 0, 0}},
        {"two_fills", {{0xFF0000, float(kLayerTextureMesaHeight) / 2}, {0x00C040, 0.0f}}, {255, 0, 0}, {0, 192, 64}},
    };
    createShaderTypes();
    app = new KeldApplication();
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* drawn = new Layer3D();
        layer.reset(drawn);
        drawn->camera->setPortraitFieldOfView(false);
        drawn->followScreenSize();
        for (const auto& [colour, y] : c.fills) drawn->addChild(fill(colour, y));

        TextureData* target = TextureData::getOrCreate("layer_picture");
        ASSERT_TRUE(target->makeRenderTarget(kLayerTextureMesaWidth, kLayerTextureMesaHeight));
        target->requestRenderToTexture(LayerTextureSource::of(drawn), "Picture.png", true);
        app->runFrame();
        EXPECT_FALSE(target->renderRequest().pending);
        app->runFrame();  // the deferred deletion
        EXPECT_EQ(layer.get(), nullptr) << "destroyed once drawn";

        const std::filesystem::path file = documents / "Picture.png";
        ASSERT_TRUE(std::filesystem::exists(file));
        std::filesystem::copy_file(file, freshTestArtifact("render_to_texture_" + std::string(c.name) + "_Es" +
                                                           std::to_string(GetParam()) + ".png"));
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int w = 0, h = 0, channels = 0;
        stbi_uc* decoded = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()),
                                                 &w, &h, &channels, 3);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(w, kLayerTextureMesaWidth);
        EXPECT_EQ(h, kLayerTextureMesaHeight);
        auto pixel = [&](int x, int y) {
            const stbi_uc* p = decoded + (size_t(y) * size_t(w) + size_t(x)) * 3;
            return std::vector<int>{p[0], p[1], p[2]};
        };
        for (int x : {0, kLayerTextureMesaWidth / 2, kLayerTextureMesaWidth - 1}) {
            for (int y : {0, 1, kLayerTextureMesaHeight / 2 - 2}) EXPECT_EQ(pixel(x, y), c.top) << x << ", " << y;
            for (int y : {kLayerTextureMesaHeight / 2 + 1, kLayerTextureMesaHeight - 1}) EXPECT_EQ(pixel(x, y), c.bottom) << x << ", " << y;
        }
        stbi_image_free(decoded);
        in.close();
        std::filesystem::remove(file);
    }
}

}  // namespace
}  // namespace keld::testing
