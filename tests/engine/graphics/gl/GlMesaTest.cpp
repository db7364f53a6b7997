// The GL back end on Mesa's software OpenGL ES 3.2 through the headless
// context, recorded as version 30 and as version 20 (the ES 2 path on the
// same context): the device probe, buffers written and read back through GL,
// a uniform range bound where GL reports it, and a start and stop through
// initGraphics. Any GL error fails the test.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GlBackEndRun.h"
#include "engine/graphics/context/BootGraphicsPrefs.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/gl/buffers/KdBuffer_Gl.h"
#include "engine/graphics/gl/buffers/KdIndexBuffer_Gl.h"
#include "engine/graphics/gl/buffers/KdUniformBuffer_Gl.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "support/GlTestSupport.h"

namespace keld {
namespace {

class GlMesaTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = test::glTestContext();
        if (!context) GTEST_SKIP() << test::contextFailure();
    }
    void TearDown() override {
        test::stopGlBackEnd();
        if (context) context->hideExtensions({});
    }

    // The bytes of a GL buffer, read through a read map.
    static std::vector<uint8_t> readBack(GLuint name, size_t size) {
        GlFunctions& g = gl();
        g.glBindBuffer(GL_COPY_READ_BUFFER, name);
        const auto* bytes = static_cast<const uint8_t*>(g.glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(size), GL_MAP_READ_BIT));
        std::vector<uint8_t> out;
        if (bytes) out.assign(bytes, bytes + size);
        g.glUnmapBuffer(GL_COPY_READ_BUFFER);
        g.glBindBuffer(GL_COPY_READ_BUFFER, 0);
        return out;
    }

    static std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7);
        return bytes;
    }

    // Writes a pattern through the buffer's map and reads it back through GL
    // (`name` gives the GL buffer once the map has made it).
    template <class Buffer, class Name>
    static void expectMapWritesThrough(Buffer& buffer, Name name, uint32_t size, uint8_t seed) {
        const std::vector<uint8_t> bytes = pattern(size, seed);
        void* memory = buffer.map(size);
        ASSERT_NE(memory, nullptr);
        std::memcpy(memory, bytes.data(), size);
        buffer.unmap();
        EXPECT_EQ(readBack(name(), size), bytes);
    }

    linux_platform::HeadlessEglContext* context = nullptr;
};

TEST_F(GlMesaTest, ProbeRecordedAs30) {
    GraphicsDriver_Gl* driver = test::startGlBackEnd(30);
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->supportsBptc()) << "BC7 under GL_EXT_texture_compression_bptc";
    EXPECT_TRUE(driver->supportsAstc());
    EXPECT_TRUE(driver->supportsS3tc());
    EXPECT_TRUE(driver->supportsEtc1());
    EXPECT_TRUE(driver->supportsEtc2());
    EXPECT_FALSE(driver->supportsPvrtc());
    EXPECT_FALSE(driver->supportsAtc());
    const GraphicsCapabilities& caps = graphicsCapabilities;
    EXPECT_TRUE(caps.hasStencilBuffer && caps.hasDepthTextures && caps.hasRgTextures && caps.hasShaderTextureLod &&
                caps.hasPackedDepthStencil && driver->hasShadowSamplers);
    EXPECT_TRUE(caps.hasFramebufferFetch);
    EXPECT_TRUE(caps.hasDiscardFramebuffer);
    EXPECT_FALSE(caps.hasNonlinearDepth);
    EXPECT_FALSE(caps.hasVersion31);
    EXPECT_EQ(driver->maxTextureSize, 16384);
    GLint reported = 0;
    gl().glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &reported);
    EXPECT_EQ(reported, 16);
    EXPECT_EQ(driver->uniformOffsetAlignment, 32);
    EXPECT_EQ(driver->textureImageUnits, 32);
    EXPECT_TRUE(caps.hasManyTextureUnits);
    EXPECT_EQ(driver->uniformBindingCacheSize(), 90u);
    EXPECT_EQ(gpuRendererString().find("llvmpipe") != std::string::npos, true) << gpuRendererString();
}

