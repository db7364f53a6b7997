#pragma once
// Wall segments on the ground plane (world x and z, called x and y here)
// against which moving circles are swept: level and navigation walls under
// group 0, short movement walls under their own group. Sweeps run inside
// lockstep turns, so the arithmetic (doubles from float inputs, with the
// float roundings where they are) is part of the contract: every peer must
// stop every circle at the same bits.
//
// Boundary stream, little-endian: int32 count, then count records of four
// float32 (ax, ay, bx, by). The bytes of a "bounds2d" file, or the Base64
// "data" text of a level node.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"

namespace keld {

class Data;
class ReadStream;

struct BoundingSegment2D {
    int16_t group = 0;
    float ax = 0.0f, ay = 0.0f;  // A
    float bx = 0.0f, by = 0.0f;  // B
    float dx = 0.0f, dy = 0.0f;  // B - A
    float nx = 0.0f, ny = 0.0f;  // unit normal (-dy, dx) / length
    float length = 0.0f;
    float invLength = 0.0f;
};

class BoundingGeometry2D : public ReferenceObject {
public:
    // Ends that come within this distance of an earlier segment's end take its coordinates.
    static constexpr float kSnapDistance = 0.25f;

    BoundingGeometry2D() = default;
    // Loads the Base64 stream of the node's "data" child; none gives an empty list.
    explicit BoundingGeometry2D(const Data& node);
    // Keeps the name and, for a "bounds2d" file, loads it from the bundle.
    explicit BoundingGeometry2D(const std::string& fileName);
    ~BoundingGeometry2D() override = default;

    // Replaces the list with the stream's segments (group 0, added one by one
    // so they snap). A stream too short for the count it announces, or a
    // negative count, leaves the list empty and gives false.
    bool loadFromStream(ReadStream& stream);

    // Adds the segment A-B unless its ends lie within 0.0001 on both axes;
    // each end snaps to earlier ends in list order (the last match wins).
    void addSegment(float ax, float ay, float bx, float by, int16_t group);
    // Removes every segment of the group whose A lies within `tolerance` of a
    // and whose B within `tolerance` of b (never crosswise).
    void removeSegmentsNear(float ax, float ay, float bx, float by, int16_t group, float tolerance);
    void removeGroup(int16_t group);

    // Moves a circle of `radius` from start towards target and gives where its
    // centre stops; with `slide` it then slides once along what it hit.
    Vector2 sweepCircle(bool slide, float startX, float startY, float targetX, float targetY, float radius);

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const std::vector<BoundingSegment2D>& segments() const { return segments_; }

private:
    // Where each wall can be met, for passing over walls a sweep cannot
    // reach: its bounds and its line n . p = offset, widened by `slack` for
    // float rounding at the wall's distance from the origin; one array per
    // value so that the pass over them vectorises.
    struct Reach {
        std::vector<float> minX, minY, maxX, maxY, nx, ny, offset, slack;
    };
    void refreshReach();

    std::string name_;
    // The segment a slide step ignores; set only inside sweepCircle.
    const BoundingSegment2D* ignoredSegment_ = nullptr;
    std::vector<BoundingSegment2D> segments_;
    Reach reach_;  // one entry per segment; rebuilt when stale
    bool reachStale_ = true;
    std::vector<uint8_t> keep_;     // per wall: examined by the current sweep
    std::vector<uint32_t> nearby_;  // the walls a sweep examines, in list order
};

}  // namespace keld
