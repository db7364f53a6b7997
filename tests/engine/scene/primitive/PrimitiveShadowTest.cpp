// A primitive's shadows: the receiving state and shadow textures of its
// record, the volumetric caster record, the extra record of a receiver or a
// shadow-map caster, and the cascade its bounding sphere falls into.
#include <gtest/gtest.h>

#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdTexture.h"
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
