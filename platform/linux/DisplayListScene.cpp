#include "platform/linux/DisplayListScene.h"

#include <cstdio>
#include <memory>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/display/Layer3D.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/files/PngCodec.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "engine/graphics/renderer/ScreenQueuesPass.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/scene/Camera.h"

namespace keld::linux_platform {

namespace {

using L = DisplayListSceneLayout;

SceneTexture makeTexture(const char* file, int32_t width, int32_t height) {
    SceneTexture t;
    t.file = file;
    t.width = width;
    t.height = height;
    t.rgba.assign(size_t(width) * size_t(height) * 4, 255);
    return t;
}

void put(SceneTexture& t, int32_t x, int32_t row, int r, int g, int b) {
    uint8_t* p = &t.rgba[(size_t(row) * size_t(t.width) + size_t(x)) * 4];
    p[0] = uint8_t(r);
    p[1] = uint8_t(g);
    p[2] = uint8_t(b);
    p[3] = 255;
}

}  // namespace

std::vector<SceneTexture> displayListSceneTextures() {
    std::vector<SceneTexture> textures;
    // Every texel different: red across, green down from the top.
    SceneTexture picture = makeTexture(kScenePictureFile, 32, 32);
    for (int32_t row = 0; row < 32; ++row)
        for (int32_t x = 0; x < 32; ++x) put(picture, x, row, 8 * x + 4, 8 * row + 4, 96);
    textures.push_back(std::move(picture));

    // Corners patterned (and told apart by red), edges and middle flat, so
    // the stretched cells have one colour away from their borders.
    SceneTexture frame = makeTexture(kSceneFrameFile, 32, 32);
    const int32_t inset = L::kNineSliceInset;
    for (int32_t row = 0; row < 32; ++row) {
        for (int32_t x = 0; x < 32; ++x) {
            const int column = x < inset ? 0 : x >= 32 - inset ? 2 : 1;
            const int band = row < inset ? 0 : row >= 32 - inset ? 2 : 1;
            if (column != 1 && band != 1) {
                const int corner = band * 3 + column;  // 0, 2, 6, 8
                put(frame, x, row, 40 + 25 * corner, 30 * (x % inset) + 20, 30 * (row % inset) + 20);
            } else if (column == 1 && band == 1) {
                put(frame, x, row, 230, 230, 40);
            } else {
                put(frame, x, row, 40, 40, 220);
            }
        }
    }
    textures.push_back(std::move(frame));

    // Smaller textures are stored padded, and the padding would repeat too.
    SceneTexture tile = makeTexture(kSceneTileFile, 32, 32);
    for (int32_t row = 0; row < 32; ++row)
        for (int32_t x = 0; x < 32; ++x) put(tile, x, row, 255 - 8 * row, 8 * x + 4, (x + row) % 2 ? 200 : 60);
    textures.push_back(std::move(tile));
    return textures;
}

bool writeDisplayListSceneTextures(const std::string& folder) {
    for (const SceneTexture& t : displayListSceneTextures()) {
        const std::vector<uint8_t> png = encodePng(t.rgba.data(), t.width, t.height, true);
        const std::string path = folder + t.file;
        std::FILE* file = png.empty() ? nullptr : std::fopen(path.c_str(), "wb");
        if (!file) return false;
        const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
        if (std::fclose(file) != 0 || !written) return false;
    }
    return true;
}

namespace {

void place(DisplayObject* object, const SceneBox& box) {
    object->setPosition(float(box.x), float(box.y), 0.0f);
    object->setIgnoreLighting(true);
}

// The layer is not one of the frame's layer slots: the scene fills and
// empties its queues around the renderer's frame through the graphics hooks.
class DisplayListSceneApplication;
DisplayListSceneApplication* runningScene = nullptr;

class DisplayListSceneApplication final : public KeldApplication {
public:
    DisplayListSceneApplication() : pass_(ScreenQueuesPass::install()) {
        if (pass_) {
            pass_->setClearColor(L::kClear[0] / 255.0f, L::kClear[1] / 255.0f, L::kClear[2] / 255.0f, 1.0f);
        }
        layer_ = std::make_unique<Layer3D>();
        layer_->camera->setPortraitFieldOfView(false);
        layer_->followScreenSize();

        auto* fill = new Fill(L::kFillColour, float(L::kFill.width), float(L::kFill.height), L::kFillAlpha);
        place(fill, L::kFill);
        layer_->addChild(fill);

        auto* picture = new Sprite(kScenePictureFile, 0.0f, 0.0f);
        place(picture, L::kPicture);
        layer_->addChild(picture);

        nineSlice_ = new Sprite(kSceneFrameFile, 0.0f, 0.0f);
        nineSlice_->setDimensions(float(L::kNineSlice.width), float(L::kNineSlice.height));
        place(nineSlice_, L::kNineSlice);
        layer_->addChild(nineSlice_);

        auto* tiled = new Sprite(kSceneTileFile, 0.0f, 0.0f);
        tiled->setDimensions(float(L::kTiled.width), float(L::kTiled.height));
        tiled->setTiling(0, 0);
        place(tiled, L::kTiled);
        layer_->addChild(tiled);

        auto* coloured = new Sprite();
        coloured->setUntextured(true);
        coloured->setDimensions(float(L::kVertexColoured.width), float(L::kVertexColoured.height));
        for (int32_t i = 0; i < 4; ++i) coloured->setVertexColor(i, L::kVertexColours[i], 1.0f);
        place(coloured, L::kVertexColoured);
        layer_->addChild(coloured);

        if (pass_) {
            layer_->attachQueuesToPass(pass_.get());
            layer_->updateQueueShaderKeys();
        }
        runningScene = this;
        setFrameStartHook(&fillScene);
        setEndOfDrawHook(&emptyScene);
    }

    ~DisplayListSceneApplication() override {
        setFrameStartHook(nullptr);
        setEndOfDrawHook(nullptr);
        runningScene = nullptr;
        if (pass_) layer_->detachQueuesFromPasses();
        layer_.reset();
        ScreenQueuesPass::uninstall(pass_);
    }

private:
    static void fillScene() {
        if (runningScene) runningScene->fill();
    }
    static void emptyScene() {
        if (runningScene) runningScene->layer_->clearRenderQueues();
    }

    void fill() {
        // The nine-slice grid needs the loaded texture.
        if (!nineSlice_->isNineSlice() && nineSlice_->texture && nineSlice_->texture->isReady()) {
            nineSlice_->setNineSlice(float(L::kNineSliceInset));
        }
        layer_->render();
        // As the frame does for its layers: the camera joins this frame's
        // camera block after its layer's walk.
        registerCameraForFrame(layer_->camera);
    }

    std::unique_ptr<ScreenQueuesPass> pass_;
    std::unique_ptr<Layer3D> layer_;
    Sprite* nineSlice_ = nullptr;
};

}  // namespace

KeldApplication* newDisplayListSceneApplication() { return new DisplayListSceneApplication(); }

}  // namespace keld::linux_platform
