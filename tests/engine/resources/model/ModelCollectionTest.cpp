// Model collections: timeline look-ups, named ranges, bone queries, skinning
// matrices from a bone-controller pose, and the reactions to the renderer's
// shadow and lighting settings.
#include <cmath>
#include <map>

#include "ModelTestSupport.h"
#include "engine/core/math/Matrix.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld::testing {
namespace {

// --- Ranges, frames, bones --------------------------------------------------------

struct RecordingSet : ModelAnimationSet {
    std::vector<std::string> defined;
    void defineAnimation(std::string_view name, int32_t start, int32_t end) override {
        defined.push_back(std::string(name) + ":" + std::to_string(start) + "-" + std::to_string(end));
    }
};
RecordingSet* knightSet = nullptr;
std::vector<std::string> setLookups;
ModelAnimationSet* lookUpSet(std::string_view name) {
    setLookups.emplace_back(name);
    return name == "knight" ? knightSet : nullptr;
}

TEST(ModelCollectionRanges, StoredPackedAndHandedToTheFilesAnimationSet) {
    RecordingSet set;
    knightSet = &set;
    setLookups.clear();
    const AnimationSetLookup previous = setAnimationSetLookup(&lookUpSet);
    TestCollection plain;
    plain.name = "models/knight.rkm2";
    plain.addAnimationRange("walk", 10, 40);
    EXPECT_EQ(plain.animationRange("walk"), (40u << 16) | 10u);
    EXPECT_EQ(plain.animationRange("run"), 0u);
    EXPECT_TRUE(setLookups.empty()) << "no bones: stored locally only";

    TestCollection skinned;
    skinned.name = "models/knight.rkm2";
    skinned.addBones(1);
    skinned.addAnimationRange("walk", 10, 40);
    skinned.addAnimationRange("walk", 1, 2);
    EXPECT_EQ(skinned.animationRange("walk"), (2u << 16) | 1u) << "a later range replaces";
    EXPECT_EQ(setLookups, (std::vector<std::string>{"knight", "knight"}));
    EXPECT_EQ(set.defined, (std::vector<std::string>{"walk:10-40", "walk:1-2"}));
    skinned.name = "models/ghost.rkm2";
    skinned.addAnimationRange("idle", 0, 5);  // no set of that name: stored only
    EXPECT_EQ(skinned.animationRange("idle"), 5u << 16);
    setAnimationSetLookup(previous);
}

TEST(ModelCollectionRanges, FrameKeyAtTruncatesAndHoldsTheFrame) {
    TestCollection c;
    c.setTimeline(4, 6);
    EXPECT_EQ(c.lastFrame, 5u);
    for (int i = 0; i < 6; ++i) c.timeline.keyOfFrame[size_t(i)] = uint16_t(10 + i);
    const std::pair<float, uint16_t> rows[] = {{-3.5f, 10}, {-0.5f, 10}, {0.0f, 10}, {2.99f, 12},
                                               {5.0f, 15},  {16.0f, 15}, {1e9f, 15}};
    for (const auto& [frame, key] : rows) EXPECT_EQ(c.frameKeyAt(frame), key) << frame;
    TestCollection empty;
    EXPECT_EQ(empty.frameKeyAt(3.0f), 0) << "no frames: nothing read";
}

TEST(ModelCollectionRanges, BoneLookUps) {
    TestCollection c;
    c.addBones(4);  // a chain: bone0 <- bone1 <- bone2 <- bone3
    c.bones[1].name = "arm";
    c.bones[2].name = "arm";
    c.bones[3].name = "hand";
    EXPECT_EQ(c.findBone("arm"), 1) << "the first of two equal names";
    EXPECT_EQ(c.findBone("ar"), -1);
    EXPECT_EQ(c.findBone("hand"), 3);
    EXPECT_FALSE(KeldModelCollection::boneIsInBranch(c.bones[0], "arm", c.bones)) << "a root of another name";
    EXPECT_TRUE(KeldModelCollection::boneIsInBranch(c.bones[3], "arm", c.bones));
    EXPECT_TRUE(KeldModelCollection::boneIsInBranch(c.bones[3], "hand", c.bones));
    EXPECT_TRUE(KeldModelCollection::boneIsInBranch(c.bones[3], "bone0", c.bones));
    EXPECT_FALSE(KeldModelCollection::boneIsInBranch(c.bones[1], "hand", c.bones)) << "below, not above";
    c.bones[0].parent = 3;  // a broken chain ends
    EXPECT_FALSE(KeldModelCollection::boneIsInBranch(c.bones[3], "none", c.bones));
}

// --- Skinning -----------------------------------------------------------------------

// The quaternion whose rotation (in the controllers' element order) is m.
std::array<float, 4> quaternionOf(const Matrix3& r) {
    const float* m = r.m;
    const float w = std::sqrt(1.0f + m[0] + m[4] + m[8]) / 2.0f;
    return {(m[7] - m[5]) / (4 * w), (m[2] - m[6]) / (4 * w), (m[3] - m[1]) / (4 * w), w};
}

struct TestController : BoneController {
    uint32_t slots = 300;
    std::map<uint32_t, std::array<float, 4>> rotations;
    float offset[3] = {0, 0, 0};
    int evaluations = 0;
    uint32_t poseSlotCount() const override { return slots; }
    void evaluatePose(const BoneControllerEntry&, float (*pose)[4], uint32_t count) override {
        ++evaluations;
        for (uint32_t i = 0; i < count; ++i) {
            std::array<float, 4> q = {0, 0, 0, 1};
            if (auto it = rotations.find(i); it != rotations.end()) q = it->second;
            std::memcpy(pose[i], q.data(), 16);
        }
    }
    void boneRotation(uint32_t slot, float out[4]) const override {
        std::array<float, 4> q = {0, 0, 0, 1};
        if (auto it = rotations.find(slot); it != rotations.end()) q = it->second;
        std::memcpy(out, q.data(), 16);
    }
    void rootOffset(float out[3]) const override { std::memcpy(out, offset, 12); }
};

struct TestTree : BoneControllerTree {
    const BoneControllerTree* deeper = nullptr;
    std::vector<BoneController*> controllers;
    std::vector<BoneControllerEntry> entries;
    const BoneControllerTree* child() const override { return deeper; }
    int controllerCount() const override { return int(controllers.size()); }
    BoneController* controller(int i) const override { return controllers[size_t(i)]; }
    const BoneControllerEntry* findEntry(const BoneController* c) const override {
        for (const BoneControllerEntry& e : entries) {
            if (e.controller == c) return &e;
        }
        return nullptr;
    }
};

// Bind matrices as the model loader makes them, parents first.
void bindSkeleton(TestCollection& c) {
    const ModelBone fresh;
    for (ModelBone& b : c.bones) {
        std::memcpy(b.inverseBind, fresh.inverseBind, 64);
        std::memcpy(b.bindTransform, fresh.bindTransform, 64);
        if (b.parent >= 0) {
            std::memcpy(b.inverseBind, c.bones[size_t(b.parent)].inverseBind, 64);
            std::memcpy(b.bindTransform, c.bones[size_t(b.parent)].bindTransform, 64);
        }
        const Matrix3 r = rotationMatrixZXY(-b.rotation[0], -b.rotation[1], -b.rotation[2]);
        const Matrix3 rInverse = rotationMatrixYXZ(b.rotation[0], b.rotation[1], b.rotation[2]);
        float r4[16] = {}, rInverse4[16] = {}, t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (int col = 0; col < 3; ++col) {
            for (int row = 0; row < 3; ++row) {
                r4[col * 4 + row] = r.m[col * 3 + row];
                rInverse4[col * 4 + row] = rInverse.m[col * 3 + row];
            }
        }
        r4[15] = rInverse4[15] = 1;
        for (int i = 0; i < 3; ++i) {
            b.inverseBind[12 + i] -= b.position[i];
            t[12 + i] = b.position[i];
        }
        multiplyMatrix4(b.inverseBind, b.inverseBind, r4);
        multiplyMatrix4(b.bindTransform, t, b.bindTransform);
        multiplyMatrix4(b.bindTransform, rInverse4, b.bindTransform);
    }
}

class ModelSkinning : public ::testing::Test {
protected:
    void SetUp() override {
        c.addBones(3);
        const float positions[3][3] = {{1, 2, 3}, {0, 4, 0}, {2, 0, -1}};
        // Angles on the sine table's steps, so the bind rotation and its inverse agree.
        const float rotations[3][3] = {{22.5f, 45, -11.25f}, {-33.75f, 11.25f, 45}, {22.5f, -33.75f, 11.25f}};
        for (int i = 0; i < 3; ++i) {
            std::memcpy(c.bones[size_t(i)].position, positions[i], 12);
            std::memcpy(c.bones[size_t(i)].rotation, rotations[i], 12);
        }
        // Pose slots past 256, as in a process with many models.
        c.boneControllerIndex = {270, 5, 299};
        bindSkeleton(c);
        c.positionOffset = 0.5f;
        c.positionScale = 4.0f;
        c.positionScaleInverse = 0.25f;
        for (int i = 0; i < 3; ++i) {
            const float* r = c.bones[size_t(i)].rotation;
            controller.rotations[c.boneControllerIndex[size_t(i)]] = quaternionOf(rotationMatrixYXZ(r[0], r[1], r[2]));
        }
        std::memcpy(controller.offset, c.bones[0].position, 12);
        tree.controllers = {&controller};
        tree.entries = {{&controller, 0, {1, 2}}};
    }
    TestCollection c;
    TestController controller;
    TestTree tree;
    float matrices[8][16];
};

TEST_F(ModelSkinning, TheBindPoseGivesIdentities) {
    std::memset(matrices, 0, sizeof(matrices));
    c.computeSkinMatrices(tree, matrices[0]);
    for (int b = 0; b < 3; ++b) {
        for (int e = 0; e < 16; ++e) EXPECT_NEAR(matrices[b][e], e % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << b << "," << e;
    }
    EXPECT_EQ(controller.evaluations, 1);
}

TEST_F(ModelSkinning, TheDeepestNodeRunsAndTheLaterControllerKeepsABone) {
    // The root lists the entries; its child holds the controllers that run.
    c.addBones(3);  // bones 3, 4, 5 continue the chain under bone 2
    c.boneControllerIndex = {270, 5, 299, 6, 7, 8};
    bindSkeleton(c);
    TestController first, later;
    first.rotations = later.rotations = controller.rotations;
    std::memcpy(first.offset, c.bones[0].position, 12);
    const float turned[3] = {0, 90, 0};
    later.rotations[8] = quaternionOf(rotationMatrixYXZ(turned[0], turned[1], turned[2]));
    TestTree deepest;
    deepest.controllers = {&first, &later};
    tree.deeper = &deepest;
    tree.entries = {{&first, 0, {1, 2, 5}}, {&later, 3, {4, 5}}};
    for (auto& m : matrices) std::fill(std::begin(m), std::end(m), 9.0f);
    c.computeSkinMatrices(tree, matrices[0]);
    EXPECT_EQ(controller.evaluations, 0) << "the root's own controllers do not run";
    EXPECT_EQ(first.evaluations + later.evaluations, 2);
    for (int b = 0; b < 5; ++b) EXPECT_NEAR(matrices[b][0], 1.0f, 1e-5f) << b;
    // Bone 5 turned by the later controller (its first pass wins), not the bind pose.
    EXPECT_GT(std::fabs(matrices[5][0] - 1.0f), 0.5f);
    for (int e = 0; e < 16; ++e) EXPECT_EQ(matrices[6][e], 9.0f) << "unreached bones keep the caller's values";
}

TEST_F(ModelSkinning, BonesNoControllerReachesKeepTheirValues) {
    tree.entries = {{&controller, 0, {1}}};
    for (auto& m : matrices) std::fill(std::begin(m), std::end(m), 3.0f);
    c.computeSkinMatrices(tree, matrices[0]);
    EXPECT_NEAR(matrices[1][5], 1.0f, 1e-5f);
    for (int e = 0; e < 16; ++e) EXPECT_EQ(matrices[2][e], 3.0f) << e;
}

// --- Shadow settings ----------------------------------------------------------------

class ModelGraphicsSettings : public ModelTest {
protected:
    // A mesh of two triangles with CPU geometry.
    TestMesh& quad(TestCollection& c) {
        TestMesh& mesh = c.addMesh(4);
        mesh.setAttribute<int16_t>(KeldModel::kSlotPosition, 2, 3, 1, [](int, int v, int16_t* p) {
            p[0] = int16_t(v & 1) * 100;
            p[1] = int16_t(v >> 1) * 100;
            p[2] = 0;
        });
        mesh.setTriangles({0, 1, 2, 2, 1, 3});
        return mesh;
    }
    void switchShadows(int mode) {
        graphicsInstance()->shadowsMode = mode;
        graphicsInstance()->dispatchEvent(IGraphics::EVENT_SHADOWS_CHANGED, nullptr);
    }
};

TEST_F(ModelGraphicsSettings, ShadowModesBuildFreeOrReload) {
    TestCollection c;
    TestMesh& mesh = quad(c);
    switchShadows(2);
    ASSERT_NE(mesh.shadowPositions, nullptr);
    EXPECT_EQ(mesh.shadowTriangleCount, 2);
    EXPECT_EQ(c.geometryReloads, 0);
    switchShadows(1);
    EXPECT_EQ(c.shadowReloads, 1) << "no silhouettes yet: the file is read again";
    mesh.prepareShadowData(1);
    switchShadows(1);
    EXPECT_EQ(c.shadowReloads, 1);

    c.setKeepShadowData(true);
    switchShadows(0);
    EXPECT_NE(mesh.shadowPositions, nullptr) << "kept through mode 0";
    EXPECT_TRUE(mesh.isShadowDataReady(1));
    c.setKeepShadowData(false);
    switchShadows(0);
    EXPECT_EQ(mesh.shadowPositions, nullptr);
    EXPECT_EQ(mesh.shadowIndexBuffer, nullptr);
    EXPECT_FALSE(mesh.isShadowDataReady(2));
    EXPECT_TRUE(mesh.shadowEdges.empty() && mesh.shadowFaceNormals.empty());

    mesh.attributes[KeldModel::kSlotPosition].freeData();
    switchShadows(2);
    EXPECT_EQ(c.geometryReloads, 1) << "no CPU geometry left";
    EXPECT_EQ(mesh.shadowPositions, nullptr);
}

TEST_F(ModelGraphicsSettings, ADeadCollectionHearsNothing) {
    { TestCollection c; }
    switchShadows(2);  // AddressSanitizer would catch a call into the dead collection
    SUCCEED();
}

// --- Lighting -----------------------------------------------------------------------

TEST_F(ModelGraphicsSettings, LightingOffAndOnAgain) {
    useBundle({{"bricks_n.png", pngFile(4, 4)}});
    TestWalker walker;
    setDisplayObjectWalker(&walker);
    TestCollection c;
    c.sets = 2;
    auto* material = new TestModelMaterial(&c, 0);
    c.materials.push_back(material);
    KeldModelMaterialMap* normal = material->createMap(KeldModelMaterial::kNormalMap, true);
    normal->setTexture("bricks_n");
    TextureData* bricks = TextureData::find("bricks_n");
    ASSERT_NE(bricks, nullptr);
    EXPECT_EQ(bricks->useCount, 1);

    // A mesh with a tangent frame on the GPU, big enough to upload.
    TestMesh& mesh = c.addMesh(600);
    mesh.material = material;
    const auto fill = [&mesh]() {
        for (int slot : {KeldModel::kSlotPosition, KeldModel::kSlotNormal, KeldModel::kSlotTangent}) {
            if (mesh.attributes[size_t(slot)].data || mesh.attributes[size_t(slot)].isBound()) continue;
            if (slot == KeldModel::kSlotTangent && !mesh.collection->texturesResident) continue;
            mesh.setAttribute<int8_t>(slot, slot == 0 ? 2 : 0, 3, 1, [](int, int, int8_t* p) { p[0] = 1; });
        }
    };
    fill();
    c.onReloadVertexData = fill;
    mesh.resetMaterialStates(false);
    ASSERT_TRUE(mesh.materialState(1, 3)->has(kMatNormalMap));
    c.uploadAll(false);
    KdBuffer* first = mesh.vertexBuffer;
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(mesh.attributes[KeldModel::kSlotTangent].isBound());

    c.suspendGraphics();
    EXPECT_FALSE(c.texturesResident);
    EXPECT_EQ(bricks->useCount, 0) << "the normal map is let go";
    EXPECT_FALSE(mesh.materialStates[3][1].has(kMatNormalMap));
    EXPECT_EQ(walker.graphicsStateRefreshes, 1);
    EXPECT_EQ(c.vertexReloads, 1);
    ASSERT_NE(mesh.vertexBuffer, nullptr) << "uploaded again without the tangent frame";
    EXPECT_NE(mesh.vertexBuffer, first);
    EXPECT_FALSE(mesh.attributes[KeldModel::kSlotTangent].isBound());
    EXPECT_TRUE(mesh.attributes[KeldModel::kSlotNormal].isBound());
    EXPECT_GE(graphicsInstance()->pendingReleases(), 1u) << "the first buffer goes";

    c.resumeGraphics();
    EXPECT_TRUE(c.texturesResident);
    EXPECT_EQ(bricks->useCount, 1);
    EXPECT_TRUE(mesh.materialStates[3][1].has(kMatNormalMap));
    EXPECT_EQ(mesh.materialStates[3][1].textures[MaterialState::kSlotNormalMap], bricks->texture());
    EXPECT_EQ(walker.graphicsStateRefreshes, 2);
    EXPECT_EQ(c.vertexReloads, 2);
    EXPECT_EQ(mesh.builds, 1) << "built states are updated, not rebuilt";
}

}  // namespace
}  // namespace keld::testing
