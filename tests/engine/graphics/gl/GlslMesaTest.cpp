// GLSL programs on Mesa's OpenGL ES 3.2, recorded as version 30 (GLSL 300)
// and as version 20 (GLSL 200 on the same context): the golden fixture
// links, and the compile matrix of the shader library (each shader with
// each of its features alone, a dense mix and the fallback key) links
// without a GL error, with a linker for every active non-sampler uniform and
// no block slot but Global reflected twice.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "GlslTestSupport.h"
#include "engine/graphics/context/BootGraphicsPrefs.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"
#include "engine/graphics/gl/framebuffers/KdFramebuffer_Gl.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "engine/graphics/gl/textures/GlFormatTables.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/objects/ShaderLibrary.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/source/ShaderFiles.h"
#include "support/GlTestSupport.h"

namespace keld {
namespace {


constexpr uint64_t lowBit(int bit) { return uint64_t(1) << bit; }

ShaderStateKey key(uint64_t word0, uint64_t word1 = 0) {
    ShaderStateKey k;
    k.word0 = word0;
    k.word1 = word1;
    return k;
}

class GlslMesaTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = test::glTestContext();
        if (!context) GTEST_SKIP() << test::contextFailure();
        test::shaderLibraryBundle();
    }
    void TearDown() override {
        if (!context) return;
        stop();
    }

    void startRenderer(int version) {
        setGraphicsApi(kGraphicsApiOpenGlEs, version);
        initGraphics(1, 9, 61);
    }
    void stop() {
        KdShader::deleteAllShaders();
        if (graphicsInstance()) shutdownGraphics();
        resetGraphicsContext();
        resetScreenMetrics();
        // The prefs this run wrote, kept in memory without a documents folder.
        resetBootGraphicsPrefs();
    }

    // Builds a permutation and, for library shaders, checks what the program
    // reports against the shader's tables.
    void expectBuilds(const std::string& name, const ShaderStateKey& k, bool library = true) {
        std::unique_ptr<KdShader> made(graphicsFactory()->createShader(name, k));
        auto& s = static_cast<KdShader_Gl&>(*made);
        test::LogCapture log;
        s.build(1);
        ASSERT_TRUE(s.isLinked) << ::testing::PrintToString(log.lines());
        EXPECT_FALSE(s.usedFallback) << ::testing::PrintToString(log.lines());
        if (!library) return;
        GlFunctions& g = gl();
        GLint count = 0;
        g.glGetProgramiv(s.program, GL_ACTIVE_UNIFORMS, &count);
        for (GLint i = 0; i < count; ++i) {
            char uniform[256] = {};
            GLint size = 0;
            GLenum type = 0;
            g.glGetActiveUniform(s.program, GLuint(i), sizeof uniform, nullptr, &size, &type, uniform);
            if (g.glGetUniformLocation(s.program, uniform) == -1) continue;  // a block member
            if (isSamplerUniformType(uniformTypeFromGl(type))) continue;
            const int id = uniformIndex(uniform);
            bool linked = false;
            for (const KdShaderUniformLinker* l : s.uniformLinkers) linked = linked || l->uniformId == id;
            EXPECT_TRUE(linked) << uniform;
        }
        for (int block = 1; block < kUniformBlockCount; ++block)
            EXPECT_LE(s.uniformBlockIndices[0][size_t(block)].size(), 1u) << uniformBlockName(block);
    }

    // The deferred shaders; framebuffer-fetch variants only where the
    // device has the extension.
    void expectDeferredShadersBuild();

    linux_platform::HeadlessEglContext* context = nullptr;
};

TEST_F(GlslMesaTest, TheGoldenFixtureLinksAtBothVersions) {
    // Family 7 with bit 8: the colour read uses framebuffer fetch at 300.
    for (const int version : {30, 20}) {
        SCOPED_TRACE(version);
        startRenderer(version);
        expectBuilds("glsl_golden", key((uint64_t(7) << 60) | lowBit(8)), false);
        stop();
    }
}

