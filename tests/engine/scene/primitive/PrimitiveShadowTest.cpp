// A primitive's shadows: the receiving state and shadow textures of its
// record, the volumetric caster record, the extra record of a receiver or a
// shadow-map caster, and the cascade its bounding sphere falls into.
#include <gtest/gtest.h>

#include <vector>

#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/passes/RenderPassVolumetricShadows.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/ShadowCasterRecord.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/primitive/Box.h"
#include "tests/engine/display/RecordTestSupport.h"

namespace keld::testing {
namespace {

class PrimitiveShadowTest : public DisplayGraphicsTest {
protected:
    void SetUp() override {
        DisplayGraphicsTest::SetUp();
        scene = own(new Layer());
        scene->flags |= kFlagIn3DLayer;
        camera = std::make_unique<Camera>(scene);
        scene->camera = camera.get();
        mapTexture = graphicsFactory()->createTexture();
        volumeTexture = graphicsFactory()->createTexture();
        graphics().setShadowMapTexture(mapTexture);
        graphics().setVolumetricShadowTexture(volumeTexture);
    }
    void TearDown() override {
        graphics().frameCasters.clear();
        graphics().setShadowMapTexture(nullptr);
        graphics().setVolumetricShadowTexture(nullptr);
        graphics().releaseTexture(mapTexture);
        graphics().releaseTexture(volumeTexture);
        graphics().shadowsMode = 0;
        scene->destroyAllLights();
        camera.reset();
        scene->camera = nullptr;
        DisplayGraphicsTest::TearDown();
    }
    Box* addBox(bool casts, bool receives) {
        auto* box = own(new Box("", Box::kUvSplit, false, 2, 2, 2));
        scene->addChild(box);
        box->flags |= kFlagIn3DLayer;
        box->setCastsShadows(casts, false);
        box->setReceivesShadows(receives, false);
        return box;
    }
    void setMode(int mode) {
        graphics().shadowsMode = mode;
        graphics().dispatchEvent(IGraphics::EVENT_SHADOWS_CHANGED);
    }

