#include "engine/graphics/gl/buffers/KdUniformBuffer_Gl.h"

#include <algorithm>
#include <cstring>

#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"

namespace keld {

namespace {

constexpr GLbitfield kUniformStreamMapAccess = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
constexpr int32_t kMaxBlockPosition = 4096;

// The slot's block size before alignment.
uint32_t blockBytes(int slot) {
    if (const KdGraphicsDriver* driver = graphicsDriver()) return uint32_t(driver->uniformBlockSize(slot));
    return uint32_t(kUniformBlockSizes[slot]);
}

}  // namespace

GLenum glUniformBufferUsage(uint32_t flags) { return (flags & 1) ? GL_STREAM_DRAW : GL_DYNAMIC_DRAW; }

KdUniformBuffer_Gl::BoundUniformBuffer KdUniformBuffer_Gl::boundUniformBuffer;

KdUniformBuffer_Gl::KdUniformBuffer_Gl(uint32_t flags) : KdUniformBuffer(flags), usageHint_(glUniformBufferUsage(flags)) {}

KdUniformBuffer_Gl::~KdUniformBuffer_Gl() {
    if (boundUniformBuffer.buffer == this) boundUniformBuffer = {};
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    for (RingEntry& entry : ring_) {
        if (entry.name == 0) continue;
        if (driver) driver->forgetUniformBuffer(entry.name);
        gl().glDeleteBuffers(1, &entry.name);
    }
}

void KdUniformBuffer_Gl::setRingSize(int count) { ringSize_ = uint32_t(count) < uint32_t(kMaxRing) ? count : kMaxRing; }

void KdUniformBuffer_Gl::advanceRing() { ringIndex_ = ringIndex_ + 1 < ringSize_ ? ringIndex_ + 1 : 0; }

// --- OpenGL ES 2 ---------------------------------------------------------------

void KdUniformBuffer_Gl2::setData(const void*, uint32_t) { stampFrame(); }

void* KdUniformBuffer_Gl2::map(uint32_t size) {
    stampFrame();
    if (mapped_.size() < size) mapped_.resize(size);
    // The vector may have moved as it grew: point the data reference anew.
    setDataReference(mapped_.data(), size);
    return mapped_.data();
}

void KdUniformBuffer_Gl2::bind(int slot, KdShader* shader, uint32_t offset) {
    if (!shader || slot < 0 || slot >= kUniformBlockCount) return;
    if (!shader->uniformBlockIndices[0][size_t(slot)].empty()) return;
    const auto* base = static_cast<const uint8_t*>(data());
    const uint64_t available = base ? dataLength() : 0;
    const uint64_t slotBytes = blockBytes(slot);
    bool skipped = false;
    for (KdShaderUniformLinker* linker : shader->uniformLinkers) {
        const int32_t position = linker->blockPosition;
        if (linker->valueSourceCode != slot || position < 1 || position > kMaxBlockPosition) continue;
        const uint64_t end =
            uint64_t(position - 1) + uint64_t(std::max(linker->elementCount, 0)) * uniformElementSize(linker->typeCode);
        if (end > slotBytes || uint64_t(offset) + end > available) {
            skipped = true;
            continue;
        }
        linker->prepare();
        linker->setValue(base + offset + (position - 1), false, false);
    }
    auto* glShader = static_cast<KdShader_Gl*>(shader);
    if (skipped && !glShader->blockEmulationWarned) {
        glShader->blockEmulationWarned = true;
        logMessage("shader %s: uniforms of block %d skipped, their values lie outside the block's data",
                   shader->name.c_str(), slot);
    }
}

// --- OpenGL ES 3 ---------------------------------------------------------------

void KdUniformBuffer_Gl3::bindEntry(const RingEntry& entry) {
    if (boundUniformBuffer.buffer == this && boundUniformBuffer.name == entry.name) return;
    boundUniformBuffer = {this, entry.name};
    gl().glBindBuffer(GL_UNIFORM_BUFFER, entry.name);
}

void KdUniformBuffer_Gl3::unbind() {
    boundUniformBuffer = {};
    gl().glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void KdUniformBuffer_Gl3::setData(const void* data, uint32_t length) {
    stampFrame();
    RingEntry& entry = ring_[ringIndex_];
    if (entry.copy.size() != length) {
        entry.copy.resize(length);
    } else if (length != 0 && std::memcmp(entry.copy.data(), data, length) == 0) {
        return;
    }
    if (length) std::memcpy(entry.copy.data(), data, length);
    if (entry.name == 0) gl().glGenBuffers(1, &entry.name);
    const bool hadStorage = entry.allocated != 0;
    const uint32_t wanted = std::max(length, minimumSize);
    const bool reallocate = policy.shouldReallocate(entry.allocated, wanted);
    if (reallocate) entry.allocated = wanted;
    entry.used = length;
    bindEntry(entry);
    // With one entry the GPU may still read it: fresh storage instead of a
    // wait.
    if (reallocate || (hadStorage && ringSize_ == 1))
        gl().glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(entry.allocated), nullptr, usageHint_);
    gl().glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(length), data);
    unbind();
}

void* KdUniformBuffer_Gl3::map(uint32_t size) {
    stampFrame();
    RingEntry& entry = ring_[ringIndex_];
    const uint32_t wanted = std::max(size, minimumSize);
    bool storage = false;
    if (entry.name == 0) {
        gl().glGenBuffers(1, &entry.name);
        entry.allocated = wanted;
        storage = true;
    } else if (policy.shouldReallocate(entry.allocated, wanted)) {
        entry.allocated = wanted;
        storage = true;
    }
    entry.used = size;
    bindEntry(entry);
    if (storage) gl().glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(entry.allocated), nullptr, usageHint_);
    return gl().glMapBufferRange(GL_UNIFORM_BUFFER, 0, GLsizeiptr(entry.used), kUniformStreamMapAccess);
}

void KdUniformBuffer_Gl3::unmap() {
    bindEntry(ring_[ringIndex_]);
    gl().glUnmapBuffer(GL_UNIFORM_BUFFER);
    unbind();
}

void KdUniformBuffer_Gl3::bind(int slot, KdShader* shader, uint32_t offset) {
    if (!shader || slot < 0 || slot >= kUniformBlockCount) return;
    const std::vector<int32_t>& blocks = shader->uniformBlockIndices[0][size_t(slot)];
    if (blocks.empty()) return;
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    if (!driver) return;
    auto* glShader = static_cast<KdShader_Gl*>(shader);
    const uint32_t size = uint32_t(driver->uniformBlockSize(slot));
    const uint32_t stride = blocks.size() == 1 ? size : uint32_t(driver->alignedUniformBlockSize(slot));
    const GLuint name = ring_[ringIndex_].name;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const int32_t binding = slot != 0 ? slot : (i == 0 ? 0 : int32_t(8 + i));
        driver->bindUniformBufferRange(GLuint(binding), name, GLintptr(offset), GLsizeiptr(size));
        glShader->setUniformBlockBinding(GLuint(blocks[i]), binding);
        offset += stride;
    }
}

}  // namespace keld