// The forward shaders' features: key bits of the low word and of the high
// word. The light count is the low word's bits 0-3; "lit" rows carry the
// lighting bit and the bits a feature only shows with (a pixel light, a
// reflection map).
struct Feature {
    const char* name;
    uint64_t word0;
    uint64_t word1;
};
constexpr uint64_t kGlslMesaLit = lowBit(5);
constexpr uint64_t kPixelLit = lowBit(5) | lowBit(43);
constexpr uint64_t kTextured = lowBit(6);
const Feature kForwardFeatures[] = {
    {"SKIP_TRANSFORM_ENABLED", lowBit(51), 0},
    {"LOCAL_TO_WORLD_TRANSFORM_ENABLED", 0, lowBit(12)},
    {"TEXTURE_ENABLED", kTextured, 0},
    {"DIFFUSE_TEXTURE_IS_ALPHA_ONLY", kTextured | lowBit(56), 0},
    {"TEXTURE_CUBE_MAP_ENABLED", kTextured | lowBit(49), 0},
    {"GLOBAL_COLOR", lowBit(7), 0},
    {"VARYING_COLOR_ENABLED", lowBit(8), 0},
    {"DISCRETE_ALPHA_ENABLED", lowBit(52), 0},
    {"COLOR_OVERLAY_ENABLED", lowBit(55), 0},
    {"BLACK_AND_WHITE_ENABLED", lowBit(41), 0},
    {"FLAT_COLOR_ENABLED", lowBit(53), 0},
    {"FOG_ENABLED", lowBit(4), 0},
    {"LIGHT_MAP_ENABLED", lowBit(9), 0},
    {"LIGHT_MAP_ENABLED, lit", kGlslMesaLit | lowBit(9), 0},
    {"POSITION_INTERPOLATE_ENABLED", lowBit(25), 0},
    {"NUM_DIFFUSE_MIXES 1", kTextured | lowBit(26), 0},
    {"NUM_DIFFUSE_MIXES 3, DIFFUSE_MIX_VARYING_TILING_ENABLED", kTextured | lowBit(26) | lowBit(27) | lowBit(28), 0},
    {"INSTANCED_TRANSFORMS_ENABLED", kGlslMesaLit | 1, lowBit(18)},
    {"INSTANCED_COLORS_ENABLED", 0, lowBit(19)},
    {"LIGHTING_ENABLED", kGlslMesaLit, 0},
    {"LIGHTING_ENABLED, 1 light", kGlslMesaLit | 1, 0},
    {"LIGHTING_ENABLED, 15 lights", kGlslMesaLit | 15, 0},
    {"UNIFORM_NORMAL_ENABLED", kGlslMesaLit | 2 | lowBit(58), 0},
    {"SPOT_LIGHTS_ENABLED", kGlslMesaLit | 2, lowBit(8)},
    {"DIRECTIONAL_FIELD_LIGHTS_ENABLED", kGlslMesaLit | 2 | lowBit(48), 0},
    {"VERTEX_LIGHT_REVERSE_DIFFUSE_ENABLED", kGlslMesaLit | 2 | lowBit(44), 0},
    {"PIXEL_LIGHT_ENABLED", kPixelLit, 0},
    {"PIXEL_LIGHT_ENABLED, REVERSE_DIFFUSE_ENABLED", kPixelLit | lowBit(24), 0},
    {"PIXEL_SPOT_LIGHT_ENABLED", kPixelLit, lowBit(9)},
    {"PIXEL_LIGHT_DIR_FIELD_ENABLED", kPixelLit, lowBit(10)},
    {"NORMAL_MAP_ENABLED", kPixelLit | lowBit(10), 0},
    {"NORMAL_MAP_ENABLED, NUM_NORMAL_MAP_MIXES 2", kPixelLit | lowBit(10), lowBit(7)},
    {"SPECULARITY_ENABLED", kPixelLit | lowBit(33), 0},
    {"SPECULAR_MAP_ENABLED, SPECULAR_INTENSITY_ENABLED", kPixelLit | lowBit(33) | lowBit(11) | lowBit(23), 0},
    {"SPECULAR_MAP_AS_ALPHA_DIFFUSE", kPixelLit | kTextured | lowBit(33) | lowBit(11) | lowBit(31), 0},
    {"GLOSS_MAP_ENABLED from the normal map", kPixelLit | lowBit(33) | lowBit(10) | lowBit(30), 0},
    {"GLOSS_MAP_SEPARATE, GLOSS_ADD_ENABLED, GLOSS_MULTIPLY_ENABLED",
     kPixelLit | lowBit(33) | lowBit(30) | lowBit(57) | lowBit(16) | lowBit(18), 0},
    {"REFLECTION_MAP_ENABLED", kGlslMesaLit | lowBit(29), 0},
    {"REFLECTION_USES_CUBE_TEXTURE, FRESNEL_ENABLED", kGlslMesaLit | lowBit(29) | lowBit(32) | lowBit(54), 0},
    {"REFLECTION_USES_LOD", kGlslMesaLit | lowBit(29), lowBit(5)},
    {"REFLECTION_USES_LOD, cube", kGlslMesaLit | lowBit(29) | lowBit(32), lowBit(5)},
    {"BONES_ENABLED", 0, lowBit(13)},
    {"BONES_ENABLED, lit by 2 lights", kGlslMesaLit | 2, lowBit(13)},
    {"BONES_ENABLED, pixel lit", kPixelLit | lowBit(10), lowBit(13)},
};

