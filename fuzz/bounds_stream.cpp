// Loads arbitrary bytes as a boundary stream. A refused stream leaves no
// walls; a loaded one holds at most the records the bytes carry, every wall
// of nonzero extent; sweeping a circle through whatever loaded must end.
#include <cstdint>
#include <cstdlib>
#include <cmath>

#include "engine/files/ReadStream.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "fuzz/FuzzTarget.h"

KELD_FUZZ_TARGET(bounds_stream)(const uint8_t* data, size_t size) {
    if (size > 0x7fffffff) return 0;
    keld::ReadStream stream(data, int32_t(size));
    keld::BoundingGeometry2D walls;
    walls.addSegment(-1, -1, 1, 1, 5);
    const bool loaded = walls.loadFromStream(stream);
    const size_t records = size >= 4 ? (size - 4) / 16 : 0;
    if (!loaded && !walls.segments().empty()) std::abort();
    if (walls.segments().size() > records) std::abort();
    for (const keld::BoundingSegment2D& s : walls.segments()) {
        if (s.group != 0) std::abort();
        // Dropped when both ends lie within 0.0001 on both axes.
        if (std::fabs(s.ax - s.bx) < 0.0001 && std::fabs(s.ay - s.by) < 0.0001) std::abort();
    }
    walls.sweepCircle(true, 0.0f, 0.0f, 3.0f, 4.0f, 0.5f);
    walls.sweepCircle(true, 10.0f, -2.0f, -6.0f, 1.0f, 1.5f);
    return 0;
}
