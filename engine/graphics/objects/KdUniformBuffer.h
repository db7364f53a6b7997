#pragma once
// The API-neutral uniform buffer: one uniform block's data with a frame stamp,
// so that a block depending only on its owner is uploaded at most once per
// frame. The data reference points at the writer's memory (the owner's matrix
// storage) or at memory the buffer owns. Back ends keep up to three API
// buffers in a ring; made only through the graphics factory.

#include <cstdint>

#include "engine/graphics/objects/BufferReallocPolicy.h"
#include "engine/graphics/objects/ObjectRegistry.h"

namespace keld {

class KdShader;

class KdUniformBuffer {
public:
    explicit KdUniformBuffer(uint32_t usage);
    // Forgets every shared block binding that names the buffer and frees
    // owned data.
    virtual ~KdUniformBuffer();
    KdUniformBuffer(const KdUniformBuffer&) = delete;
    KdUniformBuffer& operator=(const KdUniformBuffer&) = delete;

    // --- Back end (setData and map stamp the frame first) -----------------
    virtual void setData(const void* data, uint32_t length) = 0;
    virtual void* map(uint32_t size) = 0;
    virtual void unmap() = 0;
    // Binds the current ring entry at `offset` to the shader's blocks of
    // `blockIndex` (0-8).
    virtual void bind(int blockIndex, KdShader* shader, uint32_t offset) = 0;
    // Ring entries in use, at most 3.
    virtual void setRingSize(int count) = 0;
    // The next ring entry (after the last comes the first).
    virtual void advanceRing() = 0;

    // --- Base -----------------------------------------------------------
    virtual void setMinimumSize(uint32_t size) { minimumSize = size; }

    // Stamps the buffer with the current render frame number.
    void stampFrame();
    // Stamped in the current frame: an owner's upload can be reused.
    bool isCurrentFrame() const;
    // Frees owned data, then allocates `size` zero bytes the buffer owns.
    void* allocateOwnedData(uint32_t size);
    // Points the data reference at memory the writer keeps (not owned).
    void setDataReference(void* data, uint32_t length);
    void* data() const { return data_; }
    uint32_t dataLength() const { return dataLength_; }

    static ObjectRegistry<KdUniformBuffer>& registry();
    static KdUniformBuffer* find(uint32_t id) { return registry().find(id); }

    BufferReallocPolicy policy;
    uint32_t usage;
    uint32_t minimumSize = 0;
    int32_t frameStamp = 0;
    const uint16_t registryId;

private:
    void releaseOwnedData();

    void* data_ = nullptr;
    uint32_t dataLength_ = 0;
    bool owned_ = false;
};

}  // namespace keld
