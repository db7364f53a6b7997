#pragma once
// The recording GL's objects and the handlers of the calls that change or
// read them, one overload of on() per function (RecordingGl.cpp dispatches).
// Calls without a handler are only logged.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/gl/recording/GlCallText.h"
#include "engine/graphics/gl/recording/GlImageLayout.h"
#include "engine/graphics/gl/recording/GlThunks.h"
#include "engine/graphics/gl/recording/RecordingGl.h"

namespace keld {

// One call being recorded: its arguments' text (pointer arguments are filled
// in by the handler) and its result's text.
struct GlCall {
    explicit GlCall(GlFunctionId id) : id(id) {}
    GlFunctionId id;
    std::array<std::string, 12> args;
    int argCount = 0;
    std::string result;  // after " -> "
    std::string after;   // appended to the line (what an unmap wrote)
};

using F = GlFunctionId;

struct RecordingGl::State {
    explicit State(const GlDeviceProfile& profile);

    // ---- Objects ----------------------------------------------------------
    struct Buffer {
        std::unique_ptr<std::uint8_t[]> data;  // exactly `size` bytes
        std::int64_t size = 0;
        GLenum usage = GL_STATIC_DRAW;
        std::unique_ptr<std::uint8_t[]> map;  // exactly `mapLength` bytes
        std::int64_t mapOffset = 0, mapLength = 0;
        GLbitfield mapAccess = 0;
        bool mapped = false;
    };
    struct IndexedBinding {
        GLuint buffer = 0;
        GLintptr offset = 0;
        GLsizeiptr size = 0;
    };
    struct Attribute {
        bool enabled = false;
        GLint size = 4;
        GLenum type = GL_FLOAT;
        bool normalized = false, integer = false;
        GLsizei stride = 0;
        const void* pointer = nullptr;  // offset when `buffer` is not 0
        GLuint buffer = 0;
        GLuint divisor = 0;
    };
    struct VertexArray {
        std::vector<Attribute> attributes;
        GLuint elementBuffer = 0;
    };
    struct Texture {
        GLenum target = 0;  // set by the first bind
        bool immutable = false;
        std::map<std::pair<GLenum, GLint>, TextureImage> images;  // (target or face, level)
        std::map<GLenum, double> parameters;
    };
    struct Attachment {
        GLenum kind = 0;  // GL_TEXTURE or GL_RENDERBUFFER
        GLuint name = 0;
    };
    struct Framebuffer {
        std::map<GLenum, Attachment> attachments;
    };
    struct Renderbuffer {
        GLenum format = 0;
        GLsizei width = 0, height = 0, samples = 0;
    };
    struct Shader {
        GLenum type = 0;
        std::string source;
        bool compiled = false;
        std::string log;
        int attachments = 0;
        bool deletePending = false;
    };
    struct Program {
        std::vector<GLuint> shaders;
        bool linked = false;
        std::string log;
        std::optional<ProgramInterface> interface;  // empty: unknown (lenient)
        std::vector<GLuint> blockBindings;
        std::map<GLint, std::vector<std::uint8_t>> uniforms;
        GlLocationsByName lenientUniforms, lenientAttributes;
        bool deletePending = false;
    };

    GlProfileAnswers answers;
    std::vector<std::string> calls;
    bool logging = true;
    std::vector<Error> errors;
    GLenum pendingError = GL_NO_ERROR;
    GLDEBUGPROCKHR debugCallback = nullptr;
    const void* debugUserParam = nullptr;
    ShaderCompiler compiler;
    ProgramLinker linker;

