// Model-file meshes: ray picking with and without the triangle cache,
// picking-only meshes, memory sizes, the material states, and the
// finishing of a load (skeleton, key boxes, states, shadows).
#include <cmath>

#include "Rkm2TestSupport.h"
#include "engine/core/math/Matrix.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld::testing {
namespace {

using Rkm2ModelTest = Rkm2Test;

// Two triangles over one footprint, the first at z = 0 and the second at
// z = -2, in the last of three stored frames; the first two frames lie far
// off. Keys 0, 1, 2 take stored frames 0, 1, 2; frames equal keys.
template <class P>
Rkm2Model& pickingMesh(Rkm2Collection& c, uint8_t type) {
    c.setTimeline(3, 3);
    for (uint16_t i = 0; i < 3; ++i) c.timeline.keyOfFrame[i] = c.timeline.frameOfKey[i] = i;
    auto* m = new Rkm2Model(&c, int32_t(c.meshes.size()));
    c.meshes.push_back(m);
    m->vertexCount = 6;
    VertexAttributeArray& a = m->attributes[KeldModel::kSlotPosition];
    a.init(0, type, 3, 6, false);
    a.setFrames(3, &c.timeline);
    a.allocate(6);
    const P corners[6][3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, -2}, {4, 0, -2}, {0, 4, -2}};
    auto* out = reinterpret_cast<P*>(a.data);
    for (int f = 0; f < 3; ++f) {
        for (int v = 0; v < 6; ++v) {
            for (int k = 0; k < 3; ++k) out[(f * 6 + v) * 3 + k] = P(corners[v][k] + (f < 2 && k == 0 ? 100 : 0));
        }
    }
    a.keyBlocks = {0, 1, 2};
    m->geometry->addAttributeArray(&a);
    const uint16_t indices[6] = {0, 1, 2, 3, 4, 5};
    std::memcpy(m->indexBuffer->allocateData(12, false), indices, 12);
    m->drawRange->initTriangles(m->indexBuffer, 0, 2);
    m->setBoundsCount(1);
    m->allocateKeyBounds();
    m->allocateBounds();
    m->boundSpheres.data[3] = 1000.0f;
    m->attachTimeline(&c.timeline);
    return *m;
}

struct Ray {
    float distance;
    int32_t triangle;
    std::array<float, 3> hit;
};

Ray cast(Rkm2Model& m, float frame, int32_t triangle, std::array<float, 3> start, std::array<float, 3> dir = {0, 0, -1},
         float scale = 1.0f) {
    Ray r{};
    r.hit = {9, 9, 9};
    r.triangle = 9;
    r.distance = m.raycast(r.hit.data(), &r.triangle, triangle, frame, start[0], start[1], start[2], dir[0], dir[1],
                           dir[2], scale, 1.0f, 1.0f, 1.0f);
    return r;
}

template <class P>
void checkPicking(Rkm2Model& m, const char* what) {
    Ray r = cast(m, 2.0f, -1, {1, 1, 5});
    EXPECT_FLOAT_EQ(r.distance, 5.0f) << what << ": the nearer of two";
    EXPECT_EQ(r.triangle, 0) << what;
    EXPECT_EQ(r.hit, (std::array<float, 3>{1, 1, 0})) << what;
    r = cast(m, 2.0f, 1, {1, 1, 5});
    EXPECT_FLOAT_EQ(r.distance, 7.0f) << what << ": triangle 1 alone";
    EXPECT_EQ(r.triangle, 1) << what;
    r = cast(m, 0.0f, -1, {1, 1, 5});
    EXPECT_EQ(r.distance, -1.0f) << what << ": frame 0 lies elsewhere";
    EXPECT_EQ(r.triangle, -1) << what;
    EXPECT_EQ(r.hit, (std::array<float, 3>{0, 0, 0})) << what;
    EXPECT_FLOAT_EQ(cast(m, 0.0f, -1, {101, 1, 5}).distance, 5.0f) << what;
    EXPECT_EQ(cast(m, 2.0f, -1, {1, 1, 0.0f}, {1, 0, 0}).distance, -1.0f) << what << ": parallel";
}

