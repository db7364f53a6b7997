// Drawables that share one queue and one material on Mesa (recorded as
// version 30 and 20): fills and sprites in the main queue of the frame's 2D
// layer, one unit per pixel from the bottom left, drawn by the screen pass
// from the frame's shared buffers in one indexed draw per chunk. Each one's
// pixels must show its own colour (a fill) or its texture's two halves (a
// sprite) exactly where it stands, and the clear colour around it; a grid of
// one-pixel fills crosses the 16-bit chunk limit, so its second chunk must
// start its indices again; a writer that binds other GL objects while the
// frame's buffers are mapped must not keep them from drawing. The frames are
// written as PNG artifacts for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer2D.h"
#include "engine/display/LayerFrameStore.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/gl/GlFunctions.h"
#include "engine/graphics/gl/buffers/KdIndexBuffer_Gl.h"
#include "engine/graphics/gl/objects/KdRenderableObject_Gl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/renderer/ScreenQueuesPass.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "engine/resources/texture/TextureData.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kWidth = 128, kHeight = 128;
constexpr int kClear = 40;

struct Rgb {
    int r, g, b;
};

Rgb rgbOf(int32_t colour) { return {(colour >> 16) & 255, (colour >> 8) & 255, colour & 255}; }

// One drawable: its box in pixels from the bottom left and, for a fill, its
// colour (a sprite shows the test texture, one texel per pixel).
struct Placed {
    int x, y, size;
    int32_t colour;  // -1: a sprite
};

// The sprites' texture, 16 x 16 texels sampled nearest: red in the left
// half, blue in the right, green added in the top half, so a mirrored or
// shifted picture shows.
constexpr const char* kQuartersTexture = "batch_test_quarters";
constexpr int kTextureSize = 16;
Rgb texel(int column, int rowFromTop) {
    const int half = kTextureSize / 2;
    return {column < half ? 255 : 0, rowFromTop < half ? 160 : 0, column < half ? 0 : 255};
}

// Counts the indexed draws of the frame through the GL table.
int indexedDraws = 0;
PFNGLDRAWELEMENTSPROC realDrawElements = nullptr;
void GL_APIENTRY countingDrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset) {
    ++indexedDraws;
    realDrawElements(mode, count, type, offset);
}

// A fill whose batch writer first binds other GL objects, as a writer does
// that uploads indices or builds a shader (whose warm-up draw binds the shared
// renderable) while the frame's buffers are mapped: another index buffer in
// another vertex array.
struct BindingFill : Fill {
    BindingFill(int32_t colour, float size) : Fill(colour, size, size, 1.0f) {
        GraphicsFactory* factory = graphicsFactory();
        renderable.reset(factory->createRenderable());
        indices.reset(factory->createIndexBuffer(0));
    }
    BatchWriteResult writeBatch(KdShader* program, RenderQueue& queue, RenderRecord& record, bool alone) override {
        static_cast<KdRenderableObject_Gl*>(renderable.get())->makeCurrent();
        indices->upload("\0\0\1\0\2\0", 6);
        return Fill::writeBatch(program, queue, record, alone);
    }
    std::unique_ptr<KdRenderableObject> renderable;
    std::unique_ptr<KdIndexBuffer> indices;
};

