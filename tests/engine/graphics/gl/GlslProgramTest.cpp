// KdShader_Gl on the recording GL, whose compiler and linker the test
// script: the logs of a failed compile, the fallback build and the exit when
// the fallback fails too (or the hook tests install), texture units, attribute locations, reflected
// names longer than the look-up's buffer, block bindings and the sampler
// units set again after a release.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GlBackEndRun.h"
#include "GlslTestSupport.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "engine/graphics/gl/recording/RecordingGl.h"
#include "engine/graphics/gl/shader/GlslCompileLog.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// The bundle: the fixtures and the shader library.
test::ShaderBundle& bundle() {
    test::ShaderBundle& b = test::shaderLibraryBundle();
    b.write("DL_Broken.vsh",
            "struct VertexIn { float3 position; };\n"
            "struct Interpolated { float4 fragPosition; };\n"
            "Interpolated vertexFunction(VertexIn vin) {\n    this is not GLSL;\n}\n");
    return b;
}

RecordingGl::Variable variable(std::string name, GLenum type, GLint location, GLint size = 1) {
    return {std::move(name), type, size, location};
}

class GlslProgramTest : public ::testing::Test {
protected:
    void SetUp() override { bundle(); }
    void TearDown() override {
        delete shader_;
        test::stopGlBackEnd();
    }

    void start(int version, GlDeviceProfile profile) {
        profile.version = version;
        recording.setProfile(profile);
        recording.install();
        test::startGlBackEnd(version);
    }
    void start(int version) { start(version, version >= 30 ? GlDeviceProfile::es30() : GlDeviceProfile::es20()); }

    // Programs link with this interface.
    void linkWith(RecordingGl::ProgramInterface interface) {
        recording.setProgramLinker([interface](const std::string&, const std::string&) {
            return std::optional<RecordingGl::ProgramInterface>(interface);
        });
    }

    KdShader_Gl& make(const std::string& name, ShaderStateKey key = {}) {
        delete shader_;
        shader_ = static_cast<KdShader_Gl*>(graphicsFactory()->createShader(name, key));
        return *shader_;
    }
    KdShader_Gl& built(const std::string& name, ShaderStateKey key = {}) {
        KdShader_Gl& s = make(name, key);
        s.build(1);
        return s;
    }

    RecordingGl recording;
    KdShader_Gl* shader_ = nullptr;
};

// Only texts holding the broken line fail to compile.
RecordingGl::ShaderResult brokenFails(GLenum, const std::string& source) {
    RecordingGl::ShaderResult result;
    result.compiled = source.find("this is not GLSL") == std::string::npos;
    if (!result.compiled) result.log = "0:12: syntax error";
    return result;
}

TEST_F(GlslProgramTest, AFailedCompileLogsTheSourceAndTheFallbackTakesOver) {
    start(20);
    recording.setShaderCompiler(brokenFails);
    test::LogCapture log;
    // "DL_" chooses version 300 even on an ES 2 context.
    KdShader_Gl& s = built("DL_Broken");
    const std::vector<std::string> lines = log.lines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "===============================");
    EXPECT_EQ(lines[1], "/*1*/ #version 300 es");
    EXPECT_EQ(lines[2], "/*2*/ #define VERTEX_SHADER 1");
    EXPECT_EQ(lines[3], "/*3*/ #define VERSION 300");
    const auto rule = std::find(lines.begin() + 1, lines.end(), "===============================");
    ASSERT_NE(rule, lines.end());
    EXPECT_THAT(std::vector<std::string>(lines.begin(), rule), Contains(HasSubstr("*/     this is not GLSL;")));
    ASSERT_LT(rule + 2, lines.end());
    EXPECT_EQ(*(rule + 1),
              "ERROR - GlslCompileLog::gl_logShaderFunctionCompileError::551 - DL_Broken, type: vertex, compile log: "
              "(size: 19) [\n0:12: syntax error\n]\n");
    EXPECT_EQ(*(rule + 2), "ERROR - KdShader_Gl::gl_compileFile::492 - error loading shader");
    // Numbering runs on across both strings, one number per line.
    for (size_t i = 1; i < size_t(rule - lines.begin()); ++i)
        EXPECT_EQ(lines[i].rfind("/*" + std::to_string(i) + "*/ ", 0), 0u) << lines[i];

    EXPECT_TRUE(s.usedFallback);
    EXPECT_TRUE(s.isLinked);
    EXPECT_EQ(s.buildName, "FL_PBR");
    EXPECT_EQ(s.buildKey.word0, uint64_t(1) << 51);
    EXPECT_EQ(s.buildKey.word1, uint64_t(1) << 12);
    EXPECT_EQ(s.glslVersion, 300) << "the fallback keeps the version chosen at construction";
    EXPECT_NE(s.pipeline(1), nullptr) << "draws go on with the fallback's pipelines";
    EXPECT_TRUE(s.glslText.empty());
}

