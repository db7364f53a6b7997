#pragma once
// The data of one vertex attribute (positions, normals, uv, colours, bone
// weights ...) in CPU memory, optionally mirrored in a GPU vertex buffer and
// optionally as several key blocks of a vertex animation blended by frame.
// A plain record with malloc'd storage. Its change counter, and that of the
// geometry that lists it (the owner), tell render records when to upload
// again or rebuild their attribute layout.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/object/Reference.h"

namespace keld {

class Geometry;
class KdBuffer;

// Timing of a vertex animation, supplied by the model data and read only.
// The counts come from the file and may disagree with the tables.
struct VertexAnimationTiming {
    int32_t frameCount = 0;
    int32_t keyCount = 0;
    // Per frame: the key in force at that frame.
    std::vector<uint16_t> keyOfFrame;
    // Per key: the frame at which the key lies.
    std::vector<uint16_t> frameOfKey;
};

// Component type codes (the GL enumerators minus 0x1400) and their sizes.
inline constexpr uint8_t kVertexComponentTypes = 8;
uint8_t vertexComponentSize(uint8_t type);

// Bits of the packed format word.
inline constexpr uint32_t kFormatTypeMask = 0xF;
inline constexpr uint32_t kFormatNormalized = 0x10;
inline constexpr uint32_t kFormatAlwaysSet = 0x20;
inline constexpr uint32_t kFormatComponentShift = 16;
inline constexpr uint32_t kFormatComponentMask = 0x1F0000;
inline constexpr uint32_t kFormatStrideShift = 24;

// Which key blocks a frame draws from: `block` alone, or blended towards
// `next` by `weight` when `blends`.
struct VertexKeyChoice {
    uint16_t block = 0;
    uint16_t next = 0;
    float weight = 0.0f;
    bool blends = false;
};

class VertexAttributeArray {
public:
    // Semantic of an array that has none.
    static constexpr uint8_t kNoSemantic = 255;
    static constexpr uint8_t kPositions = 0;

    VertexAttributeArray() = default;
    // As clear, then the owner link goes.
    ~VertexAttributeArray();
    VertexAttributeArray(const VertexAttributeArray&) = delete;
    VertexAttributeArray& operator=(const VertexAttributeArray&) = delete;

    // Starts afresh with these values: no data, one block, unbound.
    void init(uint8_t semantic, uint8_t type, uint8_t componentCount, int32_t count, bool normalized);

    // --- Storage ---------------------------------------------------------
    // Room for n elements per block; count = n (old data freed).
    void allocate(int32_t n);
    // Room for count elements per block (right after init).
    void allocate();
    // Takes a malloc'd block holding `capacity` elements per block.
    void adoptData(void* data, int32_t count, int32_t capacity);
    // Grows the room to n elements, keeping the elements; count unchanged.
    void reserve(int32_t n);
    // Grows count to n (never shrinks).
    void resize(int32_t n);
    // Shrinks count to n (never grows).
    void truncate(int32_t n);
    void resetCount();
    // Removes n elements from `first`.
    void erase(int32_t first, int32_t n);
    void appendFloat2(float a, float b);
    void appendFloat3(float a, float b, float c);
    void appendBytes3(uint8_t a, uint8_t b, uint8_t c);
    void appendBytes4(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
    // Draws from the buffer at that byte offset; a buffer without a registry
    // index (or none) unbinds.
    void bindBuffer(KdBuffer* buffer, uint64_t byteOffset);
    // Frees the CPU data only (the GPU copy stays bound).
    void freeData();
    // No elements, no data, unbound, no key blocks; blocks, timing and owner stay.
    void clear();
    // Key blocks of a vertex animation (no counter moves).
    void setFrames(uint16_t blocks, const VertexAnimationTiming* timing);
    // Relinks the owner link (not for a shared array).
    void setGeometry(Geometry* geometry);

    // --- Frames --------------------------------------------------------------
    // Vertex-animated: at least two blocks, a timing and key blocks.
    bool isAnimated() const { return blockCount >= 2 && animationTiming && !keyBlocks.empty(); }
    // The key blocks of a frame. The frame is held to [0, frameCount - 1];
    // timing that points outside the tables or the blocks gives block 0.
    VertexKeyChoice chooseKeys(float frame) const;
    // The elements of a frame: a block of data, or the blend of two written
    // into `scratch` (room for count x elementSize bytes). Null without data.
    const uint8_t* frameData(float frame, void* scratch) const;
    // frameData into a vector grown (zero-filled) to hold the elements.
    const uint8_t* frameDataInto(std::vector<uint8_t>& out, float frame) const;
    // Writes the frame's elements alignedStride apart to `dst`.
    void copyFrameData(uint8_t* dst, float frame) const;

    // --- Reading ---------------------------------------------------------------
    uint8_t componentType() const { return uint8_t(format & kFormatTypeMask); }
    uint8_t componentCount() const { return uint8_t((format & kFormatComponentMask) >> kFormatComponentShift); }
    uint8_t formatStride() const { return uint8_t(format >> kFormatStrideShift); }
    bool isBound() const { return bufferIndex != 0; }
    Geometry* ownerGeometry() const { return owner.get(); }
    size_t blockBytes() const { return size_t(count) * elementSize; }
    // Blocks the CPU storage holds.
    uint16_t storedBlocks() const { return data ? allocatedBlocks_ : 0; }

    int32_t changeCount = 0;
    const VertexAnimationTiming* animationTiming = nullptr;
    std::vector<uint16_t> keyBlocks;
    uint16_t blockCount = 1;
    uint8_t semantic = kNoSemantic;
    uint8_t elementSize = 0;
    uint8_t alignedStride = 0;
    uint8_t shared = 0;
    uint64_t pointerOrOffset = 0;
    uint32_t format = 0;
    uint16_t bufferIndex = 0;
    uint8_t* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

private:
    void changed(int ownerSteps);
    // Capacity of exactly n elements per block, the first count copied.
    void regrow(int32_t n);
    void setStride(uint8_t stride);
    // Room for one more element; its address.
    uint8_t* appendSlot();

    TypedReference<Geometry> owner;
    // Blocks the CPU storage was made for (a later setFrames cannot make
    // the reads run past it; the GPU copy may hold more).
    uint16_t allocatedBlocks_ = 1;
};

}  // namespace keld
