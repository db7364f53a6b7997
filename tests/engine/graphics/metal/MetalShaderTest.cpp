// Metal shaders on the fake: the compile states with synchronous and
// asynchronous builds, a refused text and the fallback, release and rebuild,
// and the registration of bindings, checked against the indices the written
// text declares for the fixture and every permutation of the library.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <thread>

#include "MetalTestSupport.h"
#include "engine/graphics/metal/objects/KdShaderPipeline_Mtl.h"
#include "engine/graphics/metal/shader/KdShader_Mtl.h"
#include "engine/graphics/metal/shader/MetalTextureSlots.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "support/LogCapture.h"
#include "support/ShaderLibraryMatrix.h"

namespace keld {
namespace {

std::unique_ptr<KdShader_Mtl> makeShader(const std::string& name, const ShaderStateKey& key = ShaderStateKey()) {
    return std::unique_ptr<KdShader_Mtl>(static_cast<KdShader_Mtl*>(graphicsFactory()->createShader(name, key)));
}

bool logHas(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

TEST(MetalShaderTest, SynchronousAndAsynchronousBuilds) {
    test::MetalOnFake metal;
    auto sync = makeShader("msl_golden");
    sync->build(1);
    EXPECT_EQ(sync->state(), KdShader_Mtl::kCompiled);
    EXPECT_TRUE(sync->isLinked);
    EXPECT_TRUE(sync->vertexFunction && sync->fragmentFunction);

    auto async = makeShader("msl_golden", ShaderStateKey{1, 0});
    async->build(0);
    EXPECT_EQ(async->state(), KdShader_Mtl::kCompiling);
    EXPECT_EQ(metal.metal->queuedCompletions(), 1u);
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        async->build(1);
        returned = true;
    });
    // The waiter cannot return before the handler ran: the fake holds it.
    EXPECT_FALSE(returned.load());
    EXPECT_EQ(async->state(), KdShader_Mtl::kCompiling);
    metal.metal->letCompletionsRun();
    waiter.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(async->state(), KdShader_Mtl::kCompiled);
    EXPECT_TRUE(async->isLinked);
    const size_t compiles = metal.metal->linesStartingWith("newLibraryWithSource").size();
    async->build(0);
    async->build(1);
    EXPECT_EQ(metal.metal->linesStartingWith("newLibraryWithSource").size(), compiles) << "built once";
}

TEST(MetalShaderTest, ARefusedTextIsLoggedAndTheFallbackTakesItsPlace) {
    test::MetalOnFake metal;
    metal.metal->setCompiler([](const std::string& source) {
        RecordingMetal::CompileOutcome outcome = RecordingMetal::defaultCompile(source);
        // Only the fallback (FL_PBR) compiles.
        if (source.find("GBUFFER") == std::string::npos && source.find("uvLightMap") == std::string::npos &&
            source.find("struct Global") != std::string::npos && source.find("lights [4]") != std::string::npos) {
            outcome.library = false;
            outcome.errorText = "golden.metal:12: error: nothing compiles here";
        }
        return outcome;
    });
    test::LogCapture log;
    auto shader = makeShader("msl_golden");
    shader->build(1);
    EXPECT_TRUE(logHas(log.lines(), "shader msl_golden: the Metal compiler refused it"));
    EXPECT_TRUE(logHas(log.lines(), "nothing compiles here"));
    EXPECT_EQ(shader->state(), KdShader_Mtl::kCompiled);
    EXPECT_TRUE(shader->usedFallback);
    EXPECT_TRUE(shader->isLinked);
    EXPECT_EQ(metal.metal->linesStartingWith("newLibraryWithSource(<").size(), 2u);
    shader->build(1);
    EXPECT_EQ(metal.metal->linesStartingWith("newLibraryWithSource(<").size(), 2u) << "no third compile";

    // Warnings: built, and the warnings logged.
    metal.metal->setCompiler([](const std::string& source) {
        RecordingMetal::CompileOutcome outcome = RecordingMetal::defaultCompile(source);
        outcome.hasError = true;
        outcome.errorText = "warning: unused variable";
        return outcome;
    });
    auto warned = makeShader("msl_golden", ShaderStateKey{2, 0});
    warned->build(1);
    EXPECT_EQ(warned->state(), KdShader_Mtl::kCompiled);
    EXPECT_FALSE(warned->usedFallback);
    EXPECT_TRUE(logHas(log.lines(), "warning: unused variable"));
}

TEST(MetalShaderDeathTest, WhenTheFallbackIsRefusedTooTheProgramLeaves) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            test::MetalOnFake metal;
            metal.metal->setCompiler([](const std::string&) {
                RecordingMetal::CompileOutcome outcome;
                outcome.library = false;
                outcome.errorText = "nothing compiles";
                return outcome;
            });
            makeShader("msl_golden")->build(1);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "cannot continue without a working renderer");
}