TEST_F(GlMesaTest, ProbeRecordedAs20ReadsTheEs2List) {
    GraphicsDriver_Gl* driver = test::startGlBackEnd(20);
    ASSERT_NE(driver, nullptr);
    const GraphicsCapabilities& caps = graphicsCapabilities;
    EXPECT_TRUE(caps.hasRgTextures);
    EXPECT_TRUE(caps.hasDepthTextures);
    EXPECT_TRUE(caps.hasPackedDepthStencil);
    EXPECT_TRUE(caps.hasStencilBuffer) << "8 stencil bits";
    EXPECT_FALSE(driver->hasShadowSamplers);
    EXPECT_FALSE(caps.hasShaderTextureLod);
    EXPECT_TRUE(caps.hasDiscardFramebuffer);
    EXPECT_FALSE(driver->supportsEtc2()) << "ES 2 names ETC2 by extension only";
    EXPECT_EQ(driver->uniformOffsetAlignment, 32);
    EXPECT_EQ(driver->uniformBindingCacheSize(), 0u);
}

TEST_F(GlMesaTest, HiddenExtensionsAreAbsentForTheProbe) {
    context->hideExtensions({"GL_EXT_texture_compression_bptc", "GL_OES_depth_texture", "GL_EXT_texture_rg"});
    GraphicsDriver_Gl* driver = test::startGlBackEnd(20);
    ASSERT_NE(driver, nullptr);
    EXPECT_FALSE(driver->supportsBptc());
    EXPECT_FALSE(graphicsCapabilities.hasDepthTextures);
    EXPECT_FALSE(graphicsCapabilities.hasRgTextures);
    EXPECT_TRUE(graphicsCapabilities.hasPackedDepthStencil);
}

TEST_F(GlMesaTest, BuffersAreWrittenAndReadBackOnBothVersions) {
    for (const int version : {30, 20}) {
        SCOPED_TRACE(version);
        ASSERT_NE(test::startGlBackEnd(version), nullptr);
        GraphicsFactory& factory = *graphicsFactory();

        std::unique_ptr<KdBuffer> vertices(factory.createBuffer(5));
        const std::vector<uint8_t> uploaded = pattern(96, 1);
        vertices->upload(96, uploaded.data());
        const GLuint vertexName = static_cast<KdBuffer_Gl*>(vertices.get())->glName();
        EXPECT_EQ(readBack(vertexName, 96), uploaded);
        expectMapWritesThrough(*vertices, [&] { return vertexName; }, 64, 2);

        std::unique_ptr<KdIndexBuffer> indices(factory.createIndexBuffer(0));
        const std::vector<uint8_t> indexBytes = pattern(12, 3);
        std::memcpy(indices->allocateData(12, false), indexBytes.data(), 12);
        indices->commit();
        const GLuint indexName = static_cast<KdIndexBuffer_Gl*>(indices.get())->glName();
        EXPECT_EQ(readBack(indexName, 12), indexBytes);
        expectMapWritesThrough(*indices, [&] { return indexName; }, 24, 4);

        std::unique_ptr<KdUniformBuffer> uniforms(factory.createUniformBuffer(1));
        if (version < 30) {
            // No uniform buffer objects: map hands out the block's own data.
            void* mapped = uniforms->map(16);
            ASSERT_NE(mapped, nullptr);
            EXPECT_EQ(uniforms->data(), mapped);
        } else {
            auto& ring = static_cast<KdUniformBuffer_Gl&>(*uniforms);
            const std::vector<uint8_t> block = pattern(148, 5);
            uniforms->setData(block.data(), 148);
            EXPECT_EQ(readBack(ring.entry(0).name, 148), block);
            expectMapWritesThrough(*uniforms, [&] { return ring.entry(0).name; }, 112, 6);
        }
        vertices.reset();
        indices.reset();
        uniforms.reset();
        test::stopGlBackEnd();
    }
}