class BatchMesaTest : public ResourceMesaTest {
protected:
    void beforeGraphics() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        savedStage = {stageWidth(), stageHeight()};
        test::useDrawableSize(kWidth, kHeight);
        // One stage unit a pixel: the expected picture is drawn in pixels.
        setStageSize(float(kWidth), float(kHeight));
    }
    void releaseResources() override {
        if (realDrawElements) gl().glDrawElements = realDrawElements;
        realDrawElements = nullptr;
        ScreenQueuesPass::uninstall(pass);
        drawables.clear();
        delete app;
        app = nullptr;
        layer = nullptr;
        releaseShaderTypes();
        DisplayObject::flushInvalidations();
    }
    void afterGraphics() override {
        File::setResourceRoot("");
        setStageSize(savedStage.x, savedStage.y);
    }

    void makeScene() {
        createShaderTypes();
        app = new KeldApplication();
        layer = new Layer2D();
        app->set2DLayer(layer);
        pass = ScreenQueuesPass::install();
        ASSERT_NE(pass, nullptr);
        pass->setClearColor(kClear / 255.0f, kClear / 255.0f, kClear / 255.0f, 1.0f);
    }

    // Loaded again for each case: a texture no sprite holds is let go.
    void loadQuarters() {
        TextureData* quarters = TextureData::getOrCreate(kQuartersTexture);
        // Raw pixels go up as given: the bottom row first.
        std::vector<uint8_t> texels;
        for (int y = kTextureSize - 1; y >= 0; --y) {
            for (int x = 0; x < kTextureSize; ++x) {
                const Rgb c = texel(x, y);
                texels.insert(texels.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255});
            }
        }
        quarters->loadFromMemory(texels.data(), int64_t(texels.size()), 9, kTextureSize, kTextureSize);
        ASSERT_NE(quarters->texture(), nullptr);
        quarters->texture()->setFilterMode(KdTexture::kFilterNearest);
    }

    void add(const Placed& p, bool bindsMidFill = false) {
        Sprite* drawable = bindsMidFill  ? new BindingFill(p.colour, float(p.size))
                           : p.colour >= 0 ? new Fill(p.colour, float(p.size), float(p.size), 1.0f)
                                           : new Sprite(kQuartersTexture, 0.0f, 0.0f);
        drawable->setPosition(float(p.x), float(p.y), 0.0f);
        layer->addChild(drawable);
        drawables.push_back(drawable);
    }
    // Takes the drawables out of the layer for the next case.
    void removeAll() {
        for (Sprite* drawable : drawables) delete drawable;
        drawables.clear();
        DisplayObject::flushInvalidations();
    }

    // One frame; the indexed draws it issued counted.
    Bytes drawFrame(int& draws) {
        realDrawElements = gl().glDrawElements;
        gl().glDrawElements = countingDrawElements;
        indexedDraws = 0;
        app->runFrame();
        gl().glDrawElements = realDrawElements;
        realDrawElements = nullptr;
        draws = indexedDraws;
        return readScreen(kWidth, kHeight);
    }

    // What each pixel should show: the clear colour, or the last drawable
    // covering it (boxes lie on the pixel grid, textures are sampled nearest).
    static std::vector<Rgb> predict(const std::vector<Placed>& placed) {
        std::vector<Rgb> want(size_t(kWidth) * kHeight, Rgb{kClear, kClear, kClear});
        for (const Placed& p : placed) {
            for (int y = p.y; y < p.y + p.size; ++y) {
                for (int x = p.x; x < p.x + p.size; ++x) {
                    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
                    const size_t i = size_t(y) * kWidth + size_t(x);
                    want[i] = p.colour >= 0 ? rgbOf(p.colour) : texel(x - p.x, p.y + p.size - 1 - y);
                }
            }
        }
        return want;
    }

    KeldApplication* app = nullptr;
    std::unique_ptr<ScreenQueuesPass> pass;
    Layer2D* layer = nullptr;
    Vector2 savedStage;
    std::vector<Sprite*> drawables;
};

INSTANTIATE_TEST_SUITE_P(Versions, BatchMesaTest, ::testing::Values(30, 20), versionName);

struct BatchCase {
    const char* name;
    std::vector<Placed> placed;
    // Indexed draws of the frame: one per sub-batch chunk.
    int draws;
    // The last drawable binds other GL objects while the batch is written.
    bool bindsMidFill = false;
};