TEST_F(GlslProgramTest, CompileLogLinesEndAtEitherBreak) {
    const char* sources[2] = {"#version 300 es\n#define VERTEX_SHADER 1\n", "a\r\nb\rc\n\nd"};
    const GLint lengths[2] = {GLint(std::strlen(sources[0])), GLint(std::strlen(sources[1]))};
    EXPECT_EQ(numberedSourceLines(sources, lengths, 2),
              (std::vector<std::string>{"/*1*/ #version 300 es", "/*2*/ #define VERTEX_SHADER 1", "/*3*/ a",
                                        "/*4*/ b", "/*5*/ c", "/*6*/ ", "/*7*/ d"}));
}

TEST_F(GlslProgramTest, ALinkFailureLogsTheProgramLog) {
    start(30);
    RecordingGl::ProgramInterface failing;
    failing.linked = false;
    failing.log = "link went wrong";
    recording.setProgramLinker([&](const std::string& vertex, const std::string&) {
        // The fallback links.
        if (vertex.find("DL_") == std::string::npos && vertex.find("uniTransform") != std::string::npos)
            return std::optional<RecordingGl::ProgramInterface>(RecordingGl::ProgramInterface{});
        return std::optional<RecordingGl::ProgramInterface>(failing);
    });
    test::LogCapture log;
    KdShader_Gl& s = built("glsl_golden");
    EXPECT_THAT(log.lines(), Contains("program link log:\nlink went wrong"));
    EXPECT_TRUE(s.usedFallback);
    EXPECT_TRUE(s.isLinked);
}

TEST(GlslProgramDeathTest, WhenTheFallbackFailsTooTheProgramExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bundle();
            RecordingGl recording;
            recording.install();
            test::startGlBackEnd(30);
            recording.setShaderCompiler([](GLenum, const std::string&) {
                return RecordingGl::ShaderResult{false, "nothing compiles"};
            });
            setShaderBuildFailureHook(nullptr);  // the program's own behaviour
            std::unique_ptr<KdShader> s(graphicsFactory()->createShader("FL_PBR", ShaderStateKey{}));
            s->build(1);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "cannot continue without a working renderer");
}

const KdShader_Gl* failedShader = nullptr;

TEST_F(GlslProgramTest, AnInstalledHookHearsOfTheFailureInsteadOfTheProgramExiting) {
    start(30);
    recording.setShaderCompiler([](GLenum, const std::string&) {
        return RecordingGl::ShaderResult{false, "nothing compiles"};
    });
    failedShader = nullptr;
    const ShaderBuildFailureHook before =
        setShaderBuildFailureHook([](const KdShader_Gl& shader) { failedShader = &shader; });
    KdShader_Gl& s = built("glsl_golden");
    setShaderBuildFailureHook(before);
    EXPECT_EQ(failedShader, &s);
    EXPECT_FALSE(s.isLinked);
    EXPECT_TRUE(s.usedFallback);
    EXPECT_EQ(s.program, 0u);
}

// --- Reflection ----------------------------------------------------------------

struct UnitCase {
    const char* name;
    std::vector<const char*> samplers;
    // Expected unit per sampler; -1 none.
    std::vector<int> units;
    int samplerCount;
};

