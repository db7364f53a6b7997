#include "engine/scene/BoundingGeometry2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/string/Base64.h"
#include "engine/core/string/PathNames.h"
#include "engine/data/Data.h"
#include "engine/files/KeldReadFile.h"
#include "engine/files/ReadStream.h"

namespace keld {

namespace {

constexpr int32_t kRecordBytes = 16;
// The bundle location of boundary files.
constexpr int32_t kBundleLocation = 0;

bool coincide(float ax, float ay, float bx, float by) {
    return std::fabs(ax - bx) < 0.0001 && std::fabs(ay - by) < 0.0001;
}

bool within(float ax, float ay, float bx, float by, float distance) {
    const float dx = ax - bx;
    const float dy = ay - by;
    // The root below is never smaller than either axis's distance, so this
    // only saves it.
    if (std::fabs(dx) > distance || std::fabs(dy) > distance) return false;
    return std::sqrt(dx * dx + dy * dy) <= distance;
}

double cross(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }

enum class HitKind { side, cornerA, cornerB };

// Earliest time in [-0.001, 1] at which a circle of radius r centred at
// P0 + t D touches point C; 0 when the start already overlaps it. E = P0 - C.
struct CornerRoots {
    bool straddles = false;
    double t1 = 0.0;
    double t2 = 0.0;
    bool valid = false;
};

CornerRoots cornerRoots(double ex, double ey, double px, double py, double d2, float radiusSquared) {
    CornerRoots roots;
    const double bq = 2.0 * (ex * px + ey * py);
    const double cq = (ex * ex + ey * ey) - double(radiusSquared);
    const double disc = bq * bq - 4.0 * d2 * cq;
    if (disc < 0.0001) return roots;
    const double root = std::sqrt(disc);
    roots.valid = true;
    roots.t1 = (-bq + root) / (2.0 * d2);
    roots.t2 = (-bq - root) / (2.0 * d2);
    roots.straddles = (roots.t1 > 0.0 && roots.t2 < 0.0) || (roots.t1 < 0.0 && roots.t2 > 0.0);
    return roots;
}

bool inCornerRange(double t) { return t >= -0.001 && t <= 1.0; }

}  // namespace

BoundingGeometry2D::BoundingGeometry2D(const Data& node) {
    const std::string* text = node.findText("data");
    if (!text) return;
    const FileBuffer bytes = base64Decode(*text);
    // Text that decodes to nothing has nothing to read.
    if (!bytes || bytes.size() <= 0) return;
    ReadStream stream(bytes.data(), bytes.size());
    loadFromStream(stream);
}

BoundingGeometry2D::BoundingGeometry2D(const std::string& fileName) {
    if (fileName.empty()) return;
    name_ = fileName;
    if (fileExtensionLowerCase(fileName) != "bounds2d") return;
    KeldReadFile file(fileName, kBundleLocation);
    if (file.failed) return;
    loadFromStream(file);
}

bool BoundingGeometry2D::loadFromStream(ReadStream& stream) {
    segments_.clear();
    reachStale_ = true;
    const int32_t count = stream.readInt();
    // The count comes from outside: it must fit the bytes that follow before
    // anything is reserved for it.
    if (stream.failed || count < 0 || int64_t(count) * kRecordBytes > int64_t(stream.remaining())) return false;
    segments_.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const float ax = stream.readFloat();
        const float ay = stream.readFloat();
        const float bx = stream.readFloat();
        const float by = stream.readFloat();
        addSegment(ax, ay, bx, by, 0);
    }
    return true;
}

void BoundingGeometry2D::addSegment(float ax, float ay, float bx, float by, int16_t group) {
    if (coincide(ax, ay, bx, by)) return;
    // Later matches overwrite earlier ones, and a snapped A is what the
    // following comparisons see.
    for (const BoundingSegment2D& k : segments_) {
        if (within(ax, ay, k.ax, k.ay, kSnapDistance)) ax = k.ax, ay = k.ay;
        if (within(ax, ay, k.bx, k.by, kSnapDistance)) ax = k.bx, ay = k.by;
        if (within(bx, by, k.ax, k.ay, kSnapDistance)) bx = k.ax, by = k.ay;
        if (within(bx, by, k.bx, k.by, kSnapDistance)) bx = k.bx, by = k.by;
    }
    // Snapping may pull both ends onto one point: such a wall has no
    // direction and would poison every sweep with an infinite inverse length.
    if (coincide(ax, ay, bx, by)) return;
    reachStale_ = true;
    BoundingSegment2D& s = segments_.emplace_back();
    s.group = group;
    s.ax = ax;
    s.ay = ay;
    s.bx = bx;
    s.by = by;
    s.dx = bx - ax;
    s.dy = by - ay;
    s.length = std::sqrt(s.dx * s.dx + s.dy * s.dy);
    s.invLength = 1.0f / s.length;
    s.nx = -s.dy / s.length;
    s.ny = s.dx / s.length;
}

