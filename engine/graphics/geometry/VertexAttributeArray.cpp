#include "engine/graphics/geometry/VertexAttributeArray.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/objects/KdBuffer.h"

namespace keld {

namespace {

constexpr uint8_t kComponentSizes[kVertexComponentTypes] = {1, 1, 2, 2, 4, 4, 4, 4};

// Widening goes through one buffer of the render thread.
std::vector<uint8_t>& wideningScratch() {
    static std::vector<uint8_t> scratch;
    return scratch;
}

void lerpInt8(const int8_t* a, const int8_t* b, int8_t* out, size_t n, int weight) {
    for (size_t i = 0; i < n; ++i) out[i] = int8_t(a[i] + (((int(b[i]) - int(a[i])) * weight) >> 7));
}

void lerpInt16(const int16_t* a, const int16_t* b, int16_t* out, size_t n, int weight) {
    for (size_t i = 0; i < n; ++i) out[i] = int16_t(a[i] + (((int(b[i]) - int(a[i])) * weight) >> 12));
}

void lerpFloat(const float* a, const float* b, float* out, size_t n, float w) {
    for (size_t i = 0; i < n; ++i) out[i] = a[i] + w * (b[i] - a[i]);
}

}  // namespace

uint8_t vertexComponentSize(uint8_t type) { return type < kVertexComponentTypes ? kComponentSizes[type] : 0; }

VertexAttributeArray::~VertexAttributeArray() {
    clear();
    owner.reset();
}

void VertexAttributeArray::changed(int ownerSteps) {
    ++changeCount;
    if (Geometry* geometry = owner.get()) geometry->changeCount += ownerSteps;
}

void VertexAttributeArray::setStride(uint8_t stride) {
    format = (format & ~(uint32_t(0xFF) << kFormatStrideShift)) | uint32_t(stride) << kFormatStrideShift;
}

void VertexAttributeArray::init(uint8_t newSemantic, uint8_t type, uint8_t components, int32_t n, bool normalized) {
    std::free(data);
    data = nullptr;
    keyBlocks.clear();
    animationTiming = nullptr;
    changeCount = 0;
    blockCount = 1;
    shared = 0;
    bufferIndex = 0;
    pointerOrOffset = 0;
    capacity = 0;
    semantic = newSemantic;
    count = std::max(n, 0);
    elementSize = uint8_t(vertexComponentSize(type & kFormatTypeMask) * components);
    alignedStride = uint8_t((elementSize + 3) & ~3);
    format = uint32_t(type & kFormatTypeMask) | (normalized ? kFormatNormalized : 0) | kFormatAlwaysSet |
             (uint32_t(components) << kFormatComponentShift & kFormatComponentMask) |
             uint32_t(elementSize) << kFormatStrideShift;
}

void VertexAttributeArray::allocate(int32_t n) {
    count = std::max(n, 0);
    allocate();
}

void VertexAttributeArray::allocate() {
    std::free(data);
    const size_t bytes = blockBytes() * blockCount;
    data = bytes ? static_cast<uint8_t*>(std::malloc(bytes)) : nullptr;
    capacity = data ? count : 0;
    allocatedBlocks_ = blockCount;
    if (!data) count = 0;
    if (!isBound()) pointerOrOffset = reinterpret_cast<uintptr_t>(data);
    changed(1);
}

void VertexAttributeArray::adoptData(void* block, int32_t n, int32_t room) {
    if (block != data) std::free(data);
    data = static_cast<uint8_t*>(block);
    count = data ? std::max(n, 0) : 0;
    capacity = data ? std::max(room, count) : 0;
    allocatedBlocks_ = blockCount;
    if (!isBound()) pointerOrOffset = reinterpret_cast<uintptr_t>(data);
    changed(1);
}

void VertexAttributeArray::regrow(int32_t n) {
    // Blocks lie count elements apart, so the content moves as one piece.
    const uint16_t blocks = data ? std::min(blockCount, allocatedBlocks_) : blockCount;
    auto* grown = static_cast<uint8_t*>(std::malloc(std::max<size_t>(size_t(n) * elementSize * blocks, 1)));
    if (!grown) return;
    if (data) std::memcpy(grown, data, blockBytes() * blocks);
    std::free(data);
    data = grown;
    capacity = n;
    allocatedBlocks_ = blocks;
    if (!isBound()) pointerOrOffset = reinterpret_cast<uintptr_t>(data);
}

void VertexAttributeArray::reserve(int32_t n) {
    if (capacity < n) regrow(n);
}

void VertexAttributeArray::resize(int32_t n) {
    if (count >= n) return;
    if (capacity < n) regrow(n);
    if (capacity < n) return;
    count = n;
    changed(1);
}

void VertexAttributeArray::truncate(int32_t n) {
    if (count <= n || n < 0) return;
    count = n;
    changed(n == 0 ? 1 : 0);
}

void VertexAttributeArray::resetCount() {
    count = 0;
    changed(1);
}

void VertexAttributeArray::erase(int32_t first, int32_t n) {
    if (first < 0 || n <= 0 || first > count - n) return;
    if (first == 0 && n == count) {
        std::free(data);
        data = nullptr;
        capacity = 0;
        if (!isBound()) pointerOrOffset = 0;
    } else {
        // Every block closes the gap and moves down to the new block size.
        const size_t e = elementSize;
        const size_t oldBlock = size_t(count) * e;
        const size_t newBlock = size_t(count - n) * e;
        const uint16_t blocks = std::min(blockCount, allocatedBlocks_);
        for (size_t b = 0; b < blocks; ++b) {
            std::memmove(data + b * newBlock, data + b * oldBlock, size_t(first) * e);
            std::memmove(data + b * newBlock + size_t(first) * e, data + b * oldBlock + size_t(first + n) * e,
                         size_t(count - first - n) * e);
        }
    }
    count -= n;
    changed(1);
}

uint8_t* VertexAttributeArray::appendSlot() {
    // Geometric growth: an append costs amortised constant time.
    if (count >= capacity) regrow(std::max(count + 1, capacity * 2));
    if (count >= capacity) return nullptr;
    ++count;
    if (Geometry* geometry = owner.get()) ++geometry->changeCount;
    return data + size_t(count - 1) * elementSize;
}

void VertexAttributeArray::appendFloat2(float a, float b) {
    const float values[2] = {a, b};
    if (uint8_t* out = appendSlot()) std::memcpy(out, values, std::min<size_t>(elementSize, sizeof values));
}

void VertexAttributeArray::appendFloat3(float a, float b, float c) {
    const float values[3] = {a, b, c};
    if (uint8_t* out = appendSlot()) std::memcpy(out, values, std::min<size_t>(elementSize, sizeof values));
}

void VertexAttributeArray::appendBytes3(uint8_t a, uint8_t b, uint8_t c) {
    const uint8_t values[3] = {a, b, c};
    if (uint8_t* out = appendSlot()) std::memcpy(out, values, std::min<size_t>(elementSize, sizeof values));
}

void VertexAttributeArray::appendBytes4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t values[4] = {a, b, c, d};
    if (uint8_t* out = appendSlot()) std::memcpy(out, values, std::min<size_t>(elementSize, sizeof values));
}