TEST_F(GlslProgramTest, TextureUnitsOnAnEightUnitDevice) {
    start(20);  // the ES 2 profile: 8 units
    const UnitCase cases[] = {
        {"diffuse, light map, shadow", {"textureDiffuse", "textureLightMap", "textureShadow"}, {2, 1, 0}, 3},
        {"shadow first", {"textureShadow", "textureDiffuse", "textureLightMap"}, {0, 2, 1}, 3},
        {"only the shadow", {"textureShadow"}, {0}, 1},
        {"seven others take 2-7, then 1",
         {"textureDiffuse", "textureNormalMap", "textureSpecularMap", "textureShadowMap", "textureDepthMap",
          "textureReflectionMap", "textureMix2"},
         {2, 3, 4, 5, 6, 7, 1}, 7},
        {"a ninth sampler finds no unit",
         {"textureLightMap", "textureShadow", "textureDiffuse", "textureNormalMap", "textureSpecularMap",
          "textureShadowMap", "textureDepthMap", "textureReflectionMap", "textureMix2"},
         {1, 0, 2, 3, 4, 5, 6, 7, -1}, 8},
        {"late light map and shadow take what is left",
         {"textureDiffuse", "textureNormalMap", "textureSpecularMap", "textureShadowMap", "textureDepthMap",
          "textureReflectionMap", "textureMix2", "textureLightMap", "textureShadow"},
         {2, 3, 4, 5, 6, 7, 1, 0, -1}, 8},
        {"an unknown texture name takes no slot", {"textureDiffuse", "textureUnknown"}, {2, -1}, 1},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingGl::ProgramInterface interface;
        for (size_t i = 0; i < c.samplers.size(); ++i)
            interface.uniforms.push_back(variable(c.samplers[i], GL_SAMPLER_2D, GLint(10 + i)));
        linkWith(interface);
        KdShader_Gl& s = built("glsl_golden");
        ASSERT_TRUE(s.isLinked);
        for (size_t i = 0; i < c.samplers.size(); ++i) {
            const int slot = KdShader_Gl::textureSlotForUniform(uniformIndex(c.samplers[i]));
            const int unit = slot >= 0 ? s.textureUnitOfSlot[size_t(slot)] : -1;
            EXPECT_EQ(unit, c.units[i]) << c.samplers[i];
            if (slot >= 0 && unit >= 0) {
                EXPECT_EQ(s.textureSlotOfUnit[size_t(unit)], slot);
                EXPECT_EQ(s.samplerLocation[size_t(slot)], GLint(10 + i));
            }
        }
        EXPECT_EQ(s.samplerCount, c.samplerCount);
        EXPECT_EQ(s.samplerSlots.size(), size_t(c.samplerCount));
    }
}

TEST_F(GlslProgramTest, ManyUnitDevicesUseTheGeneralListToFifteen) {
    start(30);  // 16 units
    RecordingGl::ProgramInterface interface;
    const char* names[] = {"textureDiffuse", "textureNormalMap", "textureSpecularMap", "textureShadowMap",
                           "textureDepthMap", "textureReflectionMap", "textureMix2", "textureMix3"};
    for (int i = 0; i < 8; ++i) interface.uniforms.push_back(variable(names[i], GL_SAMPLER_2D, i));
    linkWith(interface);
    KdShader_Gl& s = built("glsl_golden");
    EXPECT_EQ(s.textureUnitOfSlot[8], 9) << "textureMix3, the eighth general unit";
    EXPECT_EQ(s.textureSlotOfUnit[1], -1);
}

TEST_F(GlslProgramTest, AttributesAndTheLocationEnd) {
    start(30);
    RecordingGl::ProgramInterface interface;
    interface.attributes = {variable("position", GL_FLOAT_VEC3, 0), variable("instanceTransform", GL_FLOAT_MAT4, 3),
                            variable("notAnAttribute", GL_FLOAT_VEC4, 8), variable("color", GL_FLOAT_VEC4, 1)};
    linkWith(interface);
    KdShader_Gl& s = built("glsl_golden");
    EXPECT_EQ(s.attributeLocationEnd, 7);
    EXPECT_EQ(s.attributeCount, 3);
    ASSERT_NE(s.attributeForSlot(kAttribInstanceTransform), nullptr);
    EXPECT_EQ(s.attributeForSlot(kAttribInstanceTransform)->location, 3);
    EXPECT_EQ(s.attributeForSlot(kAttribColor)->location, 1);
}

