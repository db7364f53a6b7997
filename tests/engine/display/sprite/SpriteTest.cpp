// Sprites on the recording back end with textures from a temporary bundle:
// the shared index buffer and its lifetime, the draw flag, nine-slice,
// normals, frames, tiling, vertex colours, the screen rectangle and the
// record's geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object/GlobalEventIds.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/data/Data.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/display/LayerFrameStore.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/queues/VertexAppend.h"
#include "engine/resources/texture/AtlasFrames.h"
#include "engine/resources/texture/TextureTestSupport.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"

namespace keld::testing {
namespace {

class SpriteTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        useBundle({{"tex.png", pngFile(32, 16)}, {"sheet.png", pngFile(64, 64)}});
        DisplayObject::flushInvalidations();
    }
    void TearDown() override {
        sprites.clear();
        layers.clear();
        DisplayObject::flushInvalidations();
        TextureTest::TearDown();
    }
    Sprite* make(const std::string& texture = "", float w = 0.0f, float h = 0.0f) {
        sprites.push_back(texture.empty() ? std::make_unique<Sprite>() : std::make_unique<Sprite>(texture, w, h));
        return sprites.back().get();
    }
    // A 3D layer whose camera shows the plane z = 0 one unit to a pixel.
    Layer3D* makeLayer() {
        layers.push_back(std::make_unique<Layer3D>());
        Layer3D* layer = layers.back().get();
        layer->camera->setPortraitFieldOfView(false);
        layer->camera->setViewSize(640.0f, 480.0f, 0.0f, 0.0f);
        layer->camera->updateMatrices();
        return layer;
    }
    static const float* floats(const VertexAttributeArray* a) { return reinterpret_cast<const float*>(a->data); }
    static const int8_t* bytes(const VertexAttributeArray* a) { return reinterpret_cast<const int8_t*>(a->data); }

    std::vector<std::unique_ptr<Layer3D>> layers;
    std::vector<std::unique_ptr<Sprite>> sprites;
};

TEST_F(SpriteTest, SharedIndexBufferHoldsTheThreeRanges) {
    KdIndexBuffer* buffer = Sprite::sharedIndexBuffer();
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->dataLength(), 224u);
    const auto* entries = static_cast<const uint16_t*>(buffer->data());
    const std::vector<uint16_t> quad(entries, entries + 6);
    EXPECT_EQ(quad, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    // Cells by their lower-left vertex, two triangles each: (a, a+1, a+4),
    // (a+1, a+5, a+4).
    auto cells = [](const uint16_t* range, int count) {
        std::vector<uint16_t> lowerLeft;
        for (int i = 0; i < count; ++i) {
            const uint16_t* c = range + i * 6;
            const uint16_t a = c[0];
            const std::vector<uint16_t> cell(c, c + 6);
            EXPECT_EQ(cell, (std::vector<uint16_t>{a, uint16_t(a + 1), uint16_t(a + 4), uint16_t(a + 1),
                                                   uint16_t(a + 5), uint16_t(a + 4)}));
            lowerLeft.push_back(a);
        }
        return lowerLeft;
    };
    EXPECT_EQ(cells(entries + 16 / 2, 8), (std::vector<uint16_t>{0, 1, 2, 4, 6, 8, 9, 10}));
    EXPECT_EQ(cells(entries + 112 / 2, 9), (std::vector<uint16_t>{0, 1, 2, 4, 5, 6, 8, 9, 10}));
}

// A buffer of a stopped back end that stayed registered would pass for a
// live one with the next back end, which would draw from the other's object.
TEST_F(SpriteTest, StoppingGraphicsReleasesTheSharedIndexBuffer) {
    KdIndexBuffer* buffer = Sprite::sharedIndexBuffer();
    ASSERT_NE(buffer, nullptr);
    const uint16_t id = buffer->registryId;
    stopRecordingGraphics();
    EXPECT_EQ(KdIndexBuffer::find(id), nullptr);
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    KdIndexBuffer* next = Sprite::sharedIndexBuffer();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(KdIndexBuffer::find(next->registryId), next);
}