// Shadow receiving in the forward shaders (cascade field bits 36-38, the
// key's first light shadowed with bit 46, else the pixel light), and the
// casters' shader (family 3).
constexpr uint64_t kShadowMap = lowBit(34);
constexpr uint64_t kOneCascade = lowBit(36);
constexpr uint64_t kKeyLightShadowed = lowBit(46);
constexpr uint64_t kShadowSampler = lowBit(39);
const Feature kShadowReceivers[] = {
    {"SHADOW_MAP_ENABLED, cascade picked per pixel", kGlslMesaLit | 1 | kShadowMap | kKeyLightShadowed, 0},
    {"SHADOW_MAP_ENABLED, ONE_SHADOW_CASCADE_ENABLED", kGlslMesaLit | 1 | kShadowMap | kOneCascade | kKeyLightShadowed, 0},
    {"SHADOW_MAP_ENABLED, pixel light", kPixelLit | kShadowMap | kOneCascade, 0},
    {"SHADOW_MAP_SAMPLER_ENABLED", kGlslMesaLit | 1 | kShadowMap | kOneCascade | kKeyLightShadowed | kShadowSampler, 0},
    {"SHADOW_MAP_BLUR_ENABLED", kGlslMesaLit | 2 | kShadowMap | kKeyLightShadowed | lowBit(40), 0},
    {"SHADOW_MAP_BLUR_ENABLED with the sampler", kPixelLit | kShadowMap | kShadowSampler | lowBit(40), 0},
    {"SHADOW_VOLUMETRIC_ENABLED", kGlslMesaLit | 1 | lowBit(45) | kKeyLightShadowed, 0},
    {"SHADOW_VOLUMETRIC_ENABLED, pixel light", kPixelLit | lowBit(45), 0},
    {"RENDERING_TO_CASCADED_SHADOW_MAP", kGlslMesaLit | 1 | kShadowMap | kKeyLightShadowed, lowBit(17)},
    {"shadows, skinned, local to world", kGlslMesaLit | 2 | kShadowMap | kOneCascade | kKeyLightShadowed, lowBit(13) | lowBit(12)},
};
const Feature kShadowCasters[] = {
    {"base", 0, 0},
    {"LOCAL_TO_WORLD_TRANSFORM_ENABLED", 0, lowBit(12)},
    {"alpha-tested", kTextured | lowBit(52), lowBit(12)},
    {"BONES_ENABLED", 0, lowBit(13) | lowBit(12)},
    {"INSTANCED_TRANSFORMS_ENABLED", 0, lowBit(18) | lowBit(12)},
    {"POSITION_INTERPOLATE_ENABLED", lowBit(25), lowBit(12)},
    {"RENDERING_TO_CASCADED_SHADOW_MAP", 0, lowBit(17) | lowBit(12)},
};

