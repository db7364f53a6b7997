#include "platform/linux/DisplayListScene.h"

#include <cstdio>
#include <memory>

#include "engine/app/KeldApplication.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/passes/RenderPassDeferredLighting.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/files/PngCodec.h"
#include "engine/core/object/Reference.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/renderer/IGraphics.h"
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
    return writeSceneTextures(folder, displayListSceneTextures());
}

bool writeSceneTextures(const std::string& folder, const std::vector<SceneTexture>& textures) {
    for (const SceneTexture& t : textures) {
        if (!writePngFile(folder + t.file, t.rgba.data(), t.width, t.height)) return false;
    }
    return true;
}

namespace {

// Far beyond the plane the camera shows: the fog only colours the backdrop.
constexpr float kFogStart = 10000.0f;
constexpr float kFogEnd = 20000.0f;

void place(DisplayObject* object, const SceneBox& box) {
    object->setPosition(float(box.x), float(box.y), 0.0f);
    object->setIgnoreLighting(true);
    object->setIgnoreFogRecursive(true, false);
}

// The layer sits in the frame's 3D slot, which fills and empties its queues
// each frame. The renderer's main pass existed before the layer: the layer's
// queues join it as they would on a new main pass.
class DisplayListSceneApplication final : public KeldApplication {
public:
    DisplayListSceneApplication() {
        auto* layer = new Layer3D();
        layer->camera->setPortraitFieldOfView(false);
        layer->followScreenSize();

        auto* fill = new Fill(L::kFillColour, float(L::kFill.width), float(L::kFill.height), L::kFillAlpha);
        place(fill, L::kFill);
        layer->addChild(fill);

        auto* picture = new Sprite(kScenePictureFile, 0.0f, 0.0f);
        place(picture, L::kPicture);
        layer->addChild(picture);

        auto* nineSlice = new Sprite(kSceneFrameFile, 0.0f, 0.0f);
        nineSlice->setDimensions(float(L::kNineSlice.width), float(L::kNineSlice.height));
        place(nineSlice, L::kNineSlice);
        layer->addChild(nineSlice);
        nineSlice_.reset(nineSlice);
        applyNineSlice();

        auto* tiled = new Sprite(kSceneTileFile, 0.0f, 0.0f);
        tiled->setDimensions(float(L::kTiled.width), float(L::kTiled.height));
        tiled->setTiling(0, 0);
        place(tiled, L::kTiled);
        layer->addChild(tiled);

        auto* coloured = new Sprite();
        coloured->setUntextured(true);
        coloured->setDimensions(float(L::kVertexColoured.width), float(L::kVertexColoured.height));
        for (int32_t i = 0; i < 4; ++i) coloured->setVertexColor(i, L::kVertexColours[i], 1.0f);
        place(coloured, L::kVertexColoured);
        layer->addChild(coloured);

        set3DLayer(layer);
        if (IGraphics* graphics = graphicsInstance()) {
            // The main pass clears to the fog colour behind a 3D layer.
            const uint32_t clear = uint32_t(L::kClear[0]) << 16 | uint32_t(L::kClear[1]) << 8 | L::kClear[2];
            graphics->setLinearFog(clear, kFogStart, kFogEnd);
            attachLayerQueues(graphics->mainPass());
            graphics->dispatchEvent(IGraphics::EVENT_MAIN_PASS_REPLACED);
        }
    }

    void update() override {
        KeldApplication::update();
        applyNineSlice();
        keepSharp();
    }

private:
    // Everything lies on one plane at one unit a pixel: depth of field, which
    // the deferred pass runs by default (and starts again when it is set up
    // anew), would only blur it.
    static void keepSharp() {
        RenderPassDeferredLighting* pass = RenderPassDeferredLighting::instance();
        if (pass && pass->depthOfFieldActive())
            pass->setDepthOfField(pass->depthOfFieldNear(), pass->depthOfFieldFar(), 0.0f);
    }

    // The grid needs the loaded texture: set once it is there.
    void applyNineSlice() {
        Sprite* sprite = nineSlice_.get();
        if (sprite && !sprite->isNineSlice() && sprite->texture && sprite->texture->isReady()) {
            sprite->setNineSlice(float(L::kNineSliceInset));
        }
    }

    TypedReference<Sprite> nineSlice_;
};

}  // namespace

KeldApplication* newDisplayListSceneApplication() { return new DisplayListSceneApplication(); }

}  // namespace keld::linux_platform
