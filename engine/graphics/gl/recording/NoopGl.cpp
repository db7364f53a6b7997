#include "engine/graphics/gl/recording/NoopGl.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/os/Log.h"
#include "engine/graphics/gl/recording/GlThunks.h"

namespace keld {

namespace {

NoopGl* active = nullptr;

struct VertexInput {
    std::string name;
    GLenum type;
};

GLenum inputType(std::string_view type) {
    static const std::pair<std::string_view, GLenum> kTypes[] = {
        {"float", GL_FLOAT},        {"float2", GL_FLOAT_VEC2}, {"vec2", GL_FLOAT_VEC2},
        {"float3", GL_FLOAT_VEC3},  {"vec3", GL_FLOAT_VEC3},   {"float4", GL_FLOAT_VEC4},
        {"vec4", GL_FLOAT_VEC4},    {"float4x4", GL_FLOAT_MAT4}, {"mat4", GL_FLOAT_MAT4},
        {"int", GL_INT},            {"int4", GL_INT_VEC4},     {"ivec4", GL_INT_VEC4},
        {"uint", GL_UNSIGNED_INT},  {"uchar4", GL_UNSIGNED_INT_VEC4}, {"uvec4", GL_UNSIGNED_INT_VEC4},
    };
    for (const auto& [name, code] : kTypes)
        if (name == type) return code;
    return GL_FLOAT_VEC4;
}

std::string_view nextToken(std::string_view& line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return line = {}, std::string_view();
    line.remove_prefix(start);
    const size_t end = std::min(line.find_first_of(" \t;["), line.size());
    const std::string_view token = line.substr(0, end);
    line.remove_prefix(end);
    return token;
}

// The vertex inputs a vertex shader declares in its vertex stage: lines
// "in <type> <name>;" (or "attribute"), outside blocks for the fragment
// stage. Other conditions count as met; the engine's sources come with
// their key's conditions already resolved.
std::vector<VertexInput> declaredInputs(const std::string& text) {
    std::vector<VertexInput> inputs;
    std::vector<bool> taken;  // one entry per open conditional
    auto live = [&taken] { return std::find(taken.begin(), taken.end(), false) == taken.end(); };
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        std::string_view word = nextToken(line);
        if (word == "#ifdef" || word == "#ifndef") {
            const std::string_view name = nextToken(line);
            const bool fragment = name == "FRAGMENT_SHADER";
            const bool vertex = name == "VERTEX_SHADER";
            bool holds = true;
            if (fragment || vertex) holds = (word == "#ifdef") == vertex;
            taken.push_back(holds);
        } else if (word.substr(0, 3) == "#if") {
            taken.push_back(true);
        } else if (word == "#else") {
            if (!taken.empty()) taken.back() = !taken.back();
        } else if (word == "#endif") {
            if (!taken.empty()) taken.pop_back();
        } else if ((word == "in" || word == "attribute") && live()) {
            std::string_view type = nextToken(line);
            while (type == "lowp" || type == "mediump" || type == "highp" || type == "flat") type = nextToken(line);
            const std::string_view name = nextToken(line);
            if (!name.empty()) inputs.push_back({std::string(name), inputType(type)});
        }
    }
    return inputs;
}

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
    // Vertex shaders' declared inputs, and the inputs of linked programs:
    // what the back end reflects to lay out its vertex streams.
    // Vertex shaders: the inputs their source declares, those of their
    // last compile, and whether they are attached (a deleted shader stays
    // until detached, as on a device).
    struct VertexShader {
        std::vector<VertexInput> source, compiled;
        int attachments = 0;
        bool deletePending = false;
    };
    std::map<GLuint, VertexShader> vertexShaders;
    std::map<GLuint, std::vector<GLuint>> attached;
    std::map<GLuint, std::vector<VertexInput>> programInputs;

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
    GLuint on(GlFn<F::glCreateShader>, GLenum type) {
        const GLuint name = nextShaderOrProgram++;
        if (type == GL_VERTEX_SHADER) vertexShaders[name];
        return name;
    }
    void on(GlFn<F::glShaderSource>, GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
        auto it = vertexShaders.find(shader);
        if (it == vertexShaders.end() || count < 0 || !strings) return;
        std::string text;
        for (GLsizei i = 0; i < count; ++i) {
            if (!strings[i]) continue;
            if (lengths && lengths[i] >= 0) text.append(strings[i], std::size_t(lengths[i]));
            else text.append(strings[i]);
        }
        it->second.source = declaredInputs(text);
    }
    void on(GlFn<F::glCompileShader>, GLuint shader) {
        if (auto it = vertexShaders.find(shader); it != vertexShaders.end()) it->second.compiled = it->second.source;
    }
    void releaseShader(GLuint shader) {
        auto it = vertexShaders.find(shader);
        if (it == vertexShaders.end()) return;
        if (it->second.attachments > 0) --it->second.attachments;
        if (it->second.deletePending && it->second.attachments == 0) vertexShaders.erase(it);
    }
    void on(GlFn<F::glAttachShader>, GLuint program, GLuint shader) {
        attached[program].push_back(shader);
        if (auto it = vertexShaders.find(shader); it != vertexShaders.end()) ++it->second.attachments;
    }
    void on(GlFn<F::glDetachShader>, GLuint program, GLuint shader) {
        auto it = attached.find(program);
        if (it == attached.end()) return;
        auto entry = std::find(it->second.begin(), it->second.end(), shader);
        if (entry == it->second.end()) return;
        it->second.erase(entry);
        releaseShader(shader);
    }
    void on(GlFn<F::glLinkProgram>, GLuint program) {
        std::vector<VertexInput>& inputs = programInputs[program];
        inputs.clear();
        for (GLuint shader : attached[program]) {
            auto it = vertexShaders.find(shader);
            if (it != vertexShaders.end()) inputs.insert(inputs.end(), it->second.compiled.begin(), it->second.compiled.end());
        }
    }
    void on(GlFn<F::glDeleteShader>, GLuint shader) {
        auto it = vertexShaders.find(shader);
        if (it == vertexShaders.end()) return;
        it->second.deletePending = true;
        if (it->second.attachments == 0) vertexShaders.erase(it);
    }
    void on(GlFn<F::glDeleteProgram>, GLuint program) {
        if (auto it = attached.find(program); it != attached.end()) {
            const std::vector<GLuint> shaders = std::move(it->second);
            attached.erase(it);
            for (GLuint shader : shaders) releaseShader(shader);
        }
        programInputs.erase(program);
    }
    const std::vector<VertexInput>* inputsOf(GLuint program) const {
        auto it = programInputs.find(program);
        return it == programInputs.end() ? nullptr : &it->second;
    }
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
    void on(GlFn<F::glGetProgramiv>, GLuint program, GLenum pname, GLint* value) {
        status(pname, value);
        const std::vector<VertexInput>* inputs = inputsOf(program);
        if (!inputs) return;
        if (pname == GL_ACTIVE_ATTRIBUTES) *value = GLint(inputs->size());
        if (pname == GL_ACTIVE_ATTRIBUTE_MAX_LENGTH) {
            for (const VertexInput& input : *inputs) *value = std::max(*value, GLint(input.name.size() + 1));
        }
    }
    void on(GlFn<F::glGetActiveAttrib>, GLuint program, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size,
            GLenum* type, GLchar* name) {
        const std::vector<VertexInput>* inputs = inputsOf(program);
        const VertexInput* input = inputs && index < inputs->size() ? &(*inputs)[index] : nullptr;
        const GLsizei n = input && bufSize > 0 ? std::min(GLsizei(input->name.size()), bufSize - 1) : 0;
        if (bufSize > 0 && name) {
            if (input) std::memcpy(name, input->name.data(), std::size_t(n));
            name[n] = 0;
        }
        if (length) *length = n;
        if (size) *size = input ? 1 : 0;
        if (type) *type = input ? input->type : 0;
    }
    void on(GlFn<F::glGetShaderInfoLog>, GLuint, GLsizei bufSize, GLsizei* length, GLchar* log) {
        emptyLog(bufSize, length, log);
    }
    void on(GlFn<F::glGetProgramInfoLog>, GLuint, GLsizei bufSize, GLsizei* length, GLchar* log) {
        emptyLog(bufSize, length, log);
    }
    GLint on(GlFn<F::glGetUniformLocation>, GLuint, const GLchar* name) { return uniforms.find(name); }
    GLint on(GlFn<F::glGetAttribLocation>, GLuint program, const GLchar* name) {
        const std::vector<VertexInput>* inputs = inputsOf(program);
        if (!inputs || inputs->empty()) return attributes.find(name);
        for (std::size_t i = 0; i < inputs->size(); ++i)
            if ((*inputs)[i].name == name) return GLint(i);
        return -1;
    }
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
