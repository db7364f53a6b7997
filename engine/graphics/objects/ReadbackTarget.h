#pragma once
// Where a framebuffer's end-of-pass read-back puts its pixels: the screenshot
// controller implements it. The back end asks for the memory, reads the
// rectangle into it (rows bottom-up, as the GPU gives them; 3 or 4 bytes per
// pixel, no padding) and then says it is done, on the render thread.

#include <cstddef>
#include <cstdint>

#include "engine/graphics/objects/KdFramebuffer.h"

namespace keld {

class ReadbackTarget {
public:
    virtual ~ReadbackTarget() = default;
    // Memory for `size` bytes (width x channels x height); null reads nothing.
    virtual uint8_t* readbackBuffer(size_t size) = 0;
    // The pixels are in the memory readbackBuffer gave.
    virtual void finishCapture() = 0;
};

}  // namespace keld
