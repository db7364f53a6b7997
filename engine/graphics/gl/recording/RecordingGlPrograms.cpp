// The recording GL's shaders, programs and uniforms. Nothing is compiled: a
// compiler and a linker set by the test decide the outcome and the program's
// interface; without them everything compiles and links, and every name has
// a location.

#include <algorithm>
#include <utility>
#include <cstring>

#include "engine/graphics/gl/recording/RecordingGlState.h"

namespace keld {

namespace {

// How a uniform of `type` is set: the components per element and the call
// family ('f' float vectors, 'i' integers, 'm' matrices, 's' samplers).
struct UniformShape {
    int components;
    char kind;
};

UniformShape shapeOf(GLenum type) {
    switch (type) {
        case GL_FLOAT: return {1, 'f'};
        case GL_FLOAT_VEC2: return {2, 'f'};
        case GL_FLOAT_VEC3: return {3, 'f'};
        case GL_FLOAT_VEC4: return {4, 'f'};
        case GL_INT: return {1, 'i'};
        case GL_INT_VEC2: return {2, 'i'};
        case GL_INT_VEC3: return {3, 'i'};
        case GL_INT_VEC4: return {4, 'i'};
        case GL_BOOL: return {1, 'b'};
        case GL_BOOL_VEC2: return {2, 'b'};
        case GL_BOOL_VEC3: return {3, 'b'};
        case GL_BOOL_VEC4: return {4, 'b'};
        case GL_FLOAT_MAT2: return {4, 'm'};
        case GL_FLOAT_MAT3: return {9, 'm'};
        case GL_FLOAT_MAT4: return {16, 'm'};
        default: return {1, 's'};  // samplers
    }
}

bool accepts(UniformShape shape, int components, char kind) {
    if (shape.components != components) return false;
    if (shape.kind == 'b') return kind == 'f' || kind == 'i';
    if (shape.kind == 's') return kind == 'i';
    return shape.kind == kind;
}

std::string activeName(const RecordingGl::Variable& v) { return v.size > 1 ? v.name + "[0]" : v.name; }

}  // namespace

RecordingGl::State::Program* RecordingGl::State::findProgram(const GlCall& call, GLuint name) {
    if (auto it = programs.find(name); it != programs.end()) return &it->second;
    error(call, shaders.count(name) ? GL_INVALID_OPERATION : GL_INVALID_VALUE, "not a program");
    return nullptr;
}

RecordingGl::State::Shader* RecordingGl::State::findShader(const GlCall& call, GLuint name) {
    if (auto it = shaders.find(name); it != shaders.end()) return &it->second;
    error(call, programs.count(name) ? GL_INVALID_OPERATION : GL_INVALID_VALUE, "not a shader");
    return nullptr;
}

void RecordingGl::State::eraseShaderIfUnused(GLuint name) {
    auto it = shaders.find(name);
    if (it != shaders.end() && it->second.deletePending && it->second.attachments == 0) shaders.erase(it);
}

void RecordingGl::State::eraseProgram(GLuint name) {
    auto it = programs.find(name);
    if (it == programs.end()) return;
    const std::vector<GLuint> attached = it->second.shaders;
    programs.erase(it);
    for (GLuint shader : attached) {
        if (auto s = shaders.find(shader); s != shaders.end()) --s->second.attachments;
        eraseShaderIfUnused(shader);
    }
}

void RecordingGl::State::writeName(GlCall& call, const std::string& text, GLsizei bufSize, GLsizei* length,
                                   GLchar* out, int lengthArgument, int textArgument) {
    const GLsizei n = bufSize > 0 ? std::min(GLsizei(text.size()), bufSize - 1) : 0;
    if (bufSize > 0) {
        std::memcpy(out, text.data(), std::size_t(n));
        out[n] = 0;
    }
    if (length) {
        *length = n;
        call.args[lengthArgument] = "[" + std::to_string(n) + "]";
    }
    call.args[textArgument] = bufSize > 0 ? glQuotedText(std::string(text, 0, std::size_t(n)).c_str()) : "null";
}

// ---- Shaders ------------------------------------------------------------------

GLuint RecordingGl::State::on(GlFn<F::glCreateShader>, GlCall& call, GLenum type) {
    if (type != GL_VERTEX_SHADER && type != GL_FRAGMENT_SHADER)
        return error(call, GL_INVALID_ENUM, "unknown shader type"), 0;
    const GLuint name = nextShaderOrProgram++;
    shaders[name].type = type;
    return name;
}

void RecordingGl::State::on(GlFn<F::glDeleteShader>, GlCall& call, GLuint shader) {
    if (shader == 0) return;
    Shader* s = findShader(call, shader);
    if (!s) return;
    s->deletePending = true;
    eraseShaderIfUnused(shader);
}

void RecordingGl::State::on(GlFn<F::glShaderSource>, GlCall& call, GLuint shader, GLsizei count,
                            const GLchar* const* strings, const GLint* lengths) {
    if (count < 0) return void(error(call, GL_INVALID_VALUE, "negative count"));
    Shader* s = findShader(call, shader);
    if (!s) return;
    std::string text;
    for (GLsizei i = 0; i < count; ++i) {
        if (lengths && lengths[i] >= 0)
            text.append(strings[i], std::size_t(lengths[i]));
        else
            text.append(strings[i]);
    }
    s->source = std::move(text);
    call.args[2] = glBytesText(s->source.data(), std::int64_t(s->source.size()));
    if (lengths) call.args[3] = glNumbersText(lengths, count);
}

void RecordingGl::State::on(GlFn<F::glCompileShader>, GlCall& call, GLuint shader) {
    Shader* s = findShader(call, shader);
    if (!s) return;
    const ShaderResult result = compiler ? compiler(s->type, s->source) : ShaderResult{};
    s->compiled = result.compiled;
    s->log = result.log;
}

void RecordingGl::State::on(GlFn<F::glGetShaderiv>, GlCall& call, GLuint shader, GLenum pname, GLint* value) {
    Shader* s = findShader(call, shader);
    if (!s) return;
    switch (pname) {
        case GL_COMPILE_STATUS: *value = s->compiled; break;
        case GL_DELETE_STATUS: *value = s->deletePending; break;
        case GL_SHADER_TYPE: *value = GLint(s->type); break;
        case GL_INFO_LOG_LENGTH: *value = s->log.empty() ? 0 : GLint(s->log.size() + 1); break;
        case GL_SHADER_SOURCE_LENGTH: *value = s->source.empty() ? 0 : GLint(s->source.size() + 1); break;
        default: return void(error(call, GL_INVALID_ENUM, "unknown parameter"));
    }
    call.args[2] = glNumbersText(value, 1);
}

void RecordingGl::State::on(GlFn<F::glGetShaderInfoLog>, GlCall& call, GLuint shader, GLsizei bufSize,
                            GLsizei* length, GLchar* log) {
    if (bufSize < 0) return void(error(call, GL_INVALID_VALUE, "negative size"));
    if (Shader* s = findShader(call, shader)) writeName(call, s->log, bufSize, length, log, 2, 3);
}

// ---- Programs -----------------------------------------------------------------

GLuint RecordingGl::State::on(GlFn<F::glCreateProgram>, GlCall&) {
    const GLuint name = nextShaderOrProgram++;
    programs[name];
    return name;
}

void RecordingGl::State::on(GlFn<F::glDeleteProgram>, GlCall& call, GLuint name) {
    if (name == 0) return;
    Program* p = findProgram(call, name);
    if (!p) return;
    if (name == program)
        p->deletePending = true;
    else
        eraseProgram(name);
}

void RecordingGl::State::on(GlFn<F::glAttachShader>, GlCall& call, GLuint name, GLuint shader) {
    Program* p = findProgram(call, name);
    Shader* s = p ? findShader(call, shader) : nullptr;
    if (!s) return;
    for (GLuint attached : p->shaders)
        if (attached == shader || shaders[attached].type == s->type)
            return void(error(call, GL_INVALID_OPERATION, "a shader of that type is attached"));
    p->shaders.push_back(shader);
    ++s->attachments;
}

void RecordingGl::State::on(GlFn<F::glDetachShader>, GlCall& call, GLuint name, GLuint shader) {
    Program* p = findProgram(call, name);
    Shader* s = p ? findShader(call, shader) : nullptr;
    if (!s) return;
    auto it = std::find(p->shaders.begin(), p->shaders.end(), shader);
    if (it == p->shaders.end()) return void(error(call, GL_INVALID_OPERATION, "shader is not attached"));
    p->shaders.erase(it);
    --s->attachments;
    eraseShaderIfUnused(shader);
}

void RecordingGl::State::on(GlFn<F::glLinkProgram>, GlCall& call, GLuint name) {
    Program* p = findProgram(call, name);
    if (!p) return;
    const Shader* vertex = nullptr;
    const Shader* fragment = nullptr;
    for (GLuint attached : p->shaders) {
        const Shader& s = shaders[attached];
        (s.type == GL_VERTEX_SHADER ? vertex : fragment) = &s;
    }
    p->uniforms.clear();
    p->interface.reset();
    p->blockBindings.clear();
    if (!vertex || !fragment || !vertex->compiled || !fragment->compiled) {
        p->linked = false;
        p->log = "a vertex or fragment shader is missing or did not compile";
        return;
    }
    p->interface = linker ? linker(vertex->source, fragment->source) : std::nullopt;
    p->linked = !p->interface || p->interface->linked;
    p->log = p->interface ? p->interface->log : "";
    if (p->interface) p->blockBindings.assign(p->interface->blocks.size(), 0);
}

void RecordingGl::State::on(GlFn<F::glUseProgram>, GlCall& call, GLuint name) {
    if (name) {
        Program* p = findProgram(call, name);
        if (!p) return;
        if (!p->linked) return void(error(call, GL_INVALID_OPERATION, "program is not linked"));
    }
    const GLuint previous = std::exchange(program, name);
    if (auto it = programs.find(previous); previous != name && it != programs.end() && it->second.deletePending)
        eraseProgram(previous);
}

void RecordingGl::State::on(GlFn<F::glGetProgramiv>, GlCall& call, GLuint name, GLenum pname, GLint* value) {
    Program* p = findProgram(call, name);
    if (!p) return;
    static const ProgramInterface kNone{};
    const ProgramInterface& in = p->interface ? *p->interface : kNone;
    auto longest = [](const auto& list, auto nameOf) {
        GLint n = 0;
        for (const auto& item : list) n = std::max(n, GLint(nameOf(item).size() + 1));
        return n;
    };
    const bool es3 = version() >= 30;
    switch (pname) {
        case GL_LINK_STATUS: *value = p->linked; break;
        case GL_DELETE_STATUS: *value = p->deletePending; break;
        case GL_INFO_LOG_LENGTH: *value = p->log.empty() ? 0 : GLint(p->log.size() + 1); break;
        case GL_ATTACHED_SHADERS: *value = GLint(p->shaders.size()); break;
        case GL_ACTIVE_UNIFORMS: *value = GLint(in.uniforms.size()); break;
        case GL_ACTIVE_UNIFORM_MAX_LENGTH: *value = longest(in.uniforms, activeName); break;
        case GL_ACTIVE_ATTRIBUTES: *value = GLint(in.attributes.size()); break;
        case GL_ACTIVE_ATTRIBUTE_MAX_LENGTH: *value = longest(in.attributes, activeName); break;
        case GL_ACTIVE_UNIFORM_BLOCKS:
            if (!es3) return void(error(call, GL_INVALID_ENUM, "unknown parameter"));
            *value = GLint(in.blocks.size());
            break;
        case GL_ACTIVE_UNIFORM_BLOCK_MAX_NAME_LENGTH:
            if (!es3) return void(error(call, GL_INVALID_ENUM, "unknown parameter"));
            *value = longest(in.blocks, [](const Block& b) { return b.name; });
            break;
        default: return void(error(call, GL_INVALID_ENUM, "unknown parameter"));
    }
    call.args[2] = glNumbersText(value, 1);
}

void RecordingGl::State::on(GlFn<F::glGetProgramInfoLog>, GlCall& call, GLuint name, GLsizei bufSize,
                            GLsizei* length, GLchar* log) {
    if (bufSize < 0) return void(error(call, GL_INVALID_VALUE, "negative size"));
    if (Program* p = findProgram(call, name)) writeName(call, p->log, bufSize, length, log, 2, 3);
}

void RecordingGl::State::activeVariable(GlCall& call, GLuint name, GLuint index, GLsizei bufSize, GLsizei* length,
                                        GLint* size, GLenum* type, GLchar* text, bool uniforms) {
    Program* p = findProgram(call, name);
    if (!p) return;
    if (bufSize < 0) return void(error(call, GL_INVALID_VALUE, "negative size"));
    const std::vector<Variable>* list = nullptr;
    if (p->interface) list = uniforms ? &p->interface->uniforms : &p->interface->attributes;
    if (!list || index >= list->size()) return void(error(call, GL_INVALID_VALUE, "index past the list"));
    const Variable& v = (*list)[index];
    *size = v.size;
    *type = v.type;
    call.args[4] = "[" + std::to_string(v.size) + "]";
    call.args[5] = "[" + glEnumText(v.type) + "]";
    writeName(call, activeName(v), bufSize, length, text, 3, 6);
}

void RecordingGl::State::on(GlFn<F::glGetActiveUniform>, GlCall& call, GLuint name, GLuint index, GLsizei bufSize,
                            GLsizei* length, GLint* size, GLenum* type, GLchar* text) {
    activeVariable(call, name, index, bufSize, length, size, type, text, true);
}

void RecordingGl::State::on(GlFn<F::glGetActiveAttrib>, GlCall& call, GLuint name, GLuint index, GLsizei bufSize,
                            GLsizei* length, GLint* size, GLenum* type, GLchar* text) {
    activeVariable(call, name, index, bufSize, length, size, type, text, false);
}

const RecordingGl::Block* RecordingGl::State::findBlock(const GlCall& call, GLuint name, GLuint index) {
    Program* p = findProgram(call, name);
    if (!p) return nullptr;
    if (!p->interface || index >= p->interface->blocks.size()) {
        error(call, GL_INVALID_VALUE, "index past the blocks");
        return nullptr;
    }
    return &p->interface->blocks[index];
}

void RecordingGl::State::on(GlFn<F::glGetActiveUniformBlockName>, GlCall& call, GLuint name, GLuint index,
                            GLsizei bufSize, GLsizei* length, GLchar* text) {
    if (bufSize < 0) return void(error(call, GL_INVALID_VALUE, "negative size"));
    if (const Block* block = findBlock(call, name, index)) writeName(call, block->name, bufSize, length, text, 3, 4);
}

void RecordingGl::State::on(GlFn<F::glGetActiveUniformBlockiv>, GlCall& call, GLuint name, GLuint index,
                            GLenum pname, GLint* params) {
    const Block* block = findBlock(call, name, index);
    if (!block) return;
    int count = 1;
    switch (pname) {
        case GL_UNIFORM_BLOCK_BINDING: params[0] = GLint(programs[name].blockBindings[index]); break;
        case GL_UNIFORM_BLOCK_DATA_SIZE: params[0] = block->dataSize; break;
        case GL_UNIFORM_BLOCK_NAME_LENGTH: params[0] = GLint(block->name.size() + 1); break;
        case GL_UNIFORM_BLOCK_ACTIVE_UNIFORMS: params[0] = 0; break;
        case GL_UNIFORM_BLOCK_ACTIVE_UNIFORM_INDICES: count = 0; break;  // blocks list no members here
        case GL_UNIFORM_BLOCK_REFERENCED_BY_VERTEX_SHADER:
        case GL_UNIFORM_BLOCK_REFERENCED_BY_FRAGMENT_SHADER: params[0] = 1; break;
        default: return void(error(call, GL_INVALID_ENUM, "unknown parameter"));
    }
    call.args[3] = glNumbersText(params, count);
}

GLint RecordingGl::State::on(GlFn<F::glGetUniformLocation>, GlCall& call, GLuint name, const GLchar* text) {
    Program* p = findProgram(call, name);
    const std::string wanted = text;
    call.args[1] = glQuotedText(text);
    if (!p) return -1;
    if (!p->linked) return error(call, GL_INVALID_OPERATION, "program is not linked"), -1;
    if (wanted.rfind("gl_", 0) == 0) return -1;
    if (!p->interface) return p->lenientUniforms.find(wanted);
    // "name", "name[0]" and "name[k]" of an array.
    std::string base = wanted;
    GLint element = 0;
    if (const auto open = wanted.find('['); open != std::string::npos && wanted.back() == ']') {
        base = wanted.substr(0, open);
        const std::string digits = wanted.substr(open + 1, wanted.size() - open - 2);
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        element = std::stoi(digits);
    }
    for (const Variable& v : p->interface->uniforms)
        if (v.name == base && element < v.size) return v.location + element;
    return -1;
}

GLint RecordingGl::State::on(GlFn<F::glGetAttribLocation>, GlCall& call, GLuint name, const GLchar* text) {
    Program* p = findProgram(call, name);
    call.args[1] = glQuotedText(text);
    if (!p) return -1;
    if (!p->linked) return error(call, GL_INVALID_OPERATION, "program is not linked"), -1;
    if (!p->interface) return p->lenientAttributes.find(text);
    for (const Variable& v : p->interface->attributes)
        if (v.name == text) return v.location;
    return -1;
}

GLuint RecordingGl::State::on(GlFn<F::glGetUniformBlockIndex>, GlCall& call, GLuint name, const GLchar* text) {
    Program* p = findProgram(call, name);
    call.args[1] = glQuotedText(text);
    if (!p) return GL_INVALID_INDEX;
    if (!p->linked) return error(call, GL_INVALID_OPERATION, "program is not linked"), GL_INVALID_INDEX;
    if (p->interface)
        for (std::size_t i = 0; i < p->interface->blocks.size(); ++i)
            if (p->interface->blocks[i].name == text) return GLuint(i);
    return GL_INVALID_INDEX;
}

void RecordingGl::State::on(GlFn<F::glUniformBlockBinding>, GlCall& call, GLuint name, GLuint index,
                            GLuint binding) {
    Program* p = findProgram(call, name);
    if (!p) return;
    if (index >= p->blockBindings.size()) return void(error(call, GL_INVALID_VALUE, "index past the blocks"));
    if (binding >= uniformBindings.size()) return void(error(call, GL_INVALID_VALUE, "binding past the bindings"));
    p->blockBindings[index] = binding;
}

// ---- Uniforms -----------------------------------------------------------------

void RecordingGl::State::uniform(GlCall& call, GLint location, GLsizei count, int components, char kind,
                                 const void* values, int argument) {
    if (program == 0) return void(error(call, GL_INVALID_OPERATION, "no program in use"));
    if (count < 0) return void(error(call, GL_INVALID_VALUE, "negative count"));
    if (location == -1) return;
    Program& p = programs[program];
    GLsizei elements = count;
    if (p.interface) {
        const Variable* target = nullptr;
        for (const Variable& v : p.interface->uniforms)
            if (location >= v.location && location < v.location + v.size) target = &v;
        if (!target) return void(error(call, GL_INVALID_OPERATION, "no uniform at that location"));
        if (!accepts(shapeOf(target->type), components, kind))
            return void(error(call, GL_INVALID_OPERATION, "call does not fit the uniform's type " +
                                                              glEnumText(target->type)));
        if (count > 1 && target->size == 1)
            return void(error(call, GL_INVALID_OPERATION, "several values for a uniform that is no array"));
        // GL sets, and so reads, no more elements than the array has left.
        elements = std::min(count, target->location + target->size - location);
    } else if (location < 0) {
        return void(error(call, GL_INVALID_OPERATION, "no uniform at that location"));
    }
    const std::int64_t n = std::int64_t(elements) * components;
    const auto* bytes = static_cast<const std::uint8_t*>(values);
    p.uniforms[location].assign(bytes, bytes + n * 4);
    if (argument < 0) return;
    if (kind == 'i')
        call.args[argument] = glNumbersText(static_cast<const GLint*>(values), int(n));
    else
        call.args[argument] = glNumbersText(static_cast<const GLfloat*>(values), int(n));
}

void RecordingGl::State::on(GlFn<F::glUniform1f>, GlCall& call, GLint location, GLfloat value) {
    uniform(call, location, 1, 1, 'f', &value, -1);
}

void RecordingGl::State::on(GlFn<F::glUniform1i>, GlCall& call, GLint location, GLint value) {
    uniform(call, location, 1, 1, 'i', &value, -1);
}

void RecordingGl::State::on(GlFn<F::glUniform1iv>, GlCall& call, GLint location, GLsizei count, const GLint* values) {
    uniform(call, location, count, 1, 'i', values, 2);
}

void RecordingGl::State::on(GlFn<F::glUniform2fv>, GlCall& call, GLint location, GLsizei count,
                            const GLfloat* values) {
    uniform(call, location, count, 2, 'f', values, 2);
}

void RecordingGl::State::on(GlFn<F::glUniform3fv>, GlCall& call, GLint location, GLsizei count,
                            const GLfloat* values) {
    uniform(call, location, count, 3, 'f', values, 2);
}

void RecordingGl::State::on(GlFn<F::glUniform4fv>, GlCall& call, GLint location, GLsizei count,
                            const GLfloat* values) {
    uniform(call, location, count, 4, 'f', values, 2);
}

void RecordingGl::State::on(GlFn<F::glUniformMatrix3fv>, GlCall& call, GLint location, GLsizei count,
                            GLboolean transpose, const GLfloat* values) {
    if (transpose && version() < 30) return void(error(call, GL_INVALID_VALUE, "transpose needs OpenGL ES 3"));
    uniform(call, location, count, 9, 'm', values, 3);
}

void RecordingGl::State::on(GlFn<F::glUniformMatrix4fv>, GlCall& call, GLint location, GLsizei count,
                            GLboolean transpose, const GLfloat* values) {
    if (transpose && version() < 30) return void(error(call, GL_INVALID_VALUE, "transpose needs OpenGL ES 3"));
    uniform(call, location, count, 16, 'm', values, 3);
}

}  // namespace keld
