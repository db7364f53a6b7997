// The shader types: how material flags, textures, lights and the renderer's
// switches become the defines of a material's key, blending, the draw key,
// program resolution and the built-in type table.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "QueueDoubles.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/material/MaterialState.h"
#include "engine/graphics/objects/ShaderKeyBits.h"
#include "engine/graphics/shader/keys/ShaderDefines.h"
#include "engine/graphics/shader/types/ShaderStateController.h"
#include "engine/graphics/shader/types/ShaderTypeMega.h"
#include "engine/graphics/shader/types/ShaderTypes.h"

namespace keld::testing {
namespace {

ShaderStateKey familyKey(int family) {
    ShaderStateKey k;
    k.setFamily(family);
    return k;
}

// The define names of a key (no globals) with their values.
std::map<std::string, int> definesOf(const ShaderStateKey& key) {
    static const GlobalShaderDefines none;
    std::map<std::string, int> out;
    for (const ShaderDefine& d : shaderDefinesForState(key, none)) out[d.name] = d.value;
    out.erase("SHADER_VERSION");
    return out;
}

class ShaderTypes : public RecordingGraphicsTest {
protected:
    TestLight lights[10];

    void SetUp() override {
        RecordingGraphicsTest::SetUp();
        createShaderTypes();
        for (int i = 0; i < 10; ++i) {
            lights[i].lightId = uint16_t(i + 1);
            testLightTable()[uint16_t(i + 1)] = &lights[i];
        }
        setLightLookup(&findTestLight);
    }
    void TearDown() override {
        specularWithoutPixelLight = false;
        testLightTable().clear();
        for (KdTexture* t : textures_) graphics().releaseTexture(t);
        releaseShaderTypes();
        RecordingGraphicsTest::TearDown();
    }

    KdTexture* makeTexture(bool discreteAlpha = false, bool cube = false) {
        KdTexture* t = graphicsFactory()->createTexture();
        t->setup(KdTexture::kUsageSampled, cube ? KdTexture::kKindCube : KdTexture::kKind2D, 9, 4, 4, 1, 0);
        t->discreteAlpha = discreteAlpha ? 1 : 0;
        textures_.push_back(t);
        return t;
    }