TEST_F(SpriteTest, ASpriteDrawsOnlyThroughTheSharedBufferThatExists) {
    // Released before the sprite is made: it has nothing to draw from.
    GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_GPU_RESOURCES);
    EXPECT_EQ(Sprite::sharedIndexBuffer(), nullptr);
    Sprite* s = make("tex");
    s->updateGeometry();
    EXPECT_EQ(s->primaryRecord->drawRange->indexBuffer, nullptr);
    EXPECT_EQ(s->primaryRecord->drawRange->count, 0u);
    EXPECT_FALSE(s->prepareRenderRecord(s->primaryRecord));

    GlobalEvents::dispatchEvent(GlobalEventIds::RESTORE_GPU_RESOURCES);
    KdIndexBuffer* restored = Sprite::sharedIndexBuffer();
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(s->prepareRenderRecord(s->primaryRecord));
    s->updateGeometry();
    EXPECT_EQ(s->primaryRecord->drawRange->indexBuffer, restored);
    EXPECT_EQ(s->primaryRecord->drawRange->count, 6u);
    // A second restore hands the buffer back; the next request makes one.
    GlobalEvents::dispatchEvent(GlobalEventIds::RESTORE_GPU_RESOURCES);
    KdIndexBuffer* again = Sprite::sharedIndexBuffer();
    EXPECT_NE(again, nullptr);
    EXPECT_NE(again, restored);
    // Releasing the resources hands it back too, and drawing goes on.
    GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
    EXPECT_NE(Sprite::sharedIndexBuffer(), again);
    s->updateGeometry();
    EXPECT_EQ(s->primaryRecord->drawRange->indexBuffer, Sprite::sharedIndexBuffer());
}

TEST_F(SpriteTest, TheDrawFlagNeedsASizeAndATextureOrNone) {
    Sprite* s = make();
    s->setUntextured(true);
    EXPECT_EQ(s->width, 0.0f);
    EXPECT_EQ(s->height, 0.0f);
    EXPECT_FALSE(s->flags & kFlagDrawable);
    s->setDimensions(10.0f, 5.0f);
    DisplayObject::flushInvalidations();
    EXPECT_TRUE(s->flags & kFlagDrawable);
    s->setUntextured(false);
    EXPECT_FALSE(s->flags & kFlagDrawable);

    Sprite* textured = make("tex");
    EXPECT_EQ(textured->width, 32.0f);
    EXPECT_EQ(textured->height, 16.0f);
    EXPECT_TRUE(textured->flags & kFlagDrawable);
    EXPECT_EQ(textured->toString().substr(textured->toString().size() - 4), ":tex");
}

TEST_F(SpriteTest, NineSliceInsetsAreHeldInsideTheSize) {
    struct Row {
        const char* name;
        float width, height;
        float top, right, bottom, left;
        float wantTop, wantRight, wantBottom, wantLeft;
    } rows[] = {
        {"bottom first, top takes the rest", 100, 60, 50, 50, 50, 50, 10, 50, 50, 50},
        {"zero insets become 1", 100, 60, 0, 0, 0, 0, 1, 1, 1, 1},
        {"left first, right takes the rest", 30, 60, 5, 40, 5, 40, 5, 1, 5, 29},
    };
    for (const Row& row : rows) {
        Sprite* s = make("tex", row.width, row.height);
        s->setNineSlice(row.top, row.right, row.bottom, row.left);
        ASSERT_TRUE(s->isNineSlice()) << row.name;
        EXPECT_EQ(s->insetTop, row.wantTop) << row.name;
        EXPECT_EQ(s->insetRight, row.wantRight) << row.name;
        EXPECT_EQ(s->insetBottom, row.wantBottom) << row.name;
        EXPECT_EQ(s->insetLeft, row.wantLeft) << row.name;
        EXPECT_EQ(s->primaryRecord->drawRange->count, 54u) << row.name;
    }
    Sprite* one = make("tex", 100, 60);
    one->setNineSlice(50.0f);
    EXPECT_EQ(one->insetBottom, 50.0f);
    EXPECT_EQ(one->insetTop, 10.0f);
    // Not loaded: nothing happens.
    Sprite* bare = make();
    bare->setDimensions(100, 60);
    bare->setNineSlice(10.0f);
    EXPECT_FALSE(bare->isNineSlice());
}

