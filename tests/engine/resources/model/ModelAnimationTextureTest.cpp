// Vertex animation textures: rows at the keys where a stored frame changes,
// the texel layout of positions, normals and tangents with the handedness
// byte, row sampling by frame, the refusals, and an upload on Mesa.
#include "ModelTestSupport.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/recording/RecordingTextures.h"
#include "engine/resources/ResourceMesaSupport.h"

namespace keld::testing {
namespace {

// Twelve keys, one per frame. Positions change at key 4, normals at key 9,
// tangents at keys 4 and 9: rows at keys 0, 4 and 9.
TestMesh& animatedMesh(TestCollection& c, int32_t vertices) {
    c.setTimeline(12, 12);
    for (uint16_t i = 0; i < 12; ++i) c.timeline.keyOfFrame[i] = c.timeline.frameOfKey[i] = i;
    TestMesh& m = c.addMesh(vertices);
    VertexAttributeArray& p = m.setAttribute<int16_t>(KeldModel::kSlotPosition, 2, 3, 2, [](int f, int v, int16_t* e) {
        e[0] = int16_t(100 * f + v);
        e[1] = int16_t(-v);
        e[2] = int16_t(10 + f);
    });
    p.keyBlocks = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    VertexAttributeArray& n = m.setAttribute<int8_t>(KeldModel::kSlotNormal, 0, 3, 2, [](int f, int v, int8_t* e) {
        e[0] = int8_t(v);
        e[1] = 0;
        e[2] = int8_t(1 + f);
    });
    n.keyBlocks = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1};
    VertexAttributeArray& t = m.setAttribute<int8_t>(KeldModel::kSlotTangent, 0, 3, 3, [](int f, int v, int8_t* e) {
        e[0] = int8_t(1 + f);
        e[1] = int8_t(v);
        e[2] = 0;
    });
    t.keyBlocks = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2};
    // Odd vertices are left-handed.
    m.setAttribute<int8_t>(KeldModel::kSlotBinormal, 0, 3, 1, [](int, int v, int8_t* e) {
        e[0] = 0;
        e[1] = int8_t(v % 2 ? -1 : 1);
        e[2] = 0;
    });
    m.attachTimeline(&c.timeline);
    return m;
}

class ModelAnimationTextureTest : public ModelTest {};

