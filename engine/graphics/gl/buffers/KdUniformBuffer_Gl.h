#pragma once
// GL uniform buffers. On OpenGL ES 3 a ring of up to three GL buffers, one
// written per use while the GPU may still read the previous one; an entry
// whose data did not change since its last upload costs no GL call. On
// OpenGL ES 2 there is no GL object: binding a block sets the shader's plain
// uniforms from the block's data reference (the block emulation).

#include <cstdint>
#include <vector>

#include "engine/graphics/gl/GlFunctions.h"
#include "engine/graphics/objects/KdUniformBuffer.h"

namespace keld {

// Flag bit 0 STREAM, else DYNAMIC.
GLenum glUniformBufferUsage(uint32_t flags);

class KdUniformBuffer_Gl : public KdUniformBuffer {
public:
    static constexpr int kMaxRing = 3;

    // The buffer and name last bound to GL_UNIFORM_BUFFER.
    struct BoundUniformBuffer {
        const KdUniformBuffer_Gl* buffer = nullptr;
        GLuint name = 0;
    };
    static BoundUniformBuffer boundUniformBuffer;

    struct RingEntry {
        GLuint name = 0;
        uint32_t allocated = 0;
        uint32_t used = 0;
        std::vector<uint8_t> copy;  // the bytes uploaded last
    };

    // The bound-buffer cache forgets it; each entry's GL buffer leaves the
    // driver's binding cache and is deleted.
    ~KdUniformBuffer_Gl() override;

    // count when below 3 (as an unsigned number), else 3.
    void setRingSize(int count) override;
    void advanceRing() override;

    int ringSize() const { return ringSize_; }
    int ringIndex() const { return ringIndex_; }
    const RingEntry& entry(int index) const { return ring_[index]; }
    GLenum usageHint() const { return usageHint_; }

protected:
    explicit KdUniformBuffer_Gl(uint32_t flags);

    int32_t ringSize_ = 1;
    int32_t ringIndex_ = 0;
    GLenum usageHint_;
    RingEntry ring_[kMaxRing];
};

// OpenGL ES 2: setData only stamps the frame (the writers fill the data
// reference); map hands out storage the buffer keeps and points the data
// reference at it; bind is the block emulation.
class KdUniformBuffer_Gl2 final : public KdUniformBuffer_Gl {
public:
    explicit KdUniformBuffer_Gl2(uint32_t flags) : KdUniformBuffer_Gl(flags) {}
    void setData(const void* data, uint32_t length) override;
    void* map(uint32_t size) override;
    void unmap() override {}
    // For every linker of the shader sourced from a position inside this
    // slot's block: its value at that position of the data reference plus
    // the offset. Only when the shader has no real block for the slot; a
    // linker that would read past the slot's size or the data (or any, when
    // there is no data) is skipped, with one log line per shader.
    void bind(int blockIndex, KdShader* shader, uint32_t offset) override;

private:
    std::vector<uint8_t> mapped_;  // grows only: a steady size allocates once
};

// OpenGL ES 3: real buffers, bound by ranges through the driver's cache.
class KdUniformBuffer_Gl3 final : public KdUniformBuffer_Gl {
public:
    explicit KdUniformBuffer_Gl3(uint32_t flags) : KdUniformBuffer_Gl(flags) {}
    void setData(const void* data, uint32_t length) override;
    void* map(uint32_t size) override;
    void unmap() override;
    // Binds the current entry's range to each of the shader's blocks of the
    // slot: binding point = the slot, except slot 0's second and later
    // blocks, which take 9, 10 ...; several blocks step by the aligned size.
    void bind(int blockIndex, KdShader* shader, uint32_t offset) override;

private:
    void bindEntry(const RingEntry& entry);
    void unbind();
};

}  // namespace keld