TEST_F(SpriteTest, NineSliceBorderTakesItsInsetsUnchanged) {
    Sprite* s = make();
    s->setDimensions(100, 40);
    s->setNineSliceBorder(0.0f, -3.0f, 2.5f, 0.0f);
    EXPECT_EQ(s->insetTop, 0.0f);
    EXPECT_EQ(s->insetRight, -3.0f);
    EXPECT_EQ(s->insetBottom, 2.5f);
    EXPECT_EQ(s->insetLeft, 0.0f);
    EXPECT_EQ(s->primaryRecord->drawRange->count, 48u);
    EXPECT_EQ(s->primaryRecord->drawRange->firstIndex, 16u);
    // The grid: columns 0, left, width - right, width; rows likewise.
    s->updateGeometry();
    ASSERT_EQ(s->positions->count, 16);
    const float* p = floats(s->positions);
    EXPECT_EQ(p[2 * 3], 103.0f);        // row 0, column 2: 100 - (-3)
    EXPECT_EQ(p[(1 * 4) * 3 + 1], 2.5f);  // row 1 at the bottom inset
    EXPECT_EQ(p[(3 * 4 + 3) * 3 + 1], 40.0f);
}

TEST_F(SpriteTest, TheGridSwapsTheSharedArraysBothWays) {
    Sprite* s = make("tex", 40, 40);
    Geometry* g = s->primaryRecord->geometry.get();
    for (int set = 0; set < 2; ++set) {
        ASSERT_EQ(Sprite::sharedNormals(set)->count, set ? 16 : 4);
        EXPECT_EQ(bytes(Sprite::sharedNormals(set))[2], 127);
        EXPECT_EQ(bytes(Sprite::sharedTangents(set))[0], 127);
        EXPECT_EQ(bytes(Sprite::sharedBinormals(set))[1], 127);
    }
    auto expectSet = [&](int set, const char* when) {
        EXPECT_TRUE(g->hasAttributeArray(Sprite::sharedNormals(set))) << when;
        EXPECT_TRUE(g->hasAttributeArray(Sprite::sharedTangents(set))) << when;
        EXPECT_TRUE(g->hasAttributeArray(Sprite::sharedBinormals(set))) << when;
        EXPECT_FALSE(g->hasAttributeArray(Sprite::sharedNormals(1 - set))) << when;
        EXPECT_FALSE(g->hasAttributeArray(Sprite::sharedTangents(1 - set))) << when;
        EXPECT_FALSE(g->hasAttributeArray(Sprite::sharedBinormals(1 - set))) << when;
        EXPECT_EQ(s->primaryRecord->vertexCount, set ? 16 : 4) << when;
    };
    expectSet(0, "plain");
    s->setNineSlice(8.0f);
    expectSet(1, "nine-slice");
    s->setNineSlice(4.0f);  // already on: no second swap
    expectSet(1, "nine-slice again");
    s->clearNineSlice();
    expectSet(0, "cleared");
    EXPECT_EQ(s->positions->count, 4);
    EXPECT_EQ(floats(s->positions)[1], 40.0f);  // the quad's corners are back
    EXPECT_EQ(s->primaryRecord->drawRange->count, 6u);
}

TEST_F(SpriteTest, FlippedNormalsFollowTheGridAndFlipBack) {
    Sprite* s = make("tex", 40, 40);
    s->flipNormals();
    ASSERT_NE(s->ownNormals, nullptr);
    Geometry* g = s->primaryRecord->geometry.get();
    EXPECT_FALSE(g->hasAttributeArray(Sprite::sharedNormals(0)));
    EXPECT_TRUE(g->hasAttributeArray(s->ownNormals));
    for (int v = 0; v < 4; ++v) EXPECT_EQ(bytes(s->ownNormals)[v * s->ownNormals->elementSize + 2], -128) << v;
    s->setNineSlice(5.0f);
    ASSERT_EQ(s->ownNormals->count, 16);
    EXPECT_EQ(bytes(s->ownNormals)[15 * s->ownNormals->elementSize + 2], -128);
    EXPECT_FALSE(g->hasAttributeArray(Sprite::sharedNormals(1)));
    s->flipNormals();
    for (int v = 0; v < 16; ++v) EXPECT_EQ(bytes(s->ownNormals)[v * s->ownNormals->elementSize + 2], 127) << v;
    s->clearNineSlice();
    EXPECT_EQ(s->ownNormals->count, 4);
}

TEST_F(SpriteTest, FrameStepsWrapUnlessStoppedAtTheEnd) {
    struct Row {
        const char* name;
        bool stopAtEnd;
        bool forward;
        float start, want;
    } rows[] = {
        {"next past the last wraps", false, true, 3, 0},
        {"next past the last stays", true, true, 3, 3},
        {"previous before the first wraps", false, false, 0, 3},
        {"previous before the first stays", true, false, 0, 0},
        {"next inside", false, true, 1, 2},
        // Only the step after the last frame wraps: the last is shown first.
        {"next onto the last shows it", false, true, 2, 3},
    };
    for (const Row& row : rows) {
        Sprite* s = make("sheet");
        s->setFrameLayout(4, 2, 2);
        ASSERT_EQ(s->followFrameLimit, 3) << row.name;
        s->setStopAtEnd(row.stopAtEnd);
        s->frameTime = row.start;
        if (row.forward) s->nextFrame();
        else s->prevFrame();
        EXPECT_EQ(s->frameTime, row.want) << row.name;
    }
}