// Texture-sized boxes in rows of six from the bottom left, fills each in a
// colour of its own (sprites when firstColour is -1).
std::vector<Placed> row(int count, int32_t firstColour) {
    std::vector<Placed> placed;
    const int step = kTextureSize + 4;
    for (int i = 0; i < count; ++i) {
        const int32_t colour = firstColour < 0 ? -1 : (firstColour + i * 0x1F3A57) & 0xFFFFFF;
        placed.push_back({4 + (i % 6) * step, 4 + (i / 6) * step, kTextureSize, colour});
    }
    return placed;
}

// Every pixel its own fill, each in a colour of its own; 16384 quads take
// more vertices than one chunk holds.
std::vector<Placed> pixelGrid() {
    std::vector<Placed> placed;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) placed.push_back({x, y, 1, int32_t(x * 2) << 16 | int32_t(y * 2) << 8 | 0x80});
    }
    return placed;
}

TEST_P(BatchMesaTest, EachDrawableOfASharedBatchLandsWhereItStands) {
    const std::vector<BatchCase> cases = {
        {"two_fills", row(2, 0xFF8000), 1},
        {"three_fills", row(3, 0x20C040), 1},
        {"many_fills", row(30, 0x102030), 1},
        {"one_sprite", row(1, -1), 1},
        {"two_sprites", row(2, -1), 1},
        {"three_sprites", row(3, -1), 1},
        {"many_sprites", row(30, -1), 1},
        {"pixel_grid", pixelGrid(), 2},
        {"fills_binding_mid_fill", row(3, 0x40A0E0), 1, true},
    };
    makeScene();
    if (HasFatalFailure()) return;
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        loadQuarters();
        if (HasFatalFailure()) return;
        for (size_t i = 0; i < c.placed.size(); ++i) add(c.placed[i], c.bindsMidFill && i + 1 == c.placed.size());
        int draws = 0;
        drawFrame(draws);  // the sprites' texture is made ready
        const Bytes pixels = drawFrame(draws);
        keld::test::writeReadBackPng(pixels, kWidth, kHeight,
                                     freshTestArtifact("batch_" + std::string(c.name) + "_Es" +
                                                       std::to_string(GetParam()) + ".png"));
        EXPECT_EQ(draws, c.draws) << "the drawables share one sub-batch";
        const std::vector<Rgb> want = predict(c.placed);
        int misses = 0;
        std::string first;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const size_t i = size_t(y) * kWidth + size_t(x);
                const uint8_t* got = &pixels[i * 4];
                const Rgb w = want[i];
                if (std::abs(got[0] - w.r) <= 1 && std::abs(got[1] - w.g) <= 1 && std::abs(got[2] - w.b) <= 1)
                    continue;
                if (misses++ == 0) {
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(got[0]) +
                            "," + std::to_string(got[1]) + "," + std::to_string(got[2]) + ", predicted " +
                            std::to_string(w.r) + "," + std::to_string(w.g) + "," + std::to_string(w.b);
                }
            }
        }
        EXPECT_EQ(misses, 0) << "first miss " << first;
        removeAll();
    }
}

