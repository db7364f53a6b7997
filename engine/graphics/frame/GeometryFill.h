#pragma once
// The frame's transient geometry as passes and queues count and write it.

#include <cstdint>

namespace keld {

class KdBuffer;
class KdIndexBuffer;

// The running byte counts of one frame's transient geometry.
struct GeometryCount {
    uint32_t indexBytes = 0;
    uint32_t vertexBytes = 0;
};

// Where a pass writes its transient geometry: the frame's two mapped buffers,
// the write cursors (advanced by the pass) and their byte offsets from the
// start of the mapped memory.
struct GeometryFill {
    KdIndexBuffer* indexBuffer = nullptr;
    KdBuffer* vertexBuffer = nullptr;
    uint8_t* indexCursor = nullptr;
    uint8_t* vertexCursor = nullptr;
    uint32_t indexOffset = 0;
    uint32_t vertexOffset = 0;
};

}  // namespace keld