TEST_F(ModelAnimationTextureTest, RowsLayoutAndFormat) {
    TestCollection c;
    TestMesh& m = animatedMesh(c, 3);
    EXPECT_TRUE(m.animated);
    ASSERT_TRUE(m.buildAnimationTexture());
    EXPECT_EQ(m.animationRowCount, 3);
    EXPECT_EQ(m.keyRow, (std::vector<uint16_t>{0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2}));
    auto& texture = *static_cast<KdTexture_Rec*>(m.animationTexture);
    EXPECT_EQ(texture.format, 13);
    EXPECT_EQ(texture.width, 4096);
    EXPECT_EQ(texture.height, 1) << "3 x 3 x 16 bytes fill one row of 32768";
    EXPECT_EQ(texture.filterMode, KdTexture::kFilterNearest);
    EXPECT_EQ(texture.wrapMode, KdTexture::kWrapClamp);
    const std::vector<uint8_t>& bytes = texture.image(0);
    ASSERT_EQ(bytes.size(), 32768u);
    // Row r, vertex v at (r x 3 + v) x 16; row 1 lies at key 4, row 2 at key 9.
    const int blocks[3][3] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}};  // positions, normals, tangents
    for (int r = 0; r < 3; ++r) {
        for (int v = 0; v < 3; ++v) {
            const uint8_t* texel = bytes.data() + (r * 3 + v) * 16;
            int16_t position[4];
            std::memcpy(position, texel, 8);
            EXPECT_EQ(position[0], 100 * blocks[r][0] + v) << r << "," << v;
            EXPECT_EQ(position[1], -v);
            EXPECT_EQ(position[2], 10 + blocks[r][0]);
            EXPECT_EQ(position[3], 0);
            EXPECT_EQ(texel[8], v);
            EXPECT_EQ(texel[10], 1 + blocks[r][1]);
            EXPECT_EQ(texel[11], 0);
            EXPECT_EQ(texel[12], 1 + blocks[r][2]);
            EXPECT_EQ(texel[13], v);
            EXPECT_EQ(texel[15], v % 2 ? 255 : 1) << "handedness";
        }
    }
    for (size_t i = 9 * 16; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(ModelAnimationTextureTest, SamplingPicksRowsAndBlend) {
    TestCollection c;
    TestMesh& m = animatedMesh(c, 3);
    EXPECT_EQ(m.animationSample(5.5f).rowA, 0) << "no texture yet";
    ASSERT_TRUE(m.buildAnimationTexture());
    struct Row {
        float frame;
        uint16_t rowA, rowB;
        float blend;
    };
    const Row rows[] = {
        {4.005f, 1, 1, 0.0f},  // on a key frame
        {6.5f, 1, 1, 0.5f},    {8.25f, 1, 2, 0.25f}, {-2.0f, 0, 0, 0.0f},  // before frame 0: frame 0
        {11.7f, 2, 2, 0.0f},   {500.0f, 2, 2, 0.0f},
    };
    for (const Row& row : rows) {
        const AnimationSample s = m.animationSample(row.frame);
        EXPECT_EQ(s.rowA, row.rowA) << row.frame;
        EXPECT_EQ(s.rowB, row.rowB) << row.frame;
        EXPECT_NEAR(s.blend, row.blend, 1e-5f) << row.frame;
    }
}

TEST_F(ModelAnimationTextureTest, UploadPutsTheTextureIntoTheStates) {
    TestCollection c;
    c.name = "animation_texture_test";
    getModelSettings(c.name).buildAnimationTexture = true;
    TestMesh& m = animatedMesh(c, 3);
    m.resetMaterialStates(false);
    m.materialState(0, 5);
    c.uploadAll(false);
    ASSERT_NE(m.animationTexture, nullptr);
    EXPECT_TRUE(c.allUploaded);
    EXPECT_EQ(m.materialStates[5][0].textures[MaterialState::kSlotPackedVertexData], m.animationTexture);
    EXPECT_TRUE(m.materialStates[5][0].has(kMatPackedVertexTextures));
    EXPECT_NE(m.attributes[KeldModel::kSlotPosition].data, nullptr) << "animated data stays for blending";

    TestCollection without;
    animatedMesh(without, 3);
    without.uploadAll(false);
    EXPECT_FALSE(without.allUploaded) << "animated on the CPU";
}

TEST_F(ModelAnimationTextureTest, RefusedWithoutVertexTexturesOrPastTheTextureSize) {
    {
        TestCollection c;
        TestMesh& m = animatedMesh(c, 1000);  // 3 rows of 1000 texels need 2 texture rows
        graphicsDriver()->maxTextureSize = 1;
        EXPECT_FALSE(m.buildAnimationTexture());
        EXPECT_EQ(m.animationTexture, nullptr);
        EXPECT_EQ(m.animationSample(8.5f).blend, 0.0f);
        graphicsDriver()->maxTextureSize = 2;
        EXPECT_TRUE(m.buildAnimationTexture());
    }
    stopRecordingGraphics();
    startRecordingGraphics(RecordingProfile::Es2NoDepthTextures, 640, 480);
    TestCollection c;
    TestMesh& m = animatedMesh(c, 3);
    EXPECT_FALSE(m.buildAnimationTexture()) << "no vertex textures on ES 2";
    EXPECT_EQ(m.animationTexture, nullptr);

    TestCollection still;
    TestMesh& s = still.addMesh(3);
    s.setAttribute<int16_t>(KeldModel::kSlotPosition, 2, 3, 1, [](int, int, int16_t* e) { e[0] = e[1] = e[2] = 0; });
    graphicsCapabilities.hasVertexTextures = true;
    EXPECT_FALSE(s.buildAnimationTexture()) << "nothing animated";
}

// --- Mesa ------------------------------------------------------------------------

class ModelAnimationTextureMesaTest : public ResourceMesaTest {
protected:
    void releaseResources() override { collection.reset(); }
    std::unique_ptr<TestCollection> collection = std::make_unique<TestCollection>();
};

INSTANTIATE_TEST_SUITE_P(Versions, ModelAnimationTextureMesaTest, ::testing::Values(30), versionName);

TEST_P(ModelAnimationTextureMesaTest, UploadsWithoutAGlError) {
    TestMesh& m = animatedMesh(*collection, 3000);
    ASSERT_TRUE(m.buildAnimationTexture());
    EXPECT_EQ(m.animationTexture->height, 5) << "3000 x 3 x 16 bytes";
    EXPECT_TRUE(m.animationTexture->isReady());
}

}  // namespace
}  // namespace keld::testing
