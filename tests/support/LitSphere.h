#pragma once
// Reading a lit sphere off a picture: the normal where a pixel's view ray
// meets the sphere, the angle between two directions, and the centre of the
// brightest pixels among those a test picks.

#include <algorithm>
#include <cmath>
#include <functional>

namespace keld::test {

struct SphereHit {
    bool hit = false;
    // Unit normal at the nearer crossing.
    double normal[3] = {0, 0, 0};
    // The ray's distance past the sphere's edge over the radius (0 at the
    // silhouette, 1 through the centre): how far the pixel is from a blended edge.
    double depth = 0;
};

// `direction` need not be unit length.
inline SphereHit hitSphere(const double start[3], const double direction[3], const double centre[3], double radius) {
    SphereHit out;
    const double o[3] = {start[0] - centre[0], start[1] - centre[1], start[2] - centre[2]};
    const double a = direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2];
    const double b = 2.0 * (o[0] * direction[0] + o[1] * direction[1] + o[2] * direction[2]);
    const double c = o[0] * o[0] + o[1] * o[1] + o[2] * o[2] - radius * radius;
    const double discriminant = b * b - 4.0 * a * c;
    if (a <= 0.0 || discriminant < 0.0) return out;
    const double t = (-b - std::sqrt(discriminant)) / (2.0 * a);
    if (t <= 0.0) return out;
    out.hit = true;
    for (int i = 0; i < 3; ++i) out.normal[i] = (o[i] + t * direction[i]) / radius;
    // The distance of the ray's closest approach to the centre.
    const double along = -(o[0] * direction[0] + o[1] * direction[1] + o[2] * direction[2]) / a;
    double miss = 0.0;
    for (int i = 0; i < 3; ++i) miss += (o[i] + along * direction[i]) * (o[i] + along * direction[i]);
    out.depth = 1.0 - std::sqrt(miss) / radius;
    return out;
}

// Degrees between two directions (either length).
inline double degreesBetween(const double a[3], const double b[3]) {
    const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    const double cosine = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
    return std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / 3.14159265358979;
}

// The centre (pixel centres) of the brightest pixels that `picked` accepts,
// by `brightness`; count 0 when it accepts none.
struct BrightestPixels {
    int brightness = -1;
    double x = 0, y = 0;
    int count = 0;
};
inline BrightestPixels brightestPixels(int width, int height, const std::function<bool(int, int)>& picked,
                                       const std::function<int(int, int)>& brightness) {
    BrightestPixels out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!picked(x, y)) continue;
            const int b = brightness(x, y);
            if (b < out.brightness) continue;
            if (b > out.brightness) out = BrightestPixels{b, 0, 0, 0};
            out.x += x + 0.5, out.y += y + 0.5, ++out.count;
        }
    }
    if (out.count > 0) out.x /= out.count, out.y /= out.count;
    return out;
}

}  // namespace keld::test
