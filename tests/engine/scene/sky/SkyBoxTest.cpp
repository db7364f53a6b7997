// The sky box: the shared quad and its lifetime, the sun direction, the
// height offset, the drawable rule (texture, fog), layer registration and
// the view rays written before each draw.
#include "engine/scene/sky/SkyBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/object/GlobalEventIds.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/RenderSettings.h"
#include "engine/resources/texture/TextureTestSupport.h"
#include "engine/scene/Camera.h"
#include "tests/engine/display/DisplayTestSupport.h"

namespace keld::testing {
namespace {

class SkyBoxTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        useBundle({{"sky.png", pngFile(8, 8)}});
        DisplayObject::flushInvalidations();
    }
    void TearDown() override {
        graphicsInstance()->renderSettings()->fogEnabled = false;
        skies.clear();
        layers.clear();
        DisplayObject::flushInvalidations();
        // Back to a renderer without a quad, as the program's shutdown leaves it.
        GlobalEvents::dispatchEvent(GlobalEventIds::RESTORE_GPU_RESOURCES);
        GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
        TextureTest::TearDown();
    }
    SkyBox* make(const std::string& texture = "sky.png") {
        skies.push_back(std::make_unique<SkyBox>(texture));
        return skies.back().get();
    }
    Layer3D* makeLayer() {
        layers.push_back(std::make_unique<Layer3D>());
        Layer3D* layer = layers.back().get();
        layer->camera->setPosition(1.0f, 2.0f, 3.0f);
        layer->camera->updateMatrices();
        return layer;
    }
    static bool drawable(const SkyBox& sky) { return (sky.flags & kFlagDrawable) != 0; }
    static const float* quadCorners() { return reinterpret_cast<const float*>(SkyBox::sharedQuadPositions()->data); }

    std::vector<std::unique_ptr<SkyBox>> skies;
    std::vector<std::unique_ptr<Layer3D>> layers;
};

TEST_F(SkyBoxTest, TheSharedQuad) {
    SkyBox* sky = make();
    VertexAttributeArray* positions = SkyBox::sharedQuadPositions();
    ASSERT_EQ(positions->count, 4);
    const float* p = quadCorners();
    EXPECT_EQ(std::vector<float>(p, p + 12),
              (std::vector<float>{-1, -1, 0.99999f, -1, 1, 0.99999f, 1, 1, 0.99999f, 1, -1, 0.99999f}));
    KdIndexBuffer* buffer = SkyBox::sharedQuadIndexBuffer();
    ASSERT_NE(buffer, nullptr);
    const auto* strip = static_cast<const uint16_t*>(buffer->data());
    EXPECT_EQ(std::vector<uint16_t>(strip, strip + 4), (std::vector<uint16_t>{0, 3, 1, 2}));
    const DrawRange& range = *sky->primaryRecord->drawRange.get();
    EXPECT_EQ(range.indexBuffer, buffer);
    EXPECT_EQ(range.count, 4u);
    EXPECT_EQ(range.elementCount, 2u);
    Geometry* geometry = sky->primaryRecord->geometry.get();
    EXPECT_EQ(geometry->array(0), positions);
    EXPECT_EQ(geometry->array(1), &sky->viewRays);
    EXPECT_TRUE(sky->primaryRecord->material.queueWord & kQueueSkyBox);
}

TEST_F(SkyBoxTest, ReleasingKeepsThePositionsForTheLiveSkies) {
    SkyBox* first = make();
    SkyBox* second = make();
    VertexAttributeArray* positions = SkyBox::sharedQuadPositions();
    skies.erase(skies.begin());
    (void)first;
    EXPECT_EQ(second->primaryRecord->geometry->array(0), positions);
    EXPECT_EQ(positions->count, 4);

    const size_t pending = graphicsInstance()->pendingReleases();
    GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_GPU_RESOURCES);
    GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
    EXPECT_EQ(graphicsInstance()->pendingReleases(), pending + 1) << "released once";
    // The live sky's array still holds its corners.
    const VertexAttributeArray* held = second->primaryRecord->geometry->array(0);
    EXPECT_EQ(held, positions);
    EXPECT_EQ(held->count, 4);
    ASSERT_NE(held->data, nullptr);
    EXPECT_EQ(reinterpret_cast<const float*>(held->data)[11], 0.99999f);
    EXPECT_EQ(SkyBox::sharedQuadIndexBuffer(), nullptr);
    EXPECT_EQ(second->primaryRecord->drawRange->indexBuffer, nullptr);
    EXPECT_EQ(SkyBox::sharedQuadPositions(), positions);

    GlobalEvents::dispatchEvent(GlobalEventIds::RESTORE_GPU_RESOURCES);
    KdIndexBuffer* restored = SkyBox::sharedQuadIndexBuffer();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(second->primaryRecord->drawRange->indexBuffer, restored);
}

