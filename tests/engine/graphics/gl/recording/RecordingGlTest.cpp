// The recording GL: its log lines, the bytes it reads from each pointer
// (AddressSanitizer must see a read past the caller's memory), the errors GL
// would raise instead of reading, and the answers of its device profile.

#include "engine/graphics/gl/recording/RecordingGl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/gl/GlErrorReport.h"
#include "engine/graphics/gl/recording/GlCallText.h"

#if defined(__SANITIZE_ADDRESS__)
#define KELD_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELD_ASAN 1
#endif
#endif

namespace keld {
namespace {

using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;

// Exactly `size` bytes on the heap, so one more is an over-read; no two
// neighbouring bytes are equal, so reading the wrong ones changes the hash.
struct Exact {
    explicit Exact(std::size_t size) : data(new std::uint8_t[size]), size(size) {
        for (std::size_t i = 0; i < size; ++i) data[i] = std::uint8_t(i * 31 + 7);
    }
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size;
};

class RecordingGlTest : public ::testing::Test {
protected:
    void SetUp() override { recording.install(); }
    std::vector<std::string> calls() { return recording.takeCalls(); }
    GLenum lastError() const { return recording.errors().empty() ? GL_NO_ERROR : recording.errors().back().code; }

    RecordingGl recording{GlDeviceProfile::es30()};
};

TEST_F(RecordingGlTest, LogsEachCallWithItsArgumentsAsText) {
    GLuint names[2] = {};
    gl().glGenBuffers(2, names);
    gl().glBindBuffer(GL_ARRAY_BUFFER, names[1]);
    gl().glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    gl().glStencilOpSeparate(GL_BACK, GL_KEEP, GL_ZERO, GL_INCR_WRAP);
    gl().glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gl().glClearColor(0, -0.0f, 0.5f, 1);
    gl().glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    gl().glDrawArrays(GL_TRIANGLE_STRIP, 0, 0);
    gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl().glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GLfloat(GL_COMPARE_REF_TO_TEXTURE));
    gl().glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 2.5f);
    gl().glStencilMask(0xFFFFFFFF);
    gl().glEnable(GL_SCISSOR_TEST);
    gl().glBindTexture(GL_TEXTURE_2D, 7);
    gl().glActiveTexture(GL_TEXTURE0 + 3);
    EXPECT_THAT(calls(),
                ElementsAre("glGenBuffers(2, [1, 2])", "glBindBuffer(GL_ARRAY_BUFFER, 2)",
                            "glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA)",
                            "glStencilOpSeparate(GL_BACK, GL_KEEP, GL_ZERO, GL_INCR_WRAP)",
                            "glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)", "glClearColor(0, -0, 0.5, 1)",
                            "glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE)",
                            "glDrawArrays(GL_TRIANGLE_STRIP, 0, 0)",
                            "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR)",
                            "glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE)",
                            "glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 2.5)",
                            "glStencilMask(4294967295)", "glEnable(GL_SCISSOR_TEST)",
                            "glBindTexture(GL_TEXTURE_2D, 7)", "glActiveTexture(GL_TEXTURE3)"));
    EXPECT_TRUE(recording.errors().empty());
}