TEST(MetalShaderTest, ReleaseReturnsTheShaderToUnbuilt) {
    test::MetalOnFake metal;
    auto shader = makeShader("msl_golden");
    shader->build(1);
    ASSERT_TRUE(shader->pipeline(0));
    shader->releaseGpuObjects();
    EXPECT_EQ(shader->state(), KdShader_Mtl::kNotStarted);
    EXPECT_FALSE(shader->isLinked);
    EXPECT_FALSE(shader->vertexFunction);
    EXPECT_EQ(shader->pipeline(0), nullptr);
    shader->build(1);
    EXPECT_EQ(shader->state(), KdShader_Mtl::kCompiled);
    EXPECT_TRUE(shader->isLinked);
    EXPECT_TRUE(shader->pipeline(0));
    // Not while a compile is under way.
    auto pending = makeShader("msl_golden", ShaderStateKey{3, 0});
    pending->build(0);
    pending->releaseGpuObjects();
    EXPECT_EQ(pending->state(), KdShader_Mtl::kCompiling);
    metal.metal->letCompletionsRun();
    pending->build(1);
    EXPECT_EQ(pending->state(), KdShader_Mtl::kCompiled);
}

// A shader of hand-written parameters, written into the bundle.
std::unique_ptr<KdShader_Mtl> shaderOf(const std::string& name, const std::string& vertexParameters,
                                       const std::string& fragmentParameters) {
    test::ShaderBundle::use().write(name + ".vsh",
                                    "struct Global { float4 a; };\n"
                                    "struct VertexIn { float3 position; };\n"
                                    "struct Interpolated { float4 fragPosition; };\n"
                                    "struct FragmentOut { float4 colorData [[color0]]; };\n"
                                    "Interpolated vertexFunction(VertexIn vin" + vertexParameters + ") {\n}\n"
                                    "FragmentOut fragmentFunction(Interpolated interpolated" + fragmentParameters +
                                        ") {\n}\n");
    auto shader = makeShader(name);
    shader->build(1);
    return shader;
}

const KdShaderUniformLinker* linkerOf(const KdShader& shader, const char* name) {
    for (const KdShaderUniformLinker* l : shader.uniformLinkers) {
        if (l->uniformId == uniformIndex(name)) return l;
    }
    return nullptr;
}