    GLuint nextBuffer = 1, nextTexture = 1, nextFramebuffer = 1, nextRenderbuffer = 1, nextVertexArray = 1,
           nextShaderOrProgram = 1;
    std::map<GLuint, Buffer> buffers;
    std::map<GLenum, GLuint> bufferBindings;  // every target but GL_ELEMENT_ARRAY_BUFFER
    std::vector<IndexedBinding> uniformBindings;
    std::map<GLuint, VertexArray> vertexArrays;  // 0 is the default one
    GLuint vertexArray = 0;
    std::map<GLuint, Texture> textures;
    std::map<std::pair<GLuint, GLenum>, GLuint> textureBindings;  // (unit, target)
    GLuint activeUnit = 0;
    GlPixelStore pack, unpack;
    std::map<GLuint, Framebuffer> framebuffers;
    GLuint drawFramebuffer = 0, readFramebuffer = 0;
    GLenum readBuffer = GL_BACK;
    std::map<GLuint, Renderbuffer> renderbuffers;
    GLuint renderbuffer = 0;
    std::map<GLuint, Shader> shaders;
    std::map<GLuint, Program> programs;
    GLuint program = 0;
    std::set<GLenum> enabled;
    std::array<GLint, 4> viewport{0, 0, 0, 0}, scissor{0, 0, 0, 0};
    std::array<GLfloat, 4> clearColor{0, 0, 0, 0};
    std::array<bool, 4> colorMask{true, true, true, true};
    bool depthMask = true;
    GLuint stencilMask = ~0u;
    std::vector<Clear> clears;
    std::array<GLfloat, 2> depthRange{0, 1};
    GLfloat lineWidth = 1;
    std::uint32_t fetched = 0;  // what draws read, so the reads are not optimised away

    // ---- Helpers ----------------------------------------------------------
    int limit(GLenum pname, int fallback) const;
    int version() const { return answers.profile().version; }
    bool available(GlCall& call);
    // Records a GL error; false, so handlers can `return error(...)`.
    bool error(const GlCall& call, GLenum code, const std::string& why);
    void record(GlCall& call);

    Buffer* boundBuffer(GLenum target);
    GLuint boundBufferName(GLenum target) const;
    VertexArray& currentVertexArray() { return vertexArrays[vertexArray]; }
    bool validBufferTarget(GLenum target) const;
    void deleteBuffer(GLuint name);
    // Unmaps a buffer, writing back what the map held; the text of the bytes.
    std::string unmap(Buffer& buffer);
    bool anyBoundBufferMapped() const;
    void fetchVertices(GLint first, GLsizei count, const std::vector<GLuint>* indices, GLsizei instances);
    void drawElements(GlCall& call, GLenum mode, GLsizei count, GLenum type, const void* indices,
                      GLsizei instances);

    Texture* boundTexture(GLenum target);  // a cube face selects the cube map
    // Reads an image the caller hands over (client memory or the unpack
    // buffer); its text, or nothing when GL would refuse the read.
    // Where an upload's bytes start: in the unpack buffer when one is bound
    // (ES 3; `data` is then an offset), else at `data`. `refused` after the
    // error GL gives for an image past the buffer's end.
    const std::uint8_t* unpackSource(const GlCall& call, const void* data, std::int64_t end, bool& refused);
    std::optional<std::string> readImage(const GlCall& call, const void* data, int width, int height, int depth,
                                         int pixelBytes, std::uint32_t& hash);
    std::optional<std::string> readCompressed(const GlCall& call, const void* data, GLsizei size,
                                              std::uint32_t& hash);
    bool checkImageSize(const GlCall& call, GLenum target, GLint level, GLsizei width, GLsizei height,
                        GLsizei depth);
    void storeImage(GLenum target, GLint level, const TextureImage& image);
    // depth 0: a 2D region.
    void subImage(GlCall& call, GLenum target, GLint level, GLint x, GLint y, GLint z, GLsizei width,
                  GLsizei height, GLsizei depth, GLenum format, GLenum type, const void* data, GLsizei size,
                  bool compressed);
    void storage(GlCall& call, GLenum target, GLsizei levels, GLenum internalFormat, GLsizei width,
                 GLsizei height, GLsizei depth);
    bool validFramebufferTarget(GLenum target) const;
    Framebuffer* boundFramebuffer(GLenum target, GLuint* name = nullptr);
    void attach(GlCall& call, GLenum target, GLenum attachment, GLenum kind, GLuint name);
    void forgetAttachments(GLenum kind, GLuint name);
    void attachmentList(GlCall& call, int argument, GLsizei count, const GLenum* attachments);