TEST_F(RecordingGlTest, BuffersKeepTheirBytesAndMapsWriteBackOnUnmap) {
    GLuint buffer = 0;
    gl().glGenBuffers(1, &buffer);
    gl().glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8};
    gl().glBufferData(GL_ARRAY_BUFFER, 8, data.data(), GL_STATIC_DRAW);
    gl().glBufferSubData(GL_ARRAY_BUFFER, 6, 2, Bytes{9, 9}.data());
    auto* map = static_cast<std::uint8_t*>(
        gl().glMapBufferRange(GL_ARRAY_BUFFER, 2, 3, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT));
    ASSERT_NE(map, nullptr);
    map[0] = 0xA0, map[1] = 0xA1, map[2] = 0xA2;
    EXPECT_EQ(gl().glUnmapBuffer(GL_ARRAY_BUFFER), GL_TRUE);
    EXPECT_EQ(recording.bufferContents(buffer), (Bytes{1, 2, 0xA0, 0xA1, 0xA2, 6, 9, 9}));

    auto* read = static_cast<const std::uint8_t*>(gl().glMapBufferRange(GL_ARRAY_BUFFER, 6, 2, GL_MAP_READ_BIT));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read[0], 9);
    gl().glUnmapBuffer(GL_ARRAY_BUFFER);

    const std::vector<std::string> log = calls();
    EXPECT_EQ(log[2], "glBufferData(GL_ARRAY_BUFFER, 8, " + glBytesText(data.data(), 8) + ", GL_STATIC_DRAW)");
    EXPECT_EQ(log[4],
              "glMapBufferRange(GL_ARRAY_BUFFER, 2, 3, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT) -> mapped");
    EXPECT_EQ(log[5], "glUnmapBuffer(GL_ARRAY_BUFFER) -> GL_TRUE " + glBytesText(Bytes{0xA0, 0xA1, 0xA2}.data(), 3));
    EXPECT_EQ(log[7], "glUnmapBuffer(GL_ARRAY_BUFFER) -> GL_TRUE");
    EXPECT_TRUE(recording.errors().empty());
}

TEST_F(RecordingGlTest, RefusesWhatGlRefusesAndReadsNothing) {
    GLuint buffer = 0;
    gl().glGenBuffers(1, &buffer);
    gl().glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gl().glBufferData(GL_ARRAY_BUFFER, 4, nullptr, GL_DYNAMIC_DRAW);
    struct Case {
        const char* name;
        void (*call)();
        GLenum error;
    };
    // The pointers are null: reading them would crash, so none may be read.
    const Case cases[] = {
        {"sub-data past the end", [] { gl().glBufferSubData(GL_ARRAY_BUFFER, 2, 3, nullptr); }, GL_INVALID_VALUE},
        {"map past the end",
         [] { gl().glMapBufferRange(GL_ARRAY_BUFFER, 1, 4, GL_MAP_WRITE_BIT); }, GL_INVALID_VALUE},
        {"read map that invalidates",
         [] { gl().glMapBufferRange(GL_ARRAY_BUFFER, 0, 4, GL_MAP_READ_BIT | GL_MAP_INVALIDATE_RANGE_BIT); },
         GL_INVALID_OPERATION},
        {"unmap of an unmapped buffer", [] { gl().glUnmapBuffer(GL_ARRAY_BUFFER); }, GL_INVALID_OPERATION},
        {"data for no buffer bound",
         [] {
             gl().glBindBuffer(GL_ARRAY_BUFFER, 0);
             gl().glBufferData(GL_ARRAY_BUFFER, 4, nullptr, GL_STATIC_DRAW);
         },
         GL_INVALID_OPERATION},
        {"ES 2 extension function on ES 3 device", [] { gl().glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES); },
         GL_INVALID_OPERATION},
        {"compressed format the device lacks",
         [] { gl().glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_ATC_RGB_AMD, 4, 4, 0, 8, nullptr); },
         GL_INVALID_ENUM},
        {"compressed size that does not fit",
         [] { gl().glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGB8_ETC2, 5, 5, 0, 31, nullptr); },
         GL_INVALID_VALUE},
        {"uniform without a program", [] { gl().glUniform4fv(0, 1, nullptr); }, GL_INVALID_OPERATION},
        {"unknown query", [] { gl().glGetIntegerv(0x1234, nullptr); }, GL_INVALID_ENUM},
        {"unpack alignment 3", [] { gl().glPixelStorei(GL_UNPACK_ALIGNMENT, 3); }, GL_INVALID_VALUE},
        {"cube map storage of faces that are not square",
         [] {
             GLuint cube = 0;
             gl().glGenTextures(1, &cube);
             gl().glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
             gl().glTexStorage2D(GL_TEXTURE_CUBE_MAP, 1, GL_RGBA8, 6, 5);
         },
         GL_INVALID_VALUE},
        {"RGBA4 image filled with 5551 pixels",
         [] {
             GLuint texture = 0;
             gl().glGenTextures(1, &texture);
             gl().glBindTexture(GL_TEXTURE_2D, texture);
             gl().glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA4, 2, 2);
             gl().glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, nullptr);
         },
         GL_INVALID_OPERATION},
        {"sized internal format of other pixels",
         [] { gl().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr); },
         GL_INVALID_OPERATION},
        {"clear of unknown buffer bits", [] { gl().glClear(GL_COLOR_BUFFER_BIT | 0x10); }, GL_INVALID_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recording.clearErrors();
        c.call();
        ASSERT_EQ(recording.errors().size(), 1u);
        EXPECT_EQ(recording.errors()[0].code, c.error) << recording.errors()[0].message;
    }
    // glGetError answers the first error since it was last asked.
    EXPECT_EQ(gl().glGetError(), GL_INVALID_VALUE);
    EXPECT_EQ(gl().glGetError(), GL_NO_ERROR);
}

