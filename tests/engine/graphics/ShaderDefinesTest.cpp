#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "engine/graphics/shader/keys/ShaderDefines.h"

using namespace keld;

namespace {

constexpr uint64_t bit(int n) { return uint64_t(1) << n; }

ShaderStateKey key(int family, uint64_t word0Features, uint64_t word1 = 0) {
    ShaderStateKey k;
    k.word0 = word0Features;
    k.word1 = word1;
    k.setFamily(family);
    return k;
}

// The game registers one global define; every list ends with it and the version.
struct GameGlobals : GlobalShaderDefines {
    GameGlobals() { add("ORVEL", 1); }
};

// "NAME VALUE" lines into a header, with the game's global and the version after them.
std::string header(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string("#define ") + line + "\n";
    return text + "#define ORVEL 1\n#define SHADER_VERSION 10\n";
}

// Checks the header and that the define list prints the same.
void expectHeader(const ShaderStateKey& k, const GlobalShaderDefines& globals, const std::string& expected) {
    EXPECT_EQ(shaderDefineHeader(k, globals), expected);
    std::string fromList;
    for (const ShaderDefine& d : shaderDefinesForState(k, globals))
        fromList += std::string("#define ") + d.name + " " + std::to_string(d.value) + "\n";
    EXPECT_EQ(fromList, expected);
}

TEST(ShaderDefines, MustHoldHeaders) {
    const GameGlobals globals;
    const std::string onlyGlobals = "#define ORVEL 1\n#define SHADER_VERSION 10\n";
    const std::string blurBase = header({"BLUR_KERNEL_RADIUS 5", "STAGE_BLUR_X 1", "DOF_LINEAR_DEPTH 1"});
    const std::string deferredBase = header({"DL_INCLUDE_GLOBAL_AMBIENT 1", "DL_WITH_FULL_TRANSFORM 1"});
    struct Row {
        const char* what;
        ShaderStateKey key;
        std::string expected;
    };
    const Row rows[] = {
        {"worked example", key(0, 2 | bit(5) | bit(6)),
         "#define NUM_LIGHTS 2\n#define LIGHTING_ENABLED 1\n#define TEXTURE_ENABLED 1\n"
         "#define ORVEL 1\n#define SHADER_VERSION 10\n"},
        {"all zero", key(0, 0), onlyGlobals},
        {"family 9, every other bit", key(9, ShaderStateKey::kFeatureMask, ~uint64_t(0)), onlyGlobals},
        {"family 15, every other bit", key(15, ShaderStateKey::kFeatureMask, ~uint64_t(0)), onlyGlobals},
        {"zero counts", key(3, bit(5) | bit(28), bit(8)),
         header({"LIGHTING_ENABLED 1", "DIFFUSE_MIX_VARYING_TILING_ENABLED 1", "SPOT_LIGHTS_ENABLED 1"})},
        {"zero blur radius", key(6, bit(8)), header({"STAGE_GENERATE_BLOOM 1"})},
        {"full counts", key(0, 15 | (uint64_t(3) << 26), uint64_t(3) << 6),
         header({"NUM_LIGHTS 15", "NUM_DIFFUSE_MIXES 3", "NUM_NORMAL_MAP_MIXES 3"})},
        {"blur radius 255", key(6, 255), header({"BLUR_KERNEL_RADIUS 255"})},
        {"cascade 1", key(0, uint64_t(1) << 36), header({"ONE_SHADOW_CASCADE_ENABLED 1"})},
        {"cascade 3", key(0, uint64_t(3) << 36), header({"ONE_SHADOW_CASCADE_ENABLED 1"})},
        {"cascade 5", key(0, uint64_t(5) << 36), header({"ONE_SHADOW_CASCADE_ENABLED 1"})},
        {"cascade 7", key(0, uint64_t(7) << 36), header({"ONE_SHADOW_CASCADE_ENABLED 1"})},
        {"all five pairs", key(1, bit(34) | bit(45) | bit(59), bit(0) | bit(3)),
         header({"SHADOW_MAP_ENABLED 1", "DL_SHADOW_MAP_ENABLED 1", "SHADOW_VOLUMETRIC_ENABLED 1",
                 "DL_VOL_SHADOWS_ENABLED 1", "GBUFFER_DL_FBO_FETCH 1", "DL_USE_FBO_FETCH 1",
                 "GBUFFER_DL_24_BIT_DEPTH 1", "DL_24_BIT_DEPTH 1", "GBUFFER_DL_AMBIENT_OCCLUSION 1",
                 "DL_AMBIENT_OCCLUSION_ENABLED 1"})},
        {"bits 4 and 5", key(0, bit(4) | bit(5)), header({"LIGHTING_ENABLED 1", "FOG_ENABLED 1"})},
        {"bits 6 and 7", key(0, bit(6) | bit(7)), header({"GLOBAL_COLOR 1", "TEXTURE_ENABLED 1"})},
        {"blur base", key(6, 5 | bit(9) | bit(14)), blurBase},
        {"blur, word 0 bits 15 and up", key(6, 5 | bit(9) | bit(14) | (ShaderStateKey::kFeatureMask & ~(bit(15) - 1))),
         blurBase},
        {"blur, word 1", key(6, 5 | bit(9) | bit(14), ~uint64_t(0)), blurBase},
        {"deferred light base", key(7, bit(0) | bit(26)), deferredBase},
        {"deferred light, word 1", key(7, bit(0) | bit(26), ~uint64_t(0)), deferredBase},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        expectHeader(r.key, globals, r.expected);
    }
}

TEST(ShaderDefines, GlobalValuesPrintSigned) {
    GlobalShaderDefines globals;
    globals.add("ZERO", 0);
    globals.add("NEGATIVE", -3);
    globals.add("LARGEST_NEGATIVE", INT32_MIN);
    globals.add("ZERO", 7);  // a duplicate stays
    expectHeader(key(0, 0), globals,
                 "#define ZERO 0\n#define NEGATIVE -3\n#define LARGEST_NEGATIVE -2147483648\n"
                 "#define ZERO 7\n#define SHADER_VERSION 10\n");
    // Taking a name out takes each of its defines.
    globals.remove("ZERO");
    expectHeader(key(0, 0), globals,
                 "#define NEGATIVE -3\n#define LARGEST_NEGATIVE -2147483648\n#define SHADER_VERSION 10\n");
}

TEST(ShaderDefines, GlobalNamesAreCopiedAtRegistration) {
    GlobalShaderDefines globals;
    {
        std::string name = "BUILT_AT_RUN_TIME";
        globals.add(name, 2);
        name.assign(64, 'X');  // the caller's storage changes and dies
    }
    char buffer[] = "FROM_A_BUFFER";
    globals.add(buffer, 4);
    buffer[0] = 'Y';
    // Many later names: earlier copies stay where they are.
    for (int i = 0; i < 200; ++i) globals.add(std::string(40, char('a' + i % 26)), i);
    const std::string text = shaderDefineHeader(key(0, 0), globals);
    EXPECT_EQ(text.rfind("#define BUILT_AT_RUN_TIME 2\n#define FROM_A_BUFFER 4\n", 0), 0u) << text;
    EXPECT_STREQ(shaderDefinesForState(key(0, 0), globals)[1].name, "FROM_A_BUFFER");
}

TEST(ShaderDefines, ProcessWideGlobalsReachTheDefaultHeader) {
    addGlobalShaderDefine(std::string("PROCESS_WIDE"), 9);
    const std::string text = shaderDefineHeader(key(0, bit(5)));
    EXPECT_NE(text.find("#define LIGHTING_ENABLED 1\n"), std::string::npos);
    const std::string tail = "#define PROCESS_WIDE 9\n#define SHADER_VERSION 10\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    globalShaderDefines().remove("PROCESS_WIDE");
    EXPECT_EQ(shaderDefineHeader(key(0, bit(5))).find("PROCESS_WIDE"), std::string::npos);
}

// Written from the layout tables bit by bit (not in list order): each single
// bit of each layout gives exactly these lines, and bits not listed give none.
struct BitLines {
    int word;
    int bit;
    const char* lines;  // "NAME VALUE" lines separated by '\n'
};

const BitLines kGeneralBits[] = {
    {0, 0, "NUM_LIGHTS 1"}, {0, 1, "NUM_LIGHTS 2"}, {0, 2, "NUM_LIGHTS 4"}, {0, 3, "NUM_LIGHTS 8"},
    {0, 4, "FOG_ENABLED 1"}, {0, 5, "LIGHTING_ENABLED 1"}, {0, 6, "TEXTURE_ENABLED 1"}, {0, 7, "GLOBAL_COLOR 1"},
    {0, 8, "VARYING_COLOR_ENABLED 1"}, {0, 9, "LIGHT_MAP_ENABLED 1"}, {0, 10, "NORMAL_MAP_ENABLED 1"},
    {0, 11, "SPECULAR_MAP_ENABLED 1"}, {0, 12, "CUSTOM_STATE_1_ENABLED 1"}, {0, 13, "CUSTOM_STATE_2_ENABLED 1"},
    {0, 14, "CUSTOM_STATE_3_ENABLED 1"}, {0, 15, "CUSTOM_STATE_4_ENABLED 1"}, {0, 16, "GLOSS_ADD_ENABLED 1"},
    {0, 17, "DIFFUSE_MODIFIER 1"}, {0, 18, "GLOSS_MULTIPLY_ENABLED 1"}, {0, 19, "FAST_PP_DIFFUSE 1"},
    {0, 20, "FAST_PP_SPECULAR 1"}, {0, 21, "COLOR_BLEND_ENABLED 1"}, {0, 22, "UNBOUND_VERTEX_LIGHT_ENABLED 1"},
    {0, 23, "SPECULAR_INTENSITY_ENABLED 1"}, {0, 24, "REVERSE_DIFFUSE_ENABLED 1"},
    {0, 25, "POSITION_INTERPOLATE_ENABLED 1"}, {0, 26, "NUM_DIFFUSE_MIXES 1"}, {0, 27, "NUM_DIFFUSE_MIXES 2"},
    {0, 28, "DIFFUSE_MIX_VARYING_TILING_ENABLED 1"}, {0, 29, "REFLECTION_MAP_ENABLED 1"},
    {0, 30, "GLOSS_MAP_ENABLED 1"}, {0, 31, "SPECULAR_MAP_AS_ALPHA_DIFFUSE 1"},
    {0, 32, "REFLECTION_USES_CUBE_TEXTURE 1"}, {0, 33, "SPECULARITY_ENABLED 1"},
    {0, 34, "SHADOW_MAP_ENABLED 1\nDL_SHADOW_MAP_ENABLED 1"}, {0, 35, "BOUND_VERTEX_LIGHT_ENABLED 1"},
    {0, 36, "ONE_SHADOW_CASCADE_ENABLED 1"}, {0, 37, "ONE_SHADOW_CASCADE_ENABLED 1"},
    {0, 38, "ONE_SHADOW_CASCADE_ENABLED 1"}, {0, 39, "SHADOW_MAP_SAMPLER_ENABLED 1"},
    {0, 40, "SHADOW_MAP_BLUR_ENABLED 1"}, {0, 41, "BLACK_AND_WHITE_ENABLED 1"}, {0, 42, "ETC_ALPHA_ENABLED 1"},
    {0, 43, "PIXEL_LIGHT_ENABLED 1"}, {0, 44, "VERTEX_LIGHT_REVERSE_DIFFUSE_ENABLED 1"},
    {0, 45, "SHADOW_VOLUMETRIC_ENABLED 1\nDL_VOL_SHADOWS_ENABLED 1"}, {0, 46, "SHADOW_VOLUMETRIC_VLIGHT_ENABLED 1"},
    {0, 47, "RENDERING_IN_VIEW_SPACE 1"}, {0, 48, "DIRECTIONAL_FIELD_LIGHTS_ENABLED 1"},
    {0, 49, "TEXTURE_CUBE_MAP_ENABLED 1"}, {0, 50, "TEXTURE_CUBE_MAP_OFFSETY_ENABLED 1"},
    {0, 51, "SKIP_TRANSFORM_ENABLED 1"}, {0, 52, "DISCRETE_ALPHA_ENABLED 1"}, {0, 53, "FLAT_COLOR_ENABLED 1"},
    {0, 54, "FRESNEL_ENABLED 1"}, {0, 55, "COLOR_OVERLAY_ENABLED 1"}, {0, 56, "DIFFUSE_TEXTURE_IS_ALPHA_ONLY 1"},
    {0, 57, "GLOSS_MAP_SEPARATE 1"}, {0, 58, "UNIFORM_NORMAL_ENABLED 1"},
    {0, 59, "GBUFFER_DL_FBO_FETCH 1\nDL_USE_FBO_FETCH 1"},
    {1, 0, "GBUFFER_DL_24_BIT_DEPTH 1\nDL_24_BIT_DEPTH 1"}, {1, 1, "GBUFFER_DL_WITH_REFLECTIONS 1"},
    {1, 2, "GBUFFER_DL_WITH_REFLECTION_FRESNEL 1"},
    {1, 3, "GBUFFER_DL_AMBIENT_OCCLUSION 1\nDL_AMBIENT_OCCLUSION_ENABLED 1"},
    {1, 4, "GBUFFER_DL_FBO_FETCH_PACKED 1"}, {1, 5, "REFLECTION_USES_LOD 1"}, {1, 6, "NUM_NORMAL_MAP_MIXES 1"},
    {1, 7, "NUM_NORMAL_MAP_MIXES 2"}, {1, 8, "SPOT_LIGHTS_ENABLED 1"}, {1, 9, "PIXEL_SPOT_LIGHT_ENABLED 1"},
    {1, 10, "PIXEL_LIGHT_DIR_FIELD_ENABLED 1"}, {1, 11, "UV_TILED_MIPMAP_INSET_ENABLED 1"},
    {1, 12, "LOCAL_TO_WORLD_TRANSFORM_ENABLED 1"}, {1, 13, "BONES_ENABLED 1"},
    {1, 14, "SKIP_LINEAR_COLORSPACE_CONVERSION 1"}, {1, 15, "TEXTURE_DIFFUSE_IS_ARRAY 1"},
    {1, 16, "DOING_DEFERRED_GBUFFER 1"}, {1, 17, "RENDERING_TO_CASCADED_SHADOW_MAP 1"},
    {1, 18, "INSTANCED_TRANSFORMS_ENABLED 1"}, {1, 19, "INSTANCED_COLORS_ENABLED 1"},
    {1, 20, "INSTANCED_KEYFRAME_LERP_ENABLED 1"}, {1, 21, "VERTEX_DATA_PACKED_TEXTURES 1"},
};

const BitLines kBlurBits[] = {
    {0, 0, "BLUR_KERNEL_RADIUS 1"}, {0, 1, "BLUR_KERNEL_RADIUS 2"}, {0, 2, "BLUR_KERNEL_RADIUS 4"},
    {0, 3, "BLUR_KERNEL_RADIUS 8"}, {0, 4, "BLUR_KERNEL_RADIUS 16"}, {0, 5, "BLUR_KERNEL_RADIUS 32"},
    {0, 6, "BLUR_KERNEL_RADIUS 64"}, {0, 7, "BLUR_KERNEL_RADIUS 128"}, {0, 8, "STAGE_GENERATE_BLOOM 1"},
    {0, 9, "STAGE_BLUR_X 1"}, {0, 10, "STAGE_BLUR_Y 1"}, {0, 11, "STAGE_FINAL_BLEND 1"},
    {0, 12, "BLOOM_USE_ALPHA 1"}, {0, 13, "DOF_ENABLED 1"}, {0, 14, "DOF_LINEAR_DEPTH 1"},
};

const BitLines kDeferredLightBits[] = {
    {0, 0, "DL_INCLUDE_GLOBAL_AMBIENT 1"}, {0, 1, "DL_SHADOW_MAP_ENABLED 1"}, {0, 2, "DL_VOL_SHADOWS_ENABLED 1"},
    {0, 3, "DL_POSITIONAL_LIGHT 1"}, {0, 4, "DL_INCLUDE_REFLECTIONS 1"},
    {0, 5, "DL_REFLECTION_USES_CUBE_TEXTURE 1"}, {0, 8, "DL_USE_FBO_FETCH 1"}, {0, 9, "DL_24_BIT_DEPTH 1"},
    {0, 10, "DL_SHADOW_MAP_SAMPLER_ENABLED 1"}, {0, 13, "DL_REFLECTIONS_ENABLED 1"}, {0, 15, "DL_AMBIENT_OCCLUSION_ENABLED 1"}, {0, 16, "DL_FOG_ENABLED 1"},
    {0, 17, "DL_SPECULARITY_ENABLED 1"}, {0, 18, "DL_SHADOW_MAP_CASCADE0 1"}, {0, 19, "DL_SHADOW_MAP_CASCADE1 1"},
    {0, 20, "DL_SHADOW_MAP_CASCADE2 1"}, {0, 21, "DL_SHADOW_MAP_CASCADE3 1"}, {0, 22, "DL_SPOT_LIGHT 1"},
    {0, 23, "DL_BLOOM_TO_ALPHA 1"}, {0, 24, "DL_DEPTH_SCALED_SHADOW_MAP_BIAS 1"},
    {0, 25, "DL_STEREOSCOPIC_SCREENTEXTURE_SAMPLE 1"}, {0, 26, "DL_WITH_FULL_TRANSFORM 1"},
};

std::string expectedForBit(const std::vector<BitLines>& layout, int word, int n) {
    std::string text;
    for (const BitLines& b : layout) {
        if (b.word != word || b.bit != n) continue;
        std::string lines = b.lines;
        size_t start = 0;
        while (start <= lines.size()) {
            const size_t end = std::min(lines.find('\n', start), lines.size());
            text += "#define " + lines.substr(start, end - start) + "\n";
            start = end + 1;
        }
    }
    return text + "#define ORVEL 1\n#define SHADER_VERSION 10\n";
}

TEST(ShaderDefines, EachSingleBitGivesExactlyItsDefines) {
    const GameGlobals globals;
    struct Layout {
        std::vector<int> families;
        std::vector<BitLines> bits;
    };
    const Layout layouts[] = {
        {{0, 1, 2, 3, 4, 5}, {std::begin(kGeneralBits), std::end(kGeneralBits)}},
        {{6}, {std::begin(kBlurBits), std::end(kBlurBits)}},
        {{7}, {std::begin(kDeferredLightBits), std::end(kDeferredLightBits)}},
        {{8, 12, 15}, {}},
    };
    for (const Layout& layout : layouts) {
        for (int family : layout.families) {
            for (int word = 0; word < 2; ++word) {
                for (int n = 0; n < (word == 0 ? ShaderStateKey::kFamilyShift : 64); ++n) {
                    SCOPED_TRACE(::testing::Message() << "family " << family << " word " << word << " bit " << n);
                    const ShaderStateKey k = word == 0 ? key(family, bit(n)) : key(family, 0, bit(n));
                    EXPECT_EQ(shaderDefineHeader(k, globals), expectedForBit(layout.bits, word, n));
                }
            }
        }
    }
}

// Every bit of a layout at once: the whole list in the tables' order.
TEST(ShaderDefines, EveryBitListsTheLayoutInOrder) {
    const GameGlobals globals;
    const std::string general = header({
        "NUM_LIGHTS 15", "LIGHTING_ENABLED 1", "FOG_ENABLED 1", "GLOBAL_COLOR 1", "TEXTURE_ENABLED 1",
        "VARYING_COLOR_ENABLED 1", "LIGHT_MAP_ENABLED 1", "NORMAL_MAP_ENABLED 1", "SPECULAR_MAP_ENABLED 1",
        "CUSTOM_STATE_1_ENABLED 1", "CUSTOM_STATE_2_ENABLED 1", "CUSTOM_STATE_3_ENABLED 1",
        "CUSTOM_STATE_4_ENABLED 1", "GLOSS_ADD_ENABLED 1", "DIFFUSE_MODIFIER 1", "GLOSS_MULTIPLY_ENABLED 1",
        "FAST_PP_DIFFUSE 1", "FAST_PP_SPECULAR 1", "COLOR_BLEND_ENABLED 1", "UNBOUND_VERTEX_LIGHT_ENABLED 1",
        "SPECULAR_INTENSITY_ENABLED 1", "REVERSE_DIFFUSE_ENABLED 1", "POSITION_INTERPOLATE_ENABLED 1",
        "NUM_DIFFUSE_MIXES 3", "DIFFUSE_MIX_VARYING_TILING_ENABLED 1", "REFLECTION_MAP_ENABLED 1",
        "GLOSS_MAP_ENABLED 1", "SPECULAR_MAP_AS_ALPHA_DIFFUSE 1", "REFLECTION_USES_CUBE_TEXTURE 1",
        "SPECULARITY_ENABLED 1", "SHADOW_MAP_ENABLED 1", "DL_SHADOW_MAP_ENABLED 1", "BOUND_VERTEX_LIGHT_ENABLED 1",
        "ONE_SHADOW_CASCADE_ENABLED 1", "SHADOW_MAP_SAMPLER_ENABLED 1", "SHADOW_MAP_BLUR_ENABLED 1",
        "BLACK_AND_WHITE_ENABLED 1", "ETC_ALPHA_ENABLED 1", "PIXEL_LIGHT_ENABLED 1",
        "VERTEX_LIGHT_REVERSE_DIFFUSE_ENABLED 1", "SHADOW_VOLUMETRIC_ENABLED 1", "DL_VOL_SHADOWS_ENABLED 1",
        "SHADOW_VOLUMETRIC_VLIGHT_ENABLED 1", "RENDERING_IN_VIEW_SPACE 1", "DIRECTIONAL_FIELD_LIGHTS_ENABLED 1",
        "TEXTURE_CUBE_MAP_ENABLED 1", "TEXTURE_CUBE_MAP_OFFSETY_ENABLED 1", "SKIP_TRANSFORM_ENABLED 1",
        "DISCRETE_ALPHA_ENABLED 1", "FLAT_COLOR_ENABLED 1", "FRESNEL_ENABLED 1", "COLOR_OVERLAY_ENABLED 1",
        "DIFFUSE_TEXTURE_IS_ALPHA_ONLY 1", "GLOSS_MAP_SEPARATE 1", "UNIFORM_NORMAL_ENABLED 1",
        "GBUFFER_DL_FBO_FETCH 1", "DL_USE_FBO_FETCH 1", "GBUFFER_DL_24_BIT_DEPTH 1", "DL_24_BIT_DEPTH 1",
        "GBUFFER_DL_WITH_REFLECTIONS 1", "GBUFFER_DL_WITH_REFLECTION_FRESNEL 1", "GBUFFER_DL_AMBIENT_OCCLUSION 1",
        "DL_AMBIENT_OCCLUSION_ENABLED 1", "GBUFFER_DL_FBO_FETCH_PACKED 1", "REFLECTION_USES_LOD 1",
        "NUM_NORMAL_MAP_MIXES 3", "SPOT_LIGHTS_ENABLED 1", "PIXEL_SPOT_LIGHT_ENABLED 1",
        "PIXEL_LIGHT_DIR_FIELD_ENABLED 1", "UV_TILED_MIPMAP_INSET_ENABLED 1", "LOCAL_TO_WORLD_TRANSFORM_ENABLED 1",
        "BONES_ENABLED 1", "SKIP_LINEAR_COLORSPACE_CONVERSION 1", "TEXTURE_DIFFUSE_IS_ARRAY 1",
        "DOING_DEFERRED_GBUFFER 1", "RENDERING_TO_CASCADED_SHADOW_MAP 1", "INSTANCED_TRANSFORMS_ENABLED 1",
        "INSTANCED_COLORS_ENABLED 1", "INSTANCED_KEYFRAME_LERP_ENABLED 1", "VERTEX_DATA_PACKED_TEXTURES 1",
    });
    const std::string blur = header({"BLUR_KERNEL_RADIUS 255", "STAGE_GENERATE_BLOOM 1", "STAGE_BLUR_X 1",
                                     "STAGE_BLUR_Y 1", "STAGE_FINAL_BLEND 1", "BLOOM_USE_ALPHA 1", "DOF_ENABLED 1",
                                     "DOF_LINEAR_DEPTH 1"});
    const std::string deferredLight = header({
        "DL_INCLUDE_GLOBAL_AMBIENT 1", "DL_POSITIONAL_LIGHT 1", "DL_SPOT_LIGHT 1", "DL_INCLUDE_REFLECTIONS 1",
        "DL_REFLECTION_USES_CUBE_TEXTURE 1", "DL_REFLECTIONS_ENABLED 1", "DL_AMBIENT_OCCLUSION_ENABLED 1",
        "DL_FOG_ENABLED 1", "DL_SPECULARITY_ENABLED 1", "DL_SHADOW_MAP_ENABLED 1",
        "DL_SHADOW_MAP_SAMPLER_ENABLED 1", "DL_VOL_SHADOWS_ENABLED 1", "DL_SHADOW_MAP_CASCADE0 1", "DL_SHADOW_MAP_CASCADE1 1", "DL_SHADOW_MAP_CASCADE2 1",
        "DL_SHADOW_MAP_CASCADE3 1", "DL_DEPTH_SCALED_SHADOW_MAP_BIAS 1", "DL_USE_FBO_FETCH 1", "DL_24_BIT_DEPTH 1",
        "DL_BLOOM_TO_ALPHA 1", "DL_STEREOSCOPIC_SCREENTEXTURE_SAMPLE 1", "DL_WITH_FULL_TRANSFORM 1",
    });
    const uint64_t all = ~uint64_t(0);
    for (int family = 0; family <= 5; ++family) expectHeader(key(family, all, all), globals, general);
    expectHeader(key(6, all, all), globals, blur);
    expectHeader(key(7, all, all), globals, deferredLight);
}

TEST(ShaderStateKey, OrderIsWordZeroThenWordOneUnsigned) {
    struct Row {
        const char* what;
        ShaderStateKey lower, higher;
    };
    const Row rows[] = {
        {"word 0 decides", key(0, 2, 0), key(0, 3, 0)},
        {"word 0 before word 1", key(0, 1, ~uint64_t(0)), key(0, 2, 0)},
        {"word 1 breaks a tie", key(4, 7, 1), key(4, 7, 2)},
        {"family 8 and up sort high (unsigned)", key(7, ShaderStateKey::kFeatureMask), key(8, 0)},
        {"reserved bits count", key(0, 0, 1), key(0, 0, bit(40))},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_TRUE(r.lower < r.higher);
        EXPECT_FALSE(r.higher < r.lower);
        EXPECT_FALSE(r.lower == r.higher);
        EXPECT_TRUE(r.lower != r.higher);
    }
    EXPECT_TRUE(key(3, 5, 9) == key(3, 5, 9));
    EXPECT_FALSE(key(3, 5, 9) < key(3, 5, 9));
}

}  // namespace