    Program* findProgram(const GlCall& call, GLuint name);
    Shader* findShader(const GlCall& call, GLuint name);
    void eraseShaderIfUnused(GLuint name);
    void uniform(GlCall& call, GLint location, GLsizei count, int components, char kind, const void* values,
                 int argument);
    // Writes `text` the way GL writes names and logs: at most bufSize - 1
    // characters and a terminating zero, and the count into `length`.
    void writeName(GlCall& call, const std::string& text, GLsizei bufSize, GLsizei* length, GLchar* out,
                   int lengthArgument, int textArgument);
    void eraseProgram(GLuint name);
    void activeVariable(GlCall& call, GLuint program, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size,
                        GLenum* type, GLchar* name, bool uniforms);
    const Block* findBlock(const GlCall& call, GLuint program, GLuint index);
    template <class Names>
    void generate(GlCall& call, GLsizei n, GLuint* names, GLuint& next, Names& objects);
    template <class Erase>
    void deleteNames(GlCall& call, GLsizei n, const GLuint* names, Erase&& erase);
    int stateIntegers(GLenum pname, GLint* out) const;

    // ---- Handlers ---------------------------------------------------------
    // State and queries (RecordingGl.cpp)
    void on(GlFn<F::glEnable>, GlCall&, GLenum cap);
    void on(GlFn<F::glDisable>, GlCall&, GLenum cap);
    void on(GlFn<F::glViewport>, GlCall&, GLint x, GLint y, GLsizei width, GLsizei height);
    void on(GlFn<F::glScissor>, GlCall&, GLint x, GLint y, GLsizei width, GLsizei height);
    void on(GlFn<F::glClearColor>, GlCall&, GLfloat r, GLfloat g, GLfloat b, GLfloat a);
    void on(GlFn<F::glColorMask>, GlCall&, GLboolean r, GLboolean g, GLboolean b, GLboolean a);
    void on(GlFn<F::glDepthMask>, GlCall&, GLboolean flag);
    void on(GlFn<F::glStencilMask>, GlCall&, GLuint mask);
    void on(GlFn<F::glClear>, GlCall&, GLbitfield mask);
    void on(GlFn<F::glDepthRangef>, GlCall&, GLfloat nearValue, GLfloat farValue);
    void on(GlFn<F::glLineWidth>, GlCall&, GLfloat width);
    GLenum on(GlFn<F::glGetError>, GlCall&);
    const GLubyte* on(GlFn<F::glGetString>, GlCall&, GLenum name);
    const GLubyte* on(GlFn<F::glGetStringi>, GlCall&, GLenum name, GLuint index);
    void on(GlFn<F::glGetIntegerv>, GlCall&, GLenum pname, GLint* data);
    void on(GlFn<F::glGetFloatv>, GlCall&, GLenum pname, GLfloat* data);
    void on(GlFn<F::glGetIntegeri_v>, GlCall&, GLenum target, GLuint index, GLint* data);
    void on(GlFn<F::glDebugMessageCallbackKHR>, GlCall&, GLDEBUGPROCKHR callback, const void* userParam);
    void on(GlFn<F::glDebugMessageControlKHR>, GlCall&, GLenum source, GLenum type, GLenum severity, GLsizei count,
            const GLuint* ids, GLboolean enabled);