    Layer* scene = nullptr;
    std::unique_ptr<Camera> camera;
    KdTexture* mapTexture = nullptr;
    KdTexture* volumeTexture = nullptr;
};

TEST_F(PrimitiveShadowTest, ModesAndSwitches) {
    const struct {
        const char* name;
        int mode;
        bool casts, receives;
        bool receiving;
        // 0 none, 1 the shadow map, 2 the volumetric result.
        int slot4, slot13;
        bool caster;
        int32_t records;
    } rows[] = {
        {"off", 0, true, true, false, 0, 0, false, 0},
        {"volumetric receiver", 1, false, true, true, 0, 2, false, 1},
        {"volumetric caster", 1, true, false, false, 0, 0, true, 0},
        {"shadow-map receiver", 2, false, true, true, 1, 0, false, 0},
        {"shadow-map caster", 2, true, false, false, 0, 0, false, 1},
        {"shadow-map both", 2, true, true, true, 1, 0, false, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        setMode(row.mode);
        Box* box = addBox(row.casts, row.receives);
        box->updateShadowSettings();
        const MaterialState& m = box->primaryRecord->material;
        EXPECT_EQ(m.has(kMatReceivesShadows), row.receiving);
        KdTexture* const choice[3] = {nullptr, mapTexture, volumeTexture};
        EXPECT_EQ(m.textures[MaterialState::kSlotFourth], choice[row.slot4]);
        EXPECT_EQ(m.textures[MaterialState::kSlotRenderer], choice[row.slot13]);
        EXPECT_EQ(box->shadowVolumeCaster != nullptr, row.caster);
        if (box->shadowVolumeCaster) {
            EXPECT_EQ(box->shadowVolumeCaster->vertexData, &box->positions);
            EXPECT_EQ(box->shadowVolumeCaster->owner, box);
        }
        ASSERT_EQ(box->shadowRecordCount(), row.records);
        if (row.records) {
            const RenderRecord* extra = box->shadowRecords[0];
            EXPECT_EQ(extra->geometry.get(), box->primaryRecord->geometry.get());
            EXPECT_EQ(extra->drawRange.get(), box->primaryRecord->drawRange.get());
            EXPECT_FALSE(extra->geometry.owns()) << "the primary record keeps its geometry";
            EXPECT_TRUE(extra->material.queueWord & kQueueManualShader);
        }
    }
}

TEST_F(PrimitiveShadowTest, TurningOffDropsTheCasterFromTheRenderersList) {
    setMode(1);
    Box* box = addBox(true, true);
    box->updateShadowSettings();
    ASSERT_TRUE(box->shadowVolumeCaster);
    graphics().frameCasters.push(box->shadowVolumeCaster.get());
    box->setCastsShadows(false, false);
    box->updateShadowSettings();
    EXPECT_FALSE(box->shadowVolumeCaster);
    EXPECT_TRUE(graphics().frameCasters.empty());
    setMode(0);
    box->updateShadowSettings();
    EXPECT_EQ(box->shadowRecordCount(), 0);
    EXPECT_FALSE(box->primaryRecord->material.has(kMatReceivesShadows));
}

// Volumetric mode, each frame the primitive draws: its caster record joins
// the frame's casters and reads back as its mesh placed in the world, and
// its receiver record lays down depth (drawn on its own). Without the sun,
// or with the switches off, nothing is handed over.
TEST_F(PrimitiveShadowTest, VolumetricFramesHandOverTheCasterAndTheReceiver) {
    const struct {
        const char* name;
        bool sun, casts, receives;
    } rows[] = {
        {"both", true, true, true},
        {"caster only", true, true, false},
        {"receiver only", true, false, true},
        {"no main light", false, true, true},
    };
    const RenderPassVolumetricShadows::CasterMeshReader reader = RenderPassVolumetricShadows::casterMeshReader();
    ASSERT_NE(reader, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.sun) {
            auto* sun = new Light(Light::Directional);
            scene->addLight(sun);
            sun->setCastsShadows(true);
        }
        setMode(1);
        Box* box = addBox(row.casts, row.receives);
        box->setPosition(4.0f, 0.0f, 0.0f);
        box->updateWorldMatrix();
        box->updateShadowSettings();
        box->render();
        RenderQueueUnorderedBatch* receivers = graphics().receiverQueue();
        const bool casting = row.sun && row.casts;
        ASSERT_EQ(graphics().frameCasters.count(), casting ? 1 : 0);
        EXPECT_EQ(!receivers->isEmpty(), row.sun && row.receives);
        if (casting) {
            EXPECT_EQ(graphics().frameCasters.first(), box->shadowVolumeCaster.get());
            ShadowVolumeMesh mesh;
            std::vector<uint8_t> scratch;
            ASSERT_TRUE(reader(*graphics().frameCasters.first(), mesh, scratch));
            EXPECT_EQ(mesh.positions, box->positionData());
            EXPECT_EQ(mesh.positionStride, 3);
            EXPECT_EQ(mesh.vertexCount, box->vertexCount());
            EXPECT_EQ(mesh.indices, box->indexData());
            EXPECT_EQ(mesh.triangleCount, box->triangleCount);
            ASSERT_NE(mesh.adjacency, nullptr) << "adjacency brought up to date";
            EXPECT_EQ(mesh.adjacency, box->adjacency.data());
            EXPECT_EQ(mesh.worldMatrix, box->worldMatrix());
            EXPECT_FLOAT_EQ(mesh.worldMatrix[12], 4.0f);
        }
        if (row.sun && row.receives) {
            EXPECT_TRUE(receivers->holds(*box->shadowRecords[0]));
            const MaterialState& m = box->shadowRecords[0]->material;
            EXPECT_EQ(m.renderState & (kStateDepthTest | kStateDepthWrite), kStateDepthTest | kStateDepthWrite);
            EXPECT_NE(m.drawableFlags, 0) << "never batched";
        }
        graphics().afterFrame();
        EXPECT_TRUE(graphics().frameCasters.empty());
        EXPECT_TRUE(receivers->isEmpty());
        scene->destroyAllLights();
    }
}

// A record the scene did not make, or one its primitive no longer holds,
// reads as nothing.
TEST_F(PrimitiveShadowTest, StrangeRecordsReadAsNothing) {
    setMode(1);
    Box* box = addBox(true, false);
    box->updateShadowSettings();
    ShadowCasterRecord stranger;
    ShadowCasterRecord borrowed;
    borrowed.owner = box;
    borrowed.vertexData = &box->positions;
    ShadowVolumeMesh mesh;
    std::vector<uint8_t> scratch;
    const RenderPassVolumetricShadows::CasterMeshReader reader = RenderPassVolumetricShadows::casterMeshReader();
    EXPECT_FALSE(reader(stranger, mesh, scratch));
    EXPECT_FALSE(reader(borrowed, mesh, scratch));
    EXPECT_TRUE(reader(*box->shadowVolumeCaster, mesh, scratch));
}

TEST_F(PrimitiveShadowTest, TheCascadeOfTheBoundingSphere) {
    Box* box = addBox(true, true);
    // A box of 2 centred on the origin: its sphere has radius sqrt(3).
    box->setPosition(-1.0f, -1.0f, -1.0f);
    box->updateWorldMatrix();
    EXPECT_EQ(box->getLightingBounds(), 0) << "no directional shadow light";
    auto* sun = new Light(Light::Directional);
    scene->addLight(sun);
    sun->setCastsShadows(true);
    camera->setPosition(0.0f, 0.0f, 100.0f);
    camera->updateMatrices();
    const float ranges[4][2] = {{0, 50}, {50, 150}, {150, 400}, {400, 1000}};
    for (int i = 0; i < 4; ++i) {
        sun->setCascadeRange(i, ranges[i][0], ranges[i][1]);
        sun->cascades()[i].centreX = 1000.0f;  // light-space squares away from the box
    }
    EXPECT_EQ(box->getLightingBounds(), 2) << "100 ahead: within cascade 1's depth";
    sun->setCascadeRange(0, 0, 120);
    EXPECT_EQ(box->getLightingBounds(), 1);
    sun->setCascadeRange(0, 0, 101.0f);
    sun->setCascadeRange(1, 101.0f, 300);
    EXPECT_EQ(box->getLightingBounds(), 0) << "the sphere straddles the boundary";
}

}  // namespace
}  // namespace keld::testing