TEST_F(SpriteTest, FramesOfTheGridSelectTheirUVs) {
    Sprite* s = make("sheet");
    s->setFrameLayoutAndSize(4, 2, 2, 32, 32);
    s->setFrameLayout(4, 2, 2);
    EXPECT_EQ(s->width, 32.0f);  // the size stays with the frame layout
    s->setTextureRegion(0, 0, 32, 32);
    s->frameTime = 3;  // column 1, row 1
    s->updateGeometry();
    const float* uv = floats(s->texCoords);
    EXPECT_FLOAT_EQ(uv[2], 0.5f);  // vertex 1 (u, v): bottom-left
    EXPECT_FLOAT_EQ(uv[3], 0.0f);
    EXPECT_FLOAT_EQ(uv[4], 1.0f);  // vertex 2: top-right
    EXPECT_FLOAT_EQ(uv[5], 0.5f);
}

TEST_F(SpriteTest, TilingRepeatsByCountOrAtTheTexturesPixelSize) {
    struct Row {
        const char* name;
        int32_t countX, countY;
        float extentU, extentV;
    } rows[] = {
        {"own pixel size", 0, 0, 64.0f / 32.0f, 48.0f / 16.0f},
        {"three across", 3, 0, 3.0f, 0.0f},
        {"both counts", 2, 5, 2.0f, 5.0f},
    };
    for (const Row& row : rows) {
        Sprite* s = make("tex", 64, 48);
        s->setTiling(row.countX, row.countY);
        s->updateGeometry();
        const float* uv = floats(s->texCoords);
        // Vertex 2 is (u + extent u, v + extent v), vertex 1 (u, v).
        EXPECT_FLOAT_EQ(uv[4] - uv[2], row.extentU) << row.name;
        EXPECT_FLOAT_EQ(uv[5] - uv[3], row.extentV) << row.name;
    }
}

TEST_F(SpriteTest, VertexColoursTakeVerticesZeroToThreeOnly) {
    Sprite* s = make("tex");
    s->setVertexColor(4, 0xFF0000, 1.0f);
    s->setVertexColor(-1, 0xFF0000, 1.0f);
    EXPECT_EQ(s->vertexColors, nullptr);
    s->setVertexColor(3, 0x102030, 0.5f);
    ASSERT_NE(s->vertexColors, nullptr);
    const uint8_t* c = s->vertexColors->data + 3 * s->vertexColors->elementSize;
    EXPECT_EQ(c[0], 0x10);
    EXPECT_EQ(c[1], 0x20);
    EXPECT_EQ(c[2], 0x30);
    EXPECT_EQ(c[3], 127);
    EXPECT_EQ(s->vertexColors->data[0], 255);
    s->setVertexColor(0, 0, 2.0f);
    EXPECT_EQ(s->vertexColors->data[3], 255);
}

TEST_F(SpriteTest, VertexColoursStayOutOfTheGrid) {
    Sprite* s = make("tex", 40, 40);
    s->enableVertexColors();
    Geometry* g = s->primaryRecord->geometry.get();
    ASSERT_TRUE(g->hasAttributeArray(s->vertexColors));
    EXPECT_TRUE(s->primaryRecord->material.has(kMatVertexColors));
    s->setNineSlice(5.0f);
    EXPECT_FALSE(g->hasAttributeArray(s->vertexColors));
    EXPECT_FALSE(s->primaryRecord->material.has(kMatVertexColors));
    s->setVertexColor(1, 0x00FF00, 1.0f);  // kept for the quad
    EXPECT_FALSE(g->hasAttributeArray(s->vertexColors));
    s->clearNineSlice();
    EXPECT_TRUE(g->hasAttributeArray(s->vertexColors));
    EXPECT_TRUE(s->primaryRecord->material.has(kMatVertexColors));
    EXPECT_EQ(s->vertexColors->data[s->vertexColors->elementSize + 1], 255);
    // Enabled while the grid is on: joins the geometry only afterwards.
    Sprite* late = make("tex", 40, 40);
    late->setNineSlice(5.0f);
    late->enableVertexColors();
    EXPECT_FALSE(late->primaryRecord->geometry->hasAttributeArray(late->vertexColors));
    late->clearNineSlice();
    EXPECT_TRUE(late->primaryRecord->geometry->hasAttributeArray(late->vertexColors));
}

