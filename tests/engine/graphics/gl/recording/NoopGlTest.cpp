// The no-op GL answers what the recording GL answers, logging nothing.

#include "engine/graphics/gl/recording/NoopGl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../GlBackEndRun.h"
#include "../GlslTestSupport.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "engine/graphics/gl/recording/RecordingGl.h"
#include "engine/graphics/objects/AttributeFormats.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"

namespace keld {
namespace {

// The answers a back end acts on, asked through `table`.
std::vector<std::string> answers(GlFunctions& t) {
    std::vector<std::string> out;
    auto text = [](const GLubyte* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : "null"; };
    for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION, GL_EXTENSIONS})
        out.push_back(text(t.glGetString(name)));
    out.push_back(text(t.glGetStringi(GL_EXTENSIONS, 1)));
    for (GLenum pname : {GL_MAX_TEXTURE_SIZE, GL_NUM_EXTENSIONS, GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT,
                         GL_MAX_UNIFORM_BUFFER_BINDINGS, GL_STENCIL_BITS, GL_MAX_TEXTURE_IMAGE_UNITS}) {
        GLint value = -1;
        t.glGetIntegerv(pname, &value);
        out.push_back(std::to_string(value));
    }
    GLfloat anisotropy = 0;
    t.glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    out.push_back(std::to_string(anisotropy));
    GLuint names[3];
    t.glGenBuffers(2, names);
    t.glGenTextures(1, names + 2);
    for (GLuint n : names) out.push_back(std::to_string(n));
    const GLuint shader = t.glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragment = t.glCreateShader(GL_FRAGMENT_SHADER);
    const GLuint program = t.glCreateProgram();
    t.glCompileShader(shader);
    t.glCompileShader(fragment);
    t.glAttachShader(program, shader);
    t.glAttachShader(program, fragment);
    t.glLinkProgram(program);
    GLint status = 0;
    t.glGetProgramiv(program, GL_LINK_STATUS, &status);
    out.push_back(std::to_string(program) + " linked " + std::to_string(status));
    out.push_back(std::to_string(t.glGetUniformLocation(program, "a")) +
                  std::to_string(t.glGetUniformLocation(program, "b")) +
                  std::to_string(t.glGetUniformLocation(program, "a")));
    t.glBindBuffer(GL_ARRAY_BUFFER, names[0]);
    t.glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STREAM_DRAW);
    void* map = t.glMapBufferRange(GL_ARRAY_BUFFER, 0, 64, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    if (map) std::memset(map, 1, 64);  // the memory is the caller's to write
    out.push_back(map ? "mapped" : "null");
    out.push_back(std::to_string(t.glUnmapBuffer(GL_ARRAY_BUFFER)));
    out.push_back(std::to_string(t.glCheckFramebufferStatus(GL_FRAMEBUFFER)));
    out.push_back(std::to_string(t.glGetError()));
    return out;
}

TEST(NoopGlTest, AnswersLikeTheRecordingGl) {
    GlDeviceProfile profile = GlDeviceProfile::es30();
    profile.integers[GL_MAX_TEXTURE_SIZE] = {16384};
    GlFunctions recorded, nothing;
    RecordingGl recording(profile);
    recording.install(recorded);
    NoopGl noop(profile);
    noop.install(nothing);
    EXPECT_EQ(answers(nothing), answers(recorded));
    ASSERT_TRUE(recording.errors().empty()) << recording.errors()[0].message;
    EXPECT_FALSE(recording.calls().empty());
}

// A linked program reports the vertex inputs of its vertex stage, as a
// device does, so the back end lays out vertex streams and batches.
TEST(NoopGlTest, LinkedProgramsReportTheirVertexInputs) {
    GlFunctions t;
    NoopGl noop;
    noop.install(t);
    const char* prefix = "#version 300 es\n#define VERTEX_SHADER 1\n";
    const char* body =
        "#ifndef VERTEX_SHADER\nprecision highp float;\n#endif\n"
        "#ifdef FRAGMENT_SHADER\nin float4 notAnInput;\n#endif\n"
        "#ifdef VERTEX_SHADER\nin float3 position;\nin lowp uchar4 boneIndices;\n"
        "#ifndef FRAGMENT_SHADER\nin float2 textureCoordDiffuse;\n#else\nin float4 color;\n#endif\n"
        "#endif\nvoid main() {}\n";
    const char* sources[2] = {prefix, body};
    const GLint lengths[2] = {GLint(std::strlen(prefix)), -1};
    const GLuint vertex = t.glCreateShader(GL_VERTEX_SHADER);
    t.glShaderSource(vertex, 2, sources, lengths);
    t.glCompileShader(vertex);
    // A source set after the compile is not what the program links.
    const char* later = "in float4 color;\n";
    t.glShaderSource(vertex, 1, &later, nullptr);
    const GLuint fragment = t.glCreateShader(GL_FRAGMENT_SHADER);
    t.glShaderSource(fragment, 2, sources, lengths);
    t.glCompileShader(fragment);
    const GLuint program = t.glCreateProgram();
    t.glAttachShader(program, vertex);
    t.glAttachShader(program, fragment);
    // Deleted while attached: still there for the link.
    t.glDeleteShader(vertex);
    t.glLinkProgram(program);

    GLint count = -1, longest = -1;
    t.glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    t.glGetProgramiv(program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &longest);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(longest, GLint(std::strlen("textureCoordDiffuse") + 1));
    const std::pair<const char*, GLenum> expected[] = {
        {"position", GL_FLOAT_VEC3}, {"boneIndices", GL_UNSIGNED_INT_VEC4}, {"textureCoordDiffuse", GL_FLOAT_VEC2}};
    for (GLuint i = 0; i < 3; ++i) {
        char name[32] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        t.glGetActiveAttrib(program, i, sizeof name, &length, &size, &type, name);
        EXPECT_STREQ(name, expected[i].first);
        EXPECT_EQ(length, GLsizei(std::strlen(expected[i].first)));
        EXPECT_EQ(type, expected[i].second) << name;
        EXPECT_EQ(size, 1);
        EXPECT_EQ(t.glGetAttribLocation(program, name), GLint(i));
    }
    EXPECT_EQ(t.glGetAttribLocation(program, "color"), -1);

    // Relinked without the vertex shader: nothing declared, nothing reported.
    t.glDetachShader(program, vertex);
    t.glLinkProgram(program);
    t.glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    EXPECT_EQ(count, 0);
}

// A library program built by the back end on the no-op GL has the vertex
// layout a device gives it: a stride, and a batch limit from it. Without
// one every drawable would draw on its own.
TEST(NoopGlTest, LibraryProgramsGetTheirVertexLayout) {
    test::shaderLibraryBundle();
    NoopGl noop;
    noop.install();
    ASSERT_NE(test::startGlBackEnd(30), nullptr);
    std::unique_ptr<KdShader> shader(graphicsFactory()->createShader("DL_NoLight", ShaderStateKey()));
    shader->build(1);
    ASSERT_TRUE(shader->isLinked);
    ASSERT_GT(shader->attributeCount, 0);
    EXPECT_NE(shader->attributeForSlot(kAttribPosition), nullptr);
    uint32_t stride = 0;
    for (int i = 0; i < shader->attributeCount; ++i) stride += attributeByteSize(shader->activeAttributes[size_t(i)].slot);
    EXPECT_EQ(shader->vertexStride, stride);
    EXPECT_EQ(shader->maxBatchVertices, KdShader::kBatchBytes / stride);
    shader.reset();
    test::stopGlBackEnd();
}

}  // namespace
}  // namespace keld