// Overlapping sprites whose texture, colour, frame, blend or shape changes in
// the middle of a row of equal ones, with sprites the packed quads don't
// cover (nine-slice, vertex colours) among them: drawn from packed quads and
// by each sprite's own writer, the frames must match within one level, with
// the same draws.
TEST_P(BatchMesaTest, PackedSpriteRunsDrawWhatEachSpriteWritesItself) {
    makeScene();
    if (HasFatalFailure()) return;
    loadQuarters();
    if (HasFatalFailure()) return;
    const int step = 11;
    for (int i = 0; i < 40; ++i) {
        auto* s = new Sprite(kQuartersTexture, 0.0f, 0.0f);
        s->setPosition(float(2 + (i % 10) * step), float(4 + (i / 10) * 30), 0.0f);
        layer->addChild(s);
        drawables.push_back(s);
    }
    // Each change on its own sprite, mid-row.
    drawables[3]->setColorHex(0x80FF40, 1.0f);             // colour
    drawables[5]->setTextureRegion(0.0f, 0.0f, 8.0f, 8.0f);  // frame
    drawables[7]->setBlendMode(1);                          // blend
    drawables[12]->alpha = 0.5f;                             // blended colour
    drawables[14]->setRotationZ(30.0f);                      // turned
    drawables[16]->setScale(1.5f, 0.5f, 1.0f);               // stretched
    drawables[22]->setUntextured(true);                      // texture off
    drawables[24]->enableVertexColors();                     // not a plain quad
    drawables[24]->setVertexColor(0, 0xFF0000, 1.0f);
    drawables[26]->setNineSliceBorder(3.0f);                 // not a plain quad
    drawables[33]->setScale(-1.0f, 1.0f, 1.0f);              // mirrored
    auto* fill = new Fill(0x3060FF, 12.0f, 12.0f, 1.0f);     // texture changes
    fill->setPosition(60.0f, 40.0f, 0.0f);
    layer->addChild(fill);
    drawables.push_back(fill);
    auto* last = new Sprite(kQuartersTexture, 0.0f, 0.0f);  // back to the row
    last->setPosition(66.0f, 44.0f, 0.0f);
    layer->addChild(last);
    drawables.push_back(last);

    Bytes frames[2];
    int draws[2] = {0, 0};
    uint64_t packed[2] = {0, 0};
    // The second frame's still sprites are queued again without their
    // visits, by the kept steps as builds that do not check them take them.
    LayerFrameStore::setChecksKeptVisits(false);
    for (int run = 0; run < 2; ++run) {
        RenderQueue::setSpriteQuadRuns(run == 0);
        drawFrame(draws[run]);  // the texture is made ready
        const uint64_t before = RenderQueue::spriteQuadsWritten();
        const uint64_t kept = layer->frameStore().drawnVisitsRequeued();
        frames[run] = drawFrame(draws[run]);
        packed[run] = RenderQueue::spriteQuadsWritten() - before;
        EXPECT_GT(layer->frameStore().drawnVisitsRequeued() - kept, 30u) << run;
        keld::test::writeReadBackPng(frames[run], kWidth, kHeight,
                                     freshTestArtifact(std::string("batch_sprite_runs_") +
                                                       (run == 0 ? "packed" : "own") + "_Es" +
                                                       std::to_string(GetParam()) + ".png"));
    }
    LayerFrameStore::setChecksKeptVisits(true);
    RenderQueue::setSpriteQuadRuns(true);
    EXPECT_GT(packed[0], 30u) << "most sprites are drawn from packed quads";
    EXPECT_EQ(packed[1], 0u);
    EXPECT_EQ(draws[0], draws[1]) << "the runs split where the sprites' writers split them";
    EXPECT_GT(draws[0], 3) << "the changes split the row";
    int misses = 0, drawn = 0;
    std::string first;
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) {
        const uint8_t* a = &frames[0][i * 4];
        const uint8_t* b = &frames[1][i * 4];
        drawn += a[0] != kClear || a[1] != kClear || a[2] != kClear;
        if (std::abs(a[0] - b[0]) <= 1 && std::abs(a[1] - b[1]) <= 1 && std::abs(a[2] - b[2]) <= 1) continue;
        if (misses++ == 0) {
            first = "pixel " + std::to_string(i % kWidth) + ", " + std::to_string(i / kWidth) + ": " +
                    std::to_string(a[0]) + "," + std::to_string(a[1]) + "," + std::to_string(a[2]) + " packed, " +
                    std::to_string(b[0]) + "," + std::to_string(b[1]) + "," + std::to_string(b[2]) + " own";
        }
    }
    EXPECT_EQ(misses, 0) << "first miss " << first;
    EXPECT_GT(drawn, 4000) << "the sprites cover the frame";
    removeAll();
}

}  // namespace
}  // namespace keld::testing
