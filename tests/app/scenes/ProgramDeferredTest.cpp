// The program's headless pictures of the check scene lit forward, deferred,
// deferred with occlusion and deferred with no post effects (also both under
// volumetric shadows), written by the ctests that run it (their common path
// prefix in KELD_DEFERRED_SCENE_PNGS, the variant and ".png" after it). The
// deferred frame shows what the forward one does; the sphere is lit on the side that faces the sun and shows the ambient level where it
// faces away, in every variant. Each pixel's normal comes from its view ray
// meeting the sphere of the layout, under the camera the scene places.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/scenes/CheckScene.h"
#include "support/LitSphere.h"
#include "support/ProgramPicture.h"

namespace keld::testing {
namespace {

using L = app::CheckSceneLayout;

// Lit ground at the lower right, nearer than the depth of field's focus and
// far from the bright sphere and flame whose glow the program always adds.
constexpr Window kNearGround{0.55f, 0.72f, 0.98f, 0.98f};
// Sky at the top right beyond the label: plain fog colour, no glow.
constexpr Window kSky{0.90f, 0.02f, 0.99f, 0.12f};

// The full height beside the walker, whose pose (and shadow) follows the
// program's clock and so differs between runs: the sphere with its shadow
// and flame on the left, ground and sky on the right.
constexpr Window kBesideTheWalker[] = {{0.0f, 0.0f, 0.33f, 1.0f}, {0.78f, 0.0f, 1.0f, 1.0f}};

// Over the colour channels of the windows' pixels; infinite for equal
// pictures.
double psnr(const Picture& a, const Picture& b, std::initializer_list<Window> windows) {
    double sum = 0.0;
    int count = 0;
    for (const Window& w : windows) {
        for (int y = int(w.top * a.height()); y < int(w.bottom * a.height()); ++y) {
            for (int x = int(w.left * a.width()); x < int(w.right * a.width()); ++x) {
                ++count;
                for (int c = 0; c < 3; ++c) {
                    const double d = double(a.at(x, y)[c]) - double(b.at(x, y)[c]);
                    sum += d * d;
                }
            }
        }
    }
    const double mean = sum / (double(count) * 3);
    return mean == 0.0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mean);
}
double psnr(const Picture& a, const Picture& b, const Window& w) { return psnr(a, b, {w}); }
double psnrBesideTheWalker(const Picture& a, const Picture& b) {
    return psnr(a, b, {kBesideTheWalker[0], kBesideTheWalker[1]});
}

// The sphere's pixels under the scene's camera: its place and turn as the
// scene sets them, the base field of view spread over the picture's aspect.
std::vector<keld::test::SphereHit> sphereHits(int width, int height) {
    constexpr double kRadians = 3.14159265358979 / 180.0;
    const double yaw = L::kCameraYaw * kRadians, pitch = L::kCameraPitch * kRadians;
    const double f[3] = {std::sin(yaw) * std::cos(pitch), -std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
    const double eye[3] = {L::kCameraTarget.x - f[0] * L::kCameraDistance, L::kCameraTarget.y - f[1] * L::kCameraDistance,
                           L::kCameraTarget.z - f[2] * L::kCameraDistance};
    // Right is forward across world up; up is right across forward.
    double r[3] = {-f[2], 0.0, f[0]};
    const double rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
    r[0] /= rl, r[2] /= rl;
    const double u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
    const double tanY = std::tan(22.5 * kRadians), tanX = tanY * width / height;
    const double centre[3] = {L::kSphereCentre.x, L::kSphereCentre.y, L::kSphereCentre.z};
    std::vector<keld::test::SphereHit> hits(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double sx = (2.0 * (x + 0.5) / width - 1.0) * tanX, sy = (1.0 - 2.0 * (y + 0.5) / height) * tanY;
            const double d[3] = {f[0] + sx * r[0] + sy * u[0], f[1] + sx * r[1] + sy * u[1], f[2] + sx * r[2] + sy * u[2]};
            hits[size_t(y) * size_t(width) + size_t(x)] = keld::test::hitSphere(eye, d, centre, L::kSphereRadius);
        }
    }
    return hits;
}

class ProgramDeferred : public ::testing::Test {
protected:
    void SetUp() override {
        const char* prefix = std::getenv("KELD_DEFERRED_SCENE_PNGS");
        if (!prefix) GTEST_SKIP() << "run by the skarnveld_deferred_scene_png ctest";
        if (!readPicture(std::string(prefix) + "forward.png", forward)) GTEST_SKIP() << "the program wrote no picture";
        ASSERT_TRUE(readPicture(std::string(prefix) + "deferred.png", deferred));
        ASSERT_TRUE(readPicture(std::string(prefix) + "deferred_ssao.png", occluded));
        ASSERT_TRUE(readPicture(std::string(prefix) + "deferred_plain.png", plain));
        ASSERT_TRUE(readPicture(std::string(prefix) + "forward_shadows.png", forwardShadowed));
        ASSERT_TRUE(readPicture(std::string(prefix) + "deferred_shadows.png", deferredShadowed));
        for (const Picture* p : {&deferred, &occluded, &plain, &forwardShadowed, &deferredShadowed}) {
            ASSERT_EQ(p->width(), forward.width());
            ASSERT_EQ(p->height(), forward.height());
        }
    }
    Picture forward, deferred, occluded, plain, forwardShadowed, deferredShadowed;
};

TEST_F(ProgramDeferred, TheDeferredFrameShowsTheForwardOne) {
    EXPECT_GE(psnr(deferred, forward, kNearGround), 30.0);
    EXPECT_GE(psnr(occluded, forward, kNearGround), 30.0) << "open ground keeps its light under occlusion";
    for (const Picture* p : {&deferred, &occluded}) {
        EXPECT_GE(psnr(*p, forward, kSky), 40.0) << "the sky " << (p == &deferred ? "without" : "with") << " occlusion";
    }
}

// With bloom and depth of field off by the prefs the deferred frame shows
// the forward one (38 to 64 dB here, as the flame flickers); with them on,
// the glow sets it apart.
TEST_F(ProgramDeferred, WithoutPostEffectsTheFrameShowsTheForwardOne) {
    EXPECT_GE(psnrBesideTheWalker(plain, forward), 30.0);
    EXPECT_LT(psnrBesideTheWalker(deferred, forward), psnrBesideTheWalker(plain, forward))
        << "the post effects change the frame";
}

// Volumetric shadows: the deferred lights read the same mask the forward
// receivers do, so the shadows fall alike (and nothing else darkens).
TEST_F(ProgramDeferred, VolumetricShadowsFallAsInTheForwardFrame) {
    EXPECT_GE(psnrBesideTheWalker(deferredShadowed, forwardShadowed), 30.0);
    EXPECT_LT(psnrBesideTheWalker(forwardShadowed, forward), 40.0) << "the shadows show in the forward frame";
}

TEST_F(ProgramDeferred, TheSphereFacesTheSunLitAndShowsTheAmbientLevelAway) {
    const int width = forward.width(), height = forward.height();
    const std::vector<keld::test::SphereHit> hits = sphereHits(width, height);
    const double s[3] = {-L::kSunDirection.x, -L::kSunDirection.y, -L::kSunDirection.z};
    const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    const double toSun[3] = {s[0] / sl, s[1] / sl, s[2] / sl};
    struct {
        double x = 0, y = 0;
        int n = 0;
    } centre;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (hits[size_t(y) * size_t(width) + size_t(x)].hit) centre.x += x, centre.y += y, ++centre.n;
        }
    }
    ASSERT_GT(centre.n, 0);
    centre.x /= centre.n, centre.y /= centre.n;
    const struct Row {
        const char* name;
        const Picture* picture;
    } rows[] = {{"forward", &forward}, {"deferred", &deferred}, {"deferred with occlusion", &occluded}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Picture& p = *row.picture;
        // Mean brightness of the sphere's pixels well inside its edge, by
        // how far they face the sun.
        double lit = 0, away = 0;
        int litCount = 0, awayCount = 0, covered = 0;
        // The flame stands before the sphere's lower half and glows: the far
        // side is read in the sphere's upper part only.
        const int centreRow = int(std::lround(centre.y - 0.4 * std::sqrt(centre.n / 3.14159265358979)));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const keld::test::SphereHit& h = hits[size_t(y) * size_t(width) + size_t(x)];
                if (!h.hit || h.depth < 0.05) continue;
                ++covered;
                const double facing = h.normal[0] * toSun[0] + h.normal[1] * toSun[1] + h.normal[2] * toSun[2];
                if (facing > 0.6) lit += p.brightness(x, y), ++litCount;
                if (facing < -0.2 && y < centreRow) {
                    away += p.brightness(x, y), ++awayCount;
                    // The far side shows the forward frame's ambient level.
                    for (int c = 0; c < 3; ++c) {
                        ASSERT_NEAR(p.at(x, y)[c], forward.at(x, y)[c], 6) << "(" << x << ", " << y << ") channel " << c;
                    }
                }
            }
        }
        ASSERT_GT(covered, 2000) << "the sphere fills part of the screen";
        ASSERT_GT(litCount, 100);
        ASSERT_GT(awayCount, 20);
        lit /= litCount, away /= awayCount;
        EXPECT_GT(lit, away * 1.5 + 30) << "the sunlit side " << lit << " against the far side " << away;
    }
}

}  // namespace
}  // namespace keld::testing
