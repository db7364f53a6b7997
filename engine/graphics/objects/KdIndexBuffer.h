#pragma once
// The API-neutral index buffer, with a CPU copy that `commit` uploads when it
// changed. Back ends derive from it and keep the API object; made only through
// the graphics factory and freed three frames after its release.

#include <cstdint>

#include "engine/graphics/objects/BufferReallocPolicy.h"
#include "engine/graphics/objects/ObjectRegistry.h"

namespace keld {

class KdIndexBuffer {
public:
    explicit KdIndexBuffer(uint32_t usage);
    // Frees the CPU copy.
    virtual ~KdIndexBuffer();
    KdIndexBuffer(const KdIndexBuffer&) = delete;
    KdIndexBuffer& operator=(const KdIndexBuffer&) = delete;

    // --- Back end -------------------------------------------------------
    virtual bool isCreated() const = 0;
    // Drops the API object; the back end marks the CPU copy dirty so that the
    // next commit uploads it again.
    virtual void release() = 0;
    virtual void upload(const void* data, uint32_t size) = 0;
    virtual void* map(uint32_t size) = 0;
    virtual void unmap() = 0;

    // --- Base -----------------------------------------------------------
    // When dirty: uploads the CPU copy, clears dirty and frees the copy when
    // it was given with free-after-upload. Twice in a row uploads once.
    virtual void commit();

    // Takes ownership of malloc'd memory as the CPU copy (freeing the old one)
    // and marks it dirty.
    void adoptData(void* data, uint32_t length, bool freeAfterUpload);
    // A new CPU copy of `size` bytes for the caller to fill; marked dirty.
    // Null when the memory cannot be had.
    void* allocateData(uint32_t size, bool freeAfterUpload);
    // The current copy when it holds at least `size` bytes (not marked dirty);
    // otherwise a new one of `size` bytes, with the old content copied when
    // `keep` is set, marked dirty.
    void* reserveData(uint32_t size, bool freeAfterUpload, bool keep);
    void freeData();

    void* data() const { return cpuCopy_; }
    uint32_t dataLength() const { return cpuLength_; }

    static ObjectRegistry<KdIndexBuffer>& registry();
    static KdIndexBuffer* find(uint32_t id) { return registry().find(id); }

    BufferReallocPolicy policy;
    // Bytes of the storage in use and the least the back end allocates.
    uint32_t byteSize = 0;
    uint32_t minimumSize = 0;
    uint32_t usage;
    // The CPU copy must be uploaded (also set again when the API object was
    // dropped).
    bool dirty = false;
    bool freeAfterUpload = false;
    const uint16_t registryId;

private:
    void* cpuCopy_ = nullptr;
    uint32_t cpuLength_ = 0;
};

}  // namespace keld