TEST_F(GlslProgramTest, WarmUpDrawsBothVariantsOnce) {
    start(30);
    RecordingGl::ProgramInterface interface;
    interface.attributes = {variable("position", GL_FLOAT_VEC3, 0)};
    linkWith(interface);
    IGraphics graphics;
    setGraphicsInstance(&graphics);
    graphics.createDeviceResources();
    KdShader_Gl& s = built("glsl_golden");
    recording.takeCalls();
    s.warmUp();
    s.warmUp();
    const std::vector<std::string> calls = recording.takeCalls();
    const auto draws = std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
        return call.rfind("glDrawArrays(GL_TRIANGLES, 0, 3", 0) == 0;
    });
    EXPECT_EQ(draws, 2) << ::testing::PrintToString(calls);
    graphics.releaseDeviceResources();
    setGraphicsInstance(nullptr);
}

TEST_F(GlslProgramTest, UniformsBlocksAndLongNames) {
    for (const int version : {30, 20}) {
        SCOPED_TRACE(version);
        start(version);
        RecordingGl::ProgramInterface interface;
        const std::string longName(300, 'x');
        interface.uniforms = {variable(longName, GL_FLOAT_VEC4, 4),
                              variable(std::string(300, 't') + "textureDiffuse", GL_SAMPLER_2D, 5),
                              variable("globalColor", GL_FLOAT_VEC4, 1),
                              variable("transformMatrix", GL_FLOAT_MAT4, 2),
                              variable("bones", GL_FLOAT_VEC4, 3, 68),
                              variable("notAUniform", GL_FLOAT, 6)};
        interface.blocks = {{"Transform", 112}, {"Unknown", 16}, {"Global", 160}, {"Transform", 112}};
        linkWith(interface);
        KdShader_Gl& s = built("glsl_golden");
        ASSERT_TRUE(s.isLinked);
        std::vector<int> ids;
        for (const KdShaderUniformLinker* l : s.uniformLinkers) ids.push_back(l->uniformId);
        EXPECT_EQ(ids, (std::vector<int>{2, 0, 83})) << "names past the buffer and unknown names are passed over";
        EXPECT_EQ(s.samplerCount, 0);
        if (version >= 30) {
            EXPECT_EQ(s.blockBindings, (std::vector<int32_t>{-1, -1, -1, -1}));
            EXPECT_EQ(s.uniformBlockIndices[0][kBlockTransform], (std::vector<int32_t>{0, 3}));
            EXPECT_EQ(s.uniformBlockIndices[0][kBlockGlobal], (std::vector<int32_t>{2}));
        } else {
            EXPECT_TRUE(s.blockBindings.empty());
            EXPECT_TRUE(s.uniformBlockIndices[0][kBlockTransform].empty());
        }
        delete shader_;
        shader_ = nullptr;
        test::stopGlBackEnd();
        recording.uninstall();
    }
}

TEST_F(GlslProgramTest, BlockBindingsAndSamplerUnitsAcrossARelease) {
    start(30);
    RecordingGl::ProgramInterface interface;
    interface.uniforms = {variable("textureDiffuse", GL_SAMPLER_2D, 7)};
    interface.blocks = {{"Global", 160}, {"Transform", 112}};
    linkWith(interface);
    KdShader_Gl& s = built("glsl_golden");
    recording.takeCalls();
    s.setUniformBlockBinding(1, 0);
    s.setUniformBlockBinding(1, 0);
    s.setUniformBlockBinding(5, 2);  // past the program's blocks
    EXPECT_EQ(recording.takeCalls(), (std::vector<std::string>{"glUniformBlockBinding(1, 1, 0)"}));

    s.bind(nullptr);
    s.bind(nullptr);
    const std::vector<std::string> first = recording.takeCalls();
    EXPECT_EQ(std::count(first.begin(), first.end(), "glUniform1i(7, 2)"), 1) << ::testing::PrintToString(first);

    s.releaseGpuObjects();
    EXPECT_FALSE(s.isLinked);
    EXPECT_EQ(s.program, 0u);
    EXPECT_TRUE(s.blockBindings.empty());
    s.build(1);
    recording.takeCalls();
    s.setUniformBlockBinding(1, 0);
    s.bind(nullptr);
    const std::vector<std::string> again = recording.takeCalls();
    EXPECT_THAT(again, Contains(HasSubstr("glUniformBlockBinding("))) << "the first binding after a rebuild is issued";
    EXPECT_THAT(again, Contains(HasSubstr("glUniform1i(7, 2)"))) << "sampler units are set again";
}

}  // namespace
}  // namespace keld