TEST_F(Rkm2ModelTest, PickingWithAndWithoutTheCache) {
    Rkm2Collection c;
    Rkm2Model& m = pickingMesh<int16_t>(c, 2);
    checkPicking<int16_t>(m, "int16 without cache");
    EXPECT_FLOAT_EQ(m.raycast(nullptr, nullptr, -1, 2.0f, 1, 1, 5, 0, 0, -1, 1, 1, 1, 1), 1.0f)
        << "no hit point asked: yes or no";
    m.buildPickingCache();
    ASSERT_EQ(m.pickingCache.size(), 2u * 3u * 12u);
    // Record 4 is triangle 0 of stored frame 2: corner, edges, their cross product.
    const std::vector<float> record4(m.pickingCache.begin() + 48, m.pickingCache.begin() + 60);
    EXPECT_EQ(record4, (std::vector<float>{0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, -16}));
    checkPicking<int16_t>(m, "int16 cached");

    Rkm2Collection f;
    Rkm2Model& floats = pickingMesh<float>(f, 6);
    checkPicking<float>(floats, "float without cache");
    floats.buildPickingCache();
    checkPicking<float>(floats, "float cached");
}

TEST_F(Rkm2ModelTest, TheRayComesInAndTheHitGoesBackInModelUnits) {
    Rkm2Collection c;
    Rkm2Model& m = pickingMesh<int16_t>(c, 2);
    c.positionScale = 2.0f;
    c.positionScaleInverse = 0.5f;
    c.positionOffset = 1.0f;
    for (bool cached : {false, true}) {
        if (cached) m.buildPickingCache();
        // Model (0, 0, 2) at scale 1 is stored (1, 1, 5).
        Ray r = cast(m, 2.0f, -1, {0, 0, 2});
        EXPECT_FLOAT_EQ(r.distance, 5.0f) << "in stored units";
        EXPECT_FLOAT_EQ(r.hit[0], 0.0f);
        EXPECT_FLOAT_EQ(r.hit[2], -0.5f);
        // At scale 2 the model is twice as big: model (0, 0, 4) is stored (1, 1, 5).
        r = cast(m, 2.0f, -1, {0, 0, 4}, {0, 0, -1}, 2.0f);
        EXPECT_FLOAT_EQ(r.distance, 5.0f);
        EXPECT_FLOAT_EQ(r.hit[2], -1.0f);
    }
}

TEST_F(Rkm2ModelTest, TheBoundingSphereComesFirst) {
    Rkm2Collection c;
    Rkm2Model& m = pickingMesh<int16_t>(c, 2);
    m.boundSpheres.data[0] = 500.0f;
    m.boundSpheres.data[3] = 1.0f;
    EXPECT_EQ(cast(m, 2.0f, -1, {1, 1, 5}).distance, -1.0f);
    m.buildPickingCache();
    EXPECT_EQ(cast(m, 2.0f, -1, {1, 1, 5}).triangle, -1);
}

TEST_F(Rkm2ModelTest, MeshesThatCannotBePicked) {
    struct Row {
        const char* name;
        std::function<void(Rkm2Model&)> spoil;
    } rows[] = {
        {"8-bit indices without a cache", [](Rkm2Model& m) { m.drawRange->indexFormat = 1; }},
        {"int32 positions", [](Rkm2Model& m) { m.attributes[0].format = (m.attributes[0].format & ~kFormatTypeMask) | 4; }},
        {"no index copy", [](Rkm2Model& m) { m.indexBuffer->freeData(); }},
        {"no positions", [](Rkm2Model& m) { m.attributes[0].freeData(); }},
    };
    for (const Row& row : rows) {
        Rkm2Collection c;
        Rkm2Model& m = pickingMesh<int16_t>(c, 2);
        row.spoil(m);
        const Ray r = cast(m, 2.0f, -1, {1, 1, 5});
        EXPECT_EQ(r.distance, -1.0f) << row.name;
        EXPECT_EQ(r.triangle, -1) << row.name;
        EXPECT_EQ(r.hit, (std::array<float, 3>{0, 0, 0})) << row.name;
        m.buildPickingCache();
        EXPECT_TRUE(row.name[0] == '8' || m.pickingCache.empty()) << row.name;
    }
}