    // Buffers, vertex arrays and draws (RecordingGlBuffers.cpp)
    void on(GlFn<F::glGenBuffers>, GlCall&, GLsizei n, GLuint* names);
    void on(GlFn<F::glDeleteBuffers>, GlCall&, GLsizei n, const GLuint* names);
    void on(GlFn<F::glBindBuffer>, GlCall&, GLenum target, GLuint buffer);
    void on(GlFn<F::glBindBufferRange>, GlCall&, GLenum target, GLuint index, GLuint buffer, GLintptr offset,
            GLsizeiptr size);
    void on(GlFn<F::glBufferData>, GlCall&, GLenum target, GLsizeiptr size, const void* data, GLenum usage);
    void on(GlFn<F::glBufferSubData>, GlCall&, GLenum target, GLintptr offset, GLsizeiptr size, const void* data);
    void* on(GlFn<F::glMapBufferRange>, GlCall&, GLenum target, GLintptr offset, GLsizeiptr length,
             GLbitfield access);
    void* on(GlFn<F::glMapBufferOES>, GlCall&, GLenum target, GLenum access);
    GLboolean on(GlFn<F::glUnmapBuffer>, GlCall&, GLenum target);
    GLboolean on(GlFn<F::glUnmapBufferOES>, GlCall&, GLenum target);
    void on(GlFn<F::glGenVertexArrays>, GlCall&, GLsizei n, GLuint* names);
    void on(GlFn<F::glGenVertexArraysOES>, GlCall&, GLsizei n, GLuint* names);
    void on(GlFn<F::glDeleteVertexArrays>, GlCall&, GLsizei n, const GLuint* names);
    void on(GlFn<F::glDeleteVertexArraysOES>, GlCall&, GLsizei n, const GLuint* names);
    void on(GlFn<F::glBindVertexArray>, GlCall&, GLuint name);
    void on(GlFn<F::glBindVertexArrayOES>, GlCall&, GLuint name);
    void on(GlFn<F::glEnableVertexAttribArray>, GlCall&, GLuint index);
    void on(GlFn<F::glDisableVertexAttribArray>, GlCall&, GLuint index);
    void on(GlFn<F::glVertexAttribPointer>, GlCall&, GLuint index, GLint size, GLenum type, GLboolean normalized,
            GLsizei stride, const void* pointer);
    void on(GlFn<F::glVertexAttribIPointer>, GlCall&, GLuint index, GLint size, GLenum type, GLsizei stride,
            const void* pointer);
    void on(GlFn<F::glVertexAttribDivisor>, GlCall&, GLuint index, GLuint divisor);
    void on(GlFn<F::glDrawArrays>, GlCall&, GLenum mode, GLint first, GLsizei count);
    void on(GlFn<F::glDrawArraysInstanced>, GlCall&, GLenum mode, GLint first, GLsizei count, GLsizei instances);
    void on(GlFn<F::glDrawElements>, GlCall&, GLenum mode, GLsizei count, GLenum type, const void* indices);
    void on(GlFn<F::glDrawElementsInstanced>, GlCall&, GLenum mode, GLsizei count, GLenum type, const void* indices,
            GLsizei instances);