// Reflections sampled by level need the texture-LOD extension under ES 2.
bool buildsHere(const Feature& f, int version) {
    return version >= 30 || graphicsCapabilities.hasShaderTextureLod || !(f.word1 & lowBit(5));
}

// The blur stages (family 6): the kernel radius in bits 0-7.
const Feature kBlurFeatures[] = {
    {"base", 0, 0},
    {"STAGE_GENERATE_BLOOM", lowBit(8), 0},
    {"STAGE_GENERATE_BLOOM, BLOOM_USE_ALPHA", lowBit(8) | lowBit(12), 0},
    {"STAGE_BLUR_X, radius 10", 10 | lowBit(9), 0},
    {"STAGE_BLUR_Y, radius 255", 255 | lowBit(10), 0},
    {"STAGE_FINAL_BLEND", lowBit(11), 0},
    {"DOF_ENABLED, STAGE_BLUR_X, BLOOM_USE_ALPHA, radius 3", 3 | lowBit(9) | lowBit(12) | lowBit(13), 0},
    {"DOF_ENABLED, STAGE_BLUR_Y, radius 22", 22 | lowBit(10) | lowBit(13), 0},
    {"DOF_ENABLED, DOF_LINEAR_DEPTH, STAGE_BLUR_Y", 7 | lowBit(10) | lowBit(13) | lowBit(14), 0},
};

// Deferred lighting (ES 3 only). The G-buffer writers: DL_FirstPass (family
// 1) and FL_PBR with DOING_DEFERRED_GBUFFER (high bit 16), each layout; the
// fetch bits are bit 59 (GBUFFER_DL_FBO_FETCH) and the high bits 4 (packed)
// and 0 (24-bit depth).
constexpr uint64_t kGlslMesaGbuffer = lowBit(16);
constexpr uint64_t kGlslMesaFetch = lowBit(59);
constexpr uint64_t kGlslMesaPacked = lowBit(4);
constexpr uint64_t kGlslMesaDepth24 = lowBit(0);
struct DeferredRow {
    const char* name;
    uint64_t word0;
    uint64_t word1;
    bool fetch;  // needs GL_EXT_shader_framebuffer_fetch
};
const DeferredRow kGbufferWriters[] = {
    {"texture layout", 0, kGlslMesaGbuffer, false},
    {"textured, lit, local to world", kTextured | kGlslMesaLit, kGlslMesaGbuffer | lowBit(12), false},
    {"specular, vertex colours, discrete alpha", kGlslMesaLit | lowBit(33) | lowBit(8) | kTextured | lowBit(52), kGlslMesaGbuffer | lowBit(12),
     false},
    {"skinned, uniform normal, fog", kGlslMesaLit | lowBit(58) | lowBit(4), kGlslMesaGbuffer | lowBit(13), false},
    {"fetch layout", kGlslMesaFetch, kGlslMesaGbuffer | lowBit(12), true},
    {"fetch, packed", kGlslMesaFetch | kGlslMesaLit, kGlslMesaGbuffer | kGlslMesaPacked | lowBit(12), true},
    {"fetch, packed, 24-bit depth", kGlslMesaFetch | kGlslMesaLit | kTextured, kGlslMesaGbuffer | kGlslMesaPacked | kGlslMesaDepth24 | lowBit(12), true},
};
// The light shaders' keys (family 7): bit 0 global ambient (first light), 3
// positional, 22 spot, 16 fog, 17 specularity, 1 shadow map, 2 volumetric
// shadows, 18-21 cascades, 24 depth-scaled bias, 8 fetch, 9 24-bit depth, 15
// ambient occlusion, 23 bloom to alpha, 26 full transform.
const DeferredRow kLightKeys[] = {
    {"directional, first", lowBit(0), 0, false},
    {"point", lowBit(3), 0, false},
    {"spot, fog, specular", lowBit(3) | lowBit(22) | lowBit(16) | lowBit(17), 0, false},
    {"shadow map, cascade 2, depth-scaled bias", lowBit(1) | lowBit(20) | lowBit(24), 0, false},
    {"volumetric shadows, full transform", lowBit(2) | lowBit(26), 0, false},
    {"reflection and occlusion bits", lowBit(0) | lowBit(4) | lowBit(5) | lowBit(13) | lowBit(15), 0, false},
    {"fetch", lowBit(8) | lowBit(0), 0, true},
    {"fetch, bloom to alpha, point", lowBit(8) | lowBit(23) | lowBit(3), 0, true},
    {"fetch, packed by occlusion", lowBit(8) | lowBit(15) | lowBit(0), 0, true},
    {"fetch, packed, 24-bit depth, shadow map", lowBit(8) | lowBit(9) | lowBit(1) | lowBit(18) | lowBit(17), 0, true},
};

