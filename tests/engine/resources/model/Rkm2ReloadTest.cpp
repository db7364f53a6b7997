// Parts of a loaded model read again from its file: vertex data dropped
// after upload, shadow geometry from positions and indices the meshes no
// longer hold, and picking-only meshes.
#include <gtest/gtest.h>

#include <cstring>

#include "Rkm2TestSupport.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "tools/stand_in_models/StandInModels.h"

namespace keld::testing {
namespace {

Bytes asBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

class Rkm2ReloadTest : public Rkm2Test {
protected:
    void SetUp() override {
        Rkm2Test::SetUp();
        useBundle({{"box.rkm2", asBytes(boxFile)}, {"old.rkm2", asBytes(olderFile())}});
    }
    void TearDown() override {
        if (IGraphics* graphics = graphicsInstance()) graphics->shadowsMode = 0;
        Rkm2Test::TearDown();
    }
    // The bundle's file read as `name`, with the box's material as its side
    // file would give it.
    static std::unique_ptr<Rkm2Collection> loaded(const std::string& name, const std::string& bytes) {
        auto c = std::make_unique<Rkm2Collection>();
        c->name = name;
        auto* material = new Rkm2Material(c.get(), 0);
        c->materials.push_back(material);
        KeldModelMaterialMap* map = material->createMap(KeldModelMaterial::kDiffuseMap, true);
        map->channel = 0;
        map->used = true;
        EXPECT_TRUE(c->loadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        return c;
    }
    // The box as an older single-block file: one mesh, no dummies.
    static std::string olderFile() {
        std::string out = std::string("rkm2", 4) + std::string(1, '\0');
        const float header[3] = {1.0f, 0.0f, 1.0f};
        out.append(reinterpret_cast<const char*>(header), 12);
        const int32_t timeline[2] = {1, 1};
        out.append(reinterpret_cast<const char*>(timeline), 8);
        out.append(4, '\0');  // frame 0 is key 0, key 0 at frame 0
        const int32_t reserved[2] = {0, 1};
        out.append(reinterpret_cast<const char*>(reserved), 8);
        out += std::string("m") + '\0';
        const int32_t mesh[5] = {-1, 1, 3, 3, 2};
        out.append(reinterpret_cast<const char*>(mesh), 20);
        const uint16_t triangle[3] = {0, 1, 2};
        out.append(reinterpret_cast<const char*>(triangle), 6);
        const int32_t descriptors[6] = {1, 4, 2, 2, 3, 1};
        out.append(reinterpret_cast<const char*>(descriptors), 24);
        const int16_t positions[9] = {0, 0, 0, 100, 0, 0, 0, 100, 0};
        out.append(reinterpret_cast<const char*>(positions), 18);
        out.append(2 + 40, '\0');
        return out;
    }
    const std::string boxFile = standin::texturedBox()->writeToBytes();
};

TEST_F(Rkm2ReloadTest, VertexDataComesBackForSlotsWithoutDataOrBuffer) {
    auto c = loaded("box.rkm2", boxFile);
    KeldModel& m = *c->meshes[0];
    VertexAttributeArray& uv = m.attributes[KeldModel::kSlotUv];
    VertexAttributeArray& normals = m.attributes[KeldModel::kSlotNormal];
    VertexAttributeArray& positions = m.attributes[KeldModel::kSlotPosition];
    ASSERT_NE(uv.data, nullptr);
    const std::vector<uint8_t> uvBefore(uv.data, uv.data + uv.blockBytes());
    const std::vector<uint8_t> normalsBefore(normals.data, normals.data + normals.blockBytes());

    // Uploaded without a CPU copy (uv), cleared by a lighting switch
    // (normals), and drawn from a buffer (positions).
    uv.freeData();
    normals.clear();
    m.geometry->removeAttributeArray(&normals);
    positions.freeData();
    positions.bufferIndex = 1;
    c->reloadVertexData();

    ASSERT_NE(uv.data, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(uv.data, uv.data + uv.blockBytes()), uvBefore);
    EXPECT_EQ(uv.keyBlocks, (std::vector<uint16_t>{0, 0}));
    ASSERT_NE(normals.data, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(normals.data, normals.data + normals.blockBytes()), normalsBefore);
    EXPECT_TRUE(m.geometry->hasAttributeArray(&normals));
    EXPECT_EQ(positions.data, nullptr) << "a slot drawn from its buffer is not read again";
    positions.bufferIndex = 0;

    // The data that is there stays where it is.
    const uint8_t* held = uv.data;
    c->reloadVertexData();
    EXPECT_EQ(uv.data, held);
}

TEST_F(Rkm2ReloadTest, AFileThatNoLongerMatchesIsNotReadAgain) {
    auto c = loaded("box.rkm2", boxFile);
    VertexAttributeArray& uv = c->meshes[0]->attributes[KeldModel::kSlotUv];
    uv.freeData();
    // The bundle's box now has two meshes.
    useBundle({{"box.rkm2", asBytes(standin::texturedBox({1, 2})->writeToBytes())}});
    c->reloadVertexData();
    c->reloadGeometry();
    EXPECT_EQ(uv.data, nullptr);
    EXPECT_EQ(c->meshes[0]->shadowPositions, nullptr);
    // Gone altogether.
    useBundle({});
    File::setResourceRoot("");
    c->reloadVertexData();
    EXPECT_EQ(uv.data, nullptr);
}

TEST_F(Rkm2ReloadTest, ShadowGeometryFromPositionsAndIndicesReadAgain) {
    auto c = loaded("box.rkm2", standin::texturedBox({1, 2})->writeToBytes());
    useBundle({{"box.rkm2", asBytes(standin::texturedBox({1, 2})->writeToBytes())}});
    ASSERT_EQ(c->meshes.size(), 2u);
    for (KeldModel* mesh : c->meshes) {
        mesh->attributes[KeldModel::kSlotPosition].freeData();
        mesh->indexBuffer->freeData();
        ASSERT_FALSE(mesh->hasCpuGeometry());
    }
    // The first mesh has its shadow geometry already and keeps it.
    c->meshes[0]->shadowPositions = new VertexAttributeArray();
    VertexAttributeArray* kept = c->meshes[0]->shadowPositions;
    c->reloadGeometry();
    EXPECT_EQ(c->meshes[0]->shadowPositions, kept);
    const KeldModel& second = *c->meshes[1];
    ASSERT_NE(second.shadowPositions, nullptr);
    // Three faces of a one-segment box: 8 corners, 6 triangles, all kept.
    EXPECT_EQ(second.shadowVertexCount, 8);
    EXPECT_EQ(second.shadowTriangleCount, 6);
    EXPECT_EQ(second.attributes[KeldModel::kSlotPosition].data, nullptr) << "the mesh's own slots stay empty";
    EXPECT_EQ(second.shadowPositions->keyBlocks, (std::vector<uint16_t>{0, 0}));
}

TEST_F(Rkm2ReloadTest, OlderFilesRebuildNothing) {
    const std::string older = olderFile();
    auto c = std::make_unique<Rkm2Collection>();
    c->name = "old.rkm2";
    ASSERT_TRUE(c->loadFromBytes(reinterpret_cast<const uint8_t*>(older.data()), older.size()));
    c->meshes[0]->attributes[KeldModel::kSlotPosition].freeData();
    c->reloadVertexData();
    c->reloadGeometry();
    EXPECT_EQ(c->meshes[0]->attributes[KeldModel::kSlotPosition].data, nullptr);
    EXPECT_EQ(c->meshes[0]->shadowPositions, nullptr);
}

TEST_F(Rkm2ReloadTest, ShadowSourceForVolumetricShadows) {
    auto c = loaded("box.rkm2", boxFile);
    KeldModel& m = *c->meshes[0];
    m.attributes[KeldModel::kSlotPosition].freeData();
    m.indexBuffer->freeData();
    graphicsInstance()->shadowsMode = 1;
    c->reloadShadowSource();
    EXPECT_TRUE(m.isShadowDataReady(1));
    EXPECT_EQ(m.shadowEdges.size(), size_t(m.shadowTriangleCount) * 3);

    // Without the file there is nothing to build from, and asking the mesh
    // again must not come back here without end.
    auto lost = loaded("gone.rkm2", boxFile);
    KeldModel& n = *lost->meshes[0];
    n.attributes[KeldModel::kSlotPosition].freeData();
    n.indexBuffer->freeData();
    lost->reloadShadowSource();
    EXPECT_FALSE(n.isShadowDataReady(1));
    n.prepareShadowData(1);
    EXPECT_FALSE(n.isShadowDataReady(1));
}

TEST_F(Rkm2ReloadTest, PickingMeshesKeepOnlyTheirTriangleCache) {
    auto c = loaded("box.rkm2", boxFile);
    c->convertToPickingMeshes();
    auto& mesh = *static_cast<Rkm2Model*>(c->meshes[0]);
    EXPECT_EQ(mesh.pickingTriangles, 12);
    for (const VertexAttributeArray& a : mesh.attributes) {
        EXPECT_EQ(a.data, nullptr);
        EXPECT_FALSE(a.isBound());
    }
    // A ray straight down meets the top face at y 1.
    const float start[3] = {0.25f, 5.0f, -0.5f};
    const float down[3] = {0.0f, -1.0f, 0.0f};
    float hit[3] = {};
    EXPECT_GT(mesh.raycast(start, down, 0.0f, hit), 0.0f);
    EXPECT_NEAR(hit[0], 0.25f, 1e-3f);
    EXPECT_NEAR(hit[1], 1.0f, 1e-3f);
    EXPECT_NEAR(hit[2], -0.5f, 1e-3f);
    const float away[3] = {0.0f, 1.0f, 0.0f};
    EXPECT_LT(mesh.raycast(start, away, 0.0f, hit), 0.0f);
    // A second conversion changes nothing.
    const std::vector<float> cache = mesh.pickingCache;
    c->convertToPickingMeshes();
    EXPECT_EQ(mesh.pickingCache, cache);
}

}  // namespace
}  // namespace keld::testing
