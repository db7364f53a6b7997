#include "engine/graphics/gl/buffers/KdIndexBuffer_Gl.h"

#include "engine/graphics/gl/buffers/GlBufferStorage.h"
#include "engine/graphics/gl/buffers/KdBuffer_Gl.h"
#include "engine/graphics/gl/objects/KdRenderableObject_Gl.h"

namespace keld {

KdIndexBuffer_Gl::KdIndexBuffer_Gl(uint32_t flags) : KdIndexBuffer(flags), usageHint_(glBufferUsage(flags)) {}

KdIndexBuffer_Gl::~KdIndexBuffer_Gl() { KdIndexBuffer_Gl::release(); }

void KdIndexBuffer_Gl::generateName() {
    if (name_ == 0) gl().glGenBuffers(1, &name_);
}

void KdIndexBuffer_Gl::release() {
    dirty = true;
    // A new name has no storage: the next map must specify it again.
    byteSize = 0;
    if (name_ == 0) return;
    KdRenderableObject_Gl::forgetIndexBufferEverywhere(name_);
    gl().glDeleteBuffers(1, &name_);
    name_ = 0;
}

void KdIndexBuffer_Gl::bindToCurrentRenderable() {
    generateName();
    if (KdRenderableObject_Gl* renderable = KdRenderableObject_Gl::current()) renderable->bindIndexBuffer(name_);
    else gl().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name_);
}

void KdIndexBuffer_Gl::bindToDefaultRenderable() {
    generateName();
    if (KdRenderableObject_Gl* renderable = KdRenderableObject_Gl::defaultRenderable())
        renderable->bindIndexBuffer(name_);
    else gl().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name_);
}

void KdIndexBuffer_Gl::bind() {
    generateName();
    const KdRenderableObject_Gl* renderable = KdRenderableObject_Gl::current();
    if (renderable && renderable->elementBuffer() == name_) return;
    bindToDefaultRenderable();
}

void KdIndexBuffer_Gl::upload(const void* data, uint32_t size) {
    bind();
    if (byteSize != 0) gl().glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(byteSize), nullptr, usageHint_);
    byteSize = size;
    gl().glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size), data, usageHint_);
}

void* KdIndexBuffer_Gl20::map(uint32_t size) {
    bindWithStorageFor(*this, GL_ELEMENT_ARRAY_BUFFER, size);
    return gl().glMapBufferOES(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
}

// Writers between map and unmap may bind another vertex array or index
// buffer: the unmap targets this buffer, not whatever is bound by then.
void KdIndexBuffer_Gl20::unmap() {
    bind();
    gl().glUnmapBufferOES(GL_ELEMENT_ARRAY_BUFFER);
}

void* KdIndexBuffer_Gl30::map(uint32_t size) {
    bindWithStorageFor(*this, GL_ELEMENT_ARRAY_BUFFER, size);
    return gl().glMapBufferRange(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(size),
                                 GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
}

void KdIndexBuffer_Gl30::unmap() {
    bind();
    gl().glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
}

}  // namespace keld
