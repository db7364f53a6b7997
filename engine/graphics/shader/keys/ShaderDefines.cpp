#include "engine/graphics/shader/keys/ShaderDefines.h"

#include <charconv>
#include <span>

namespace keld {

namespace {

// One row of a layout table: a bit field of the key and the define it gives
// when the field is not zero. The rows are in list order, which is not bit
// order.
struct LayoutRow {
    enum Value : uint8_t { kFieldValue, kOneWhenSet };
    uint8_t word;   // 0 or 1
    uint8_t shift;  // lowest bit of the field
    uint8_t width;  // bits in the field
    Value value;    // the field itself (a count; 1 for a flag) or 1 whenever it is set
    const char* name;
    const char* pairedName;  // a second define given by the same bit, right after the first
};

constexpr LayoutRow flag(int word, int bit, const char* name, const char* pairedName = nullptr) {
    return {uint8_t(word), uint8_t(bit), 1, LayoutRow::kFieldValue, name, pairedName};
}
constexpr LayoutRow count(int word, int shift, int width, const char* name) {
    return {uint8_t(word), uint8_t(shift), uint8_t(width), LayoutRow::kFieldValue, name, nullptr};
}
constexpr LayoutRow anySet(int word, int shift, int width, const char* name) {
    return {uint8_t(word), uint8_t(shift), uint8_t(width), LayoutRow::kOneWhenSet, name, nullptr};
}

// Families 0-5. Bit 5 is listed before bit 4 and bit 7 before bit 6.
constexpr LayoutRow kGeneralLayout[] = {
    count(0, 0, 4, "NUM_LIGHTS"),
    flag(0, 5, "LIGHTING_ENABLED"),
    flag(0, 4, "FOG_ENABLED"),
    flag(0, 7, "GLOBAL_COLOR"),
    flag(0, 6, "TEXTURE_ENABLED"),
    flag(0, 8, "VARYING_COLOR_ENABLED"),
    flag(0, 9, "LIGHT_MAP_ENABLED"),
    flag(0, 10, "NORMAL_MAP_ENABLED"),
    flag(0, 11, "SPECULAR_MAP_ENABLED"),
    flag(0, 12, "CUSTOM_STATE_1_ENABLED"),
    flag(0, 13, "CUSTOM_STATE_2_ENABLED"),
    flag(0, 14, "CUSTOM_STATE_3_ENABLED"),
    flag(0, 15, "CUSTOM_STATE_4_ENABLED"),
    flag(0, 16, "GLOSS_ADD_ENABLED"),
    flag(0, 17, "DIFFUSE_MODIFIER"),
    flag(0, 18, "GLOSS_MULTIPLY_ENABLED"),
    flag(0, 19, "FAST_PP_DIFFUSE"),
    flag(0, 20, "FAST_PP_SPECULAR"),
    flag(0, 21, "COLOR_BLEND_ENABLED"),
    flag(0, 22, "UNBOUND_VERTEX_LIGHT_ENABLED"),
    flag(0, 23, "SPECULAR_INTENSITY_ENABLED"),
    flag(0, 24, "REVERSE_DIFFUSE_ENABLED"),
    flag(0, 25, "POSITION_INTERPOLATE_ENABLED"),
    count(0, 26, 2, "NUM_DIFFUSE_MIXES"),
    flag(0, 28, "DIFFUSE_MIX_VARYING_TILING_ENABLED"),
    flag(0, 29, "REFLECTION_MAP_ENABLED"),
    flag(0, 30, "GLOSS_MAP_ENABLED"),
    flag(0, 31, "SPECULAR_MAP_AS_ALPHA_DIFFUSE"),
    flag(0, 32, "REFLECTION_USES_CUBE_TEXTURE"),
    flag(0, 33, "SPECULARITY_ENABLED"),
    flag(0, 34, "SHADOW_MAP_ENABLED", "DL_SHADOW_MAP_ENABLED"),
    flag(0, 35, "BOUND_VERTEX_LIGHT_ENABLED"),
    anySet(0, 36, 3, "ONE_SHADOW_CASCADE_ENABLED"),
    flag(0, 39, "SHADOW_MAP_SAMPLER_ENABLED"),
    flag(0, 40, "SHADOW_MAP_BLUR_ENABLED"),
    flag(0, 41, "BLACK_AND_WHITE_ENABLED"),
    flag(0, 42, "ETC_ALPHA_ENABLED"),
    flag(0, 43, "PIXEL_LIGHT_ENABLED"),
    flag(0, 44, "VERTEX_LIGHT_REVERSE_DIFFUSE_ENABLED"),
    flag(0, 45, "SHADOW_VOLUMETRIC_ENABLED", "DL_VOL_SHADOWS_ENABLED"),
    flag(0, 46, "SHADOW_VOLUMETRIC_VLIGHT_ENABLED"),
    flag(0, 47, "RENDERING_IN_VIEW_SPACE"),
    flag(0, 48, "DIRECTIONAL_FIELD_LIGHTS_ENABLED"),
    flag(0, 49, "TEXTURE_CUBE_MAP_ENABLED"),
    flag(0, 50, "TEXTURE_CUBE_MAP_OFFSETY_ENABLED"),
    flag(0, 51, "SKIP_TRANSFORM_ENABLED"),
    flag(0, 52, "DISCRETE_ALPHA_ENABLED"),
    flag(0, 53, "FLAT_COLOR_ENABLED"),
    flag(0, 54, "FRESNEL_ENABLED"),
    flag(0, 55, "COLOR_OVERLAY_ENABLED"),
    flag(0, 56, "DIFFUSE_TEXTURE_IS_ALPHA_ONLY"),
    flag(0, 57, "GLOSS_MAP_SEPARATE"),
    flag(0, 58, "UNIFORM_NORMAL_ENABLED"),
    flag(0, 59, "GBUFFER_DL_FBO_FETCH", "DL_USE_FBO_FETCH"),
    flag(1, 0, "GBUFFER_DL_24_BIT_DEPTH", "DL_24_BIT_DEPTH"),
    flag(1, 1, "GBUFFER_DL_WITH_REFLECTIONS"),
    flag(1, 2, "GBUFFER_DL_WITH_REFLECTION_FRESNEL"),
    flag(1, 3, "GBUFFER_DL_AMBIENT_OCCLUSION", "DL_AMBIENT_OCCLUSION_ENABLED"),
    flag(1, 4, "GBUFFER_DL_FBO_FETCH_PACKED"),
    flag(1, 5, "REFLECTION_USES_LOD"),
    count(1, 6, 2, "NUM_NORMAL_MAP_MIXES"),
    flag(1, 8, "SPOT_LIGHTS_ENABLED"),
    flag(1, 9, "PIXEL_SPOT_LIGHT_ENABLED"),
    flag(1, 10, "PIXEL_LIGHT_DIR_FIELD_ENABLED"),
    flag(1, 11, "UV_TILED_MIPMAP_INSET_ENABLED"),
    flag(1, 12, "LOCAL_TO_WORLD_TRANSFORM_ENABLED"),
    flag(1, 13, "BONES_ENABLED"),
    flag(1, 14, "SKIP_LINEAR_COLORSPACE_CONVERSION"),
    flag(1, 15, "TEXTURE_DIFFUSE_IS_ARRAY"),
    flag(1, 16, "DOING_DEFERRED_GBUFFER"),
    flag(1, 17, "RENDERING_TO_CASCADED_SHADOW_MAP"),
    flag(1, 18, "INSTANCED_TRANSFORMS_ENABLED"),
    flag(1, 19, "INSTANCED_COLORS_ENABLED"),
    flag(1, 20, "INSTANCED_KEYFRAME_LERP_ENABLED"),
    flag(1, 21, "VERTEX_DATA_PACKED_TEXTURES"),
};
static_assert(std::size(kGeneralLayout) == 75);

// Family 6: blur, bloom and depth-of-field stages.
constexpr LayoutRow kBlurLayout[] = {
    count(0, 0, 8, "BLUR_KERNEL_RADIUS"),
    flag(0, 8, "STAGE_GENERATE_BLOOM"),
    flag(0, 9, "STAGE_BLUR_X"),
    flag(0, 10, "STAGE_BLUR_Y"),
    flag(0, 11, "STAGE_FINAL_BLEND"),
    flag(0, 12, "BLOOM_USE_ALPHA"),
    flag(0, 13, "DOF_ENABLED"),
    flag(0, 14, "DOF_LINEAR_DEPTH"),
};

// Family 7: the light shaders of deferred lighting.
constexpr LayoutRow kDeferredLightLayout[] = {
    flag(0, 0, "DL_INCLUDE_GLOBAL_AMBIENT"),
    flag(0, 3, "DL_POSITIONAL_LIGHT"),
    flag(0, 22, "DL_SPOT_LIGHT"),
    flag(0, 4, "DL_INCLUDE_REFLECTIONS"),
    flag(0, 5, "DL_REFLECTION_USES_CUBE_TEXTURE"),
    flag(0, 13, "DL_REFLECTIONS_ENABLED"),
    flag(0, 15, "DL_AMBIENT_OCCLUSION_ENABLED"),
    flag(0, 16, "DL_FOG_ENABLED"),
    flag(0, 17, "DL_SPECULARITY_ENABLED"),
    flag(0, 1, "DL_SHADOW_MAP_ENABLED"),
    flag(0, 10, "DL_SHADOW_MAP_SAMPLER_ENABLED"),
    flag(0, 2, "DL_VOL_SHADOWS_ENABLED"),
    flag(0, 18, "DL_SHADOW_MAP_CASCADE0"),
    flag(0, 19, "DL_SHADOW_MAP_CASCADE1"),
    flag(0, 20, "DL_SHADOW_MAP_CASCADE2"),
    flag(0, 21, "DL_SHADOW_MAP_CASCADE3"),
    flag(0, 24, "DL_DEPTH_SCALED_SHADOW_MAP_BIAS"),
    flag(0, 8, "DL_USE_FBO_FETCH"),
    flag(0, 9, "DL_24_BIT_DEPTH"),
    flag(0, 23, "DL_BLOOM_TO_ALPHA"),
    flag(0, 25, "DL_STEREOSCOPIC_SCREENTEXTURE_SAMPLE"),
    flag(0, 26, "DL_WITH_FULL_TRANSFORM"),
};

constexpr uint64_t fieldMask(const LayoutRow& row) { return ((uint64_t(1) << row.width) - 1) << row.shift; }

// Rows stay clear of the family bits, of word 1's define-less bits and of
// each other: a slip in a table fails the build.
template <size_t N>
constexpr bool rowsAreDisjointFeatureFields(const LayoutRow (&rows)[N]) {
    uint64_t used[2] = {0, 0};
    for (const LayoutRow& row : rows) {
        const uint64_t limit = row.word == 0 ? ShaderStateKey::kFeatureMask : (uint64_t(1) << 22) - 1;
        const uint64_t mask = fieldMask(row);
        if (row.word > 1 || row.width == 0 || (mask & ~limit) != 0 || (used[row.word] & mask) != 0) return false;
        used[row.word] |= mask;
    }
    return true;
}
static_assert(rowsAreDisjointFeatureFields(kGeneralLayout));
static_assert(rowsAreDisjointFeatureFields(kBlurLayout));
static_assert(rowsAreDisjointFeatureFields(kDeferredLightLayout));

constexpr const char* kShaderVersionName = "SHADER_VERSION";

std::span<const LayoutRow> layoutOfFamily(int family) {
    if (family <= 5) return kGeneralLayout;
    if (family == 6) return kBlurLayout;
    if (family == 7) return kDeferredLightLayout;
    return {};
}

// Calls emit(name, value) for each define of the key's list, in order.
template <typename Emit>
void forEachShaderDefine(const ShaderStateKey& key, const GlobalShaderDefines& globals, Emit&& emit) {
    for (const LayoutRow& row : layoutOfFamily(key.family())) {
        const uint64_t word = row.word == 0 ? key.word0 : key.word1;
        const uint64_t field = (word & fieldMask(row)) >> row.shift;
        if (field == 0) continue;  // a zero count gives no define at all
        const int32_t value = row.value == LayoutRow::kOneWhenSet ? 1 : int32_t(field);
        emit(row.name, value);
        if (row.pairedName) emit(row.pairedName, value);
    }
    for (const ShaderDefine& define : globals.defines()) emit(define.name, define.value);
    emit(kShaderVersionName, kShaderVersion);
}

}  // namespace

void GlobalShaderDefines::add(std::string_view name, int32_t value) {
    names_.emplace_back(name);
    defines_.push_back({names_.back().c_str(), value});
}

void GlobalShaderDefines::remove(std::string_view name) {
    std::erase_if(defines_, [name](const ShaderDefine& define) { return name == define.name; });
}

GlobalShaderDefines& globalShaderDefines() {
    static GlobalShaderDefines* defines = new GlobalShaderDefines;
    return *defines;
}

void addGlobalShaderDefine(std::string_view name, int32_t value) { globalShaderDefines().add(name, value); }

std::vector<ShaderDefine> shaderDefinesForState(const ShaderStateKey& key, const GlobalShaderDefines& globals) {
    std::vector<ShaderDefine> defines;
    defines.reserve(32);
    forEachShaderDefine(key, globals, [&](const char* name, int32_t value) { defines.push_back({name, value}); });
    return defines;
}

std::string shaderDefineHeader(const ShaderStateKey& key, const GlobalShaderDefines& globals) {
    std::string header;
    header.reserve(1024);
    forEachShaderDefine(key, globals, [&](const char* name, int32_t value) {
        char digits[12];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        header += "#define ";
        header += name;
        header += ' ';
        header.append(digits, end);
        header += '\n';
    });
    return header;
}

}  // namespace keld