TEST_F(Rkm2ModelTest, APickingOnlyMeshKeepsNoDrawableData) {
    Rkm2Collection c;
    Rkm2Model& m = pickingMesh<int16_t>(c, 2);
    m.upload(true);
    ASSERT_NE(m.vertexBuffer, nullptr);
    c.convertToPickingMeshes();
    EXPECT_EQ(m.vertexBuffer, nullptr);
    for (const VertexAttributeArray& a : m.attributes) {
        EXPECT_EQ(a.data, nullptr);
        EXPECT_FALSE(a.isBound());
    }
    EXPECT_EQ(m.pickingCache.size(), 72u);
    EXPECT_FLOAT_EQ(cast(m, 2.0f, -1, {1, 1, 5}).distance, 5.0f);
}

TEST_F(Rkm2ModelTest, MemorySizes) {
    Rkm2Collection c;
    Rkm2Model& m = pickingMesh<int16_t>(c, 2);
    // Positions: 6 vertices x 6 bytes x 3 frames + 2 x 3 keys; 12 bytes of indices.
    EXPECT_EQ(m.gpuMemorySize(), 6 * 6 * 3 + 6 + 12);
    EXPECT_EQ(m.cpuMemorySize(), int32_t(sizeof(Rkm2Model)) + 40 * 3);
}

// --- Material states ------------------------------------------------------------

const char* const kMaterialModel = R"({"materials": [{"name": "m", "maps": [
    {"type": "diffuse", "texture": "a.png"}, {"type": "normal", "texture": "b.png"}]}],
    "objects": [{"name": "o", "material": "m", "channels": [{"name": "position", "data": [0, 0, 0]}]}]})";

KdTexture* gpu(const char* name) { return TextureData::getOrCreate(name)->texture(); }

TEST_F(Rkm2ModelTest, StatesOfTextureSets) {
    auto c = read(kMaterialModel, [](Rkm2Collection& c) {
        c.textureSets = 3;
        c.materials[0]->maps[KeldModelMaterial::kDiffuseMap]->addTextureSet("c.png");
    });
    Rkm2Model& m = mesh(*c, 0);
    ASSERT_EQ(m.materialStates[0].size(), 3u);
    EXPECT_EQ(m.materialStates[0][0].textures[MaterialState::kSlotDiffuse], gpu("a.png"));
    EXPECT_EQ(m.materialStates[0][1].textures[MaterialState::kSlotDiffuse], gpu("c.png"));
    EXPECT_EQ(m.materialStates[0][2].textures[MaterialState::kSlotDiffuse], gpu("a.png"))
        << "no alternative for set 2: the main texture";
    EXPECT_EQ(m.materialStates[5][2].textures[MaterialState::kSlotNormalMap], gpu("b.png"));
    const MaterialState& s = m.materialStates[0][0];
    EXPECT_TRUE(s.has(kMatTexturing));
    EXPECT_TRUE(s.has(kMatNormalMap));
    EXPECT_TRUE(s.has(kMatLighting));
    EXPECT_FALSE(s.has(kMatAlphaBlending));
    EXPECT_FALSE(s.has(kMatGlossMap));
}