TEST_F(SpriteTest, BoundsRectOnlyForAxisAlignedQuads) {
    Layer3D* layer = makeLayer();
    Sprite* s = make();
    s->setUntextured(true);
    s->setDimensions(40, 20);
    layer->addChild(s);
    s->setPosition(100, 50, 0);
    s->setScale(2, 1.5f, 1);
    DisplayObject::flushInvalidations();
    s->updateWorldMatrix();
    float rect[4] = {};
    ASSERT_TRUE(s->getBoundsRect(rect));
    EXPECT_NEAR(rect[0], 100, 1);
    EXPECT_NEAR(rect[1], 50, 1);
    EXPECT_NEAR(rect[2], 80, 1);
    EXPECT_NEAR(rect[3], 30, 1);
    layer->removeChild(s);

    Sprite* turned = make();
    turned->setUntextured(true);
    turned->setDimensions(40, 40);
    layer->addChild(turned);
    turned->setPosition(300, 200, 0);
    turned->setRotation(0, 0, 45);
    DisplayObject::flushInvalidations();
    turned->updateWorldMatrix();
    EXPECT_FALSE(turned->getBoundsRect(rect));
    // Turned about y in perspective: upright edges, but a trapezoid.
    turned->setRotation(0, 30, 0);
    DisplayObject::flushInvalidations();
    turned->updateWorldMatrix();
    EXPECT_FALSE(turned->getBoundsRect(rect));
    layer->removeChild(turned);
}

TEST_F(SpriteTest, CullingAgainstTheLayerCamera) {
    Layer3D* layer = makeLayer();
    struct Row {
        const char* name;
        float x, y;
        bool culled;
    } rows[] = {{"inside", 100, 100, false}, {"far right", 5000, 100, true}, {"below", 100, -900, true}};
    for (const Row& row : rows) {
        Sprite* s = make();
        s->setUntextured(true);
        s->setDimensions(40, 40);
        layer->addChild(s);
        s->setPosition(row.x, row.y, 0);
        DisplayObject::flushInvalidations();
        s->updateWorldMatrix();
        EXPECT_EQ(s->isCulled(), row.culled) << row.name;
        layer->removeChild(s);
    }
}

TEST_F(SpriteTest, TheLayerWalkSubmitsOnlyDrawableSprites) {
    Layer3D* layer = makeLayer();
    Sprite* drawn = make("tex");
    Sprite* empty = make();
    layer->addChild(drawn);
    layer->addChild(empty);
    // Blended (the bit the shader type would set for a translucent texture).
    drawn->primaryRecord->material.queueWord |= kQueueBlended;
    DisplayObject::flushInvalidations();
    drawn->lastRenderFrame = empty->lastRenderFrame = -7;
    layer->render();
    EXPECT_EQ(drawn->lastRenderFrame, renderFrameNumber());
    EXPECT_EQ(empty->lastRenderFrame, -7);
    // A blended sprite of a 3D layer is sorted by its distance.
    EXPECT_GT(drawn->primaryRecord->sortDepth, 0.0f);
    layer->clearRenderQueues();
    layer->removeChild(drawn);
    layer->removeChild(empty);
}