void GlslMesaTest::expectDeferredShadersBuild() {
    const auto family = [](int f) { return uint64_t(f) << 60; };
    const bool fetch = graphicsCapabilities.hasFramebufferFetch;
    EXPECT_TRUE(fetch) << "Mesa reports GL_EXT_shader_framebuffer_fetch";
    for (const DeferredRow& row : kGbufferWriters) {
        if (row.fetch && !fetch) continue;
        SCOPED_TRACE(row.name);
        expectBuilds("DL_FirstPass", key(family(1) | row.word0, row.word1));
        expectBuilds("FL_PBR", key(row.word0, row.word1));
    }
    expectBuilds("DL_FirstPass", key(family(1)));  // the base key
    // The fog quad and the copies over the G-buffer.
    expectBuilds("FL_PBR", key(lowBit(7) | lowBit(51)));
    if (fetch) expectBuilds("FL_PBR", key(lowBit(7) | lowBit(51) | kGlslMesaFetch));
    expectBuilds("FL_PBR", key(kTextured | lowBit(51)));
    for (const uint64_t word1 : {uint64_t(0), kGlslMesaPacked}) {
        expectBuilds("DL_NoLight", key(family(2), word1));
        if (fetch) expectBuilds("DL_NoLight", key(family(2) | kGlslMesaFetch, word1));
    }
    // The occlusion's main step and composition, each layout's bits.
    for (const uint64_t extra : {uint64_t(0), kGlslMesaFetch, lowBit(12), lowBit(12) | kGlslMesaFetch}) {
        expectBuilds("Ssao", key(family(4) | extra));
        expectBuilds("Ssao", key(family(4) | extra, kGlslMesaPacked | kGlslMesaDepth24));
    }
    setDeferredLightShaderName("DL_DefaultLight");
    for (const char* shader : {"DL_Lighting", "DL_DefaultLight", "DL_AdvancedLight_PBR_alt4"}) {
        for (const DeferredRow& row : kLightKeys) {
            if (row.fetch && !fetch) continue;
            SCOPED_TRACE(::testing::Message() << shader << " " << row.name);
            expectBuilds(shader, key(family(7) | row.word0, row.word1));
        }
    }
    setDeferredLightShaderName("");
}