    // Textures, framebuffers and render buffers (RecordingGlTextures.cpp)
    void on(GlFn<F::glGenTextures>, GlCall&, GLsizei n, GLuint* names);
    void on(GlFn<F::glDeleteTextures>, GlCall&, GLsizei n, const GLuint* names);
    void on(GlFn<F::glActiveTexture>, GlCall&, GLenum unit);
    void on(GlFn<F::glBindTexture>, GlCall&, GLenum target, GLuint texture);
    void on(GlFn<F::glPixelStorei>, GlCall&, GLenum pname, GLint param);
    void on(GlFn<F::glTexParameteri>, GlCall&, GLenum target, GLenum pname, GLint param);
    void on(GlFn<F::glTexParameterf>, GlCall&, GLenum target, GLenum pname, GLfloat param);
    void on(GlFn<F::glTexImage2D>, GlCall&, GLenum target, GLint level, GLint internalFormat, GLsizei width,
            GLsizei height, GLint border, GLenum format, GLenum type, const void* data);
    void on(GlFn<F::glTexSubImage2D>, GlCall&, GLenum target, GLint level, GLint x, GLint y, GLsizei width,
            GLsizei height, GLenum format, GLenum type, const void* data);
    void on(GlFn<F::glTexSubImage3D>, GlCall&, GLenum target, GLint level, GLint x, GLint y, GLint z,
            GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type, const void* data);
    void on(GlFn<F::glCompressedTexImage2D>, GlCall&, GLenum target, GLint level, GLenum internalFormat,
            GLsizei width, GLsizei height, GLint border, GLsizei size, const void* data);
    void on(GlFn<F::glCompressedTexSubImage2D>, GlCall&, GLenum target, GLint level, GLint x, GLint y,
            GLsizei width, GLsizei height, GLenum format, GLsizei size, const void* data);
    void on(GlFn<F::glCompressedTexSubImage3D>, GlCall&, GLenum target, GLint level, GLint x, GLint y, GLint z,
            GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLsizei size, const void* data);
    void on(GlFn<F::glTexStorage2D>, GlCall&, GLenum target, GLsizei levels, GLenum internalFormat, GLsizei width,
            GLsizei height);
    void on(GlFn<F::glTexStorage3D>, GlCall&, GLenum target, GLsizei levels, GLenum internalFormat, GLsizei width,
            GLsizei height, GLsizei depth);
    void on(GlFn<F::glReadPixels>, GlCall&, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
            GLenum type, void* data);
    void on(GlFn<F::glGenFramebuffers>, GlCall&, GLsizei n, GLuint* names);
    void on(GlFn<F::glDeleteFramebuffers>, GlCall&, GLsizei n, const GLuint* names);
    void on(GlFn<F::glBindFramebuffer>, GlCall&, GLenum target, GLuint framebuffer);
    void on(GlFn<F::glFramebufferTexture2D>, GlCall&, GLenum target, GLenum attachment, GLenum textarget,
            GLuint texture, GLint level);
    void on(GlFn<F::glFramebufferRenderbuffer>, GlCall&, GLenum target, GLenum attachment, GLenum rbTarget,
            GLuint renderbuffer);
    GLenum on(GlFn<F::glCheckFramebufferStatus>, GlCall&, GLenum target);
    void on(GlFn<F::glDrawBuffers>, GlCall&, GLsizei n, const GLenum* buffers);
    void on(GlFn<F::glInvalidateFramebuffer>, GlCall&, GLenum target, GLsizei n, const GLenum* attachments);
    void on(GlFn<F::glDiscardFramebufferEXT>, GlCall&, GLenum target, GLsizei n, const GLenum* attachments);
    void on(GlFn<F::glReadBuffer>, GlCall&, GLenum source);
    void on(GlFn<F::glGenRenderbuffers>, GlCall&, GLsizei n, GLuint* names);
    void on(GlFn<F::glDeleteRenderbuffers>, GlCall&, GLsizei n, const GLuint* names);
    void on(GlFn<F::glBindRenderbuffer>, GlCall&, GLenum target, GLuint renderbuffer);
    void on(GlFn<F::glRenderbufferStorage>, GlCall&, GLenum target, GLenum format, GLsizei width, GLsizei height);
    void on(GlFn<F::glRenderbufferStorageMultisample>, GlCall&, GLenum target, GLsizei samples, GLenum format,
            GLsizei width, GLsizei height);