TEST(MetalShaderTest, RegistrationOfTexturesBlocksAndUniforms) {
    test::MetalOnFake metal;
    auto textures = shaderOf("metal_reg_textures", ", texture2d texturePositionKeyframeData, texture2d textureDiffuse",
                             ", texture2d textureDiffuse, texture2d textureNormalMap");
    ASSERT_TRUE(textures->isLinked);
    // Fragment: textureDiffuse at 0 (slot 0), textureNormalMap at 1 (slot 2);
    // vertex: the keyframe texture at 15 (slot 19), textureDiffuse at 1.
    EXPECT_EQ(textures->textureSlotOfUnit[0], 0);
    EXPECT_EQ(textures->textureUnitOfSlot[2], 1);
    EXPECT_EQ(textures->textureSlotOfUnit[15], 19);
    EXPECT_EQ(textures->textureUnitOfSlot[19], 15);
    EXPECT_EQ(textures->textureUnitOfSlot[0], 1) << "the vertex function's textureDiffuse, registered last";
    EXPECT_EQ(textures->textureSlotOfUnit[1], 0);
    EXPECT_EQ(textures->samplerCount, 3) << "textureDiffuse keeps one entry for both stages";

    auto uniforms = shaderOf("metal_reg_uniforms", ", Global uniGlobal, float4x4 lightParams, int pointSize",
                             ", float4 globalColor, Global uniGlobal, float2 unknownName, float fogParams");
    ASSERT_TRUE(uniforms->isLinked);
    EXPECT_EQ(uniforms->uniformBlockIndices[0][kBlockGlobal], std::vector<int32_t>{0});
    EXPECT_EQ(uniforms->uniformBlockIndices[1][kBlockGlobal], std::vector<int32_t>{0});
    const KdShaderUniformLinker* matrix = linkerOf(*uniforms, "lightParams");
    ASSERT_TRUE(matrix);
    EXPECT_EQ(matrix->typeCode, 8);
    EXPECT_EQ(matrix->bindingIndex, 9);
    EXPECT_EQ(matrix->vertexStage, 1);
    const KdShaderUniformLinker* integer = linkerOf(*uniforms, "pointSize");
    ASSERT_TRUE(integer);
    EXPECT_EQ(integer->typeCode, 11);
    EXPECT_EQ(integer->bindingIndex, 10);
    const KdShaderUniformLinker* colour = linkerOf(*uniforms, "globalColor");
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->bindingIndex, 9) << "loose uniforms count per function";
    EXPECT_EQ(colour->vertexStage, 0);
    // A name outside the table takes no linker, but keeps its buffer index
    // in the text, so the next one keeps its own.
    const KdShaderUniformLinker* fog = linkerOf(*uniforms, "fogParams");
    ASSERT_TRUE(fog);
    EXPECT_EQ(fog->bindingIndex, 11);
    EXPECT_EQ(fog->typeCode, 0);
}

TEST(MetalShaderTest, ParametersTheBindingsCannotServeFailTheBuild) {
    test::MetalOnFake metal;
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        const char* logged;
    };
    const Case cases[] = {
        {"metal_bad_texture_name", "", ", texture2d textureOdd", "texture textureOdd is no texture uniform"},
        {"metal_bad_texture_index", "",
         ", texture2d textureDiffuse, texture2d textureLightMap, texture2d textureNormalMap, texture2d "
         "textureSpecularMap, texture2d textureGlossMap, texture2d textureShadowMap, texture2d textureDepthMap, "
         "texture2d textureReflectionMap, texture2d textureMix2, texture2d textureMix3, texture2d textureMix4, "
         "texture2d textureMix5, texture2d textureMixMask, texture2d textureNormalMapMix2, texture2d "
         "textureNormalMapMix3, texture2d textureNormalMapMix4",
         "takes index 15, past 14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        auto shader = shaderOf(c.name, c.vertex, c.fragment);
        EXPECT_TRUE(logHas(log.lines(), c.logged));
        EXPECT_TRUE(shader->usedFallback);
        EXPECT_TRUE(shader->isLinked);
    }
}

// --- The registration against the written text --------------------------------

// Every "[[kind(k)]]" of the entry functions' parameters, by function and
// parameter name.
struct Declared {
    std::string function, type, name, kind;
    int index;
};