// Only a plain quad hands its packed quad: anything whose batch the packed
// writer would draw differently keeps its own writer.
TEST_F(SpriteTest, OnlyPlainQuadsHandThePackedQuad) {
    struct Derived : Sprite {};
    struct Row {
        const char* name;
        std::function<Sprite*()> make;
        bool packed;
    };
    const std::vector<Row> rows = {
        {"plain", [&] { return make("tex"); }, true},
        {"untextured", [&] { Sprite* s = make(); s->setUntextured(true); s->setDimensions(4, 4); return s; }, true},
        {"fill", [&] { sprites.push_back(std::make_unique<Fill>(0x123456, 4.0f, 4.0f, 1.0f)); return sprites.back().get(); }, true},
        {"frame_of_a_grid", [&] { Sprite* s = make("sheet"); s->setFrameLayout(4, 2, 2); s->nextFrame(); return s; }, true},
        {"vertex_colours", [&] { Sprite* s = make("tex"); s->setVertexColor(0, 0xFF0000, 1.0f); return s; }, false},
        {"nine_slice", [&] { Sprite* s = make("sheet"); s->setNineSlice(8.0f); return s; }, false},
        {"nine_slice_border", [&] { Sprite* s = make("tex"); s->setNineSliceBorder(2.0f); return s; }, false},
        {"own_class", [&] { sprites.push_back(std::make_unique<Derived>()); Sprite* s = sprites.back().get(); s->setTexture("tex"); return s; }, false},
        {"in_a_3d_layer", [&] { Sprite* s = make("tex"); makeLayer()->addChild(s); return s; }, false},
        {"mirror_culled", [&] { Sprite* s = make("tex"); s->primaryRecord->material.setCullFaceOverride(true); return s; }, false},
        {"turned_coordinates", [&] {
             Sprite* s = make("tex");
             const float uvs[8] = {1, 1, 0, 1, 1, 0, 0, 0};
             std::memcpy(s->texCoords->data, uvs, sizeof uvs);
             return s;
         }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Sprite* s = row.make();
        DisplayObject::flushInvalidations();
        s->updateGeometry();
        ASSERT_NE(s->primaryRecord, nullptr);
        SpriteQuad quad{};
        EXPECT_EQ(s->packedQuad(*s->primaryRecord, quad), row.packed);
        if (!row.packed) continue;
        EXPECT_EQ(quad.width, s->width);
        EXPECT_EQ(quad.height, s->height);
        const float* t = floats(s->texCoords);
        EXPECT_EQ(quad.left, t[0]);
        EXPECT_EQ(quad.top, t[1]);
        EXPECT_EQ(quad.right, t[4]);
        EXPECT_EQ(quad.bottom, t[3]);
        EXPECT_EQ(quad.color, s->primaryRecord->material.color);
    }
    for (auto& layer : layers) {
        while (layer->getNumChildren() > 0) layer->removeChildAt(0);
    }
}

// A plain sprite drawn (or culled) in a 2D layer is kept by the layer's walk
// while the camera's volume, its matrix and its size stay: queued again by
// its own steps, or skipped, without the cull test. Each row: two frames
// (the second kept), then one change before a third. The kept steps run as
// they do outside the checking builds; every frame the queue holds what a
// visit would queue, with the visit's colour, culled state and frame.
TEST_F(SpriteTest, APlainSpriteIsKeptByItsLayersWalkWhileItsCullTestWouldAnswerTheSame) {
    struct Derived : Sprite {};
    struct Row {
        const char* name;
        float x;  // where it starts
        void (*change)(Sprite&, Layer2D&);
        bool kept;           // the third frame
        bool drawn = true;   // the third frame draws it
        bool ownClass = false;
    };
    const Row rows[] = {
        {"nothing", 100, [](Sprite&, Layer2D&) {}, true},
        {"tinted", 100, [](Sprite& s, Layer2D&) { s.setColorHex(0x4080C0, 0.5f); }, true},
        {"another frame", 100, [](Sprite& s, Layer2D&) { s.setTextureRegion(0, 0, 8, 8); }, false},
        {"blend changed", 100, [](Sprite& s, Layer2D&) { s.setBlendMode(1); }, true},
        {"moved in the view", 100, [](Sprite& s, Layer2D&) { s.setPosition(140, 100, 0); }, false},
        {"moved out of the view", 100, [](Sprite& s, Layer2D&) { s.setPosition(-5000, 100, 0); }, false, false},
        {"resized", 100, [](Sprite& s, Layer2D&) { s.setDimensions(64, 64); }, false},
        {"the camera moved",
         100,
         [](Sprite&, Layer2D& l) {
             l.setPosition(4000, 0, 0);
             l.setSize(l.width, l.height);
         },
         false, false},
        {"hidden and shown",
         100,
         [](Sprite& s, Layer2D&) {
             s.setVisible(0);
             s.setVisible(1);
         },
         false},
        {"hidden a frame, moved out of the view, shown",
         100,
         [](Sprite& s, Layer2D& l) {
             s.setVisible(0);
             setRenderFrameNumber(renderFrameNumber() + 1);
             l.clearRenderQueues();
             l.render();
             s.setPosition(-5000, 100, 0);
             s.setVisible(1);
         },
         false, false},
        {"own class", 100, [](Sprite&, Layer2D&) {}, false, true, true},
        {"culled, nothing", -5000, [](Sprite&, Layer2D&) {}, true, false},
        // Its state no longer the one its last visit left: visited again.
        {"culled, marked drawn by hand",
         -5000,
         [](Sprite& s, Layer2D&) {
             s.cullFrame = -1;
             s.culledThisFrame = 0;
         },
         false, false},
        {"culled, moved into the view", -5000, [](Sprite& s, Layer2D&) { s.setPosition(100, 100, 0); }, false},
    };
    LayerFrameStore::setChecksKeptVisits(false);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Layer2D layer;
        layer.setFixedSize(640, 480);
        Sprite* s = row.ownClass ? (sprites.push_back(std::make_unique<Derived>()), sprites.back().get()) : make();
        s->setTexture("tex");
        layer.addChild(s);
        s->setPosition(row.x, 100, 0);
        DisplayObject::flushInvalidations();
        for (int f = 0; f < 3; ++f) {
            SCOPED_TRACE(f);
            if (f == 2) {
                row.change(*s, layer);
                DisplayObject::flushInvalidations();
            }
            const LayerFrameStore& store = layer.frameStore();
            const uint64_t kept = store.drawnVisitsRequeued() + store.culledVisitsSkipped();
            setRenderFrameNumber(renderFrameNumber() + 1);
            const int32_t frameNumber = renderFrameNumber();
            layer.clearRenderQueues();
            layer.render();
            const bool drawn = f < 2 ? row.x > 0 : row.drawn;
            const bool keptNow = store.drawnVisitsRequeued() + store.culledVisitsSkipped() != kept;
            EXPECT_EQ(keptNow, !row.ownClass && (f == 1 || (f == 2 && row.kept)));
            struct Seen {
                int queued = 0;
                uint32_t color = 0;
                uint32_t queueWord = 0;
                uint8_t culled = 0;
                bool operator==(const Seen& o) const {
                    return queued == o.queued && color == o.color && queueWord == o.queueWord && culled == o.culled;
                }
            };
            const auto seen = [&] {
                Seen out;
                for (RenderQueue* q : {layer.queue(Layer2D::kMain), layer.queue(Layer2D::kTempAlpha)}) {
                    if (!q || q->isEmpty()) continue;
                    RenderQueueIterator& it = q->createIterator();
                    while (q->advanceIterator(it)) out.queued += it.current == s->primaryRecord;
                }
                out.color = s->primaryRecord->material.color;
                out.queueWord = s->primaryRecord->material.queueWord;
                out.culled = s->culledThisFrame;
                return out;
            };
            const Seen walked = seen();
            EXPECT_EQ(walked.queued, drawn ? 1 : 0);
            EXPECT_EQ(s->culledThisFrame, drawn ? 0 : 1);
            EXPECT_EQ(s->cullFrame, frameNumber);
            if (drawn) EXPECT_EQ(s->lastRenderFrame, frameNumber);
            if (!keptNow) continue;
            // The same frame visited: the same queue, colour and state.
            LayerFrameStore::setRequeuesDrawnVisits(false);
            LayerFrameStore::setSkipsCulledVisits(false);
            layer.clearRenderQueues();
            layer.render();
            LayerFrameStore::setRequeuesDrawnVisits(true);
            LayerFrameStore::setSkipsCulledVisits(true);
            EXPECT_TRUE(seen() == walked) << "visited: queued " << seen().queued << " colour " << std::hex
                                          << seen().color << ", kept: queued " << walked.queued << " colour "
                                          << walked.color;
        }
        layer.clearRenderQueues();
        layer.removeChild(s);
    }
    LayerFrameStore::setChecksKeptVisits(true);
}