    // A fresh material bound to built-in shader `index` with its table type.
    void bind(MaterialState& m, int index) {
        m.bindShader(getBuiltinShader(index), shaderTypeTable[index], familyKey(index));
    }

private:
    std::vector<KdTexture*> textures_;
};

// Each row sets up a material (fields written, then bound, then optional
// steps) and names defines that must be present (with a value where it
// matters) and absent in its program key (lit key when set, else state key).
struct DefineRow {
    const char* name;
    int shaderIndex;
    std::function<void(MaterialState&, ShaderTypes&, KdTexture* plain, KdTexture* cube)> before;
    std::function<void(MaterialState&)> after;
    std::map<std::string, int> present;
    std::vector<std::string> absent;
};

TEST_F(ShaderTypes, MaterialsGiveTheirDefines) {
    KdTexture* plain = makeTexture();
    KdTexture* cube = makeTexture(false, true);
    auto lit = [](MaterialState& m) { m.flags |= kMatLighting; };
    auto applyLights = [](MaterialState& m) { m.shaderType->applyLights(m); };
    const DefineRow rows[] = {
        {"the default texture as diffuse counts as none", 0,
         [](MaterialState& m, ShaderTypes&, KdTexture*, KdTexture*) {
             m.flags = kMatTexturing;
             m.textures[0] = KdTexture::defaultTexture();
             m.diffuseMixCount = 2;
         },
         nullptr, {}, {"TEXTURE_ENABLED", "NUM_DIFFUSE_MIXES", "DISCRETE_ALPHA_ENABLED"}},
        {"a plain diffuse with two mixes", 0,
         [](MaterialState& m, ShaderTypes&, KdTexture* p, KdTexture*) {
             m.flags = kMatTexturing | kMatMixVaryingTiling;
             m.textures[0] = p;
             m.diffuseMixCount = 2;
         },
         nullptr, {{"TEXTURE_ENABLED", 1}, {"NUM_DIFFUSE_MIXES", 2}, {"DIFFUSE_MIX_VARYING_TILING_ENABLED", 1}},
         {"TEXTURE_CUBE_MAP_ENABLED"}},
        {"a cube diffuse takes no mixes", 0,
         [](MaterialState& m, ShaderTypes&, KdTexture*, KdTexture* c) {
             m.flags = kMatTexturing;
             m.textures[0] = c;
             m.diffuseMixCount = 2;
         },
         nullptr, {{"TEXTURE_ENABLED", 1}, {"TEXTURE_CUBE_MAP_ENABLED", 1}},
         {"NUM_DIFFUSE_MIXES", "TEXTURE_CUBE_MAP_OFFSETY_ENABLED"}},
        {"a cube diffuse with M 23", 0,
         [](MaterialState& m, ShaderTypes&, KdTexture*, KdTexture* c) {
             m.flags = kMatTexturing | kMatCubeMapOffsetY;
             m.textures[0] = c;
         },
         nullptr, {{"TEXTURE_CUBE_MAP_OFFSETY_ENABLED", 1}}, {}},
        {"M 8 without M 11", 0,
         [](MaterialState& m, ShaderTypes&, KdTexture* p, KdTexture*) {
             m.flags = kMatLighting | kMatSpecularMap;
             m.textures[3] = p;
         },
         nullptr, {{"LIGHTING_ENABLED", 1}}, {"SPECULAR_MAP_ENABLED", "SPECULARITY_ENABLED"}},
        {"M 8 with M 11", 0,
         [](MaterialState& m, ShaderTypes&, KdTexture* p, KdTexture*) {
             m.flags = kMatLighting | kMatSpecularMap | kMatSpecular;
             m.textures[3] = p;
         },
         nullptr, {{"SPECULAR_MAP_ENABLED", 1}, {"SPECULARITY_ENABLED", 1}}, {"SPECULAR_INTENSITY_ENABLED"}},
        {"specular intensity byte 20", 0,
         [](MaterialState& m, ShaderTypes&, KdTexture*, KdTexture*) {
             m.flags = kMatLighting | kMatSpecular;
             m.setSpecularIntensity(2.0f);
         },
         nullptr, {{"SPECULARITY_ENABLED", 1}, {"SPECULAR_INTENSITY_ENABLED", 1}}, {"SPECULAR_MAP_ENABLED"}},
        {"specular intensity byte 0 without a map", 0,
         [](MaterialState& m, ShaderTypes&, KdTexture*, KdTexture*) {
             m.flags = kMatLighting | kMatSpecular;
             m.setSpecularIntensity(0.0f);
         },
         nullptr, {}, {"SPECULARITY_ENABLED", "SPECULAR_INTENSITY_ENABLED"}},
        {"overlay mode 2", 0,
         [](MaterialState& m, ShaderTypes&, KdTexture*, KdTexture*) {
             m.flags = kMatColorOverlay;
             m.setColorOverlay(true, 2);
         },
         nullptr, {}, {"COLOR_OVERLAY_ENABLED"}},
        {"overlay mode 3", 0,
         [](MaterialState& m, ShaderTypes&, KdTexture*, KdTexture*) {
             m.flags = kMatColorOverlay;
             m.setColorOverlay(true, 3);
         },
         nullptr, {{"COLOR_OVERLAY_ENABLED", 1}}, {}},
        {"eight lights", 0,
         [&](MaterialState& m, ShaderTypes&, KdTexture*, KdTexture*) {
             lit(m);
             for (int i = 0; i < 8; ++i) m.setLightSlot(i, uint16_t(i + 1));
         },
         applyLights, {{"NUM_LIGHTS", 8}, {"LIGHTING_ENABLED", 1}}, {"PIXEL_LIGHT_ENABLED"}},
        {"a light that no longer exists ends the walk", 0,
         [&](MaterialState& m, ShaderTypes&, KdTexture*, KdTexture*) {
             lit(m);
             const uint16_t ids[] = {1, 2, 99, 3};
             for (int i = 0; i < 4; ++i) m.setLightSlot(i, ids[i]);
         },
         applyLights, {{"NUM_LIGHTS", 2}}, {}},
        {"light kinds and reverse diffuse", 0,
         [&](MaterialState& m, ShaderTypes&, KdTexture*, KdTexture*) {
             lit(m);
             lights[0].kind = 2;
             lights[1].kind = 3;
             lights[1].reverseDiffuse = true;
             lights[2].kind = 3;
             m.setLightSlot(0, 1);
             m.setLightSlot(1, 2);
             m.setMainLightId(3);
         },
         applyLights,
         {{"SPOT_LIGHTS_ENABLED", 1},
          {"DIRECTIONAL_FIELD_LIGHTS_ENABLED", 1},
          {"VERTEX_LIGHT_REVERSE_DIFFUSE_ENABLED", 1},
          {"PIXEL_LIGHT_ENABLED", 1},
          {"PIXEL_LIGHT_DIR_FIELD_ENABLED", 1}},
         {"REVERSE_DIFFUSE_ENABLED", "PIXEL_SPOT_LIGHT_ENABLED"}},
        {"no pixel light and no reflection drop the lit surface bits", 0,
         [&](MaterialState& m, ShaderTypes&, KdTexture* p, KdTexture*) {
             m.flags = kMatLighting | kMatNormalMap | kMatSpecular;
             m.textures[2] = p;
         },
         applyLights, {{"LIGHTING_ENABLED", 1}}, {"NORMAL_MAP_ENABLED", "SPECULARITY_ENABLED"}},
        {"a pixel light keeps them", 0,
         [&](MaterialState& m, ShaderTypes&, KdTexture* p, KdTexture*) {
             m.flags = kMatLighting | kMatNormalMap | kMatSpecular;
             m.textures[2] = p;
             m.setMainLightId(4);
         },
         applyLights, {{"NORMAL_MAP_ENABLED", 1}, {"SPECULARITY_ENABLED", 1}, {"PIXEL_LIGHT_ENABLED", 1}}, {}},
        {"a reflection without a pixel light drops specularity", 0,
         [&](MaterialState& m, ShaderTypes&, KdTexture*, KdTexture* c) {
             m.flags = kMatLighting | kMatReflectionMap | kMatSpecular;
             m.textures[6] = c;
         },
         applyLights, {{"REFLECTION_MAP_ENABLED", 1}, {"REFLECTION_USES_CUBE_TEXTURE", 1}},
         {"SPECULARITY_ENABLED"}},
        {"specularWithoutPixelLight keeps it", 0,
         [&](MaterialState& m, ShaderTypes&, KdTexture*, KdTexture* c) {
             specularWithoutPixelLight = true;
             m.flags = kMatLighting | kMatReflectionMap | kMatSpecular;
             m.textures[6] = c;
         },
         applyLights, {{"REFLECTION_MAP_ENABLED", 1}, {"SPECULARITY_ENABLED", 1}}, {}},
        {"a casting light under the shadow map without cascades", 0,
         [&](MaterialState& m, ShaderTypes&, KdTexture*, KdTexture*) {
             m.flags = kMatLighting | kMatReceivesShadows;
             lights[1].castsShadows = true;
             graphics().shadowsMode = 2;
             graphics().shadowBlur1 = true;
             m.setLightSlot(0, 1);
             m.setLightSlot(1, 2);
         },
         [&](MaterialState& m) {
             m.shaderType->applyLights(m);
             EXPECT_EQ(m.secondaryLights[0], 2);
             EXPECT_EQ(m.secondaryLights[1], 1);
         },
         {{"SHADOW_MAP_ENABLED", 1},
          {"ONE_SHADOW_CASCADE_ENABLED", 1},
          {"SHADOW_VOLUMETRIC_VLIGHT_ENABLED", 1},
          {"SHADOW_MAP_SAMPLER_ENABLED", 1}},
         {"SHADOW_VOLUMETRIC_ENABLED", "SHADOW_MAP_BLUR_ENABLED"}},
        {"a casting light under cascades leaves the cascade to the assignment", 0,
         [&](MaterialState& m, ShaderTypes&, KdTexture*, KdTexture*) {
             m.flags = kMatLighting | kMatReceivesShadows;
             lights[0].castsShadows = true;
             graphics().shadowsMode = 2;
             graphics().cascadedShadows = true;
             m.setLightSlot(0, 1);
         },
         applyLights, {{"SHADOW_MAP_ENABLED", 1}}, {"ONE_SHADOW_CASCADE_ENABLED"}},
        {"a casting light under volumetric shadows", 0,
         [&](MaterialState& m, ShaderTypes&, KdTexture*, KdTexture*) {
             m.flags = kMatLighting | kMatReceivesShadows;
             lights[0].castsShadows = true;
             graphics().shadowsMode = 1;
             m.setLightSlot(0, 1);
         },
         applyLights, {{"SHADOW_VOLUMETRIC_ENABLED", 1}, {"SHADOW_VOLUMETRIC_VLIGHT_ENABLED", 1}},
         {"SHADOW_MAP_ENABLED"}},
        {"a casting light without M 20", 0,
         [&](MaterialState& m, ShaderTypes&, KdTexture*, KdTexture*) {
             lit(m);
             lights[0].castsShadows = true;
             graphics().shadowsMode = 2;
             m.setLightSlot(0, 1);
         },
         applyLights, {{"NUM_LIGHTS", 1}}, {"SHADOW_MAP_ENABLED", "SHADOW_VOLUMETRIC_VLIGHT_ENABLED"}},
        {"the deferred type ignores lights", 1,
         [&](MaterialState& m, ShaderTypes&, KdTexture* p, KdTexture*) {
             m.flags = kMatLighting | kMatTexturing;
             m.textures[0] = p;
             m.setLightSlot(0, 1);
         },
         [&](MaterialState& m) {
             m.shaderType->applyLights(m);
             EXPECT_FALSE(m.hasLitKey());
         },
         {{"DOING_DEFERRED_GBUFFER", 1}, {"LIGHTING_ENABLED", 1}, {"TEXTURE_ENABLED", 1}}, {"NUM_LIGHTS"}},
        {"the flat type ignores textures and lighting", 5,
         [&](MaterialState& m, ShaderTypes&, KdTexture* p, KdTexture*) {
             m.flags = kMatLighting | kMatTexturing | kMatFog | kMatSkipTransform;
             m.textures[0] = p;
             m.color = 0x80FF80FFu;
         },
         applyLights, {{"FOG_ENABLED", 1}, {"SKIP_TRANSFORM_ENABLED", 1}, {"VARYING_COLOR_ENABLED", 1}},
         {"TEXTURE_ENABLED", "LIGHTING_ENABLED", "GLOBAL_COLOR"}},
    };
    for (const DefineRow& row : rows) {
        SCOPED_TRACE(row.name);
        for (TestLight& light : lights) light.kind = 0, light.reverseDiffuse = light.castsShadows = false;
        graphics().shadowsMode = 0;
        graphics().cascadedShadows = graphics().shadowBlur1 = false;
        specularWithoutPixelLight = false;
        MaterialState m;
        m.init();
        row.before(m, *this, plain, cube);
        // Binding rebuilds the key and empties the light slots; the frame's
        // light assignment fills them afterwards, as the rows wrote them.
        uint16_t slots[MaterialState::kLightSlots];
        for (int i = 0; i < MaterialState::kLightSlots; ++i) slots[i] = m.secondaryLights[i];
        const uint8_t mainLight = m.mainLightId;
        bind(m, row.shaderIndex);
        for (int i = 0; i < MaterialState::kLightSlots; ++i) m.setLightSlot(i, slots[i]);
        m.setMainLightId(mainLight);
        if (row.after) row.after(m);
        const ShaderStateKey key = m.hasLitKey() ? m.litKey : m.stateKey;
        EXPECT_EQ(key.family(), row.shaderIndex);
        const std::map<std::string, int> defines = definesOf(key);
        for (const auto& [name, value] : row.present) {
            auto it = defines.find(name);
            if (it == defines.end()) ADD_FAILURE() << name << " missing";
            else EXPECT_EQ(it->second, value) << name;
        }
        for (const std::string& name : row.absent) EXPECT_EQ(defines.count(name), 0u) << name << " present";
    }
}

TEST_F(ShaderTypes, LightingOffDropsEveryLitBitAndOnRestoresThem) {
    KdTexture* normal = makeTexture();
    KdTexture* gloss = makeTexture();
    KdTexture* reflection = makeTexture();
    MaterialState m;
    m.init();
    m.flags = kMatLighting | kMatNormalMap | kMatSpecular | kMatGlossMap | kMatReflectionMap;
    m.textures[2] = normal;
    m.textures[14] = gloss;
    m.textures[6] = reflection;
    bind(m, 0);
    const ShaderStateKey litState = m.stateKey;
    for (uint64_t bit : {kKeyLighting, kKeyNormalMap, kKeySpecularity, kKeyGlossMap, kKeyReflectionMap})
        EXPECT_NE(litState.word0 & bit, 0u);
    m.setLightSlot(0, 1);
    m.setMainLightId(2);
    m.shaderType->applyLights(m);
    ASSERT_TRUE(m.hasLitKey());

    // Every feature bit set: lighting off leaves exactly the unlit defines.
    const ShaderStateKey lit = m.stateKey;
    m.stateKey.word0 |= ShaderStateKey::kFeatureMask;
    m.stateKey.word1 |= (uint64_t(1) << 22) - 1;
    m.flags &= ~kMatLighting;
    m.shaderType->updateLighting(m);
    const char* litDefines[] = {
        "NUM_LIGHTS", "LIGHTING_ENABLED", "NORMAL_MAP_ENABLED", "SPECULAR_MAP_ENABLED", "DIFFUSE_MODIFIER",
        "FAST_PP_DIFFUSE", "FAST_PP_SPECULAR", "UNBOUND_VERTEX_LIGHT_ENABLED", "SPECULAR_INTENSITY_ENABLED",
        "REVERSE_DIFFUSE_ENABLED", "REFLECTION_MAP_ENABLED", "GLOSS_MAP_ENABLED", "REFLECTION_USES_CUBE_TEXTURE",
        "SPECULARITY_ENABLED", "SHADOW_MAP_ENABLED", "DL_SHADOW_MAP_ENABLED", "BOUND_VERTEX_LIGHT_ENABLED",
        "ONE_SHADOW_CASCADE_ENABLED", "SHADOW_MAP_SAMPLER_ENABLED", "SHADOW_MAP_BLUR_ENABLED", "PIXEL_LIGHT_ENABLED",
        "VERTEX_LIGHT_REVERSE_DIFFUSE_ENABLED", "SHADOW_VOLUMETRIC_ENABLED", "DL_VOL_SHADOWS_ENABLED",
        "SHADOW_VOLUMETRIC_VLIGHT_ENABLED", "DIRECTIONAL_FIELD_LIGHTS_ENABLED", "GLOSS_MAP_SEPARATE",
        "UNIFORM_NORMAL_ENABLED", "REFLECTION_USES_LOD", "SPOT_LIGHTS_ENABLED", "PIXEL_SPOT_LIGHT_ENABLED",
        "PIXEL_LIGHT_DIR_FIELD_ENABLED", "NUM_NORMAL_MAP_MIXES", "GLOSS_ADD_ENABLED", "GLOSS_MULTIPLY_ENABLED"};
    std::map<std::string, int> expected = definesOf(ShaderStateKey{ShaderStateKey::kFeatureMask, (uint64_t(1) << 22) - 1});
    for (const char* name : litDefines) ASSERT_EQ(expected.erase(name), 1u) << name;
    const std::map<std::string, int> unlit = definesOf(m.stateKey);
    EXPECT_EQ(unlit, expected);
    EXPECT_EQ(m.stateKey.family(), 0);
    EXPECT_FALSE(m.hasLitKey());
    EXPECT_EQ(m.secondaryLights[0], 0);
    EXPECT_EQ(m.mainLightId, 0);

    m.stateKey = ShaderStateKey{lit.word0 & ~lightingMask.word0, lit.word1 & ~lightingMask.word1};
    m.flags |= kMatLighting;
    m.shaderType->updateLighting(m);
    EXPECT_EQ(m.stateKey, litState);
}

TEST_F(ShaderTypes, GlossAddAndMultiplyFollowOnlyAnActiveGlossMap) {
    KdTexture* gloss = makeTexture();
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active gloss map" : "gloss map without specular or reflection");
        MaterialState m;
        m.init();
        m.flags = kMatGlossMap | (active ? kMatLighting | kMatSpecular : 0);
        m.textures[14] = gloss;
        bind(m, 0);
        EXPECT_EQ((m.stateKey.word0 & kKeyGlossMap) != 0, active);
        m.flags |= kMatGlossAdd;
        m.shaderType->updateGlossAdd(m);
        m.flags |= kMatGlossMultiply;
        m.shaderType->updateGlossMultiply(m);
        EXPECT_EQ((m.stateKey.word0 & kKeyGlossAdd) != 0, active);
        EXPECT_EQ((m.stateKey.word0 & kKeyGlossMultiply) != 0, active);
        // The gloss map is its own texture, not the normal map.
        EXPECT_EQ((m.stateKey.word0 & kKeyGlossMapSeparate) != 0, active);
    }
}

// A setter changes the key in a step of its own; the step must leave the key
// a full rebuild of the same material gives. Each setter is switched on and
// back off on several starting materials.
TEST_F(ShaderTypes, EverySetterLeavesTheKeyAFullRebuildGives) {
    KdTexture* plain = makeTexture();
    KdTexture* cube = makeTexture(false, true);
    KdTexture* discrete = makeTexture(true);
    KdTexture* other = makeTexture();
    const struct {
        const char* name;
        std::function<void(MaterialState&)> setup;
    } starts[] = {
        {"unlit without textures", [](MaterialState&) {}},
        {"lit, every map given",
         [&](MaterialState& m) {
             m.flags = kMatLighting | kMatTexturing | kMatSpecular;
             m.textures[MaterialState::kSlotDiffuse] = plain;
             m.textures[MaterialState::kSlotLightMap] = other;
             m.textures[MaterialState::kSlotNormalMap] = other;
             m.textures[MaterialState::kSlotSpecularMap] = plain;
             m.textures[MaterialState::kSlotReflectionMap] = cube;
             m.textures[MaterialState::kSlotGlossMap] = other;
             m.textures[MaterialState::kSlotMixMask] = other;
         }},
        {"unlit, a cube diffuse",
         [&](MaterialState& m) {
             m.flags = kMatTexturing;
             m.textures[MaterialState::kSlotDiffuse] = cube;
         }},
        {"lit, every feature on, a cube diffuse, intensity 0",
         [&](MaterialState& m) {
             m.flags = kMatLighting | kMatTexturing | kMatSpecular | kMatSpecularMap | kMatNormalMap | kMatGlossMap |
                       kMatReflectionMap | kMatLightMap | kMatFog | kMatColorOverlay | kMatVertexColors |
                       kMatCubeMapOffsetY | kMatGlossAdd;
             m.diffuseMixCount = 1;
             m.normalMapMixCount = 3;
             m.setColorOverlay(true, 4);
             m.setSpecularIntensity(0.0f);
             m.textures[MaterialState::kSlotDiffuse] = cube;
             m.textures[MaterialState::kSlotLightMap] = other;
             m.textures[MaterialState::kSlotNormalMap] = other;
             m.textures[MaterialState::kSlotSpecularMap] = discrete;
             m.textures[MaterialState::kSlotReflectionMap] = plain;
             m.textures[MaterialState::kSlotGlossMap] = other;
         }},
        {"unlit with reflection and gloss maps",
         [&](MaterialState& m) {
             m.flags = kMatReflectionMap | kMatGlossMap;
             m.textures[MaterialState::kSlotReflectionMap] = cube;
             m.textures[MaterialState::kSlotGlossMap] = other;
         }},
        {"textures given, texturing off",
         [&](MaterialState& m) {
             m.textures[MaterialState::kSlotDiffuse] = discrete;
             m.textures[MaterialState::kSlotSpecularMap] = discrete;
             m.textures[MaterialState::kSlotReflectionMap] = plain;
         }},
    };
    using Set = std::function<void(MaterialState&, bool)>;
    const auto texture = [](int slot, KdTexture* t) {
        return [slot, t](MaterialState& m, bool on) { m.setTexture(slot, on ? t : nullptr); };
    };
    const struct {
        const char* name;
        Set set;
    } setters[] = {
        {"texturing", [](MaterialState& m, bool on) { m.setTextureEnabled(on); }},
        {"diffuse mixes", [](MaterialState& m, bool on) { m.setDiffuseMixes(on ? 2 : 0, on); }},
        {"colour", [](MaterialState& m, bool on) { m.setColor(on ? 0x80FF80FFu : 0xFFFFFFFFu); }},
        {"colour overlay", [](MaterialState& m, bool on) { m.setColorOverlay(on, 3); }},
        {"vertex colours", [](MaterialState& m, bool on) { m.setVertexColorsEnabled(on); }},
        {"vertex alpha", [](MaterialState& m, bool on) { m.setVertexAlphaEnabled(on); }},
        {"light map", [](MaterialState& m, bool on) { m.setLightMapEnabled(on); }},
        {"normal map", [](MaterialState& m, bool on) { m.setNormalMapEnabled(on); }},
        {"specular map", [](MaterialState& m, bool on) { m.setSpecularMapEnabled(on); }},
        {"gloss map", [](MaterialState& m, bool on) { m.setGlossMapEnabled(on); }},
        {"reflection map", [](MaterialState& m, bool on) { m.setReflectionMapEnabled(on); }},
        {"specular", [](MaterialState& m, bool on) { m.setSpecularEnabled(on); }},
        {"lighting", [](MaterialState& m, bool on) { m.setLightingEnabled(on); }},
        {"fog", [](MaterialState& m, bool on) { m.setFogEnabled(on); }},
        {"alpha blending", [](MaterialState& m, bool on) { m.setAlphaBlendingEnabled(on); }},
        {"alpha-only diffuse", [](MaterialState& m, bool on) { m.setDiffuseAlphaOnly(on); }},
        {"skip transform", [](MaterialState& m, bool on) { m.setSkipTransform(on); }},
        {"receives shadows", [](MaterialState& m, bool on) { m.setReceivesShadows(on); }},
        {"cube map offset y", [](MaterialState& m, bool on) { m.setCubeMapOffsetY(on); }},
        {"gloss add", [](MaterialState& m, bool on) { m.setGlossAddEnabled(on); }},
        {"gloss multiply", [](MaterialState& m, bool on) { m.setGlossMultiplyEnabled(on); }},
        {"uniform normal", [](MaterialState& m, bool on) { m.setUniformNormal(on); }},
        {"custom state 3", [](MaterialState& m, bool on) { m.setCustomState3(on); }},
        {"bones", [](MaterialState& m, bool on) { m.setBonesEnabled(on); }},
        {"cascaded shadow map", [](MaterialState& m, bool on) { m.setRenderingToCascadedShadowMap(on); }},
        {"packed vertex textures", [](MaterialState& m, bool on) { m.setPackedVertexTexturesEnabled(on); }},
        {"normal map mixes", [](MaterialState& m, bool on) { m.setNormalMapMixes(on ? 2 : 0); }},
        {"specular intensity", [](MaterialState& m, bool on) { m.setSpecularIntensity(on ? 2.0f : 1.0f); }},
        {"diffuse texture", texture(MaterialState::kSlotDiffuse, cube)},
        {"normal texture", texture(MaterialState::kSlotNormalMap, plain)},
        {"specular texture", texture(MaterialState::kSlotSpecularMap, plain)},
        {"reflection texture", texture(MaterialState::kSlotReflectionMap, other)},
        {"gloss texture", texture(MaterialState::kSlotGlossMap, plain)},
        {"light map texture", texture(MaterialState::kSlotLightMap, plain)},
        {"mix mask texture", texture(MaterialState::kSlotMixMask, plain)},
    };
    for (const int type : {0, 1}) {  // the forward and the deferred type
        for (const auto& start : starts) {
            for (const auto& setter : setters) {
                MaterialState m;
                m.init();
                start.setup(m);
                bind(m, type);
                for (const bool on : {true, false}) {
                    SCOPED_TRACE(std::to_string(type) + ", " + start.name + ", " + setter.name + (on ? " on" : " off"));
                    setter.set(m, on);
                    const ShaderStateKey stepped = m.stateKey;
                    m.rebuildStateKey();
                    EXPECT_EQ(stepped, m.stateKey) << ::testing::PrintToString(definesOf(stepped)) << "\nrebuilt: "
                                                   << ::testing::PrintToString(definesOf(m.stateKey));
                }
            }
        }
    }
}

TEST_F(ShaderTypes, BlendingRules) {
    KdTexture* plain = makeTexture();
    KdTexture* discrete = makeTexture(true);
    struct Row {
        const char* name;
        uint64_t flags;
        uint32_t color;
        KdTexture* diffuse;
        bool mega;
        bool flat;
    } rows[] = {
        {"vertex colours with vertex alpha", kMatVertexColors | kMatVertexAlpha | kMatTexturing, 0xFFFFFFFF, discrete,
         true, true},
        {"vertex colours alone", kMatVertexColors, 0xFFFFFFFF, nullptr, false, false},
        {"a colour other than white", kMatColor, 0xFFFFFF80, nullptr, true, true},
        {"the colour flag with white", kMatColor, 0xFFFFFFFF, nullptr, false, false},
        {"forced blending on a plain diffuse", kMatTexturing | kMatAlphaBlending, 0xFFFFFFFF, plain, true, false},
        {"alpha-only plain diffuse", kMatTexturing | kMatDiffuseAlphaOnly, 0xFFFFFFFF, plain, true, false},
        {"forced blending on a discrete-alpha diffuse", kMatTexturing | kMatAlphaBlending, 0xFFFFFFFF, discrete,
         false, false},
        {"forced blending without texturing", kMatAlphaBlending, 0xFFFFFFFF, plain, false, false},
    };
    for (const Row& row : rows) {
        MaterialState m;
        m.init();
        m.flags = row.flags;
        m.color = row.color;
        m.textures[0] = row.diffuse;
        EXPECT_EQ(shaderTypeTable[0]->needsBlending(m), row.mega) << row.name;
        EXPECT_EQ(shaderTypeTable[5]->needsBlending(m), row.flat) << row.name;
    }
}

TEST_F(ShaderTypes, DrawKeyAddsDrawBitsAndChangesNothing) {
    MaterialState m;
    m.init();
    m.flags = kMatColor | kMatVertexColors | kMatUniformNormal | kMatPackedVertexTextures;
    m.color = 0x112233FF;
    bind(m, 0);
    const ShaderStateKey before = m.stateKey;
    const uint64_t flags = m.flags;
    ShaderStateKey k = m.shaderType->computeDrawKey(m);
    EXPECT_NE(k.word1 & kExtLocalToWorld, 0u);
    EXPECT_NE(k.word0 & kKeyGlobalColor, 0u);
    EXPECT_NE(k.word0 & kKeyUniformNormal, 0u);
    EXPECT_NE(k.word1 & kExtPackedVertexTextures, 0u);
    EXPECT_EQ(k.word0 & kKeyGlobalColor & m.stateKey.word0, 0u);  // the state key keeps colour out
    m.setWorldSpace(true);
    k = m.shaderType->computeDrawKey(m);
    EXPECT_EQ(k.word1 & kExtLocalToWorld, 0u);
    EXPECT_EQ(m.stateKey, before);
    EXPECT_EQ(m.flags, flags);
    EXPECT_FALSE(m.hasLitKey());
}

TEST_F(ShaderTypes, ProgramsResolveOncePerDeferredUpdateAndStayForAnUnchangedKey) {
    KdTexture* plain = makeTexture();
    MaterialState m;
    m.init();
    bind(m, 0);
    // Nothing but the family: the base shader itself.
    EXPECT_EQ(m.resolvedProgram.get(), getBuiltinShader(0));

    const uint32_t shadersBefore = KdShader::registry().liveCount();
    m.deferProgramUpdate();
    m.flags |= kMatTexturing | kMatFog | kMatSkipTransform;
    m.textures[0] = plain;
    m.shaderType->updateTexture(m);
    m.shaderType->updateFog(m);
    m.shaderType->setSkipTransform(m, true);
    EXPECT_EQ(m.resolvedProgram.get(), nullptr);
    m.endDeferredProgramUpdate();
    KdShader* program = m.resolvedProgram.get();
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->stateKey, m.stateKey);
    // One permutation made, none for the steps in between.
    EXPECT_EQ(KdShader::registry().liveCount(), shadersBefore + 1);

