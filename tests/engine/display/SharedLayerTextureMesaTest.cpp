// The application's own 3D layer requested into a texture on Mesa
// (recorded as version 30): its queues stand in the renderer's forward pass
// and in the request's pass in the same frame. Both draw them: the picture
// written to the documents folder and the screen each show the layer's red
// upper half, once (a half-transparent red drawn twice would be brighter).
// The layer is filled once in the frame: the request fills it, and the
// application's fill finds it filled.
// The pictures are copied to the test artifacts for a look.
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
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/scene/Camera.h"
#include "support/GlTestSupport.h"
#include "support/TestArtifacts.h"
#include "support/TestFolder.h"

namespace keld::testing {
namespace {

constexpr int kSharedLayerTextureMesaWidth = 48, kSharedLayerTextureMesaHeight = 32;

// A fill that counts the render walk's visits.
struct CountedFill : Fill {
    using Fill::Fill;
    bool renderVisit() override {
        ++visits;
        return Fill::renderVisit();
    }
    int visits = 0;
};

class SharedLayerTextureMesaTest : public ResourceMesaTest {
protected:
    void beforeGraphics() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        test::useDrawableSize(kSharedLayerTextureMesaWidth, kSharedLayerTextureMesaHeight);
        documents = freshTestFolder("keld_shared_rtt");
        File::setDocumentsDirectory(documents.string());
    }
    void releaseResources() override {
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

    std::filesystem::path documents;
    KeldApplication* app = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Versions, SharedLayerTextureMesaTest, ::testing::Values(30), versionName);

TEST_P(SharedLayerTextureMesaTest, TheTextureAndTheScreenBothShowTheLayerOnce) {
    createShaderTypes();
    app = new KeldApplication();
    auto* layer = new Layer3D();
    layer->camera->setPortraitFieldOfView(false);
    layer->followScreenSize();
    // Half-transparent red over the upper half, one unit per pixel.
    auto* fill = new CountedFill(0xFF0000, float(kSharedLayerTextureMesaWidth), float(kSharedLayerTextureMesaHeight) / 2, 0.5f);
    fill->setPosition(0.0f, float(kSharedLayerTextureMesaHeight) / 2, 0.0f);
    fill->setIgnoreLighting(true);
    fill->setIgnoreFogRecursive(true, false);
    layer->addChild(fill);
    app->set3DLayer(layer);
    attachLayerQueues(graphicsInstance()->mainPass());

    TextureData* target = TextureData::getOrCreate("shared_layer_picture");
    ASSERT_TRUE(target->makeRenderTarget(kSharedLayerTextureMesaWidth, kSharedLayerTextureMesaHeight));
    target->setRenderClearColor(0, 0, 0, 1.0f);
    target->requestRenderToTexture(LayerTextureSource::of(layer), "Shared.png", false);
    app->runFrame();
    EXPECT_FALSE(target->renderRequest().pending);
    EXPECT_EQ(fill->visits, 1) << "the layer is filled once in the frame";
    // The next frame without a request fills it as every frame does.
    app->runFrame();
    EXPECT_EQ(fill->visits, 2);
    const Bytes screen = readScreen(kSharedLayerTextureMesaWidth, kSharedLayerTextureMesaHeight);
    test::writeReadBackPng(screen, kSharedLayerTextureMesaWidth, kSharedLayerTextureMesaHeight, freshTestArtifact("shared_layer_screen.png"));

    const std::filesystem::path file = documents / "Shared.png";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::filesystem::copy_file(file, freshTestArtifact("shared_layer_texture.png"));
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0, channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w,
                                             &h, &channels, 3);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(w, kSharedLayerTextureMesaWidth);
    ASSERT_EQ(h, kSharedLayerTextureMesaHeight);
    // Half of full red over black, once: 127 or 128.
    for (int x : {0, kSharedLayerTextureMesaWidth / 2, kSharedLayerTextureMesaWidth - 1}) {
        // The file's rows run top first, the screen's bottom first.
        for (int row : {1, kSharedLayerTextureMesaHeight / 4}) {
            SCOPED_TRACE(::testing::Message() << "column " << x << ", row " << row << " from the top");
            EXPECT_NEAR(decoded[(size_t(row) * size_t(w) + size_t(x)) * 3], 128, 2) << "in the texture";
            EXPECT_NEAR(screen[(size_t(kSharedLayerTextureMesaHeight - 1 - row) * kSharedLayerTextureMesaWidth + size_t(x)) * 4], 128, 2) << "on the screen";
        }
        const int below = kSharedLayerTextureMesaHeight - 2;
        EXPECT_EQ(decoded[(size_t(below) * size_t(w) + size_t(x)) * 3], 0) << "the texture's lower half";
        EXPECT_EQ(screen[(size_t(kSharedLayerTextureMesaHeight - 1 - below) * kSharedLayerTextureMesaWidth + size_t(x)) * 4], 0) << "the screen's lower half";
    }
    stbi_image_free(decoded);
}

}  // namespace
}  // namespace keld::testing
