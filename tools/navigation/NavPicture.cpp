// Drawing a navigation mesh into RGBA pixels.
#include "tools/navigation/NavPicture.h"

#include <algorithm>
#include <cmath>

#include "engine/navigation/NavMesh.h"

namespace keld::navtools {

namespace {

void plot(NavPicture& picture, int32_t x, int32_t y, NavColour colour) {
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
    uint8_t* p = &picture.rgba[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

// A float pixel coordinate as an int, held a little outside 0 .. limit.
int32_t pixelIndex(double v, int32_t limit) {
    if (!(v >= -2.0)) return -2;
    if (!(v <= double(limit) + 2.0)) return limit + 2;
    return int32_t(std::floor(v));
}

// A line of square dots `thickness` pixels across, clipped to the picture
// first (Liang-Barsky), so far-away ends cost nothing.
void drawLine(NavPicture& picture, PointXZ a, PointXZ b, int32_t thickness, NavColour colour) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = double(b.x) - a.x, dy = double(b.z) - a.z;
    const double margin = thickness + 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x + margin, picture.width + margin - a.x, a.z + margin, picture.height + margin - a.z};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    if (!(t0 <= t1)) return;
    const double ax = a.x + dx * t0, ay = a.z + dy * t0;
    const double cx = dx * (t1 - t0), cy = dy * (t1 - t0);
    const int32_t count = int32_t(std::ceil(std::max(std::fabs(cx), std::fabs(cy))));
    const int32_t low = -(thickness - 1) / 2, high = thickness / 2;
    for (int32_t i = 0; i <= count; ++i) {
        const double t = count > 0 ? double(i) / count : 0.0;
        const int32_t x = pixelIndex(ax + cx * t, picture.width), y = pixelIndex(ay + cy * t, picture.height);
        for (int32_t oy = low; oy <= high; ++oy)
            for (int32_t ox = low; ox <= high; ++ox) plot(picture, x + ox, y + oy, colour);
    }
}

// Pixels whose centres lie inside the convex zone.
void fillZone(NavPicture& picture, const NavPictureFrame& frame, const NavMeshZone& zone, NavColour colour) {
    if (zone.points.size() < 3) return;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const PointXZ& p : zone.points) {
        const PointXZ q = frame.toPixel(p.x, p.z);
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.z);
        maxY = std::max(maxY, q.z);
    }
    const int32_t x0 = std::max(0, pixelIndex(minX, picture.width));
    const int32_t y0 = std::max(0, pixelIndex(minY, picture.height));
    const int32_t x1 = std::min(picture.width - 1, pixelIndex(maxX, picture.width));
    const int32_t y1 = std::min(picture.height - 1, pixelIndex(maxY, picture.height));
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            const double gx = frame.originX + (x + 0.5) / frame.scale;
            const double gz = frame.originZ - (y + 0.5) / frame.scale;
            bool inside = true;
            for (size_t i = 0; i < zone.points.size() && inside; ++i)
                inside = zone.normals[i].x * (gx - zone.points[i].x) + zone.normals[i].z * (gz - zone.points[i].z) >= 0.0;
            if (inside) plot(picture, x, y, colour);
        }
    }
}

}  // namespace

NavPictureFrame navPictureFrame(const NavMesh& mesh, int32_t longSide, int32_t& width, int32_t& height) {
    longSide = std::clamp(longSide, kNavPictureMinSide, kNavPictureMaxSide);
    const int32_t border = std::max(4, longSide / 32);
    NavPictureFrame frame;
    const Vector3& low = mesh.boundsMin();
    const Vector3& high = mesh.boundsMax();
    const double spanX = double(high.x) - low.x, spanZ = double(high.z) - low.z;
    if (!(spanX >= 0.0 && spanZ >= 0.0)) {
        width = height = longSide;
        return frame;
    }
    const double span = std::max({spanX, spanZ, 1e-6});
    frame.scale = double(longSide - 2 * border) / span;
    width = spanX >= spanZ ? longSide : std::max(kNavPictureMinSide, int32_t(std::ceil(spanX * frame.scale)) + 2 * border);
    height = spanZ >= spanX ? longSide : std::max(kNavPictureMinSide, int32_t(std::ceil(spanZ * frame.scale)) + 2 * border);
    frame.originX = low.x - border / frame.scale;
    frame.originZ = high.z + border / frame.scale;
    return frame;
}

NavPicture drawNavPicture(const NavMesh& mesh, int32_t longSide, const std::vector<PointXZ>& path) {
    NavPicture picture;
    const NavPictureFrame frame = navPictureFrame(mesh, longSide, picture.width, picture.height);
    picture.rgba.resize(size_t(picture.width) * size_t(picture.height) * 4);
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = kNavBackground.r;
        picture.rgba[i + 1] = kNavBackground.g;
        picture.rgba[i + 2] = kNavBackground.b;
        picture.rgba[i + 3] = kNavBackground.a;
    }
    const int32_t thin = std::max(2, std::max(picture.width, picture.height) / 200);
    for (const NavMeshZone& zone : mesh.zones())
        fillZone(picture, frame, zone, zone.blocked ? kNavZoneBlocked : kNavZoneOpen);
    for (const NavMeshZone& zone : mesh.zones())
        for (const NavMeshWall& wall : zone.walls)
            drawLine(picture, frame.toPixel(wall.start.x, wall.start.z), frame.toPixel(wall.end.x, wall.end.z), thin,
                     kNavWall);
    for (const NavMeshPortal& portal : mesh.portals())
        drawLine(picture, frame.toPixel(portal.a.x, portal.a.z), frame.toPixel(portal.b.x, portal.b.z), thin,
                 portal.closed ? kNavPortalClosed : kNavPortalOpen);
    for (size_t i = 0; i < path.size(); ++i) {
        const PointXZ here = frame.toPixel(path[i].x, path[i].z);
        if (i + 1 < path.size()) drawLine(picture, here, frame.toPixel(path[i + 1].x, path[i + 1].z), thin + 1, kNavPath);
        drawLine(picture, here, here, thin * 3 + 2, kNavPath);
    }
    return picture;
}

}  // namespace keld::navtools
