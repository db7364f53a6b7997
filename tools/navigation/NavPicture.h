#pragma once
// A picture of a navigation mesh seen from above (+z up, +x right): zones
// filled (blocked ones darker), walls, open and closed portals, and an
// optional waypoint polyline.

#include <cstdint>
#include <vector>

#include "engine/core/math/Random.h"

namespace keld {
class NavMesh;
}

namespace keld::navtools {

struct NavColour {
    uint8_t r, g, b, a;
};

inline constexpr NavColour kNavBackground{24, 26, 32, 255};
inline constexpr NavColour kNavZoneOpen{196, 206, 180, 255};
inline constexpr NavColour kNavZoneBlocked{98, 103, 90, 255};
inline constexpr NavColour kNavWall{150, 84, 40, 255};
inline constexpr NavColour kNavPortalOpen{70, 150, 220, 255};
inline constexpr NavColour kNavPortalClosed{210, 60, 50, 255};
inline constexpr NavColour kNavPath{250, 190, 30, 255};

// Sides the picture may have.
inline constexpr int32_t kNavPictureMinSide = 16;
inline constexpr int32_t kNavPictureMaxSide = 8192;

struct NavPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;  // top row first

    NavColour at(int32_t x, int32_t y) const {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// The mesh over its bounds with a small border; the longer side is
// `longSide` pixels (held to kNavPictureMinSide .. kNavPictureMaxSide).
// An empty mesh gives a square of background.
NavPicture drawNavPicture(const NavMesh& mesh, int32_t longSide, const std::vector<PointXZ>& path = {});

// Where a ground point lands in the picture of drawNavPicture (pixel x, y).
struct NavPictureFrame {
    double originX = 0.0, originZ = 0.0;  // the ground point at the top left corner
    double scale = 1.0;                   // pixels per unit
    PointXZ toPixel(float x, float z) const { return {float((x - originX) * scale), float((originZ - z) * scale)}; }
};
NavPictureFrame navPictureFrame(const NavMesh& mesh, int32_t longSide, int32_t& width, int32_t& height);

}  // namespace keld::navtools