    // Shaders, programs and uniforms (RecordingGlPrograms.cpp)
    GLuint on(GlFn<F::glCreateShader>, GlCall&, GLenum type);
    void on(GlFn<F::glDeleteShader>, GlCall&, GLuint shader);
    void on(GlFn<F::glShaderSource>, GlCall&, GLuint shader, GLsizei count, const GLchar* const* strings,
            const GLint* lengths);
    void on(GlFn<F::glCompileShader>, GlCall&, GLuint shader);
    void on(GlFn<F::glGetShaderiv>, GlCall&, GLuint shader, GLenum pname, GLint* value);
    void on(GlFn<F::glGetShaderInfoLog>, GlCall&, GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* log);
    GLuint on(GlFn<F::glCreateProgram>, GlCall&);
    void on(GlFn<F::glDeleteProgram>, GlCall&, GLuint program);
    void on(GlFn<F::glAttachShader>, GlCall&, GLuint program, GLuint shader);
    void on(GlFn<F::glDetachShader>, GlCall&, GLuint program, GLuint shader);
    void on(GlFn<F::glLinkProgram>, GlCall&, GLuint program);
    void on(GlFn<F::glUseProgram>, GlCall&, GLuint program);
    void on(GlFn<F::glGetProgramiv>, GlCall&, GLuint program, GLenum pname, GLint* value);
    void on(GlFn<F::glGetProgramInfoLog>, GlCall&, GLuint program, GLsizei bufSize, GLsizei* length, GLchar* log);
    void on(GlFn<F::glGetActiveUniform>, GlCall&, GLuint program, GLuint index, GLsizei bufSize, GLsizei* length,
            GLint* size, GLenum* type, GLchar* name);
    void on(GlFn<F::glGetActiveAttrib>, GlCall&, GLuint program, GLuint index, GLsizei bufSize, GLsizei* length,
            GLint* size, GLenum* type, GLchar* name);
    void on(GlFn<F::glGetActiveUniformBlockName>, GlCall&, GLuint program, GLuint index, GLsizei bufSize,
            GLsizei* length, GLchar* name);
    void on(GlFn<F::glGetActiveUniformBlockiv>, GlCall&, GLuint program, GLuint index, GLenum pname, GLint* params);
    GLint on(GlFn<F::glGetUniformLocation>, GlCall&, GLuint program, const GLchar* name);
    GLint on(GlFn<F::glGetAttribLocation>, GlCall&, GLuint program, const GLchar* name);
    GLuint on(GlFn<F::glGetUniformBlockIndex>, GlCall&, GLuint program, const GLchar* name);
    void on(GlFn<F::glUniformBlockBinding>, GlCall&, GLuint program, GLuint index, GLuint binding);
    void on(GlFn<F::glUniform1f>, GlCall&, GLint location, GLfloat value);
    void on(GlFn<F::glUniform1i>, GlCall&, GLint location, GLint value);
    void on(GlFn<F::glUniform1iv>, GlCall&, GLint location, GLsizei count, const GLint* values);
    void on(GlFn<F::glUniform2fv>, GlCall&, GLint location, GLsizei count, const GLfloat* values);
    void on(GlFn<F::glUniform3fv>, GlCall&, GLint location, GLsizei count, const GLfloat* values);
    void on(GlFn<F::glUniform4fv>, GlCall&, GLint location, GLsizei count, const GLfloat* values);
    void on(GlFn<F::glUniformMatrix3fv>, GlCall&, GLint location, GLsizei count, GLboolean transpose,
            const GLfloat* values);
    void on(GlFn<F::glUniformMatrix4fv>, GlCall&, GLint location, GLsizei count, GLboolean transpose,
            const GLfloat* values);
};

// "[1, 2]" for short lists of numbers, a hash of their bytes for long ones.
std::string glNumbersText(const GLint* values, int count);
std::string glNumbersText(const GLfloat* values, int count);
std::string glNamesText(const GLuint* names, int count);

// glDelete*: reads the n names and hands each one other than 0 to `erase`.
template <class Erase>
void RecordingGl::State::deleteNames(GlCall& call, GLsizei n, const GLuint* names, Erase&& erase) {
    if (n < 0) {
        error(call, GL_INVALID_VALUE, "negative count");
        return;
    }
    call.args[1] = glNamesText(names, n);
    for (GLsizei i = 0; i < n; ++i)
        if (names[i] != 0) erase(names[i]);
}

template <class Names>
void RecordingGl::State::generate(GlCall& call, GLsizei n, GLuint* names, GLuint& next, Names& objects) {
    if (n < 0) {
        error(call, GL_INVALID_VALUE, "negative count");
        return;
    }
    for (GLsizei i = 0; i < n; ++i) {
        names[i] = next++;
        objects[names[i]];
    }
    call.args[1] = glNamesText(names, n);
}

}  // namespace keld