TEST_F(SkyBoxTest, SunDirections) {
    const struct {
        const char* name;
        int32_t face;
        float u, v;
        Vector3 direction;
    } rows[] = {
        {"face 2 centre", 2, 0.5f, 0.5f, {1, 0, 0}},
        {"face 5 centre", 5, 0.5f, 0.5f, {0, 0, -1}},
        {"face 0 centre", 0, 0.5f, 0.5f, {0, 1, 0}},
        {"face 4 corner", 4, 1.0f, 1.0f, {0.57735026f, 0.57735026f, 0.57735026f}},
        {"no face keeps it", -1, 0.0f, 0.0f, {0, 1, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SkyBox* sky = make("");
        sky->setSunPosition(row.face, row.u, row.v);
        EXPECT_NEAR(sky->sunDirection.x, row.direction.x, 1e-6f);
        EXPECT_NEAR(sky->sunDirection.y, row.direction.y, 1e-6f);
        EXPECT_NEAR(sky->sunDirection.z, row.direction.z, 1e-6f);
    }
    SkyBox* sky = make("");
    sky->setPosition(0, 3, 0);
    sky->setSunPosition(2, 0.5f, 0.5f);
    const Vector3 turned = sky->getSunDirection();
    EXPECT_NEAR(turned.x, 1.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 3.0f, 1e-6f) << "the sky's height is added";
}

TEST_F(SkyBoxTest, HeightOffset) {
    const struct {
        float y;
        bool on;
        float value;
    } rows[] = {{0.0f, false, 0.0f}, {0.0005f, false, 0.0f}, {-2.0f, true, 2.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.y);
        SkyBox* sky = make();
        sky->setPosition(0, row.y, 0);
        EXPECT_TRUE(sky->prepareRenderRecord(sky->primaryRecord));
        EXPECT_EQ(sky->primaryRecord->material.has(kMatCubeMapOffsetY), row.on);
        EXPECT_FLOAT_EQ(sky->cubeMapOffset[0], row.value);
    }
}

TEST_F(SkyBoxTest, DrawnOnlyWithATextureAndWithoutFog) {
    SkyBox* missing = make("nothing.png");
    EXPECT_TRUE(missing->textureName.empty());
    EXPECT_FALSE(drawable(*missing));

    SkyBox* sky = make();
    EXPECT_EQ(sky->textureName, "sky.png");
    EXPECT_TRUE(drawable(*sky));
    Layer3D* layer = makeLayer();
    layer->addChild(sky);
    EXPECT_TRUE(drawable(*sky));
    graphicsInstance()->renderSettings()->fogEnabled = true;
    sky->renderVisit();
    EXPECT_FALSE(drawable(*sky)) << "fog hides a sky that does not ignore it";
    sky->setIgnoreFogRecursive(true, false);
    EXPECT_TRUE(drawable(*sky));
    EXPECT_TRUE(layer->skyBoxIgnoresFog());
    sky->releaseTexture();
    EXPECT_FALSE(drawable(*sky));
}

TEST_F(SkyBoxTest, LayersKnowTheirSkies) {
    SkyBox* sky = make();
    sky->setIgnoreFogRecursive(true, false);
    Layer3D* first = makeLayer();
    Layer3D* second = makeLayer();
    first->addChild(sky);
    EXPECT_EQ(sky->registeredLayer, first);
    EXPECT_TRUE(first->skyBoxIgnoresFog());
    second->addChild(sky);
    EXPECT_EQ(sky->registeredLayer, second);
    EXPECT_FALSE(first->skyBoxIgnoresFog());
    EXPECT_TRUE(second->skyBoxIgnoresFog());
    skies.clear();
    EXPECT_FALSE(second->skyBoxIgnoresFog()) << "a destroyed sky leaves its layer";
}

TEST_F(SkyBoxTest, ViewRaysThroughTheFarCorners) {
    Layer3D* layer = makeLayer();
    SkyBox* sky = make();
    layer->addChild(sky);
    const int32_t changes = sky->viewRays.changeCount;
    sky->submitRenderRecord(sky->primaryRecord);
    EXPECT_GT(sky->viewRays.changeCount, changes);
    const Vector3 eye = layer->camera->getPosition();
    const Vector3* corners = layer->camera->worldSpaceVolume().box.corners;
    const int order[4] = {0, 1, 3, 2};
    const auto* rays = reinterpret_cast<const float*>(sky->viewRays.data);
    for (int i = 0; i < 4; ++i) {
        const Vector3 expected = corners[order[i]] - eye;
        EXPECT_NEAR(rays[i * 3], expected.x, 1e-3f) << i;
        EXPECT_NEAR(rays[i * 3 + 1], -expected.y, 1e-3f) << i;
        EXPECT_NEAR(rays[i * 3 + 2], expected.z, 1e-3f) << i;
    }
}

// Made before any renderer: the quad's positions are there all the same.
class SkyBoxWithoutRendererTest : public DisplayTest {};

TEST_F(SkyBoxWithoutRendererTest, TheQuadIsAttachedBeforeTheRenderer) {
    SkyBox* sky = own(new SkyBox(""));
    VertexAttributeArray* positions = sky->primaryRecord->geometry->findSemantic(VertexAttributeArray::kPositions);
    ASSERT_NE(positions, nullptr);
    EXPECT_EQ(positions, SkyBox::sharedQuadPositions());
    EXPECT_EQ(positions->count, 4);
    EXPECT_EQ(SkyBox::sharedQuadIndexBuffer(), nullptr);
}

}  // namespace
}  // namespace keld::testing
