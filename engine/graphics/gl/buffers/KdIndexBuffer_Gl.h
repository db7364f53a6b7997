#pragma once
// GL index buffers. The element-array binding belongs to the bound vertex
// array, so an index buffer binds through a renderable: the current one when
// it already holds the buffer, else the default renderable, so that uploads
// never change another renderable's vertex array. The GL buffer is made on
// first use and can be released (the CPU copy is then marked for upload).

#include <cstdint>

#include "engine/graphics/gl/GlFunctions.h"
#include "engine/graphics/objects/KdIndexBuffer.h"

namespace keld {

class KdIndexBuffer_Gl : public KdIndexBuffer {
public:
    // release().
    ~KdIndexBuffer_Gl() override;

    bool isCreated() const override { return name_ != 0; }
    // Marks the CPU copy for upload and deletes the GL buffer (its storage
    // size goes back to 0); every renderable forgets the name, which GL may
    // hand out again.
    void release() override;
    // Binds, orphans the old storage when there is any, then uploads.
    void upload(const void* data, uint32_t size) override;

    // The buffer bound in the current renderable's vertex array.
    virtual void bindToCurrentRenderable();
    // The buffer bound in the default renderable's vertex array (made
    // current).
    virtual void bindToDefaultRenderable();
    // Bound where it is already, else in the default renderable.
    virtual void bind();

    GLuint glName() const { return name_; }
    GLenum usageHint() const { return usageHint_; }

protected:
    explicit KdIndexBuffer_Gl(uint32_t flags);
    void generateName();

    GLuint name_ = 0;
    GLenum usageHint_;
};

// OpenGL ES 2: glMapBufferOES.
class KdIndexBuffer_Gl20 final : public KdIndexBuffer_Gl {
public:
    explicit KdIndexBuffer_Gl20(uint32_t flags) : KdIndexBuffer_Gl(flags) {}
    void* map(uint32_t size) override;
    // Binds the buffer first, as the ES 3 one does.
    void unmap() override;
};

// OpenGL ES 3: glMapBufferRange of the requested size.
class KdIndexBuffer_Gl30 final : public KdIndexBuffer_Gl {
public:
    explicit KdIndexBuffer_Gl30(uint32_t flags) : KdIndexBuffer_Gl(flags) {}
    void* map(uint32_t size) override;
    // Binds the buffer first (where it is bound already, else in the default
    // renderable): the element-array binding belongs to whichever vertex
    // array is bound by then.
    void unmap() override;
};

}  // namespace keld