TEST_F(RecordingGlTest, ClearsReachWhatTheWriteMasksLetThrough) {
    constexpr GLbitfield kAll = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    const struct Row {
        const char* name;
        void (*masks)();
        GLbitfield cleared;
        const char* line;
    } rows[] = {
        {"every write on", [] {}, kAll, "glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)"},
        {"depth writes off", [] { gl().glDepthMask(GL_FALSE); }, GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
         "glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT) masked off: "
         "GL_DEPTH_BUFFER_BIT"},
        {"colour writes off", [] { gl().glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE); },
         GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, nullptr},
        {"one colour channel on", [] { gl().glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE); }, kAll, nullptr},
        {"stencil writes off", [] { gl().glStencilMask(0); }, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, nullptr},
        {"stencil bits past the eight", [] { gl().glStencilMask(0x100); }, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
         nullptr},
        {"one stencil bit", [] { gl().glStencilMask(0x80); }, kAll, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gl().glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl().glDepthMask(GL_TRUE);
        gl().glStencilMask(~0u);
        row.masks();
        calls();
        gl().glClear(kAll);
        const std::vector<std::string> log = calls();
        if (row.line) {
            EXPECT_THAT(log, ElementsAre(row.line));
        }
        const std::vector<RecordingGl::Clear> clears = recording.takeClears();
        ASSERT_EQ(clears.size(), 1u);
        EXPECT_EQ(clears[0].asked, kAll);
        EXPECT_EQ(clears[0].cleared, row.cleared);
    }
    // Each clear names the framebuffer it cleared.
    GLuint framebuffer = 0;
    gl().glGenFramebuffers(1, &framebuffer);
    gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl().glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<RecordingGl::Clear> clears = recording.takeClears();
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].framebuffer, framebuffer);
    EXPECT_TRUE(recording.errors().empty());
}

TEST_F(RecordingGlTest, ErrorsReachTheDebugOutputCallback) {
    GlDeviceProfile profile = GlDeviceProfile::es30();
    profile.addExtensions({"GL_KHR_debug"});
    recording.setProfile(profile);
    std::vector<std::string> messages;
    ASSERT_TRUE(reportGlErrors([&](std::string_view m) { messages.emplace_back(m); }));
    gl().glLineWidth(0);
    EXPECT_THAT(messages, ElementsAre("glLineWidth: width not above 0"));
    reportGlErrors(nullptr);
}

TEST_F(RecordingGlTest, TextureUploadsReadTheRowsOfTheUnpackState) {
    GLuint texture = 0;
    gl().glGenTextures(1, &texture);
    gl().glBindTexture(GL_TEXTURE_2D, texture);
    // 3 x 2 RGB rows of 9 bytes, aligned to 4: the first row takes 12 bytes,
    // the last only its 9, so 21 bytes hold the image.
    const Exact rows(21);
    gl().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, rows.data.get());
    Bytes packed(rows.data.get(), rows.data.get() + 9);
    packed.insert(packed.end(), rows.data.get() + 12, rows.data.get() + 21);
    EXPECT_EQ(calls().back(), "glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, " +
                                  glBytesText(packed.data(), 18) + ")");

    // Row length and skips (ES 3) move the rows the sub-image reads.
    gl().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl().glPixelStorei(GL_UNPACK_ROW_LENGTH, 4);
    gl().glPixelStorei(GL_UNPACK_SKIP_ROWS, 1);
    gl().glPixelStorei(GL_UNPACK_SKIP_PIXELS, 2);
    const Exact source(12 * 2 + 6 + 3);  // skip one row of 12 bytes, then two pixels, one pixel per row
    gl().glTexSubImage2D(GL_TEXTURE_2D, 0, 1, 0, 1, 2, GL_RGB, GL_UNSIGNED_BYTE, source.data.get());
    EXPECT_TRUE(recording.errors().empty());
    const auto image = recording.textureImage(texture, GL_TEXTURE_2D, 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->internalFormat, GLenum(GL_RGB8));
    EXPECT_TRUE(image->hasData);

    // A region past the image is refused before anything is read.
    gl().glTexSubImage2D(GL_TEXTURE_2D, 0, 2, 0, 2, 1, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(lastError(), GLenum(GL_INVALID_VALUE));
}

