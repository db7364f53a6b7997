#pragma once
// The step every vertex and index buffer map begins with: fresh storage of
// the requested size when the buffer's size policy asks for it, and the
// buffer bound either way.

#include <cstdint>

#include "engine/graphics/gl/GlFunctions.h"

namespace keld {

// True when the buffer got fresh storage (byteSize is then `size`).
template <class Buffer>
bool bindWithStorageFor(Buffer& buffer, GLenum target, uint32_t size) {
    if (!buffer.policy.shouldReallocate(buffer.byteSize, size)) {
        buffer.bind();
        return false;
    }
    buffer.byteSize = size;
    buffer.bind();
    gl().glBufferData(target, GLsizeiptr(size), nullptr, buffer.usageHint());
    return true;
}

}  // namespace keld
