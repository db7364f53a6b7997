// The no-op GL answers what the recording GL answers, logging nothing.

#include "engine/graphics/gl/recording/NoopGl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/gl/recording/RecordingGl.h"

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

}  // namespace
}  // namespace keld
