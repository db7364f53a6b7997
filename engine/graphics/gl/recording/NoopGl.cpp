#include "engine/graphics/gl/recording/NoopGl.h"

#include <algorithm>
#include <cstring>

#include "engine/core/os/Log.h"
#include "engine/graphics/gl/recording/GlThunks.h"

namespace keld {

namespace {

NoopGl* active = nullptr;

}  // namespace

using F = GlFunctionId;

struct NoopGl::State {
    explicit State(const GlDeviceProfile& profile) : answers(profile) {}

    GlProfileAnswers answers;
    GLuint nextBuffer = 1, nextTexture = 1, nextFramebuffer = 1, nextRenderbuffer = 1, nextVertexArray = 1,
           nextShaderOrProgram = 1;
    // Maps hand out this block; it grows to the largest map or buffer, so a
    // steady state allocates nothing.
    std::vector<std::uint8_t> mapped;
    GlLocationsByName uniforms, attributes;

    void* map(std::int64_t size) {
        if (std::int64_t(mapped.size()) < size) mapped.resize(std::size_t(size));
        return mapped.data();
    }
    static void names(GLsizei n, GLuint* out, GLuint& next) {
        for (GLsizei i = 0; i < n; ++i) out[i] = next++;
    }

    const GLubyte* on(GlFn<F::glGetString>, GLenum name) { return answers.string(name); }
    const GLubyte* on(GlFn<F::glGetStringi>, GLenum, GLuint index) { return answers.extension(index); }
    void on(GlFn<F::glGetIntegerv>, GLenum pname, GLint* data) { answers.integers(pname, data); }
    void on(GlFn<F::glGetFloatv>, GLenum pname, GLfloat* data) { answers.floats(pname, data); }
    void on(GlFn<F::glGetIntegeri_v>, GLenum, GLuint, GLint* data) { *data = 0; }
    GLenum on(GlFn<F::glCheckFramebufferStatus>, GLenum) { return answers.profile().framebufferStatus; }

    void on(GlFn<F::glGenBuffers>, GLsizei n, GLuint* out) { names(n, out, nextBuffer); }
    void on(GlFn<F::glGenTextures>, GLsizei n, GLuint* out) { names(n, out, nextTexture); }
    void on(GlFn<F::glGenFramebuffers>, GLsizei n, GLuint* out) { names(n, out, nextFramebuffer); }
    void on(GlFn<F::glGenRenderbuffers>, GLsizei n, GLuint* out) { names(n, out, nextRenderbuffer); }
    void on(GlFn<F::glGenVertexArrays>, GLsizei n, GLuint* out) { names(n, out, nextVertexArray); }
    void on(GlFn<F::glGenVertexArraysOES>, GLsizei n, GLuint* out) { names(n, out, nextVertexArray); }
    GLuint on(GlFn<F::glCreateShader>, GLenum) { return nextShaderOrProgram++; }
    GLuint on(GlFn<F::glCreateProgram>) { return nextShaderOrProgram++; }

    void on(GlFn<F::glBufferData>, GLenum, GLsizeiptr size, const void*, GLenum) { map(size); }
    void* on(GlFn<F::glMapBufferRange>, GLenum, GLintptr, GLsizeiptr length, GLbitfield) { return map(length); }
    void* on(GlFn<F::glMapBufferOES>, GLenum, GLenum) { return mapped.data(); }
    GLboolean on(GlFn<F::glUnmapBuffer>, GLenum) { return GL_TRUE; }
    GLboolean on(GlFn<F::glUnmapBufferOES>, GLenum) { return GL_TRUE; }

    static void status(GLenum pname, GLint* value) {
        *value = pname == GL_COMPILE_STATUS || pname == GL_LINK_STATUS ? GL_TRUE : 0;
    }
    static void emptyLog(GLsizei bufSize, GLsizei* length, GLchar* log) {
        if (bufSize > 0) log[0] = 0;
        if (length) *length = 0;
    }
    void on(GlFn<F::glGetShaderiv>, GLuint, GLenum pname, GLint* value) { status(pname, value); }
    void on(GlFn<F::glGetProgramiv>, GLuint, GLenum pname, GLint* value) { status(pname, value); }
    void on(GlFn<F::glGetShaderInfoLog>, GLuint, GLsizei bufSize, GLsizei* length, GLchar* log) {
        emptyLog(bufSize, length, log);
    }
    void on(GlFn<F::glGetProgramInfoLog>, GLuint, GLsizei bufSize, GLsizei* length, GLchar* log) {
        emptyLog(bufSize, length, log);
    }
    GLint on(GlFn<F::glGetUniformLocation>, GLuint, const GLchar* name) { return uniforms.find(name); }
    GLint on(GlFn<F::glGetAttribLocation>, GLuint, const GLchar* name) { return attributes.find(name); }
    GLuint on(GlFn<F::glGetUniformBlockIndex>, GLuint, const GLchar*) { return GL_INVALID_INDEX; }
};

struct NoopGl::Dispatch {
    template <GlFunctionId Id, class R, class... A>
    static R invoke(A... args) {
        if constexpr (requires(State & state) { state.on(GlFn<Id>{}, std::declval<A>()...); }) {
            return active->state_->on(GlFn<Id>{}, args...);
        } else {
            return R();
        }
    }
};

NoopGl::NoopGl(GlDeviceProfile profile) : state_(std::make_unique<State>(profile)) {}

NoopGl::~NoopGl() { uninstall(); }

void NoopGl::install(GlFunctions& table) {
    fatalAssert(active == nullptr || active == this);
    swap_.install<Dispatch>(table);
    active = this;
}

void NoopGl::uninstall() {
    if (swap_.restore()) active = nullptr;
}

}  // namespace keld