TEST_F(SpriteTest, AStaticSpriteWritesItsPositionsOnce) {
    Layer3D* layer = makeLayer();
    Sprite* s = make("tex");
    layer->addChild(s);
    DisplayObject::flushInvalidations();
    layer->render();
    const int32_t positionsAfterFirst = s->positions->changeCount;
    const int32_t uvsAfterFirst = s->texCoords->changeCount;
    const int32_t layoutAfterFirst = s->primaryRecord->geometry->changeCount;
    for (int frame = 0; frame < 3; ++frame) {
        layer->clearRenderQueues();
        layer->render();
    }
    EXPECT_EQ(s->positions->changeCount, positionsAfterFirst);
    EXPECT_EQ(s->texCoords->changeCount, uvsAfterFirst);
    EXPECT_EQ(s->primaryRecord->geometry->changeCount, layoutAfterFirst);
    s->setDimensions(50, 16);
    layer->clearRenderQueues();
    layer->render();
    EXPECT_EQ(s->positions->changeCount, positionsAfterFirst + 1);
    layer->clearRenderQueues();
    layer->removeChild(s);
}

TEST_F(SpriteTest, LightingRule) {
    Sprite* s = make("tex");
    auto lit = [&] { return s->primaryRecord->material.has(kMatLighting); };
    EXPECT_FALSE(lit());
    s->setLit(true);
    EXPECT_TRUE(lit());
    s->setIgnoreLighting(true);
    EXPECT_FALSE(lit());
    s->setIgnoreLighting(false);
    EXPECT_TRUE(lit());
    s->setLit(false);
    EXPECT_FALSE(lit());
    Layer3D* layer = makeLayer();
    layer->addChild(s);
    EXPECT_TRUE(lit());
    static_cast<DisplayObject*>(s)->setIgnoreLighting(true);
    EXPECT_FALSE(lit());
    layer->removeChild(s);
}