TEST_F(RecordingGlTest, UploadsFromAnUnpackBufferReadItsStorage) {
    GLuint buffer = 0;
    gl().glGenBuffers(1, &buffer);
    gl().glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    const Exact data(20);
    gl().glBufferData(GL_PIXEL_UNPACK_BUFFER, 20, data.data.get(), GL_STATIC_DRAW);
    const auto offset = [](std::uintptr_t o) { return reinterpret_cast<const void*>(o); };
    gl().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, offset(4));
    EXPECT_EQ(calls().back(), "glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, " +
                                  glBytesText(data.data.get() + 4, 16) + ")");
    gl().glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, offset(5));  // one byte past
    EXPECT_EQ(lastError(), GLenum(GL_INVALID_OPERATION));
}

TEST_F(RecordingGlTest, CompressedUploadsReadTheFormatsSize) {
    GlDeviceProfile profile = GlDeviceProfile::es20();
    profile.addExtensions({"GL_EXT_texture_compression_s3tc"});
    recording.setProfile(profile);
    struct Case {
        GLenum format;
        int width, height;
        GLsizei size;
    };
    const Case cases[] = {
        {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 5, 5, 32},      // 2 x 2 blocks of 8 bytes
        {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 1, 1, 16},     // one block
        {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 4, 4, 32},  // PVRTC pads to 8 x 8
        {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 16, 8, 32},
    };
    for (const Case& c : cases) {
        const Exact blocks(std::size_t(c.size));
        gl().glCompressedTexImage2D(GL_TEXTURE_2D, 0, c.format, c.width, c.height, 0, c.size, blocks.data.get());
        EXPECT_EQ(calls().back(), "glCompressedTexImage2D(GL_TEXTURE_2D, 0, " + glEnumText(c.format) + ", " +
                                      std::to_string(c.width) + ", " + std::to_string(c.height) + ", 0, " +
                                      std::to_string(c.size) + ", " + glBytesText(blocks.data.get(), c.size) + ")");
    }
    EXPECT_TRUE(recording.errors().empty());
}