void VertexAttributeArray::bindBuffer(KdBuffer* buffer, uint64_t byteOffset) {
    if (buffer && buffer->registryId != 0) {
        bufferIndex = buffer->registryId;
        pointerOrOffset = byteOffset;
        setStride(alignedStride);
    } else {
        bufferIndex = 0;
        pointerOrOffset = reinterpret_cast<uintptr_t>(data);
        setStride(elementSize);
    }
    if (Geometry* geometry = owner.get()) ++geometry->changeCount;
}

void VertexAttributeArray::freeData() {
    std::free(data);
    data = nullptr;
    capacity = 0;
    if (!isBound()) pointerOrOffset = 0;
}

void VertexAttributeArray::clear() {
    count = 0;
    std::free(data);
    data = nullptr;
    capacity = 0;
    bufferIndex = 0;
    pointerOrOffset = 0;
    setStride(elementSize);
    keyBlocks.clear();
    keyBlocks.shrink_to_fit();
    changed(2);
}

void VertexAttributeArray::setFrames(uint16_t blocks, const VertexAnimationTiming* timing) {
    blockCount = blocks;
    animationTiming = timing;
}

void VertexAttributeArray::setGeometry(Geometry* geometry) {
    if (shared) return;
    owner.reset(geometry);
}

VertexKeyChoice VertexAttributeArray::chooseKeys(float frame) const {
    VertexKeyChoice choice;
    if (!isAnimated()) return choice;
    const VertexAnimationTiming& timing = *animationTiming;
    // The model file's timing is trusted for nothing: every index is checked.
    const int64_t frames = std::min<int64_t>(timing.frameCount, int64_t(timing.keyOfFrame.size()));
    if (frames < 1) return choice;
    const float t = std::isnan(frame) ? 0.0f : std::clamp(frame, 0.0f, float(frames - 1));
    // float(frames - 1) may round up past the last frame.
    const size_t key = timing.keyOfFrame[std::min(size_t(t), size_t(frames - 1))];
    const size_t keys = size_t(std::max(timing.keyCount, 0));
    if (key >= keyBlocks.size() || key >= keys || key >= timing.frameOfKey.size()) return choice;
    const uint16_t block = keyBlocks[key];
    if (block >= blockCount) return choice;
    choice.block = choice.next = block;
    const float keyFrame = timing.frameOfKey[key];
    if (block == blockCount - 1 || key == keys - 1 || std::fabs(t - keyFrame) < 0.01f) return choice;
    if (key + 1 >= keyBlocks.size() || key + 1 >= timing.frameOfKey.size()) return choice;
    const uint16_t next = keyBlocks[key + 1];
    if (next >= blockCount || next == block) return choice;
    const float span = float(timing.frameOfKey[key + 1]) - keyFrame;
    if (!(span > 0.0f)) return choice;
    choice.next = next;
    choice.weight = std::clamp((t - keyFrame) / span, 0.0f, 1.0f);
    choice.blends = true;
    return choice;
}

