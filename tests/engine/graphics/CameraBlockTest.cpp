// The camera block: entry offsets and stride, entry contents under both
// depth conventions, shadow entries, and the light block beside it.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/app/KeldApplication.h"
#include "engine/graphics/frame/CameraBlock.h"
#include "engine/graphics/recording/RecordingBuffers.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

float at(const uint8_t* block, size_t byte) {
    float v;
    std::memcpy(&v, block + byte, sizeof v);
    return v;
}

class CameraBlocks : public RecordingGraphicsTest {
protected:
    void TearDown() override {
        delete app;
        RecordingGraphicsTest::TearDown();
    }
    void setUpCameras() {
        for (int i = 0; i < 16; ++i) {
            cameraA.projection[i] = float(i + 1);
            cameraB.projection[i] = float(i + 1);
            cameraB.viewProjection[i] = 100.0f + float(i);
        }
        cameraA.nearClip = 1.0f;
        cameraA.farClip = 11.0f;
        cameraB.position[0] = 5.0f;
        app = new KeldApplication();
        layer.camera = &cameraA;
        layer.lights = {&lightA, &lightB};
        app->set3DLayer(&layer);
        registerCameraForFrame(&cameraA);
        registerCameraForFrame(&cameraB);
    }
    const uint8_t* uploaded() {
        const auto* buffer = static_cast<const KdUniformBuffer_Rec*>(graphics().cameraBlock().buffer);
        return buffer->entryBytes().data();
    }
    KeldApplication* app = nullptr;
    TestLayer layer;
    TestCamera cameraA, cameraB;
    TestLight lightA, lightB;
};

TEST_F(CameraBlocks, TwoCamerasFillTenEntriesOfTheAlignedGlobalSize) {
    setUpCameras();
    recordingLog().clear();
    graphics().finalRender();
    const CameraBlock& block = graphics().cameraBlock();
    EXPECT_EQ(block.stride, 160);
    EXPECT_EQ(block.capacity, 10);
    EXPECT_EQ(log("uniform.setData id=1"), std::vector<std::string>{"uniform.setData id=1 size=1600 entry=1"});
    // Offsets while drawing for camera slot 1, and for shadow view 1.
    TestCamera slot1;
    slot1.frameSlot = 1;
    EXPECT_EQ(cameraBlockOffset(block, -1, &slot1, false), 480u);
    EXPECT_EQ(cameraBlockOffset(block, -1, &slot1, true), 640u);
    EXPECT_EQ(cameraBlockOffset(block, 1, &slot1, false), 1120u);
    EXPECT_EQ(cameraBlockThirdEntryOffset(block, &slot1), 800u);
    slot1.frameSlot = -1;
    // The frame's cameras gave back their slots.
    EXPECT_EQ(cameraA.frameSlot, -1);
    EXPECT_EQ(frameCameraCount(), 0);

    const uint8_t* b = uploaded();
    EXPECT_EQ(at(b, 480), 100.0f);        // slot 1 world: view-projection
    EXPECT_EQ(at(b, 480 + 64), 5.0f);     // position
    EXPECT_EQ(at(b, 480 + 76), 1.0f);
    EXPECT_EQ(at(b, 640), 1.0f);          // view space: projection
    EXPECT_EQ(at(b, 640 + 64), 0.0f);
    EXPECT_EQ(at(b, 640 + 76), 1.0f);
    // OpenGL depth terms: P[3][2], 1 - P[2][2].
    EXPECT_EQ(at(b, 80), 15.0f);
    EXPECT_EQ(at(b, 84), 1.0f - 11.0f);
    EXPECT_EQ(at(b, 96), 0.2f);           // ambient
    // -1 / (P22 (f - n)), P32 / (P22 (f - n)) - n / (f - n), f - n, n.
    EXPECT_FLOAT_EQ(at(b, 112), -1.0f / 110.0f);
    EXPECT_FLOAT_EQ(at(b, 116), 15.0f / 110.0f - 0.1f);
    EXPECT_EQ(at(b, 120), 10.0f);
    EXPECT_EQ(at(b, 124), 1.0f);
    EXPECT_EQ(at(b, 144), 1.0f);          // gloss multiplier
    // Screen reconstruction: minus axis Z, then 0.0, 0.5 at 128.
    EXPECT_EQ(at(b, 320 + 40), -1.0f);
    EXPECT_EQ(at(b, 320 + 132), 0.5f);
    // Without a shadow light the shadow entries are identities.
    EXPECT_EQ(at(b, 960), 1.0f);
    EXPECT_EQ(at(b, 960 + 20), 1.0f);
    EXPECT_EQ(at(b, 960 + 4), 0.0f);
}