void BoundingGeometry2D::removeSegmentsNear(float ax, float ay, float bx, float by, int16_t group, float tolerance) {
    reachStale_ = true;
    std::erase_if(segments_, [&](const BoundingSegment2D& s) {
        return s.group == group && within(s.ax, s.ay, ax, ay, tolerance) && within(s.bx, s.by, bx, by, tolerance);
    });
}

void BoundingGeometry2D::removeGroup(int16_t group) {
    reachStale_ = true;
    std::erase_if(segments_, [group](const BoundingSegment2D& s) { return s.group == group; });
}

void BoundingGeometry2D::refreshReach() {
    Reach& r = reach_;
    for (std::vector<float>* v : {&r.minX, &r.minY, &r.maxX, &r.maxY, &r.nx, &r.ny, &r.offset, &r.slack}) {
        v->resize(segments_.size());
    }
    for (size_t i = 0; i < segments_.size(); ++i) {
        const BoundingSegment2D& s = segments_[i];
        const float slack = 1e-5f * (std::fabs(s.ax) + std::fabs(s.ay) + std::fabs(s.bx) + std::fabs(s.by));
        r.slack[i] = slack;
        r.minX[i] = std::min(s.ax, s.bx) - slack;
        r.maxX[i] = std::max(s.ax, s.bx) + slack;
        r.minY[i] = std::min(s.ay, s.by) - slack;
        r.maxY[i] = std::max(s.ay, s.by) + slack;
        r.nx[i] = s.nx;
        r.ny[i] = s.ny;
        r.offset[i] = s.nx * s.ax + s.ny * s.ay;
        if (!std::isfinite(r.minX[i] + r.maxX[i] + r.minY[i] + r.maxY[i] + r.offset[i] + slack)) {
            // Never passed over: the line test always keeps it.
            r.nx[i] = r.ny[i] = r.offset[i] = r.slack[i] = 0.0f;
        }
    }
    reachStale_ = false;
}