GLuint compile(GLenum stage, const char* source) {
    GlFunctions& g = gl();
    const GLuint shader = g.glCreateShader(stage);
    g.glShaderSource(shader, 1, &source, nullptr);
    g.glCompileShader(shader);
    GLint ok = 0;
    g.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE) << source;
    return shader;
}

TEST_F(GlMesaTest, ABoundUniformRangeIsWhereGlReportsIt) {
    GraphicsDriver_Gl* driver = test::startGlBackEnd(30);
    ASSERT_NE(driver, nullptr);
    GlFunctions& g = gl();
    const GLuint program = g.glCreateProgram();
    const GLuint vertex = compile(GL_VERTEX_SHADER,
                                  "#version 300 es\n"
                                  "layout(std140) uniform Transform { mat4 world; vec4 rest[3]; };\n"
                                  "in vec4 position;\n"
                                  "void main() { gl_Position = world * position + rest[0]; }\n");
    const GLuint fragment = compile(GL_FRAGMENT_SHADER,
                                    "#version 300 es\nprecision mediump float;\nout vec4 colour;\n"
                                    "void main() { colour = vec4(1.0); }\n");
    g.glAttachShader(program, vertex);
    g.glAttachShader(program, fragment);
    g.glLinkProgram(program);
    g.glDeleteShader(vertex);
    g.glDeleteShader(fragment);
    GLint linked = 0;
    g.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);
    const GLuint blockIndex = g.glGetUniformBlockIndex(program, "Transform");
    ASSERT_NE(blockIndex, GL_INVALID_INDEX);

    std::unique_ptr<KdShader> owned(graphicsFactory()->createShader("Test", ShaderStateKey()));
    auto& shader = static_cast<KdShader_Gl&>(*owned);
    shader.program = program;
    shader.blockBindings.assign(blockIndex + 1, -1);
    shader.uniformBlockIndices[0][kBlockTransform] = {int32_t(blockIndex)};
    driver->useProgram(program);

    std::unique_ptr<KdUniformBuffer> uniforms(graphicsFactory()->createUniformBuffer(0));
    const std::vector<uint8_t> blocks = pattern(512, 7);
    uniforms->setData(blocks.data(), 512);
    uniforms->bind(kBlockTransform, &shader, 256);
    const GLuint name = static_cast<KdUniformBuffer_Gl&>(*uniforms).entry(0).name;
    GLint bound = 0, start = 0, size = 0, blockBinding = -1;
    g.glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, kBlockTransform, &bound);
    g.glGetIntegeri_v(GL_UNIFORM_BUFFER_START, kBlockTransform, &start);
    g.glGetIntegeri_v(GL_UNIFORM_BUFFER_SIZE, kBlockTransform, &size);
    g.glGetActiveUniformBlockiv(program, blockIndex, GL_UNIFORM_BLOCK_BINDING, &blockBinding);
    EXPECT_EQ(GLuint(bound), name);
    EXPECT_EQ(start, 256);
    EXPECT_EQ(size, 112);
    EXPECT_EQ(blockBinding, kBlockTransform);
    driver->useProgram(0);
    uniforms.reset();
    owned.reset();
}

TEST_F(GlMesaTest, TheBackEndStartsAndStopsThroughInitGraphics) {
    for (const int version : {30, 20}) {
        SCOPED_TRACE(version);
        setGraphicsApi(kGraphicsApiOpenGlEs, version);
        initGraphics(1, 9, 61);
        ASSERT_NE(GraphicsDriver_Gl::instance(), nullptr);
        EXPECT_EQ(graphicsDriver(), GraphicsDriver_Gl::instance());
        ASSERT_NE(graphicsInstance(), nullptr);
        EXPECT_EQ(graphicsApiVersion(), version);
        shutdownGraphics();
        EXPECT_EQ(GraphicsDriver_Gl::instance(), nullptr);
        resetGraphicsContext();
        resetScreenMetrics();
        // The prefs this run wrote, kept in memory without a documents folder.
        resetBootGraphicsPrefs();
    }
}

}  // namespace
}  // namespace keld
