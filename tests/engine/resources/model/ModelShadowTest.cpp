// Shadow data of model meshes: welded positions over every stored frame,
// dropped degenerate and zero-area triangles, face normals per frame and
// triangle adjacency.
#include <random>

#include "ModelTestSupport.h"
#include "engine/resources/model/ShadowWelding.h"

namespace keld::testing {
namespace {

class ModelShadowTest : public ModelTest {
protected:
    // v3 and v4 repeat v1 and v0; v5 lies on the line through v0 and v1 in
    // frame 0. In frame 1, v2 falls onto the x axis and v5 leaves it.
    TestMesh& shapes(TestCollection& c) {
        c.setTimeline(2, 2);
        c.timeline.keyOfFrame = {0, 1};
        c.timeline.frameOfKey = {0, 1};
        TestMesh& m = c.addMesh(6);
        static const int16_t frames[2][6][3] = {
            {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {100, 0, 0}, {0, 0, 0}, {200, 0, 0}},
            {{0, 0, 0}, {100, 0, 0}, {50, 0, 0}, {100, 0, 0}, {0, 0, 0}, {200, 0, 50}},
        };
        VertexAttributeArray& positions = m.setAttribute<int16_t>(
            KeldModel::kSlotPosition, 2, 3, 2, [](int f, int v, int16_t* p) { std::memcpy(p, frames[f][v], 6); });
        positions.keyBlocks = {0, 1};
        m.setTriangles({0, 1, 2, 4, 3, 2, 0, 3, 1, 0, 1, 5, 1, 5, 2});
        m.attachTimeline(&c.timeline);
        return m;
    }
};

TEST_F(ModelShadowTest, WeldedGeometryKeepsOnlyTrianglesWithArea) {
    TestCollection c;
    TestMesh& m = shapes(c);
    m.prepareShadowData(2);
    m.prepareShadowData(1);
    ASSERT_TRUE(m.isShadowDataReady(1));
    EXPECT_EQ(m.shadowVertexCount, 4);
    ASSERT_EQ(m.shadowTriangleCount, 3) << "a welded-degenerate and a zero-area triangle are dropped";
    const auto* indices = static_cast<const uint16_t*>(m.shadowIndexBuffer->data());
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 9), (std::vector<uint16_t>{0, 1, 2, 0, 1, 2, 1, 3, 2}));
    EXPECT_EQ(m.shadowDrawRange->elementCount, 3u);
    EXPECT_EQ(m.shadowGeometry->findSemantic(0), m.shadowPositions);
    // Frame 1 of the welded positions comes from each one's first source vertex.
    const auto* welded = reinterpret_cast<const int16_t*>(m.shadowPositions->data);
    EXPECT_EQ(std::vector<int16_t>(welded + 12, welded + 24),
              (std::vector<int16_t>{0, 0, 0, 100, 0, 0, 50, 0, 0, 200, 0, 50}));
    EXPECT_EQ(m.shadowPositions->keyBlocks, (std::vector<uint16_t>{0, 1}));

    // Frame 0: +z as (0, 0, 127); frame 1: the first two collapse to
    // (0, 127, 0), the third faces -y, stored as -128.
    const std::vector<int8_t> normals = {0, 0, 127, 0, 0, 127, 0, 0, 127, 0, 127, 0, 0, 127, 0, 0, -128, 0};
    EXPECT_EQ(m.shadowFaceNormals, normals);
    ASSERT_EQ(m.shadowEdges.size(), 9u);
    EXPECT_EQ(m.shadowEdges[6 + 2], 0) << "the third triangle's edge 2-1 meets the first";
    EXPECT_EQ(m.shadowEdges[6 + 0], -1);
    EXPECT_EQ(m.shadowStates.size(), 1u);
    m.freeShadowData();
    EXPECT_FALSE(m.isShadowDataReady(2));
}

TEST_F(ModelShadowTest, ReadinessAndWhatIsBuiltPerMode) {
    TestCollection c;
    TestMesh& m = shapes(c);
    EXPECT_FALSE(m.isShadowDataReady(2));
    m.prepareShadowData(2);
    EXPECT_TRUE(m.isShadowDataReady(2));
    EXPECT_FALSE(m.isShadowDataReady(1)) << "mode 2 builds no silhouettes";
    EXPECT_TRUE(m.canBuildShadowData(1));
    m.prepareShadowData(1);
    EXPECT_TRUE(m.isShadowDataReady(1));
    EXPECT_EQ(c.shadowReloads, 0);

    TestMesh& bare = c.addMesh(3);
    bare.prepareShadowData(2);
    EXPECT_EQ(c.shadowReloads, 1) << "no CPU geometry: the file is read again";
    bare.ensureShadowGeometry();
    EXPECT_EQ(c.geometryReloads, 1);
}

TEST_F(ModelShadowTest, AlphaTestedDiffuseReachesTheShadowStates) {
    useBundle({{"rock@da.png", pngFile(4, 4, true)}, {"moss.png", pngFile(4, 4)}});
    TestCollection c;
    c.sets = 2;
    auto* material = new TestModelMaterial(&c, 0);
    c.materials.push_back(material);
    KeldModelMaterialMap* diffuse = material->createMap(KeldModelMaterial::kDiffuseMap, true);
    diffuse->setTexture("rock");
    diffuse->addTextureSet("moss");
    TestMesh& m = shapes(c);
    m.material = material;
    m.prepareShadowData(2);
    ASSERT_EQ(m.shadowStates.size(), 2u);
    TextureData* rock = TextureData::find("rock");
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(m.shadowStates[0].textures[MaterialState::kSlotDiffuse], rock->texture());
    EXPECT_EQ(m.shadowStates[1].textures[MaterialState::kSlotDiffuse], nullptr) << "set 1 has no @da texture";
}

TEST(ShadowWelding, TheHashMapWeldsAsTheLinearSearch) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(-3, 3);
    std::vector<int16_t> positions(3 * 2000);
    for (int16_t& p : positions) p = int16_t(value(random) * 1000);
    WeldedVertices fast, slow;
    weldPositions(positions.data(), 2000, fast);
    weldPositionsLinear(positions.data(), 2000, slow);
    EXPECT_EQ(fast.weldedOf, slow.weldedOf);
    EXPECT_EQ(fast.firstSource, slow.firstSource);
    EXPECT_LT(fast.firstSource.size(), 344u);
    EXPECT_EQ(fast.firstSource[0], 0);
}

}  // namespace
}  // namespace keld::testing
