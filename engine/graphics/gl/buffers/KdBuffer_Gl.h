#pragma once
// GL vertex buffers. The GL buffer is made by the first upload or map, never
// by the constructor. Binds go through GraphicsDriver_Gl::boundArrayBuffer,
// so a buffer already bound to GL_ARRAY_BUFFER is not bound again. Maps are
// write-only; the size policy alone decides when storage is specified again.

#include <cstdint>

#include "engine/graphics/gl/GlFunctions.h"
#include "engine/graphics/objects/KdBuffer.h"

namespace keld {

// The usage hint of vertex and index buffers from their creation flags:
// bit 2 STREAM, else bit 0 DYNAMIC, else STATIC.
GLenum glBufferUsage(uint32_t flags);
// The narrower rule of KdBuffer::mapWithUsage: bit 0 clear STATIC (even with
// bit 2), bits 0 and 2 STREAM, bit 0 alone DYNAMIC.
GLenum glMappedBufferUsage(uint32_t flags);

class KdBuffer_Gl : public KdBuffer {
public:
    // The bound array buffer forgets it, every renderable forgets its name,
    // and the GL buffer is deleted.
    ~KdBuffer_Gl() override;

    bool isCreated() const override { return name_ != 0; }
    // Stores new flags (deriving the hint by the narrower rule), then maps.
    void* mapWithUsage(uint32_t flags, uint32_t size) override;
    void upload(uint32_t size, const void* data) override;

    // Binds to GL_ARRAY_BUFFER unless it is the bound array buffer.
    void bind();
    GLuint glName() const { return name_; }
    GLenum usageHint() const { return usageHint_; }

protected:
    explicit KdBuffer_Gl(uint32_t flags);
    void generateName();

    GLuint name_ = 0;
    GLenum usageHint_;
};

// OpenGL ES 2: glMapBufferOES; with discardOnMap a kept allocation is
// orphaned before the map.
class KdBuffer_Gl2 final : public KdBuffer_Gl {
public:
    explicit KdBuffer_Gl2(uint32_t flags) : KdBuffer_Gl(flags) {}
    void* map(uint32_t size) override;
    void unmap() override;
};

// OpenGL ES 3: glMapBufferRange of the whole stored size, invalidated and
// unsynchronised.
class KdBuffer_Gl3 final : public KdBuffer_Gl {
public:
    explicit KdBuffer_Gl3(uint32_t flags) : KdBuffer_Gl(flags) {}
    void* map(uint32_t size) override;
    void unmap() override;
};

}  // namespace keld