TEST_F(RecordingGlTest, ProfileAnswersQueries) {
    GlDeviceProfile profile = GlDeviceProfile::es20();
    profile.extensions = {"GL_OES_vertex_array_object", "GL_EXT_texture_rg"};
    profile.integers[GL_STENCIL_BITS] = {0};
    recording.setProfile(profile);
    EXPECT_STREQ(reinterpret_cast<const char*>(gl().glGetString(GL_EXTENSIONS)),
                 "GL_OES_vertex_array_object GL_EXT_texture_rg");
    EXPECT_STREQ(reinterpret_cast<const char*>(gl().glGetString(GL_VERSION)), "OpenGL ES 2.0 Recording GL");
    GLint value = -1;
    gl().glGetIntegerv(GL_STENCIL_BITS, &value);
    EXPECT_EQ(value, 0);
    gl().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    EXPECT_EQ(value, 4096);
    gl().glGetIntegerv(GL_NUM_EXTENSIONS, &value);  // ES 3 only
    EXPECT_EQ(lastError(), GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(calls()[0], "glGetString(GL_EXTENSIONS) -> \"GL_OES_vertex_array_object GL_EXT_texture_rg\"");

    profile.extensionStringEndsWithBlank = true;
    recording.setProfile(profile);
    EXPECT_STREQ(reinterpret_cast<const char*>(gl().glGetString(GL_EXTENSIONS)),
                 "GL_OES_vertex_array_object GL_EXT_texture_rg ");

    recording.setProfile(GlDeviceProfile::es30());
    gl().glGetIntegerv(GL_NUM_EXTENSIONS, &value);
    EXPECT_EQ(value, GLint(GlDeviceProfile::es30().extensions.size()));
    EXPECT_STREQ(reinterpret_cast<const char*>(gl().glGetStringi(GL_EXTENSIONS, 0)),
                 GlDeviceProfile::es30().extensions[0].c_str());
    EXPECT_EQ(gl().glGetStringi(GL_EXTENSIONS, GLuint(value)), nullptr);
    gl().glGetIntegerv(GL_MAJOR_VERSION, &value);
    EXPECT_EQ(value, 3);
    GLint formats[64];
    gl().glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &value);
    gl().glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, formats);
    EXPECT_EQ(value, 10);  // the ETC2 and EAC formats of ES 3.0
    EXPECT_EQ(formats[0], GLint(GL_COMPRESSED_R11_EAC));
}

TEST_F(RecordingGlTest, TracksBindingsForQueriesAndForgetsDeletedObjects) {
    GLuint buffers[2], textures[1], framebuffer, renderbuffer;
    gl().glGenBuffers(2, buffers);
    gl().glGenTextures(1, textures);
    gl().glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl().glBindBuffer(GL_UNIFORM_BUFFER, buffers[1]);
    gl().glBindBufferRange(GL_UNIFORM_BUFFER, 3, buffers[1], 256, 64);
    gl().glActiveTexture(GL_TEXTURE2);
    gl().glBindTexture(GL_TEXTURE_2D, textures[0]);
    GLint value = 0;
    gl().glGetIntegeri_v(GL_UNIFORM_BUFFER_START, 3, &value);
    EXPECT_EQ(value, 256);
    gl().glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, GLint(textures[0]));

    gl().glDeleteBuffers(2, buffers);
    gl().glDeleteTextures(1, textures);
    gl().glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    gl().glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 3, &value);
    EXPECT_EQ(value, 0);
    gl().glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(recording.bufferContents(buffers[0]));

    // Framebuffer status: the default one is complete, an empty one is not,
    // one with an attachment answers the profile's status.
    EXPECT_EQ(gl().glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    gl().glGenFramebuffers(1, &framebuffer);
    gl().glGenRenderbuffers(1, &renderbuffer);
    gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    EXPECT_EQ(gl().glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT));
    gl().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    GlDeviceProfile profile = GlDeviceProfile::es30();
    profile.framebufferStatus = GL_FRAMEBUFFER_UNSUPPORTED;
    recording.setProfile(profile);
    EXPECT_EQ(gl().glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_UNSUPPORTED));
    gl().glDeleteRenderbuffers(1, &renderbuffer);
    EXPECT_EQ(gl().glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT));
    EXPECT_TRUE(recording.errors().empty());
}

RecordingGl::ProgramInterface lightsInterface() {
    RecordingGl::ProgramInterface in;
    in.uniforms = {{"lights", GL_FLOAT_VEC4, 4, 2}, {"count", GL_INT, 1, 6}, {"image", GL_SAMPLER_2D, 1, 7}};
    in.attributes = {{"position", GL_FLOAT_VEC3, 1, 0}};
    in.blocks = {{"Global", 148}};
    return in;
}

// Compiles, links and uses a program of the two shaders; the first one's
// source comes in two strings, one with its length.
GLuint useNewProgram() {
    const GLuint vertex = gl().glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragment = gl().glCreateShader(GL_FRAGMENT_SHADER);
    const char* sources[] = {"#version 300 es\n", "void main() {}"};
    const GLint lengths[] = {-1, 9};
    gl().glShaderSource(vertex, 2, sources, lengths);
    gl().glShaderSource(fragment, 1, sources, nullptr);
    gl().glCompileShader(vertex);
    gl().glCompileShader(fragment);
    const GLuint program = gl().glCreateProgram();
    gl().glAttachShader(program, vertex);
    gl().glAttachShader(program, fragment);
    gl().glLinkProgram(program);
    gl().glDeleteShader(vertex);
    gl().glDeleteShader(fragment);
    gl().glUseProgram(program);
    return program;
}

