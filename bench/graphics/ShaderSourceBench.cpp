// Preparing one shader permutation (common header, key defines, include
// pieces, preprocessing, parsing) of a realistic 400-line shader in the
// engine's dialect, against glslang's preprocessor over the same text with
// the includes expanded. A first-use stall, not per-frame work.

#include <benchmark/benchmark.h>

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files/BundleIndex.h"
#include "engine/graphics/shader/keys/ShaderDefines.h"
#include "engine/graphics/recording/RecordingShaders.h"
#include "engine/graphics/shader/source/KdShaderSource.h"
#include "engine/graphics/shader/source/ShaderFiles.h"

namespace keld {
namespace {

// About 110 lines: the uniform blocks and shared helpers.
std::string commonText() {
    std::string s =
        "// Shared uniform blocks and helpers.\n"
        "#define PI 3.14159265\n"
        "#define SATURATE(x) clamp((x), 0.0, 1.0)\n"
        "#define LUMA float3(0.299, 0.587, 0.114)\n\n"
        "struct Global {\n    float4 globalAmbient;\n    float4 fogColor;\n    float4 fogParams;\n"
        "    float4 cameraWorldPosition;\n    float time;\n};\n\n"
        "struct Transform {\n    float4x4 transformMatrix;\n    float4x4 modelViewMatrix;\n"
        "    float3x3 localToWorldNormalMatrix;\n};\n\n"
        "struct Material {\n    float4 globalColor;\n    float specularIntensity;\n    float glossiness;\n"
        "    float glossAdd;\n    float glossMultiply;\n};\n\n"
        "struct Light {\n    float4 lightColors[MAX_LIGHTS];\n    float4 lightParams[MAX_LIGHTS];\n};\n\n"
        "struct Bones {\n    float4x4 bones[MAX_NUMBER_OF_BONES];\n};\n\n";
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        s += "float funcHelper" + n + "(float3 c, float k) {\n"
             "#if defined(FOG_ENABLED) && NUM_LIGHTS > " + n + "\n"
             "    float v = dot(c, LUMA) * k + " + n + ".0;\n"
             "#else\n"
             "    float v = dot(c, LUMA) * k;\n"
             "#endif\n"
             "    /* keep it in range */\n"
             "    return SATURATE(v * PI); // scaled\n"
             "}\n\n";
    }
    return s;
}

// About 290 lines: the interface structures, many helpers and both entries.
std::string shaderText() {
    std::string s =
        "// A forward-lit permutation with options.\n"
        "#include \"bench_common\"\n"
        "#define MAX_LIGHTS 4\n"
        "#define COLOR_T float4\n"
        "#define MIX(a, b, t) ((a) + ((b) - (a)) * (t))\n\n"
        "struct VertexIn {\n    float3 position;\n    float3 normal;\n    float2 textureCoordDiffuse;\n"
        "#ifdef VARYING_COLOR_ENABLED\n    float4 color;\n#endif\n"
        "#ifdef BONES_ENABLED\n    float4 boneWeights;\n    float4 boneIndices;\n#endif\n"
        "#ifdef INSTANCED_TRANSFORMS_ENABLED\n    float4x4 instanceTransform;\n#endif\n"
        "};\n\n"
        "struct Interpolated {\n    float4 fragPosition;\n    float2 uv;\n    half3 normal;\n    half4 color;\n"
        "    float fogFactor;\n};\n\n"
        "struct FragmentOut {\n    COLOR_T color [[color0]];\n};\n\n";
    for (int i = 0; i < 16; ++i) {
        const std::string n = std::to_string(i);
        s += "half4 funcShade" + n + "(half4 base, half3 normal, float4 params[MAX_LIGHTS]) {\n"
             "    half4 result = base;\n"
             "#if NUM_LIGHTS >= 1\n"
             "    for (int i = 0; i < NUM_LIGHTS; i++) {\n"
             "        float d = max(dot(float3(normal), params[i].xyz), 0.0);\n"
             "        result.rgb += half3(d * params[i].w);\n"
             "    }\n"
             "#elif defined(LIGHTING_ENABLED)\n"
             "    result.rgb *= half3(0.5);\n"
             "#endif\n"
             "    return MIX(base, result, 0.5) * half4(" + n + ".0);\n"
             "}\n\n";
    }
    s += "Interpolated vertexFunction(VertexIn vin, Global uniGlobal, Transform uniTransform, Bones uniBones,\n"
         "                            float4 globalColor) {\n"
         "    Interpolated interpolated;\n"
         "    float4 position = float4(vin.position, 1.0);\n"
         "#ifdef BONES_ENABLED\n"
         "    float4x4 skin = uniBones.bones[int(vin.boneIndices.x)] * vin.boneWeights.x;\n"
         "    skin += uniBones.bones[int(vin.boneIndices.y)] * vin.boneWeights.y;\n"
         "    position = skin * position;\n"
         "#endif\n"
         "#ifdef INSTANCED_TRANSFORMS_ENABLED\n"
         "    position = vin.instanceTransform * position;\n"
         "#endif\n"
         "    interpolated.fragPosition = uniTransform.transformMatrix * position;\n"
         "    interpolated.uv = vin.textureCoordDiffuse;\n"
         "    interpolated.normal = half3(uniTransform.localToWorldNormalMatrix * vin.normal);\n"
         "#ifdef VARYING_COLOR_ENABLED\n"
         "    interpolated.color = half4(vin.color * globalColor);\n"
         "#else\n"
         "    interpolated.color = half4(globalColor);\n"
         "#endif\n"
         "#if defined(FOG_ENABLED)\n"
         "    interpolated.fogFactor = SATURATE(length(position.xyz) * uniGlobal.fogParams.x);\n"
         "#else\n"
         "    interpolated.fogFactor = 0.0;\n"
         "#endif\n"
         "    return interpolated;\n"
         "}\n\n"
         "FragmentOut fragmentFunction(Interpolated interpolated, Global uniGlobal, Material uniMaterial,\n"
         "                             Light uniLight, texture2d textureDiffuse, texture2d textureNormalMap) {\n"
         "    FragmentOut fout;\n"
         "    half4 base = half4(TEXTURE2DGET(textureDiffuse, interpolated.uv)) * interpolated.color;\n";
    for (int i = 0; i < 16; ++i) {
        s += "    base = funcShade" + std::to_string(i) + "(base, interpolated.normal, uniLight.lightParams);\n";
    }
    s += "#if defined(FOG_ENABLED) && !defined(FLAT_COLOR_ENABLED)\n"
         "    base.rgb = MIX(base.rgb, half3(uniGlobal.fogColor.rgb), half(interpolated.fogFactor));\n"
         "#endif\n"
         "    fout.color = COLOR_T(base) * funcHelper0(float3(base.rgb), PI);\n"
         "    return fout;\n"
         "}\n";
    return s;
}

size_t lineCount(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// The permutation: lights, fog, bones, varying colour and instancing on.
ShaderStateKey benchKey() {
    ShaderStateKey key;
    key.word0 = 2 | (uint64_t(1) << 4) | (uint64_t(1) << 5) | (uint64_t(1) << 8);
    key.word1 = (uint64_t(1) << 13) | (uint64_t(1) << 18);
    return key;
}

struct BenchBundle {
    std::string dir;
    BenchBundle() {
        char pattern[] = "/tmp/keld_shader_bench_XXXXXX";
        const char* made = mkdtemp(pattern);
        dir = std::string(made ? made : "/tmp") + "/";
        std::ofstream(dir + "bench_common.vsh") << commonText();
        std::ofstream(dir + "bench_lit.vsh") << shaderText();
    }
    ~BenchBundle() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// The text glslang reads: what our preprocessor reads, includes expanded,
// the common header's last line ended.
std::string expandedText() {
    std::string text = shaderCommonHeader() + "\n" + shaderDefineHeader(benchKey());
    for (std::string_view piece : shaderSourcePieces("bench_lit")) text += piece;
    return text;
}

void BM_ShaderSource_PreparePermutation(benchmark::State& state) {
    BenchBundle bundle;
    File::setResourceRoot(bundle.dir);
    KdShader_Rec shader("bench_lit", benchKey());
    shader.prepareSource();  // reads and splits the files once, as a process does
    const size_t bytes = expandedText().size();
    for (auto _ : state) {
        shader.prepareSource();
        benchmark::DoNotOptimize(shader.parsed.parsedFunctions.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
    state.counters["lines"] = double(lineCount(commonText()) + lineCount(shaderText()));
    state.counters["functions"] = double(shader.parsed.parsedFunctions.size());
    File::setResourceRoot("");
}
BENCHMARK(BM_ShaderSource_PreparePermutation)->Unit(benchmark::kMicrosecond);

void BM_ShaderSource_GlslangPreprocess(benchmark::State& state) {
    BenchBundle bundle;
    File::setResourceRoot(bundle.dir);
    // The version line the GL back end puts first.
    const std::string text = "#version 310 es\n" + expandedText();
    File::setResourceRoot("");
    glslang::InitializeProcess();
    const char* source = text.c_str();
    glslang::TShader::ForbidIncluder includer;
    std::string output;
    for (auto _ : state) {
        glslang::TShader shader(EShLangVertex);
        shader.setStrings(&source, 1);
        output.clear();
        const bool ok = shader.preprocess(GetDefaultResources(), 310, EEsProfile, false, false, EShMsgOnlyPreprocessor,
                                          &output, includer);
        if (!ok) state.SkipWithError(shader.getInfoLog());
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
    glslang::FinalizeProcess();
}
BENCHMARK(BM_ShaderSource_GlslangPreprocess)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace keld