TEST_F(CameraBlocks, ShadowEntriesRemapDepthForOpenGl) {
    setUpCameras();
    for (int i = 0; i < 16; ++i) lightA.cascadeViewProjection[1][i] = float(i);
    TestCamera lightCamera;
    lightCamera.position[1] = 7.0f;
    lightA.layerCamera = &lightCamera;
    static TestLight* mainLight;
    mainLight = &lightA;
    setMainLightFinder([]() -> RenderLight* { return mainLight; });
    graphics().finalRender();
    const uint8_t* b = uploaded();
    const size_t shadow1 = 160 * 7;
    // Column c's third value: 2 * m[c*4+2] - m[c*4+3].
    EXPECT_EQ(at(b, shadow1 + 8), 2.0f * 2.0f - 3.0f);
    EXPECT_EQ(at(b, shadow1 + 0), 0.0f);
    EXPECT_EQ(at(b, shadow1 + 56), 2.0f * 14.0f - 15.0f);
    EXPECT_EQ(at(b, shadow1 + 68), 7.0f);
    EXPECT_EQ(at(b, shadow1 + 76), 1.0f);
}

// The renderer's copy of the main light's cascades, which the lit draws'
// shadow matrices are made from: every cascade with cascades on, the first
// alone without.
TEST_F(CameraBlocks, TheRendererCopiesTheMainLightsCascades) {
    struct Row {
        const char* name;
        bool cascaded;
        int copied;
    } rows[] = {{"cascades on", true, 4}, {"cascades off", false, 1}};
    setUpCameras();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        registerCameraForFrame(&cameraA);
        for (int n = 0; n < 4; ++n) {
            for (int i = 0; i < 16; ++i) lightA.cascadeViewProjection[n][i] = float(n * 100 + i + 1);
            lightA.cascadeValues[n][1][2] = float(n + 1);
        }
        static TestLight* mainLight;
        mainLight = &lightA;
        setMainLightFinder([]() -> RenderLight* { return mainLight; });
        std::memset(graphics().shadowCascadeMatrices, 0, sizeof graphics().shadowCascadeMatrices);
        std::memset(graphics().shadowCascadeValues, 0, sizeof graphics().shadowCascadeValues);
        graphics().cascadedShadows = row.cascaded;
        graphics().finalRender();
        for (int n = 0; n < 4; ++n) {
            const bool copied = n < row.copied;
            EXPECT_EQ(graphics().shadowCascadeMatrices[n][15], copied ? float(n * 100 + 16) : 0.0f) << n;
            EXPECT_EQ(graphics().shadowCascadeValues[n][1][2], copied ? float(n + 1) : 0.0f) << n;
        }
    }
}

TEST_F(CameraBlocks, LightsWriteTheirRecordsIntoOneMappedRange) {
    setUpCameras();
    lightA.lightId = 1;
    lightB.lightId = 2;
    lightB.firstBytes = 32;
    recordingLog().clear();
    graphics().finalRender();
    ASSERT_EQ(log("uniform.map").size(), 1u);
    EXPECT_NE(log("uniform.map")[0].find("size=64"), std::string::npos);  // 16 + 32 + 8 + 8
    const auto* block = static_cast<const KdUniformBuffer_Rec*>(graphics().lightBlock());
    const uint8_t* bytes = block->entryBytes().data();
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[16], 2);
    EXPECT_EQ(bytes[47], 2);
    EXPECT_EQ(bytes[48], 0x81);  // second region, first light
    EXPECT_EQ(bytes[56], 0x82);
}

class MetalCameraBlocks : public CameraBlocks {
protected:
    void SetUp() override {
        profile = RecordingProfile::Metal;
        CameraBlocks::SetUp();
    }
};

TEST_F(MetalCameraBlocks, MetalDepthTermsAndShadowMatricesAsTheyAre) {
    setUpCameras();
    for (int i = 0; i < 16; ++i) lightA.cascadeViewProjection[0][i] = float(i);
    static TestLight* mainLight;
    mainLight = &lightA;
    setMainLightFinder([]() -> RenderLight* { return mainLight; });
    graphics().finalRender();
    const uint8_t* b = uploaded();
    // -P[3][2], P[2][2], P[2][3], 0.
    EXPECT_EQ(at(b, 80), -15.0f);
    EXPECT_EQ(at(b, 84), 11.0f);
    EXPECT_EQ(at(b, 88), 12.0f);
    EXPECT_EQ(at(b, 92), 0.0f);
    EXPECT_EQ(at(b, 160 * 6 + 8), 2.0f);
}

}  // namespace
}  // namespace keld::testing