TEST_F(SpriteTest, ALitSpriteChoosesFromItsLayersLights) {
    Layer3D* layer = makeLayer();
    Sprite* s = make("tex", 32.0f, 16.0f);
    layer->addChild(s);
    auto* light = new Light(Light::Point);
    light->setPosition(16.0f, 8.0f, 10.0f);
    layer->addLight(light);
    DisplayObject::flushInvalidations();
    ASSERT_TRUE(s->primaryRecord->material.has(kMatLighting));
    ASSERT_TRUE(s->prepareRenderRecord(s->primaryRecord));
    const MaterialState& m = s->primaryRecord->material;
    EXPECT_TRUE(m.mainLightId == light->lightId || m.secondaryLights[0] == light->lightId);
    layer->removeChild(s);
}

TEST_F(SpriteTest, NonUniformScaleBeyondOnePercent) {
    struct Row {
        const char* name;
        float sx, sy, sz;
        int nonUniform;
    } rows[] = {
        {"uniform", 2, 2, 2, 0},
        {"within a percent", 1.005f, 1, 1, 0},
        {"flat in x", 2, 1, 1, 1},
        {"flat in z", 1, 1, 0.5f, 1},
        {"mirrored", -1, 1, 1, 0},
    };
    Sprite* s = make("tex");
    for (const Row& row : rows) {
        s->setScale(row.sx, row.sy, row.sz);
        DisplayObject::flushInvalidations();
        EXPECT_EQ(s->nonUniformScale, row.nonUniform) << row.name;
    }
}

TEST_F(SpriteTest, AttributesFromMarkup) {
    Data node;
    ASSERT_TRUE(node.parseMarkup(R"(<o sprite="tex" width="50" alpha="0.25" colorR="200" ignoreLighting="1"/>)"));
    Sprite* s = make();
    s->applyAttributes(node);
    EXPECT_FALSE(s->isUntextured());
    EXPECT_EQ(s->getTextureName(), "tex");
    EXPECT_EQ(s->width, 50.0f);
    EXPECT_EQ(s->height, 16.0f);
    EXPECT_EQ(s->alpha, 0.25f);
    EXPECT_EQ(s->getColor(), 0xC8FFFF);
    EXPECT_EQ(s->ignoreLighting, 1);
    Data plain;
    ASSERT_TRUE(plain.parseMarkup(R"(<o sprite="missing" width="5" height="5"/>)"));
    Sprite* missing = make();
    missing->applyAttributes(plain);
    EXPECT_TRUE(missing->isUntextured());
}

TEST_F(SpriteTest, AtlasFramesBringTheirGridAndInsets) {
    AtlasFrameLayout layout;
    layout.frameCount = 4;
    layout.rows = 2;
    layout.columns = 2;
    layout.hasNineSlice = true;
    layout.insetTop = 3;
    layout.insetRight = 4;
    layout.insetBottom = 5;
    layout.insetLeft = 6;
    registerAtlasFrame("framed", "sheet", 32, 32, 0, 0, 1.0f, layout);
    registerAtlasFrame("plainframe", "sheet", 16, 16, 16, 0, 1.0f);
    EXPECT_EQ(findAtlasFrame("plainframe")->frameCount, 1);
    EXPECT_FALSE(findAtlasFrame("plainframe")->hasNineSlice);
    Sprite* s = make("framed");
    EXPECT_EQ(s->followFrameLimit, 3);
    EXPECT_EQ(s->frameColumns, 2);
    ASSERT_TRUE(s->isNineSlice());
    EXPECT_EQ(s->insetTop, 3.0f);
    EXPECT_EQ(s->insetLeft, 6.0f);
}

}  // namespace
}  // namespace keld::testing
