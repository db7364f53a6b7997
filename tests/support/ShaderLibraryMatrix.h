#pragma once
// Representative permutations of the shader library (content/shaders): each
// shader with each of its features alone, a dense mix of them and the
// fallback key, the shadow receivers and casters, the stencil volumes, the
// blur stages and the deferred-lighting shaders with every G-buffer layout.
// For back ends that check every permutation of the library the same way.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/shader/keys/ShaderStateKey.h"

namespace keld::test {

struct LibraryPermutation {
    std::string shader;
    ShaderStateKey key;
    std::string feature;
};

namespace library_matrix {

constexpr uint64_t low(int bit) { return uint64_t(1) << bit; }
constexpr uint64_t family(int f) { return uint64_t(f) << 60; }

struct Feature {
    const char* name;
    uint64_t word0;
    uint64_t word1;
};

// The forward shaders' features (FL_PBR, and PerPixelMultipleLights as
// family 5); "lit" rows carry the bits a feature only shows with.
constexpr uint64_t kLit = low(5);
constexpr uint64_t kPixelLit = low(5) | low(43);
constexpr uint64_t kTextured = low(6);
inline const Feature kForward[] = {
    {"SKIP_TRANSFORM_ENABLED", low(51), 0},
    {"LOCAL_TO_WORLD_TRANSFORM_ENABLED", 0, low(12)},
    {"TEXTURE_ENABLED", kTextured, 0},
    {"DIFFUSE_TEXTURE_IS_ALPHA_ONLY", kTextured | low(56), 0},
    {"TEXTURE_CUBE_MAP_ENABLED", kTextured | low(49), 0},
    {"GLOBAL_COLOR", low(7), 0},
    {"VARYING_COLOR_ENABLED", low(8), 0},
    {"DISCRETE_ALPHA_ENABLED", low(52), 0},
    {"COLOR_OVERLAY_ENABLED", low(55), 0},
    {"BLACK_AND_WHITE_ENABLED", low(41), 0},
    {"FLAT_COLOR_ENABLED", low(53), 0},
    {"FOG_ENABLED", low(4), 0},
    {"LIGHT_MAP_ENABLED", low(9), 0},
    {"LIGHT_MAP_ENABLED, lit", kLit | low(9), 0},
    {"POSITION_INTERPOLATE_ENABLED", low(25), 0},
    {"NUM_DIFFUSE_MIXES 1", kTextured | low(26), 0},
    {"NUM_DIFFUSE_MIXES 3, DIFFUSE_MIX_VARYING_TILING_ENABLED", kTextured | low(26) | low(27) | low(28), 0},
    {"INSTANCED_TRANSFORMS_ENABLED", kLit | 1, low(18)},
    {"INSTANCED_COLORS_ENABLED", 0, low(19)},
    {"LIGHTING_ENABLED", kLit, 0},
    {"LIGHTING_ENABLED, 1 light", kLit | 1, 0},
    {"LIGHTING_ENABLED, 15 lights", kLit | 15, 0},
    {"UNIFORM_NORMAL_ENABLED", kLit | 2 | low(58), 0},
    {"SPOT_LIGHTS_ENABLED", kLit | 2, low(8)},
    {"DIRECTIONAL_FIELD_LIGHTS_ENABLED", kLit | 2 | low(48), 0},
    {"VERTEX_LIGHT_REVERSE_DIFFUSE_ENABLED", kLit | 2 | low(44), 0},
    {"PIXEL_LIGHT_ENABLED", kPixelLit, 0},
    {"PIXEL_LIGHT_ENABLED, REVERSE_DIFFUSE_ENABLED", kPixelLit | low(24), 0},
    {"PIXEL_SPOT_LIGHT_ENABLED", kPixelLit, low(9)},
    {"PIXEL_LIGHT_DIR_FIELD_ENABLED", kPixelLit, low(10)},
    {"NORMAL_MAP_ENABLED", kPixelLit | low(10), 0},
    {"NORMAL_MAP_ENABLED, NUM_NORMAL_MAP_MIXES 2", kPixelLit | low(10), low(7)},
    {"SPECULARITY_ENABLED", kPixelLit | low(33), 0},
    {"SPECULAR_MAP_ENABLED, SPECULAR_INTENSITY_ENABLED", kPixelLit | low(33) | low(11) | low(23), 0},
    {"SPECULAR_MAP_AS_ALPHA_DIFFUSE", kPixelLit | kTextured | low(33) | low(11) | low(31), 0},
    {"GLOSS_MAP_ENABLED from the normal map", kPixelLit | low(33) | low(10) | low(30), 0},
    {"GLOSS_MAP_SEPARATE, GLOSS_ADD_ENABLED, GLOSS_MULTIPLY_ENABLED",
     kPixelLit | low(33) | low(30) | low(57) | low(16) | low(18), 0},
    {"REFLECTION_MAP_ENABLED", kLit | low(29), 0},
    {"REFLECTION_USES_CUBE_TEXTURE, FRESNEL_ENABLED", kLit | low(29) | low(32) | low(54), 0},
    {"REFLECTION_USES_LOD", kLit | low(29), low(5)},
    {"REFLECTION_USES_LOD, cube", kLit | low(29) | low(32), low(5)},
    {"BONES_ENABLED", 0, low(13)},
    {"BONES_ENABLED, lit by 2 lights", kLit | 2, low(13)},
    {"BONES_ENABLED, pixel lit", kPixelLit | low(10), low(13)},
};

// Shadow receiving (cascade field bits 36-38, the key's first light
// shadowed with bit 46, else the pixel light) and the casters (family 3).
constexpr uint64_t kShadowMap = low(34);
constexpr uint64_t kOneCascade = low(36);
constexpr uint64_t kKeyLightShadowed = low(46);
constexpr uint64_t kShadowSampler = low(39);
inline const Feature kShadowReceivers[] = {
    {"SHADOW_MAP_ENABLED, cascade picked per pixel", kLit | 1 | kShadowMap | kKeyLightShadowed, 0},
    {"SHADOW_MAP_ENABLED, ONE_SHADOW_CASCADE_ENABLED", kLit | 1 | kShadowMap | kOneCascade | kKeyLightShadowed, 0},
    {"SHADOW_MAP_ENABLED, pixel light", kPixelLit | kShadowMap | kOneCascade, 0},
    {"SHADOW_MAP_SAMPLER_ENABLED", kLit | 1 | kShadowMap | kOneCascade | kKeyLightShadowed | kShadowSampler, 0},
    {"SHADOW_MAP_BLUR_ENABLED", kLit | 2 | kShadowMap | kKeyLightShadowed | low(40), 0},
    {"SHADOW_MAP_BLUR_ENABLED with the sampler", kPixelLit | kShadowMap | kShadowSampler | low(40), 0},
    {"SHADOW_VOLUMETRIC_ENABLED", kLit | 1 | low(45) | kKeyLightShadowed, 0},
    {"SHADOW_VOLUMETRIC_ENABLED, pixel light", kPixelLit | low(45), 0},
    {"RENDERING_TO_CASCADED_SHADOW_MAP", kLit | 1 | kShadowMap | kKeyLightShadowed, low(17)},
    {"shadows, skinned, local to world", kLit | 2 | kShadowMap | kOneCascade | kKeyLightShadowed, low(13) | low(12)},
};
inline const Feature kShadowCasters[] = {
    {"base", 0, 0},
    {"LOCAL_TO_WORLD_TRANSFORM_ENABLED", 0, low(12)},
    {"alpha-tested", kTextured | low(52), low(12)},
    {"BONES_ENABLED", 0, low(13) | low(12)},
    {"INSTANCED_TRANSFORMS_ENABLED", 0, low(18) | low(12)},
    {"POSITION_INTERPOLATE_ENABLED", low(25), low(12)},
    {"RENDERING_TO_CASCADED_SHADOW_MAP", 0, low(17) | low(12)},
};

// The blur stages (family 6): the kernel radius in bits 0-7.
inline const Feature kBlur[] = {
    {"base", 0, 0},
    {"STAGE_GENERATE_BLOOM", low(8), 0},
    {"STAGE_GENERATE_BLOOM, BLOOM_USE_ALPHA", low(8) | low(12), 0},
    {"STAGE_BLUR_X, radius 10", 10 | low(9), 0},
    {"STAGE_BLUR_Y, radius 255", 255 | low(10), 0},
    {"STAGE_FINAL_BLEND", low(11), 0},
    {"DOF_ENABLED, STAGE_BLUR_X, BLOOM_USE_ALPHA, radius 3", 3 | low(9) | low(12) | low(13), 0},
    {"DOF_ENABLED, STAGE_BLUR_Y, radius 22", 22 | low(10) | low(13), 0},
    {"DOF_ENABLED, DOF_LINEAR_DEPTH, STAGE_BLUR_Y", 7 | low(10) | low(13) | low(14), 0},
};

// Deferred lighting: the G-buffer writers (DL_FirstPass, family 1, and
// FL_PBR with DOING_DEFERRED_GBUFFER, high bit 16) in each layout (fetch bit
// 59, packed high bit 4, 24-bit depth high bit 0), and the light shaders'
// keys (family 7).
constexpr uint64_t kGbuffer = low(16);
constexpr uint64_t kFetch = low(59);
constexpr uint64_t kPacked = low(4);
constexpr uint64_t kDepth24 = low(0);
inline const Feature kGbufferWriters[] = {
    {"texture layout", 0, kGbuffer},
    {"textured, lit, local to world", kTextured | kLit, kGbuffer | low(12)},
    {"specular, vertex colours, discrete alpha", kLit | low(33) | low(8) | kTextured | low(52), kGbuffer | low(12)},
    {"skinned, uniform normal, fog", kLit | low(58) | low(4), kGbuffer | low(13)},
    {"fetch layout", kFetch, kGbuffer | low(12)},
    {"fetch, packed", kFetch | kLit, kGbuffer | kPacked | low(12)},
    {"fetch, packed, 24-bit depth", kFetch | kLit | kTextured, kGbuffer | kPacked | kDepth24 | low(12)},
};
inline const Feature kLightKeys[] = {
    {"directional, first", low(0), 0},
    {"point", low(3), 0},
    {"spot, fog, specular", low(3) | low(22) | low(16) | low(17), 0},
    {"shadow map, cascade 2, depth-scaled bias", low(1) | low(20) | low(24), 0},
    {"volumetric shadows, full transform", low(2) | low(26), 0},
    {"reflection and occlusion bits", low(0) | low(4) | low(5) | low(13) | low(15), 0},
    {"fetch", low(8) | low(0), 0},
    {"fetch, bloom to alpha, point", low(8) | low(23) | low(3), 0},
    {"fetch, packed by occlusion", low(8) | low(15) | low(0), 0},
    {"fetch, packed, 24-bit depth, shadow map", low(8) | low(9) | low(1) | low(18) | low(17), 0},
};

inline ShaderStateKey key(uint64_t word0, uint64_t word1 = 0) {
    ShaderStateKey k;
    k.word0 = word0;
    k.word1 = word1;
    return k;
}

}  // namespace library_matrix

// Every permutation of the matrix, for a device with every feature (LOD
// sampling, comparison samplers, framebuffer fetch). The deferred light
// shaders read the deferred light file the caller has chosen
// (setDeferredLightShaderName) for the light shaders' include.
inline std::vector<LibraryPermutation> shaderLibraryMatrix() {
    using namespace library_matrix;
    std::vector<LibraryPermutation> rows;
    const auto add = [&](const char* shader, uint64_t w0, uint64_t w1, const std::string& feature) {
        rows.push_back({shader, key(w0, w1), feature});
    };
    uint64_t mix0 = 0, mix1 = 0;
    for (const uint64_t f5 : {uint64_t(0), family(5)}) {
        const char* shader = f5 ? "PerPixelMultipleLights" : "FL_PBR";
        for (const Feature& f : kForward) {
            add(shader, f5 | f.word0, f.word1, f.name);
            if (f.word0 != low(51)) mix0 |= f.word0, mix1 |= f.word1;
        }
        add(shader, f5 | mix0, mix1, "dense mix");
        add(shader, f5 | (mix0 & ~low(53)), mix1, "dense mix without the flat colour");
        add(shader, f5 | low(51), low(12), "fallback key");
        for (const Feature& f : kShadowReceivers) add(shader, f5 | f.word0, f.word1, f.name);
    }
    for (const Feature& f : kBlur) add("Blur", family(6) | f.word0, f.word1, f.name);
    for (const Feature& f : kShadowCasters) add("ShadowMap", family(3) | f.word0, f.word1, f.name);
    for (const uint64_t w0 : {uint64_t(0), low(12), low(13), low(12) | low(13)}) add("ShadowVolume", w0, 0, "volume");
    add("ShadowVolumeFade", low(51) | low(12), 0, "fade quad");
    for (const Feature& f : kGbufferWriters) {
        add("DL_FirstPass", family(1) | f.word0, f.word1, f.name);
        add("FL_PBR", f.word0, f.word1, f.name);
    }
    add("DL_FirstPass", family(1), 0, "base key");
    add("FL_PBR", low(7) | low(51), 0, "fog quad");
    add("FL_PBR", low(7) | low(51) | kFetch, 0, "fog quad, fetch");
    add("FL_PBR", kTextured | low(51), 0, "G-buffer copy");
    for (const uint64_t w1 : {uint64_t(0), kPacked}) {
        add("DL_NoLight", family(2), w1, "unlit");
        add("DL_NoLight", family(2) | kFetch, w1, "unlit, fetch");
    }
    for (const uint64_t extra : {uint64_t(0), kFetch, low(12), low(12) | kFetch}) {
        add("Ssao", family(4) | extra, 0, "occlusion");
        add("Ssao", family(4) | extra, kPacked | kDepth24, "occlusion, packed, 24-bit depth");
    }
    for (const char* shader : {"DL_Lighting", "DL_DefaultLight", "DL_AdvancedLight_PBR_alt4"}) {
        for (const Feature& f : kLightKeys) add(shader, family(7) | f.word0, f.word1, f.name);
    }
    return rows;
}

}  // namespace keld::test