TEST_F(GlslMesaTest, CompileMatrixOfTheShaderLibrary) {
    struct Row {
        const char* shader;
        std::vector<ShaderStateKey> keys;
    };
    const auto family = [](int f) { return uint64_t(f) << 60; };
    for (const int version : {30, 20}) {
        SCOPED_TRACE(version);
        startRenderer(version);
        // FL_PBR and its per-pixel sibling (family 5) take the same features.
        std::vector<ShaderStateKey> forward{key(0)}, perPixel{key(family(5))};
        uint64_t mix0 = 0, mix1 = 0;
        for (const Feature& f : kForwardFeatures) {
            if (!buildsHere(f, version)) continue;
            forward.push_back(key(f.word0, f.word1));
            perPixel.push_back(key(family(5) | f.word0, f.word1));
            if (f.word0 != lowBit(51)) mix0 |= f.word0, mix1 |= f.word1;
        }
        for (std::vector<ShaderStateKey>* keys : {&forward, &perPixel}) {
            const uint64_t f = keys == &perPixel ? family(5) : 0;
            keys->push_back(key(f | mix0, mix1));                // dense mix
            keys->push_back(key(f | (mix0 & ~lowBit(53)), mix1));  // the mix without the flat colour
            keys->push_back(key(f | lowBit(51), lowBit(12)));          // the fallback key
        }
        std::vector<ShaderStateKey> blur;
        for (const Feature& f : kBlurFeatures) blur.push_back(key(family(6) | f.word0, f.word1));
        const Row rows[] = {{"FL_PBR", forward}, {"PerPixelMultipleLights", perPixel}, {"Blur", blur}};
        for (const Row& row : rows) {
            for (const ShaderStateKey& k : row.keys) {
                SCOPED_TRACE(::testing::Message() << row.shader << " " << std::hex << k.word0 << " " << k.word1);
                expectBuilds(row.shader, k);
            }
        }
        // Shadows: the receivers in both forward shaders (a comparison
        // sampler needs GL_EXT_shadow_samplers under ES 2), the casters.
        for (const Feature& f : kShadowReceivers) {
            if ((f.word0 & kShadowSampler) && !graphicsDriver()->hasShadowSamplers) continue;
            for (const uint64_t f5 : {uint64_t(0), family(5)}) {
                SCOPED_TRACE(::testing::Message() << f.name << " " << version << " family " << (f5 >> 60));
                expectBuilds(f5 ? "PerPixelMultipleLights" : "FL_PBR", key(f5 | f.word0, f.word1));
            }
        }
        for (const Feature& f : kShadowCasters) {
            SCOPED_TRACE(::testing::Message() << "ShadowMap " << f.name << " " << version);
            expectBuilds("ShadowMap", key(family(3) | f.word0, f.word1));
        }
        // The stencil shadow volumes (directional, static) and their fade
        // quad, made by name.
        const Row volumeRows[] = {
            {"ShadowVolume", {key(0), key(lowBit(12)), key(lowBit(13)), key(lowBit(12) | lowBit(13))}},
            {"ShadowVolumeFade", {key(lowBit(51) | lowBit(12))}},
        };
        for (const Row& row : volumeRows) {
            for (const ShaderStateKey& k : row.keys) {
                SCOPED_TRACE(::testing::Message() << row.shader << " " << std::hex << k.word0);
                expectBuilds(row.shader, k);
            }
        }
        if (version >= 30) expectDeferredShadersBuild();
        stop();
    }
}

// The blur shader drawn as the renderer draws it: a textured full-screen
// quad of family 6 into a 32 x 4 target, the kernel in the BlurParams block.
class BlurMesaTest : public GlslMesaTest {
protected:
    static constexpr int kWidth = 32, kHeight = 4;
    using Bytes = std::vector<uint8_t>;
    // The block as the renderer lays it out.
    struct BlurValues {
        float weights[12] = {};
        float offsets[12] = {};
        float reserved[4] = {};
        float dofFocus[2] = {};
        float pixelDims[2] = {1.0f / kWidth, 1.0f / kHeight};
        float bloomStrength = 0.0f;
    };
    static_assert(sizeof(BlurValues) == 132);
    static constexpr int kBlurParamsBlock = 7;

