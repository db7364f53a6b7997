#pragma once
// The recording back end's buffers: their bytes stay in CPU memory, so tests
// read what was written. A map hands out exactly the bytes asked for, placed
// at the end of the allocation, so a write past them is caught by
// AddressSanitizer.

#include <cstdint>
#include <memory>

#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdUniformBuffer.h"

namespace keld {

// Bytes of one recorded buffer: storage made again only when the resize
// policy asks for it, the content the last `size` bytes of it.
class RecordedBytes {
public:
    // Room for exactly `size` bytes, keeping the storage when the policy
    // allows (null policy: whenever it is large enough).
    uint8_t* reserve(uint32_t size, BufferReallocPolicy* policy);
    uint8_t* write(const void* data, uint32_t size, BufferReallocPolicy* policy);
    void clear();
    const uint8_t* data() const { return storage_ ? storage_.get() + (capacity_ - size_) : nullptr; }
    uint32_t size() const { return size_; }
    uint32_t capacity() const { return capacity_; }
    bool exists() const { return storage_ != nullptr; }

private:
    std::unique_ptr<uint8_t[]> storage_;
    uint32_t capacity_ = 0;
    uint32_t size_ = 0;
};

class KdBuffer_Rec final : public KdBuffer {
public:
    explicit KdBuffer_Rec(uint32_t usage);
    ~KdBuffer_Rec() override;
    bool isCreated() const override { return bytes.exists(); }
    void* mapWithUsage(uint32_t usage, uint32_t size) override;
    void upload(uint32_t size, const void* data) override;
    void* map(uint32_t size) override;
    void unmap() override;

    RecordedBytes bytes;
};

class KdIndexBuffer_Rec final : public KdIndexBuffer {
public:
    explicit KdIndexBuffer_Rec(uint32_t usage);
    ~KdIndexBuffer_Rec() override;
    bool isCreated() const override { return bytes.exists(); }
    void release() override;
    void upload(const void* data, uint32_t size) override;
    void* map(uint32_t size) override;
    void unmap() override;

    RecordedBytes bytes;
    int uploads = 0;
};

class KdUniformBuffer_Rec final : public KdUniformBuffer {
public:
    explicit KdUniformBuffer_Rec(uint32_t usage);
    ~KdUniformBuffer_Rec() override;
    void setData(const void* data, uint32_t length) override;
    void* map(uint32_t size) override;
    void unmap() override;
    void bind(int blockIndex, KdShader* shader, uint32_t offset) override;
    void setRingSize(int count) override;
    void advanceRing() override;

    // The bytes of the current ring entry (or of another).
    const RecordedBytes& entryBytes(int index = -1) const { return ring[index < 0 ? current : index % 3]; }

    RecordedBytes ring[3];
    int ringSize = 1;
    int current = 0;
};

}  // namespace keld
