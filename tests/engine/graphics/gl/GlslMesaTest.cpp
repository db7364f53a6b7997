// GLSL programs on Mesa's OpenGL ES 3.2, recorded as version 30 (GLSL 300)
// and as version 20 (GLSL 200 on the same context): the golden fixture
// links, and the compile matrix of the shader library (each shader with
// each of its features alone, a dense mix and the fallback key) links
// without a GL error, with a linker for every active non-sampler uniform and
// no block slot but Global reflected twice.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GlslTestSupport.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "support/GlTestSupport.h"

namespace keld {
namespace {


constexpr uint64_t low(int bit) { return uint64_t(1) << bit; }

ShaderStateKey key(uint64_t word0, uint64_t word1 = 0) {
    ShaderStateKey k;
    k.word0 = word0;
    k.word1 = word1;
    return k;
}

class GlslMesaTest : public testing::Test {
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
    }

    // Builds a permutation and, for library shaders, checks what the program
    // reports against the shader's tables.
    void expectBuilds(const std::string& name, const ShaderStateKey& k, bool library = true) {
        std::unique_ptr<KdShader> made(graphicsFactory()->createShader(name, k));
        auto& s = static_cast<KdShader_Gl&>(*made);
        test::LogCapture log;
        s.build(1);
        ASSERT_TRUE(s.isLinked) << testing::PrintToString(log.lines());
        EXPECT_FALSE(s.usedFallback) << testing::PrintToString(log.lines());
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

    linux_platform::HeadlessEglContext* context = nullptr;
};

TEST_F(GlslMesaTest, TheGoldenFixtureLinksAtBothVersions) {
    // Family 7 with bit 8: the colour read uses framebuffer fetch at 300.
    for (const int version : {30, 20}) {
        SCOPED_TRACE(version);
        startRenderer(version);
        expectBuilds("glsl_golden", key((uint64_t(7) << 60) | low(8)), false);
        stop();
    }
}

// FL_PBR's features: key bits of the low word, and the high word's
// local-to-world transform and skinning. The light count is the low word's
// bits 0-3.
struct Feature {
    const char* name;
    uint64_t word0;
    uint64_t word1;
};
const Feature kForwardFeatures[] = {
    {"SKIP_TRANSFORM_ENABLED", low(51), 0},
    {"LOCAL_TO_WORLD_TRANSFORM_ENABLED", 0, low(12)},
    {"TEXTURE_ENABLED", low(6), 0},
    {"DIFFUSE_TEXTURE_IS_ALPHA_ONLY", low(6) | low(56), 0},
    {"TEXTURE_CUBE_MAP_ENABLED", low(6) | low(49), 0},
    {"GLOBAL_COLOR", low(7), 0},
    {"VARYING_COLOR_ENABLED", low(8), 0},
    {"DISCRETE_ALPHA_ENABLED", low(52), 0},
    {"COLOR_OVERLAY_ENABLED", low(55), 0},
    {"BLACK_AND_WHITE_ENABLED", low(41), 0},
    {"FLAT_COLOR_ENABLED", low(53), 0},
    {"LIGHTING_ENABLED", low(5), 0},
    {"LIGHTING_ENABLED, 1 light", low(5) | 1, 0},
    {"LIGHTING_ENABLED, 15 lights", low(5) | 15, 0},
    {"BONES_ENABLED", 0, low(13)},
    {"BONES_ENABLED, lit by 2 lights", low(5) | 2, low(13)},
};

TEST_F(GlslMesaTest, CompileMatrixOfTheShaderLibrary) {
    struct Row {
        const char* shader;
        std::vector<ShaderStateKey> keys;
    };
    std::vector<ShaderStateKey> forward{key(0)};
    uint64_t mix0 = 0, mix1 = 0;
    for (const Feature& f : kForwardFeatures) {
        forward.push_back(key(f.word0, f.word1));
        if (f.word0 != low(51)) mix0 |= f.word0, mix1 |= f.word1;
    }
    forward.push_back(key(mix0, mix1));                // dense mix
    forward.push_back(key(mix0 & ~low(53), mix1));     // the mix without the flat colour
    forward.push_back(key(low(51), low(12)));          // the fallback key
    const Row rows[] = {{"FL_PBR", forward}};
    for (const int version : {30, 20}) {
        SCOPED_TRACE(version);
        startRenderer(version);
        for (const Row& row : rows) {
            for (const ShaderStateKey& k : row.keys) {
                SCOPED_TRACE(testing::Message() << row.shader << " " << std::hex << k.word0 << " " << k.word1);
                expectBuilds(row.shader, k);
            }
        }
        stop();
    }
}

}  // namespace
}  // namespace keld