TEST_F(Rkm2ModelTest, StatesFromTheMaterial) {
    struct Row {
        const char* name;
        const char* maps;
        std::function<void(Rkm2Collection&)> before;
        std::function<void(const MaterialState&)> check;
    } rows[] = {
        {"normal map, intensity 0.5", R"([{"type": "normal", "texture": "b.png"}])",
         [](Rkm2Collection& c) { c.materials[0]->specularIntensity = 0.5f; },
         [](const MaterialState& s) {
             EXPECT_TRUE(s.has(kMatSpecular));
             EXPECT_FALSE(s.has(kMatSpecularMap));
             EXPECT_EQ(s.specularIntensity, 5);
             EXPECT_EQ(s.brightnessPercent, 20) << "glossiness 0.2";
         }},
        {"normal map, intensity 0", R"([{"type": "normal", "texture": "b.png"}])",
         [](Rkm2Collection& c) { c.materials[0]->specularIntensity = 0.0f; },
         [](const MaterialState& s) {
             EXPECT_FALSE(s.has(kMatSpecular));
             EXPECT_EQ(s.brightnessPercent, 100);
         }},
        {"no detail maps", R"([{"type": "diffuse", "texture": "a.png"}])", {},
         [](const MaterialState& s) { EXPECT_FALSE(s.has(kMatSpecular)); }},
        {"specular map, glossiness 1", R"([{"type": "specular", "texture": "c.png"}])",
         [](Rkm2Collection& c) { c.materials[0]->glossiness = 1.0f; },
         [](const MaterialState& s) {
             EXPECT_TRUE(s.has(kMatSpecular));
             EXPECT_TRUE(s.has(kMatSpecularMap));
             EXPECT_EQ(s.textures[MaterialState::kSlotSpecularMap], gpu("c.png"));
             EXPECT_EQ(s.brightnessPercent, 100);
         }},
        {"reflection map", R"([{"type": "reflection", "texture": "d.png"}])",
         [](Rkm2Collection& c) { c.materials[0]->glossiness = 0.456f; },
         [](const MaterialState& s) {
             EXPECT_TRUE(s.has(kMatReflectionMap));
             EXPECT_EQ(s.textures[MaterialState::kSlotReflectionMap], gpu("d.png"));
             EXPECT_EQ(s.brightnessPercent, 45);
         }},
        {"gloss map without a normal map", R"([{"type": "gloss", "texture": "c.png"}])", {},
         [](const MaterialState& s) {
             EXPECT_TRUE(s.has(kMatGlossMap));
             EXPECT_FALSE(s.has(kMatNormalMap));
             EXPECT_EQ(s.textures[MaterialState::kSlotGlossMap], TextureData::emptyTexture()->texture());
         }},
        {"gloss map with a normal map",
         R"([{"type": "gloss", "texture": "c.png"}, {"type": "normal", "texture": "b.png"}])", {},
         [](const MaterialState& s) { EXPECT_EQ(s.textures[MaterialState::kSlotGlossMap], gpu("b.png")); }},
        {"diffuse mixes", R"([{"type": "diffuse", "texture": "a.png"}])",
         [](Rkm2Collection& c) {
             KeldModelMaterialMap* diffuse = c.materials[0]->maps[KeldModelMaterial::kDiffuseMap];
             diffuse->setMixMask("d.png");
             diffuse->addMix(0, "a.png", 1.0f, 1.0f);
             diffuse->addMix(1, "b.png", 2.0f, 3.0f);
         },
         [](const MaterialState& s) {
             EXPECT_EQ(s.diffuseMixCount, 1);
             EXPECT_TRUE(s.has(kMatMixVaryingTiling));
             EXPECT_EQ(s.textures[MaterialState::kSlotMixMask], gpu("d.png"));
             EXPECT_EQ(s.textures[7], gpu("b.png"));
             EXPECT_EQ(s.mixTilings[2], 2.0f);
             EXPECT_EQ(s.mixTilings[3], 3.0f);
         }},
        {"light map", "[]", [](Rkm2Collection& c) { c.meshes[0]->setLightMap(0, "c.png"); },
         [](const MaterialState& s) {
             EXPECT_TRUE(s.has(kMatLightMap));
             EXPECT_EQ(s.textures[MaterialState::kSlotLightMap], gpu("c.png"));
         }},
        {"light map without a channel", "[]", [](Rkm2Collection& c) { c.meshes[0]->setLightMap(-1, "c.png"); },
         [](const MaterialState& s) {
             EXPECT_FALSE(s.has(kMatLightMap));
             EXPECT_EQ(s.textures[MaterialState::kSlotLightMap], gpu("c.png"));
         }},
        {"emission 1", "[]", [](Rkm2Collection& c) { c.materials[0]->emission = 1.0f; },
         [](const MaterialState& s) { EXPECT_FALSE(s.has(kMatLighting)); }},
        {"alpha", R"([{"type": "diffuse", "texture": "a.png"}])",
         [](Rkm2Collection& c) { static_cast<Rkm2Material*>(c.materials[0])->hasAlphaFlag = true; },
         [](const MaterialState& s) { EXPECT_TRUE(s.has(kMatAlphaBlending)); }},
        {"culling", "[]", [](Rkm2Collection& c) { c.cullBackFaces = true; },
         [](const MaterialState& s) {
             EXPECT_TRUE(s.has(kMatCullSideGiven));
             EXPECT_TRUE(s.has(kMatCullBack));
         }},
        {"no normals setting", "[]", [](Rkm2Collection&) { getModelSettings("test.rkm2json").noNormalMap = true; },
         [](const MaterialState& s) { EXPECT_TRUE(s.has(kMatUniformNormal)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto c = read(std::string(R"({"materials": [{"name": "m", "maps": )") + row.maps +
                          R"(}], "objects": [{"name": "o", "material": "m"}]})",
                      row.before);
        getModelSettings("test.rkm2json").noNormalMap = false;
        row.check(mesh(*c, 0).materialStates[3][0]);
    }
}

TEST_F(Rkm2ModelTest, AMeshWithoutAMaterialDrawsLitAndUntextured) {
    for (const char* json : {R"({"objects": [{"name": "o"}]})", R"({"objects": [{"name": "o", "material": "x"}]})"}) {
        auto c = read(json);
        const MaterialState& s = mesh(*c, 0).materialStates[0][0];
        EXPECT_TRUE(mesh(*c, 0).isMaterialStateBuilt(0, 0));
        EXPECT_TRUE(s.has(kMatLighting));
        EXPECT_FALSE(s.has(kMatTexturing));
        EXPECT_FALSE(s.has(kMatNormalMap));
    }
}

TEST_F(Rkm2ModelTest, SkinningFollowsTheBoneBinding) {
    for (int32_t binding : {-1, 2}) {
        auto c = read(kMaterialModel, [binding](Rkm2Collection& c) {
            c.bones.resize(3);
            c.meshes[0]->boneBinding = binding;
        });
        const MaterialState& s = mesh(*c, 0).materialStates[0][0];
        EXPECT_EQ((s.drawableFlags & Rkm2Model::kFlagSkinned) != 0, binding == -1) << binding;
        EXPECT_EQ(s.has(kMatBones), binding == -1) << binding;
    }
    auto c = read(kMaterialModel);
    EXPECT_EQ(mesh(*c, 0).materialStates[0][0].drawableFlags & Rkm2Model::kFlagSkinned, 0) << "no bones";
}

TEST_F(Rkm2ModelTest, ResetBuildsEveryStateOnce) {
    auto c = read(kMaterialModel, [](Rkm2Collection& c) {
        c.textureSets = 2;
        getModelSettings(c.name).deferTextures = true;
    });
    getModelSettings(c->name).deferTextures = false;
    Rkm2Model& m = mesh(*c, 0);
    EXPECT_FALSE(c->retainMaterialTextures);
    EXPECT_FALSE(m.isMaterialStateBuilt(0, 0)) << "deferred textures: states wait";
    ASSERT_EQ(m.materialStates[7].size(), 2u);
    m.resetMaterialStates(true);
    for (int v = 0; v < KeldModel::kVariants; ++v) {
        for (int s = 0; s < 2; ++s) EXPECT_TRUE(m.isMaterialStateBuilt(v, s)) << v << " " << s;
    }
    m.materialStates[4][1].setBrightnessPercent(7);
    m.resetMaterialStates(true);
    EXPECT_EQ(m.materialStates[4][1].brightnessPercent, 7) << "a second call builds nothing";
}

// --- Finishing ------------------------------------------------------------------

TEST_F(Rkm2ModelTest, TheSkeleton) {
    auto c = read("{}", [](Rkm2Collection& c) {
        c.bones.resize(3);
        const float positions[3][3] = {{1, 2, 3}, {0, 5, 0}, {-2, 0, 1}};
        // Angles on steps of the sine table.
        const float rotations[3][3] = {{45, 22.5f, 90}, {-45, 0, 11.25f}, {0, 67.5f, 0}};
        for (int i = 0; i < 3; ++i) {
            ModelBone& b = c.bones[size_t(i)];
            b.index = i;
            b.name = "chain" + std::to_string(i);
            b.parentName = i ? "chain" + std::to_string(i - 1) : "";
            std::memcpy(b.position, positions[i], sizeof b.position);
            std::memcpy(b.rotation, rotations[i], sizeof b.rotation);
        }
    });
    const int depths[3] = {0, 1, 2};
    const int children[3] = {1, 1, 0};
    for (int i = 0; i < 3; ++i) {
        const ModelBone& b = c->bones[size_t(i)];
        EXPECT_EQ(b.depth, depths[i]);
        EXPECT_EQ(b.childCount, children[i]);
        EXPECT_EQ(b.parent, i - 1);
        EXPECT_EQ(c->boneControllerIndex[size_t(i)], registerBoneName(b.name));
        float product[16];
        multiplyMatrix4(product, b.bindTransform, b.inverseBind);
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(product[k], k % 5 == 0 ? 1.0f : 0.0f, 1e-5) << i << " " << k;
    }
    // The bind pose places the chain's root at its position.
    EXPECT_FLOAT_EQ(c->bones[0].bindTransform[12], 1.0f);
    EXPECT_FLOAT_EQ(c->bones[0].bindTransform[14], 3.0f);
    EXPECT_NE(c->bones[2].bindTransform[13], c->bones[1].bindTransform[13]);
}

TEST_F(Rkm2ModelTest, ParentsAtOrAfterTheirBoneAreRoots) {
    auto c = read("{}", [](Rkm2Collection& c) {
        c.bones.resize(3);
        const char* names[3][2] = {{"a", "b"}, {"b", "b"}, {"c", "a"}};
        for (int i = 0; i < 3; ++i) {
            c.bones[size_t(i)].name = names[i][0];
            c.bones[size_t(i)].parentName = names[i][1];
        }
    });
    EXPECT_EQ(c->bones[0].parent, -1);
    EXPECT_EQ(c->bones[1].parent, -1);
    EXPECT_EQ(c->bones[2].parent, 0);
    EXPECT_EQ(c->bones[0].childCount, 1);
    EXPECT_EQ(c->bones[1].childCount, 0);
    EXPECT_EQ(quiet.lines().size(), 2u);
}

TEST_F(Rkm2ModelTest, KeyBoxes) {
    const std::vector<float> none = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
    EXPECT_EQ(read("{}")->keyBoxes, none);
    EXPECT_EQ(read(R"({"objects": [{"name": "empty"}]})")->keyBoxes, none) << "a mesh without vertices";
    auto c = read(R"({"objects": [{"channels": [{"name": "position", "data": [1, 2, 3, 4, 2, 5]}]},
                                  {"channels": [{"name": "position", "data": [-1, 0, 0]}]}]})",
                  [](Rkm2Collection& c) {
                      // Bounds not loaded: left out.
                      auto* unbounded = new Rkm2Model(&c, 2);
                      unbounded->vertexCount = 3;
                      c.meshes.push_back(unbounded);
                  });
    EXPECT_EQ(c->keyBoxes, (std::vector<float>{-1, 0, 0, 4, 2.1f, 5}));
    EXPECT_FLOAT_EQ(mesh(*c, 0).boundMaxs.data[1], 2.1f) << "written back";
    float lo[3], hi[3];
    c->boundsAtFrame(lo, hi, 0.5f, 2.0f);
    EXPECT_EQ(lo[0], -2.0f);
    EXPECT_EQ(hi[2], 10.0f);
}

TEST_F(Rkm2ModelTest, ShadowDataFollowsTheShadowMode) {
    graphicsInstance()->shadowsMode = 2;
    auto c = read(R"({"objects": [{"faces": [0, 1, 2],
        "channels": [{"name": "position", "data": [0, 0, 0, 4, 0, 0, 0, 4, 0]}]}]})");
    EXPECT_NE(mesh(*c, 0).shadowPositions, nullptr);
    graphicsInstance()->shadowsMode = 0;
    c = read(R"({"objects": [{"faces": [0, 1, 2],
        "channels": [{"name": "position", "data": [0, 0, 0, 4, 0, 0, 0, 4, 0]}]}]})");
    EXPECT_EQ(mesh(*c, 0).shadowPositions, nullptr);
    EXPECT_TRUE(mesh(*c, 0).attributes[0].animationTiming == &c->timeline);
}

}  // namespace
}  // namespace keld::testing