GLuint linkedProgram(RecordingGl& recording) {
    recording.setProgramLinker([](const std::string&, const std::string&) { return lightsInterface(); });
    return useNewProgram();
}

TEST_F(RecordingGlTest, ProgramsReportTheLinkersInterface) {
    const GLuint program = linkedProgram(recording);
    EXPECT_EQ(recording.shaderSource(1), "#version 300 es\nvoid main");
    GLint value = 0;
    gl().glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &value);
    EXPECT_EQ(value, 3);
    char name[8];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    gl().glGetActiveUniform(program, 0, sizeof name, &length, &size, &type, name);
    EXPECT_STREQ(name, "lights[");  // "lights[0]" cut to the buffer
    EXPECT_EQ(length, 7);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(type, GLenum(GL_FLOAT_VEC4));
    EXPECT_EQ(gl().glGetUniformLocation(program, "lights[2]"), 4);
    EXPECT_EQ(gl().glGetUniformLocation(program, "lights[4]"), -1);
    EXPECT_EQ(gl().glGetUniformLocation(program, "count"), 6);
    EXPECT_EQ(gl().glGetAttribLocation(program, "position"), 0);
    EXPECT_EQ(gl().glGetUniformBlockIndex(program, "Global"), 0u);
    EXPECT_EQ(gl().glGetUniformBlockIndex(program, "Bones"), GL_INVALID_INDEX);
    gl().glUniformBlockBinding(program, 0, 5);
    gl().glGetActiveUniformBlockiv(program, 0, GL_UNIFORM_BLOCK_BINDING, &value);
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(recording.errors().empty());
}

TEST_F(RecordingGlTest, UniformUploadsReadWhatTheUniformTakes) {
    const GLuint program = linkedProgram(recording);
    calls();
    // Three elements from location 3 (lights[1]) fill the array; a count of
    // 5 reads those three only.
    const GLfloat three[12] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};
    gl().glUniform4fv(3, 5, three);
    EXPECT_EQ(calls().back(), "glUniform4fv(3, 5, [1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1])");
    EXPECT_EQ(recording.uniformBytes(program, 3)->size(), 48u);

    // An int uniform set with glUniform1f is refused, as GL refuses it.
    gl().glUniform1f(6, 1.0f);
    EXPECT_EQ(lastError(), GLenum(GL_INVALID_OPERATION));
    recording.clearErrors();
    const GLint one = 3;
    gl().glUniform1iv(6, 1, &one);
    gl().glUniform1i(7, 2);
    gl().glUniform1i(-1, 2);  // ignored, like GL
    EXPECT_TRUE(recording.errors().empty());
    EXPECT_FALSE(recording.uniformBytes(program, -1));
}

TEST_F(RecordingGlTest, UnknownInterfacesGiveEveryNameALocation) {
    const GLuint program = useNewProgram();
    EXPECT_EQ(gl().glGetUniformLocation(program, "a"), 0);
    EXPECT_EQ(gl().glGetUniformLocation(program, "b"), 1);
    EXPECT_EQ(gl().glGetUniformLocation(program, "a"), 0);
    const GLfloat matrix[32] = {};
    gl().glUniformMatrix4fv(1, 2, GL_FALSE, matrix);
    EXPECT_EQ(recording.uniformBytes(program, 1)->size(), 128u);
    EXPECT_TRUE(recording.errors().empty());
}

TEST_F(RecordingGlTest, InstallsAndPutsBackTheTable) {
    GlFunctions table;
    {
        RecordingGl other;
        recording.uninstall();
        other.install(table);
        EXPECT_NE(table.glBindBuffer, nullptr);
        table.glBindBuffer(GL_ARRAY_BUFFER, 0);
        EXPECT_THAT(other.calls(), ElementsAre("glBindBuffer(GL_ARRAY_BUFFER, 0)"));
    }
    EXPECT_EQ(table.glBindBuffer, nullptr);
}

