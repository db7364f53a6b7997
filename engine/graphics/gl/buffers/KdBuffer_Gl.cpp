#include "engine/graphics/gl/buffers/KdBuffer_Gl.h"

#include "engine/graphics/gl/buffers/GlBufferStorage.h"
#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"
#include "engine/graphics/gl/objects/KdRenderableObject_Gl.h"

namespace keld {

namespace {

constexpr GLbitfield kStreamMapAccess = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT;

}  // namespace

GLenum glBufferUsage(uint32_t flags) {
    if (flags & 4) return GL_STREAM_DRAW;
    return (flags & 1) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
}

GLenum glMappedBufferUsage(uint32_t flags) {
    if (!(flags & 1)) return GL_STATIC_DRAW;
    return (flags & 4) ? GL_STREAM_DRAW : GL_DYNAMIC_DRAW;
}

KdBuffer_Gl::KdBuffer_Gl(uint32_t flags) : KdBuffer(flags), usageHint_(glBufferUsage(flags)) {}

KdBuffer_Gl::~KdBuffer_Gl() {
    if (GraphicsDriver_Gl::boundArrayBuffer == this) GraphicsDriver_Gl::boundArrayBuffer = nullptr;
    if (name_ == 0) return;
    KdRenderableObject_Gl::forgetVertexBufferEverywhere(name_);
    gl().glDeleteBuffers(1, &name_);
}

void KdBuffer_Gl::generateName() {
    if (name_ == 0) gl().glGenBuffers(1, &name_);
}

void KdBuffer_Gl::bind() {
    if (GraphicsDriver_Gl::boundArrayBuffer == this) return;
    GraphicsDriver_Gl::boundArrayBuffer = this;
    gl().glBindBuffer(GL_ARRAY_BUFFER, name_);
}

void KdBuffer_Gl::upload(uint32_t size, const void* data) {
    byteSize = size;
    generateName();
    bind();
    gl().glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size), data, usageHint_);
}

void* KdBuffer_Gl::mapWithUsage(uint32_t flags, uint32_t size) {
    if (flags != usage) {
        usage = flags;
        usageHint_ = glMappedBufferUsage(flags);
    }
    return map(size);
}

void* KdBuffer_Gl2::map(uint32_t size) {
    generateName();
    if (!bindWithStorageFor(*this, GL_ARRAY_BUFFER, size) && byteSize >= 1 && discardOnMap)
        gl().glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(byteSize), nullptr, usageHint_);
    mapped = gl().glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
    return mapped;
}

void KdBuffer_Gl2::unmap() {
    bind();
    gl().glUnmapBufferOES(GL_ARRAY_BUFFER);
    mapped = nullptr;
}

void* KdBuffer_Gl3::map(uint32_t size) {
    generateName();
    bindWithStorageFor(*this, GL_ARRAY_BUFFER, size);
    // The stored size, which stays the larger one when the policy keeps it.
    mapped = gl().glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(byteSize), kStreamMapAccess);
    return mapped;
}

void KdBuffer_Gl3::unmap() {
    bind();
    gl().glUnmapBuffer(GL_ARRAY_BUFFER);
    mapped = nullptr;
}

}  // namespace keld