    m.shaderType->updateFog(m);  // the key does not change
    EXPECT_EQ(m.resolvedProgram.get(), program);
    m.bindShader(m.shader.get(), m.shaderType, m.queueKey);  // the same three again
    EXPECT_EQ(m.resolvedProgram.get(), program);
}

TEST_F(ShaderTypes, TheTableIsMadeOnEvent3AndReleasedOn10) {
    releaseShaderTypes();
    for (ShaderStateController* entry : shaderTypeTable) EXPECT_EQ(entry, nullptr);
    GlobalEvents::dispatchEvent(GlobalEventIds::INITIALIZE_STATICS);
    const int expected[kBuiltinShaderCount] = {0, 1, 0, 0, 0, 5, 0, 0};
    for (int i = 0; i < kBuiltinShaderCount; ++i) {
        ASSERT_NE(shaderTypeTable[i], nullptr) << i;
        EXPECT_EQ(shaderTypeTable[i]->typeIndex, expected[i]) << i;
    }
    EXPECT_EQ(shaderTypeTable[0], shaderTypeTable[7]);
    ShaderStateController* mega = shaderTypeTable[0];
    GlobalEvents::dispatchEvent(GlobalEventIds::INITIALIZE_STATICS);  // a second start-up keeps them
    EXPECT_EQ(shaderTypeTable[0], mega);

    getBuiltinShader(0);
    getShaderByName("Custom");
    ASSERT_GT(KdShader::registry().liveCount(), 0u);
    GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_SHADERS);
    for (ShaderStateController* entry : shaderTypeTable) EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(KdShader::registry().liveCount(), 0u);
}

}  // namespace
}  // namespace keld::testing
