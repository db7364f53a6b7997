#pragma once
// The GL uniform linkers: one class per uniform shape. setValue compares the
// value with the linker's cached copy and uploads only on a difference
// (bit for bit: -0.0 after 0.0 is uploaded), then keeps the compared bytes.
// The program must be in use. The scalar float and sampler linkers compare
// the first element only; the others compare count elements.

#include <cstdint>
#include <cstring>

#include "engine/graphics/gl/GlFunctions.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"

namespace keld {

template <class Upload, uint32_t kElementBytes, bool kFirstElementOnly>
class GlUniformLinker : public KdShaderUniformLinker {
public:
    void setValue(const void* value, bool, bool) final {
        if (!value || elementCount <= 0) return;
        const uint32_t bytes = kFirstElementOnly ? kElementBytes : kElementBytes * uint32_t(elementCount);
        uint8_t* cache = valueCache();
        const bool cached = cache && valueCacheSize() >= bytes;
        if (cached && std::memcmp(cache, value, bytes) == 0) return;
        Upload::upload(location, elementCount, value);
        if (cached) std::memcpy(cache, value, bytes);
    }
};

namespace gl_uniform_upload {

inline float firstFloat(const void* value) {
    float f;
    std::memcpy(&f, value, sizeof f);
    return f;
}

inline GLint firstInt(const void* value) {
    GLint i;
    std::memcpy(&i, value, sizeof i);
    return i;
}

struct Float {
    static void upload(GLint location, GLsizei, const void* v) { gl().glUniform1f(location, firstFloat(v)); }
};
struct Int {
    static void upload(GLint location, GLsizei count, const void* v) {
        gl().glUniform1iv(location, count, static_cast<const GLint*>(v));
    }
};
struct Sampler2d {
    static void upload(GLint location, GLsizei, const void* v) { gl().glUniform1i(location, firstInt(v)); }
};
struct Vec2 {
    static void upload(GLint location, GLsizei count, const void* v) {
        gl().glUniform2fv(location, count, static_cast<const GLfloat*>(v));
    }
};
struct Vec3 {
    static void upload(GLint location, GLsizei count, const void* v) {
        gl().glUniform3fv(location, count, static_cast<const GLfloat*>(v));
    }
};
struct Vec4 {
    static void upload(GLint location, GLsizei count, const void* v) {
        gl().glUniform4fv(location, count, static_cast<const GLfloat*>(v));
    }
};
struct Matrix3 {
    static void upload(GLint location, GLsizei count, const void* v) {
        gl().glUniformMatrix3fv(location, count, GL_FALSE, static_cast<const GLfloat*>(v));
    }
};
struct Matrix4 {
    static void upload(GLint location, GLsizei count, const void* v) {
        gl().glUniformMatrix4fv(location, count, GL_FALSE, static_cast<const GLfloat*>(v));
    }
};

}  // namespace gl_uniform_upload

// glUniform1f of the first value.
class KdShaderUniformLinker_Gl_Float final : public GlUniformLinker<gl_uniform_upload::Float, 4, true> {};
// glUniform1iv of count integers (GL refuses glUniform1f for an int uniform).
class KdShaderUniformLinker_Gl_Int final : public GlUniformLinker<gl_uniform_upload::Int, 4, false> {};
// glUniform1i of the first value.
class KdShaderUniformLinker_Gl_Sampler2d final : public GlUniformLinker<gl_uniform_upload::Sampler2d, 4, true> {};
class KdShaderUniformLinker_Gl_Vec2 final : public GlUniformLinker<gl_uniform_upload::Vec2, 8, false> {};
class KdShaderUniformLinker_Gl_Vec3 final : public GlUniformLinker<gl_uniform_upload::Vec3, 12, false> {};
class KdShaderUniformLinker_Gl_Vec4 final : public GlUniformLinker<gl_uniform_upload::Vec4, 16, false> {};
class KdShaderUniformLinker_Gl_Matrix3 final : public GlUniformLinker<gl_uniform_upload::Matrix3, 36, false> {};
class KdShaderUniformLinker_Gl_Matrix4 final : public GlUniformLinker<gl_uniform_upload::Matrix4, 64, false> {};

}  // namespace keld