#ifdef KELD_ASAN
// Each of these reads one byte more than the caller's memory holds.
TEST(RecordingGlOverReadTest, ReadsPastTheCallersMemoryAreReported) {
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    auto withGl = [](auto body) {
        return [body] {
            RecordingGl gl30;
            gl30.install();
            body();
        };
    };
    EXPECT_DEATH(withGl([] {
                     GLuint b;
                     gl().glGenBuffers(1, &b);
                     gl().glBindBuffer(GL_ARRAY_BUFFER, b);
                     const Exact data(15);
                     gl().glBufferData(GL_ARRAY_BUFFER, 16, data.data.get(), GL_STATIC_DRAW);
                 })(),
                 "heap-buffer-overflow");
    EXPECT_DEATH(withGl([] {
                     const Exact rows(20);  // 21 needed, see TextureUploadsReadTheRowsOfTheUnpackState
                     gl().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, rows.data.get());
                 })(),
                 "heap-buffer-overflow");
    EXPECT_DEATH(withGl([] {
                     const Exact blocks(15);
                     gl().glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA8_ETC2_EAC, 4, 4, 0, 16,
                                                 blocks.data.get());
                 })(),
                 "heap-buffer-overflow");
    EXPECT_DEATH(withGl([] {
                     useNewProgram();
                     const Exact values(4 * 7);  // 4 vec2 need 8 floats
                     gl().glUniform2fv(0, 4, reinterpret_cast<const GLfloat*>(values.data.get()));
                 })(),
                 "heap-buffer-overflow");
    // A draw whose indices reach past the vertex buffer reads past its storage.
    EXPECT_DEATH(withGl([] {
                     GLuint b[2];
                     gl().glGenBuffers(2, b);
                     gl().glBindBuffer(GL_ARRAY_BUFFER, b[0]);
                     gl().glBufferData(GL_ARRAY_BUFFER, 3 * 8, nullptr, GL_STATIC_DRAW);  // three vec2
                     gl().glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
                     gl().glEnableVertexAttribArray(0);
                     gl().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b[1]);
                     const std::uint16_t indices[] = {0, 1, 3};
                     gl().glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
                     gl().glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
                 })(),
                 "heap-buffer-overflow");
    // Writes through a map stay inside the mapped range.
    EXPECT_DEATH(withGl([] {
                     GLuint b;
                     gl().glGenBuffers(1, &b);
                     gl().glBindBuffer(GL_ARRAY_BUFFER, b);
                     gl().glBufferData(GL_ARRAY_BUFFER, 16, nullptr, GL_STREAM_DRAW);
                     auto* map = static_cast<volatile std::uint8_t*>(
                         gl().glMapBufferRange(GL_ARRAY_BUFFER, 0, 8, GL_MAP_WRITE_BIT));
                     map[8] = 1;
                 })(),
                 "heap-buffer-overflow");
}

TEST_F(RecordingGlTest, ExactMemoryIsEnough) {
    GLuint b[2];
    gl().glGenBuffers(2, b);
    gl().glBindBuffer(GL_ARRAY_BUFFER, b[0]);
    gl().glBufferData(GL_ARRAY_BUFFER, 3 * 8, nullptr, GL_STATIC_DRAW);
    gl().glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl().glEnableVertexAttribArray(0);
    gl().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b[1]);
    const std::uint16_t indices[] = {0, 1, 2};
    gl().glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    gl().glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
    // Client arrays in the default vertex array: vertices 1 and 2 of a
    // 3-vertex array, instanced data for 3 instances at divisor 2.
    gl().glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    const Exact vertices(3 * 8), instanced(2 * 4);
    gl().glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, vertices.data.get());
    gl().glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, instanced.data.get());
    gl().glVertexAttribDivisor(1, 2);
    gl().glEnableVertexAttribArray(1);
    gl().glDrawArraysInstanced(GL_POINTS, 1, 2, 3);
    EXPECT_TRUE(recording.errors().empty());
}
#endif

}  // namespace
}  // namespace keld