Vector2 BoundingGeometry2D::sweepCircle(bool slide, float startX, float startY, float targetX, float targetY,
                                        float radius) {
    const double p0x = startX;
    const double p0y = startY;
    const double moveX = double(targetX) - p0x;
    const double moveY = double(targetY) - p0y;
    const double d2 = moveX * moveX + moveY * moveY;
    // Only the pre-filter's margin uses it.
    const double pathLength = d2 > 0.001 ? std::sqrt(d2) : d2;
    const double r = radius;
    const float radiusSquared = radius * radius;

    double best = -1.0;
    const BoundingSegment2D* hit = nullptr;
    HitKind hitKind = HitKind::side;

    // An end of the segment a slide step ignores: the walls joined to it must
    // not stop the slide at the shared corner.
    const auto ignoredEnd = [this](float x, float y) {
        const BoundingSegment2D* ig = ignoredSegment_;
        if (!ig) return false;
        return (std::fabs(x - ig->ax) < 0.001f && std::fabs(y - ig->ay) < 0.001f) ||
               (std::fabs(x - ig->bx) < 0.001f && std::fabs(y - ig->by) < 0.001f);
    };

    // A wall can stop the circle only where the circle touches it on the way
    // (within r of the path, the end roots allowed slightly behind the start)
    // or, behind the start, when the start lies within r of the wall's line.
    // Walls that do neither are passed over before the exact tests; the
    // margin is far wider than any rounding, so the results are those of the
    // full tests.
    const double margin = std::fabs(r) * 1.001 + 0.002 * (std::fabs(moveX) + std::fabs(moveY)) + 0.001 +
                          1e-5 * (std::fabs(p0x) + std::fabs(p0y) + std::fabs(moveX) + std::fabs(moveY));
    const float reachMinX = float(std::min(p0x, p0x + moveX) - margin);
    const float reachMaxX = float(std::max(p0x, p0x + moveX) + margin);
    const float reachMinY = float(std::min(p0y, p0y + moveY) - margin);
    const float reachMaxY = float(std::max(p0y, p0y + moveY) + margin);
    const float lineMargin = float(margin);
    if (reachStale_) refreshReach();
    // Two passes: the first runs over plain arrays and vectorises.
    const size_t count = segments_.size();
    nearby_.resize(count);
    keep_.resize(count);
    const float* minX = reach_.minX.data();
    const float* maxX = reach_.maxX.data();
    const float* minY = reach_.minY.data();
    const float* maxY = reach_.maxY.data();
    const float* nx = reach_.nx.data();
    const float* ny = reach_.ny.data();
    const float* offset = reach_.offset.data();
    const float* slack = reach_.slack.data();
    uint8_t* keep = keep_.data();
    for (size_t i = 0; i < count; ++i) {
        const bool apart = (maxX[i] < reachMinX) | (minX[i] > reachMaxX) | (maxY[i] < reachMinY) | (minY[i] > reachMaxY);
        const bool farFromLine = std::fabs(nx[i] * startX + ny[i] * startY - offset[i]) > lineMargin + slack[i];
        keep[i] = uint8_t(!(apart & farFromLine));
    }
    uint32_t nearbyCount = 0;
    for (size_t i = 0; i < count; ++i) {
        nearby_[nearbyCount] = uint32_t(i);
        nearbyCount += keep[i];
    }

    for (uint32_t k = 0; k < nearbyCount; ++k) {
        const BoundingSegment2D& seg = segments_[nearby_[k]];
        if (&seg == ignoredSegment_) continue;
        const double ax = seg.ax;
        const double ay = seg.ay;
        const double sdx = seg.dx;
        const double sdy = seg.dy;
        const double fromAx = p0x - ax;
        const double fromAy = p0y - ay;

        // Cheap rejection of walls the path cannot reach; parallel walls go on.
        const double c = cross(moveX, moveY, sdx, sdy);
        if (std::fabs(c * double(seg.invLength)) >= 0.0001) {
            const double s = cross(moveX, moveY, fromAx, fromAy) / c;
            const double m = std::fabs(r / c);
            const double g = m * pathLength;
            if (sdx * moveX + sdy * moveY >= 0.0) {
                if (s <= -r * double(seg.invLength) || s >= 1.0 + g) continue;
            } else {
                if (s <= -g || s >= 1.0 + r * double(seg.invLength)) continue;
            }
            const float u = float(cross(sdx, sdy, fromAx, fromAy) / c);
            if (u <= 0.0f || double(u) >= 1.0 + m * double(seg.length)) continue;
        }

        // Walls are two-sided: face the normal towards the start.
        double nx = seg.nx;
        double ny = seg.ny;
        if (nx * fromAx + ny * fromAy < 0.0) {
            nx = -nx;
            ny = -ny;
        }

        // The side: the wall pushed out by r along n.
        const double c2 = cross(moveX, moveY, sdx, sdy);
        if (std::fabs(float(c2)) >= 0.0001f) {
            const double rx = ax + r * nx - p0x;
            const double ry = ay + r * ny - p0y;
            const double q = cross(rx, ry, sdx, sdy) / c2;
            const double v = cross(rx, ry, moveX, moveY) / c2;
            const double qMin = r / (moveX * nx + moveY * ny);
            if (qMin <= q && q <= 1.0 && v >= 0.0 && v <= 1.0 && (!hit || q < best)) {
                best = std::max(q, 0.0);
                hit = &seg;
                hitKind = HitKind::side;
                continue;
            }
        }

        // The ends.
        bool haveCandidate = false;
        double candidate = 0.0;
        HitKind candidateKind = HitKind::cornerA;
        if (!ignoredEnd(seg.ax, seg.ay)) {
            const CornerRoots roots = cornerRoots(fromAx, fromAy, moveX, moveY, d2, radiusSquared);
            if (roots.valid) {
                if (roots.straddles) {
                    haveCandidate = true;
                    candidate = 0.0;
                } else {
                    if (inCornerRange(roots.t1)) {
                        haveCandidate = true;
                        candidate = roots.t1;
                    }
                    if (inCornerRange(roots.t2) && (!haveCandidate || roots.t2 < candidate)) {
                        haveCandidate = true;
                        candidate = roots.t2;
                    }
                }
            }
        }
        const float cornerBx = seg.ax + seg.dx;
        const float cornerBy = seg.ay + seg.dy;
        if (!ignoredEnd(cornerBx, cornerBy)) {
            const CornerRoots roots =
                cornerRoots(p0x - double(cornerBx), p0y - double(cornerBy), moveX, moveY, d2, radiusSquared);
            if (roots.valid) {
                if (roots.straddles) {
                    haveCandidate = true;
                    candidate = 0.0;
                    candidateKind = HitKind::cornerB;
                } else {
                    for (const double t : {roots.t1, roots.t2}) {
                        if (inCornerRange(t) && (!haveCandidate || t < candidate)) {
                            haveCandidate = true;
                            candidate = t;
                            candidateKind = HitKind::cornerB;
                        }
                    }
                }
            }
        }
        if (haveCandidate && (!hit || candidate < best)) {
            best = std::max(candidate, 0.0);
            hit = &seg;
            hitKind = candidateKind;
        }
    }

    if (!hit) return {float(p0x + moveX), float(p0y + moveY)};
    const float stopX = float(p0x + best * moveX);
    const float stopY = float(p0y + best * moveY);
    if (!slide) return {stopX, stopY};

    double tx;
    double ty;
    if (hitKind == HitKind::side) {
        tx = double(hit->dx) / double(hit->length);
        ty = double(hit->dy) / double(hit->length);
    } else {
        // Around a corner: along the perpendicular of the radius.
        const float cornerX = hitKind == HitKind::cornerA ? hit->ax : hit->ax + hit->dx;
        const float cornerY = hitKind == HitKind::cornerA ? hit->ay : hit->ay + hit->dy;
        tx = (double(stopY) - double(cornerY)) / r;
        ty = -(double(stopX) - double(cornerX)) / r;
    }
    const double rest = (p0x + moveX - double(stopX)) * tx + (p0y + moveY - double(stopY)) * ty;
    const float slideX = float(double(stopX) + rest * tx);
    const float slideY = float(double(stopY) + rest * ty);

    ignoredSegment_ = hit;
    const Vector2 result = sweepCircle(false, stopX, stopY, slideX, slideY, radius);
    ignoredSegment_ = nullptr;
    return result;
}

}  // namespace keld