    void TearDown() override {
        for (KdTexture* t : textures) delete t;
        delete target;
        if (block) graphicsInstance()->releaseUniformBuffer(block);
        textures.clear();
        target = nullptr;
        block = nullptr;
        GlslMesaTest::TearDown();
    }
    KdTexture* image(const Bytes& rgba, bool renderTarget = false) {
        KdTexture* t = graphicsFactory()->createTexture();
        t->setup(KdTexture::kUsageSampled | (renderTarget ? KdTexture::kUsageRenderTarget : 0), KdTexture::kKind2D,
                 kFormatRgba8888, kWidth, kHeight, 1, 0);
        t->setFilterMode(KdTexture::kFilterNearest);
        t->setWrapMode(KdTexture::kWrapClamp);
        if (!rgba.empty()) t->upload(rgba.data(), 0, 0, 0, 0);
        textures.push_back(t);
        return t;
    }
    // Every texel grey `level`, and column `column` (when not -1) white.
    static Bytes picture(uint8_t level, int column = -1) {
        Bytes rgba(size_t(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = &rgba[(size_t(y) * kWidth + size_t(x)) * 4];
                p[0] = p[1] = p[2] = x == column ? 255 : level;
                p[3] = 255;
            }
        }
        return rgba;
    }
    void setBlock(const BlurValues& values) {
        if (!block) {
            block = graphicsFactory()->createUniformBuffer(0);
            block->allocateOwnedData(sizeof(BlurValues));
        }
        std::memcpy(block->data(), &values, sizeof values);
        block->setData(block->data(), sizeof values);
        graphicsInstance()->setBlockBinding(kBlurParamsBlock, block, 0);
    }
    // Draws the stage with textures on the samplers of the given slots,
    // reads the target back (bottom row first).
    Bytes drawStage(uint64_t stage, std::initializer_list<std::pair<int, KdTexture*>> slotTextures) {
        if (!target) {
            target = graphicsFactory()->createFramebuffer(3);
            target->setColorAttachment(0, image({}, true), 1, 1);
        }
        target->bindForDrawing();
        KdGraphicsDriver* driver = graphicsDriver();
        driver->setViewport(0, 0, kWidth, kHeight, 0.0f, 1.0f);
        ShaderStateKey k;
        k.word0 = (uint64_t(6) << 60) | stage;
        const uint32_t variant = uint32_t(target->formatClass()) << kVariantFormatClassShift | kVariantFloatPositions;
        KdShaderPipeline* pipeline = getBuiltinShaderPipeline(6, k, variant);
        EXPECT_TRUE(pipeline && pipeline->shader);
        Bytes pixels(size_t(kWidth) * kHeight * 4, 0);
        if (!pipeline || !pipeline->shader) return pixels;
        KdShader* shader = pipeline->shader;
        for (const auto& [slot, texture] : slotTextures) {
            bool bound = false;
            for (size_t i = 0; i < shader->samplerSlots.size(); ++i) {
                if (shader->samplerSlots[i].textureSlot != slot) continue;
                driver->bindShaderTexture(shader, int(i), texture);
                bound = true;
            }
            EXPECT_TRUE(bound) << "a sampler of slot " << slot;
        }
        graphicsInstance()->drawTexturedQuad(pipeline, RenderStateRecord(0));
        auto& gl = static_cast<GraphicsDriver_Gl&>(*driver);
        gl.bindReadFramebuffer(static_cast<KdFramebuffer_Gl&>(*target).glName());
        keld::gl().glPixelStorei(GL_PACK_ALIGNMENT, 1);
        keld::gl().glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    static int red(const Bytes& pixels, int x, int y) { return pixels[(size_t(y) * kWidth + size_t(x)) * 4]; }


    std::vector<KdTexture*> textures;
    KdFramebuffer* target = nullptr;
    KdUniformBuffer* block = nullptr;
};

TEST_F(BlurMesaTest, BlurXSpreadsALineByTheKernelAndTheFinalBlendAddsTheBloom) {
    for (const int version : {30, 20}) {
        SCOPED_TRACE(version);
        startRenderer(version);
        // Centre 0.4, then 0.2 and 0.1 at one and two texels each side.
        BlurValues values;
        values.weights[0] = 0.4f, values.weights[1] = 0.2f, values.weights[2] = 0.1f;
        values.offsets[1] = 1.0f, values.offsets[2] = 2.0f;
        setBlock(values);
        const Bytes x = drawStage(2 | (uint64_t(1) << 9), {{0, image(picture(0, 16))}});
        const int expected[7] = {0, 26, 51, 102, 51, 26, 0};  // columns 13-19
        for (int y = 0; y < kHeight; ++y) {
            for (int column = 0; column < kWidth; ++column) {
                const int want = column >= 13 && column <= 19 ? expected[column - 13] : 0;
                EXPECT_NEAR(red(x, column, y), want, 1) << "column " << column << " row " << y;
            }
        }

        // Scene grey 100 on slot 7, bloom grey 40 on slot 0, strength 1.5.
        values.bloomStrength = 1.5f;
        setBlock(values);
        const Bytes blend = drawStage(uint64_t(1) << 11, {{0, image(picture(40))}, {7, image(picture(100))}});
        EXPECT_NEAR(red(blend, 5, 1), 160, 1);
        EXPECT_NEAR(red(blend, 30, 3), 160, 1);
        for (KdTexture* t : textures) delete t;
        textures.clear();
        delete target;
        target = nullptr;
        graphicsInstance()->releaseUniformBuffer(block);
        block = nullptr;
        stop();
    }
}

// The depth of field reads its depth through the high-precision sampler at
// both versions (ES 2 where the fragment stage has high precision, as on
// Mesa): at low precision its blur share would step in bands.
TEST_F(BlurMesaTest, DepthOfFieldReadsDepthAtHighPrecision) {
    for (const int version : {30, 20}) {
        SCOPED_TRACE(version);
        startRenderer(version);
        const ShaderStateKey dof = key((uint64_t(6) << 60) | 7 | lowBit(10) | lowBit(13));
        expectBuilds("Blur", dof);
        std::unique_ptr<KdShader> made(graphicsFactory()->createShader("Blur", dof));
        auto& shader = static_cast<KdShader_Gl&>(*made);
        shader.generateSource();
        EXPECT_NE(shader.glslText.find("uniform sampler2DHigh textureDepthMap;"), std::string::npos);
        EXPECT_NE(shader.glslText.find("#define sampler2DHigh highp sampler2D\n"), std::string::npos);
        made.reset();
        stop();
    }
}

// Depth of field (family 6 with DOF_ENABLED): one blur direction over a
// picture of alternating black and white columns whose left half is near
// (depth texel 0) and right half far (255). With the focus at depth 0 and
// full blur one unit further, the far half's columns blur together and the
// near half stays sharp.
TEST_F(BlurMesaTest, DepthOfFieldBlursTheFarAndKeepsTheNear) {
    for (const int version : {30, 20}) {
        SCOPED_TRACE(version);
        startRenderer(version);
        BlurValues values;
        values.weights[0] = 0.4f, values.weights[1] = 0.2f, values.weights[2] = 0.1f;
        values.offsets[1] = 1.0f, values.offsets[2] = 2.0f;
        values.dofFocus[0] = 0.0f, values.dofFocus[1] = 1.0f;
        setBlock(values);
        Bytes columns = picture(0), depth = picture(0);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* c = &columns[(size_t(y) * kWidth + size_t(x)) * 4];
                c[0] = c[1] = c[2] = x % 2 ? 255 : 0;
                uint8_t* d = &depth[(size_t(y) * kWidth + size_t(x)) * 4];
                d[0] = d[1] = d[2] = x < kWidth / 2 ? 0 : 255;
            }
        }
        const uint64_t dofX = 2 | (uint64_t(1) << 9) | (uint64_t(1) << 13);
        const Bytes out = drawStage(dofX, {{0, image(columns)}, {5, image(depth)}});
        // The spread of the columns: sharp 255 apart, blurred near the mean.
        const auto spread = [&](int from, int to) {
            int lowBit = 255, high = 0;
            for (int x = from; x < to; ++x) lowBit = std::min(lowBit, red(out, x, 1)), high = std::max(high, red(out, x, 1));
            return high - lowBit;
        };
        EXPECT_GE(spread(2, kWidth / 2 - 3), 250) << "the near half";
        EXPECT_LE(spread(kWidth / 2 + 3, kWidth - 2), 255 / 2) << "the far half";
        for (KdTexture* t : textures) delete t;
        textures.clear();
        delete target;
        target = nullptr;
        graphicsInstance()->releaseUniformBuffer(block);
        block = nullptr;
        stop();
    }
}

}  // namespace
}  // namespace keld