const uint8_t* VertexAttributeArray::frameData(float frame, void* scratch) const {
    if (!data) return nullptr;
    if (!isAnimated()) return data;
    VertexKeyChoice keys = chooseKeys(frame);
    // Blocks the CPU storage was not made for are read as block 0.
    if (keys.block >= storedBlocks() || keys.next >= storedBlocks()) keys = VertexKeyChoice();
    const size_t block = blockBytes();
    const uint8_t* a = data + keys.block * block;
    if (!keys.blends) return a;
    const uint8_t* b = data + keys.next * block;
    const size_t values = size_t(componentCount()) * size_t(count);
    switch (componentType()) {
        case 0:
            lerpInt8(reinterpret_cast<const int8_t*>(a), reinterpret_cast<const int8_t*>(b),
                     static_cast<int8_t*>(scratch), values, int(keys.weight * 128));
            return static_cast<const uint8_t*>(scratch);
        case 2:
            lerpInt16(reinterpret_cast<const int16_t*>(a), reinterpret_cast<const int16_t*>(b),
                      static_cast<int16_t*>(scratch), values, int(keys.weight * 4095));
            return static_cast<const uint8_t*>(scratch);
        case 6:
            lerpFloat(reinterpret_cast<const float*>(a), reinterpret_cast<const float*>(b), static_cast<float*>(scratch),
                      values, keys.weight);
            return static_cast<const uint8_t*>(scratch);
        default:
            // Other types are not blended: the key in force.
            return a;
    }
}

const uint8_t* VertexAttributeArray::frameDataInto(std::vector<uint8_t>& out, float frame) const {
    if (out.size() < blockBytes()) out.resize(blockBytes(), 0);
    return frameData(frame, out.data());
}

void VertexAttributeArray::copyFrameData(uint8_t* dst, float frame) const {
    if (!dst || count <= 0) return;
    if (elementSize == alignedStride) {
        const uint8_t* source = isAnimated() ? frameData(frame, dst) : data;
        if (source && source != dst) std::memcpy(dst, source, blockBytes());
        return;
    }
    // Every element widened into its aligned slot, whatever its component
    // count; the padding is zeroed.
    const uint8_t* source = frameDataInto(wideningScratch(), frame);
    if (!source) return;
    const size_t pad = size_t(alignedStride - elementSize);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* out = dst + size_t(i) * alignedStride;
        std::memcpy(out, source + size_t(i) * elementSize, elementSize);
        std::memset(out + elementSize, 0, pad);
    }
}

}  // namespace keld
