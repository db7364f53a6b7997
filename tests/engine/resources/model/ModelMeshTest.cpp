// Model meshes: the upload into one vertex buffer, the material states of
// every variant and texture set, the light map and the bounds look-ups.
#include <cstring>

#include "ModelTestSupport.h"
#include "engine/graphics/material/MaterialFlags.h"

namespace keld::testing {
namespace {

class ModelMeshTest : public ModelTest {
protected:
    // Positions 3 x int16, normals 3 x int8, uv 2 x float and a 2 x int8
    // channel with no widening of its own.
    TestMesh& mesh(TestCollection& c, int32_t vertices) {
        TestMesh& m = c.addMesh(vertices);
        m.setAttribute<int16_t>(KeldModel::kSlotPosition, 2, 3, 1, [](int, int v, int16_t* p) {
            p[0] = int16_t(v);
            p[1] = int16_t(-v);
            p[2] = 7;
        });
        m.setAttribute<int8_t>(KeldModel::kSlotNormal, 0, 3, 1, [](int, int v, int8_t* p) {
            p[0] = 1;
            p[1] = int8_t(v & 63);
            p[2] = -3;
        });
        m.setAttribute<float>(KeldModel::kSlotUv, 6, 2, 1, [](int, int v, float* p) {
            p[0] = float(v);
            p[1] = 0.5f;
        });
        m.setAttribute<int8_t>(KeldModel::kSlotMixMaskUv, 0, 2, 1, [](int, int, int8_t* p) { p[0] = p[1] = 9; });
        m.setTriangles({0, 1, 2});
        m.resetMaterialStates(false);
        return m;
    }
};

TEST_F(ModelMeshTest, SmallMeshesStayOnTheCpu) {
    TestCollection plain;
    TestMesh& a = mesh(plain, 500);
    a.materialState(0, 0);
    a.upload(false);
    EXPECT_TRUE(a.uploaded);
    EXPECT_TRUE(a.keepCpuCopy) << "no bones: the CPU copy stays";
    EXPECT_NE(a.attributes[KeldModel::kSlotPosition].data, nullptr);
    EXPECT_TRUE(a.attributes[KeldModel::kSlotPosition].isBound());
    EXPECT_FALSE(a.indexBuffer->freeAfterUpload);
    EXPECT_EQ(a.materialStates[0][0].drawableFlags & KeldModel::kFlagGpuOnly, 0);

    TestCollection skinned;
    skinned.addBones(4);
    TestMesh& rigid = mesh(skinned, 500);
    rigid.boneBinding = 3;
    rigid.upload(false);
    EXPECT_FALSE(rigid.uploaded) << "a small rigid part of a skinned model is not uploaded";
    EXPECT_EQ(rigid.vertexBuffer, nullptr);
    TestMesh& soft = mesh(skinned, 500);
    soft.upload(false);
    EXPECT_TRUE(soft.uploaded);
    EXPECT_FALSE(soft.keepCpuCopy);
}

TEST_F(ModelMeshTest, AttributesLieOneAfterAnotherInOneBuffer) {
    TestCollection c;
    TestMesh& m = mesh(c, 600);
    m.materialState(0, 2);
    m.upload(false);
    ASSERT_NE(m.vertexBuffer, nullptr);
    const KdBuffer_Rec& buffer = recorded(m.vertexBuffer);
    ASSERT_EQ(buffer.bytes.size(), 600u * (8 + 4 + 8 + 4));
    const uint8_t* bytes = buffer.bytes.data();
    // Positions widened to 4 x int16 (stride 8), the fourth component 0.
    int16_t p[4];
    std::memcpy(p, bytes + 8 * 599, 8);
    EXPECT_EQ(p[0], 599);
    EXPECT_EQ(p[1], -599);
    EXPECT_EQ(p[2], 7);
    EXPECT_EQ(p[3], 0);
    const uint8_t* normals = bytes + 600 * 8;
    EXPECT_EQ(normals[4 * 70 + 0], 1);
    EXPECT_EQ(normals[4 * 70 + 1], 70 & 63);
    EXPECT_EQ(int8_t(normals[4 * 70 + 2]), -3);
    EXPECT_EQ(normals[4 * 70 + 3], 0);
    float uv[2];
    std::memcpy(uv, bytes + 600 * 12 + 8 * 42, 8);
    EXPECT_EQ(uv[0], 42.0f);
    EXPECT_EQ(uv[1], 0.5f);
    const uint8_t* mix = bytes + 600 * 20;
    for (int i = 0; i < 600 * 4; ++i) ASSERT_EQ(mix[i], 0) << "a layout without widening is zeroed, at " << i;
    EXPECT_EQ(m.attributes[KeldModel::kSlotUv].pointerOrOffset, 600u * 12);
    EXPECT_EQ(m.attributes[KeldModel::kSlotMixMaskUv].pointerOrOffset, 600u * 20);
    for (const VertexAttributeArray& a : m.attributes) EXPECT_EQ(a.data, nullptr) << int(a.semantic);
    EXPECT_TRUE(m.indexBuffer->freeAfterUpload);
    EXPECT_EQ(m.materialStates[2][0].drawableFlags & KeldModel::kFlagGpuOnly, KeldModel::kFlagGpuOnly);
    EXPECT_FALSE(m.isMaterialStateBuilt(0, 0));

    // A buffer small enough that the test allocator fills its fresh memory:
    // stale bytes would show.
    TestMesh& small = mesh(c, 100);
    small.upload(false);
    const uint8_t* smallMix = recorded(small.vertexBuffer).bytes.data() + 100 * 20;
    for (int i = 0; i < 100 * 4; ++i) ASSERT_EQ(smallMix[i], 0) << i;

    TestMesh& kept = mesh(c, 600);
    kept.materialState(0, 2);
    kept.upload(true);
    EXPECT_NE(kept.attributes[KeldModel::kSlotUv].data, nullptr);
    EXPECT_EQ(kept.materialStates[2][0].drawableFlags & KeldModel::kFlagGpuOnly, 0);
}

TEST_F(ModelMeshTest, MaterialStatesPerVariantAndSet) {
    TestCollection c;
    c.sets = 3;
    TestMesh& m = mesh(c, 10);
    EXPECT_FALSE(m.isMaterialStateBuilt(4, 2));
    MaterialState* state = m.materialState(2, 4);
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(m.isMaterialStateBuilt(4, 2));
    EXPECT_EQ(m.materialState(2, 4), state);
    EXPECT_EQ(m.builds, 1) << "built once";
    // A set past the model's own (a material frame the game set) draws with set 0.
    EXPECT_EQ(m.materialState(3, 4), &m.materialStates[4][0]);
    EXPECT_EQ(m.materialState(400, 4), &m.materialStates[4][0]);
    EXPECT_FALSE(m.isMaterialStateBuilt(8, 0));
    EXPECT_FALSE(m.isMaterialStateBuilt(0, 3));
}

TEST_F(ModelMeshTest, ALightMapSetTwiceHoldsOnlyTheSecond) {
    useBundle({{"lm_a.png", pngFile(4, 4)}, {"lm_b.png", pngFile(4, 4)}});
    TestCollection c;
    TestMesh& m = c.addMesh(3);
    EXPECT_EQ(m.lightMap, TextureData::emptyTexture());
    m.setLightMap(1, "lm_a");
    m.setLightMap(2, "lm_b");
    EXPECT_EQ(m.lightMapChannel, 2);
    EXPECT_EQ(m.lightMapName, "lm_b");
    EXPECT_EQ(TextureData::find("lm_a")->useCount, 0);
    EXPECT_EQ(TextureData::find("lm_b")->useCount, 1);
    m.setLightMap(-1, "");
    EXPECT_EQ(m.lightMap, TextureData::emptyTexture());
    EXPECT_EQ(TextureData::find("lm_b")->useCount, 0);
}

TEST_F(ModelMeshTest, BoundsFollowTheTimelineFromFrameZero) {
    TestCollection c;
    c.setTimeline(2, 4);
    c.timeline.keyOfFrame = {0, 0, 1, 1};
    TestMesh& m = c.addMesh(3);
    m.attachTimeline(&c.timeline);
    m.setBoundsCount(2);
    m.allocateKeyBounds();
    m.allocateBounds();
    m.keyBounds.data[0] = 1;
    m.keyBounds.data[1] = 0;
    const float spheres[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(m.boundSpheres.data, spheres, sizeof(spheres));
    const std::pair<float, float> rows[] = {{-5.0f, 5}, {0.0f, 5}, {1.9f, 5}, {2.0f, 1}, {99.0f, 1}};
    for (const auto& [frame, x] : rows) EXPECT_EQ(m.boundSphereAtFrame(frame, 2.0f)[0], 2 * x) << frame;
    EXPECT_EQ(m.boundSphereAtKey(1, 1.0f), (std::array<float, 4>{1, 2, 3, 4}));
    m.scaleBounds(0.5f);
    EXPECT_EQ(m.boundSphereAtKey(0, 1.0f), (std::array<float, 4>{2.5f, 3, 3.5f, 4}));
    // Borrowed arrays are never freed by the mesh.
    float borrowed[8] = {};
    m.setBoundSpheres(borrowed);
    EXPECT_EQ(m.boundSpheres.owned, 0);
}

}  // namespace
}  // namespace keld::testing