std::vector<Declared> declaredIndices(const std::string& text) {
    std::vector<Declared> out;
    for (const char* function : {"fragmentFunction", "vertexFunction"}) {
        const size_t start = text.find(std::string(function) + "(\n");
        if (start == std::string::npos) continue;
        const size_t end = text.find(") {\n", start);
        const std::string header = text.substr(start, end - start);
        static const std::regex parameter(R"(\t(?:const device |const )?([A-Za-z0-9_<>:, ]+?) [&*]?([A-Za-z0-9_]+) \[\[(buffer|texture|sampler)\((\d+)\)\]\])");
        for (std::sregex_iterator it(header.begin(), header.end(), parameter), e; it != e; ++it) {
            out.push_back({function, (*it)[1], (*it)[2], (*it)[3], std::stoi((*it)[4])});
        }
    }
    return out;
}

void expectRegistrationMatchesText(const KdShader_Mtl& shader) {
    ASSERT_TRUE(shader.isLinked);
    ASSERT_FALSE(shader.usedFallback);
    const std::string& text = shader.mslText;
    std::map<int, int> slotOfIndex;  // fragment first, the vertex function's win
    for (const Declared& d : declaredIndices(text)) {
        SCOPED_TRACE(d.function + " " + d.name + " " + d.kind);
        const bool vertex = d.function == "vertexFunction";
        if (d.kind == "buffer") {
            const int block = uniformBlockIndex(d.type);
            if (block < kUniformBlockCount) {
                const auto& list = shader.uniformBlockIndices[vertex ? 0 : 1][size_t(block)];
                EXPECT_NE(std::find(list.begin(), list.end(), d.index), list.end());
                continue;
            }
            if (uniformIndex(d.name) >= kUniformCount) continue;
            const KdShaderUniformLinker* found = nullptr;
            for (const KdShaderUniformLinker* l : shader.uniformLinkers) {
                if (l->uniformId == uniformIndex(d.name) && l->vertexStage == (vertex ? 1 : 0)) found = l;
            }
            ASSERT_TRUE(found);
            EXPECT_EQ(found->bindingIndex, d.index);
        } else {
            const std::string name = d.kind == "sampler" ? d.name.substr(0, d.name.size() - 7) : d.name;
            slotOfIndex[d.index] = metalTextureSlot(name);
        }
    }
    for (const auto& [index, slot] : slotOfIndex) EXPECT_EQ(shader.textureSlotOfUnit[size_t(index)], slot) << index;
    // Vertex attributes: every index the text declares is in the vertex
    // descriptor of a pipeline.
    MtlRenderPipelineDescriptor descriptor;
    bool described = false;
    for (uint32_t formatClass = 0; formatClass < 14 && !described; ++formatClass) {
        const auto* p = static_cast<KdShaderPipeline_Mtl*>(shader.pipeline(formatClass << kVariantFormatClassShift));
        described = p && p->describe(descriptor);
    }
    ASSERT_TRUE(described) << "a target the shader serves";
    static const std::regex attribute(R"(\[\[attribute\((\d+)\)\]\])");
    int declared = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), attribute), e; it != e; ++it, ++declared) {
        const int index = std::stoi((*it)[1]);
        EXPECT_NE(descriptor.vertexDescriptor.attributes[index].format, mtl::kVertexFormatInvalid) << index;
    }
    int formats = 0;
    for (const MtlVertexAttributeDescriptor& a : descriptor.vertexDescriptor.attributes) formats += a.format != 0;
    EXPECT_EQ(formats, declared);
}

TEST(MetalShaderTest, TheRegistrationAgreesWithTheTextOfTheFixtureAndTheLibrary) {
    test::MetalOnFake metal;
    expectRegistrationMatchesText(*[&] {
        auto s = makeShader("msl_golden");
        s->build(1);
        return s;
    }());
    setDeferredLightShaderName("DL_DefaultLight");
    for (const test::LibraryPermutation& p : test::shaderLibraryMatrix()) {
        SCOPED_TRACE(p.shader + " " + p.feature);
        auto shader = makeShader(p.shader, p.key);
        shader->build(1);
        expectRegistrationMatchesText(*shader);
    }
    setDeferredLightShaderName("");
}

}  // namespace
}  // namespace keld
