// The check scene drawn headless through OpenGL ES on Mesa, read back and
// checked against what its layout predicts: the walking model changes the
// picture inside its own screen bounds and nowhere else; the sphere is
// brighter towards the light; every pixel whose view ray meets nothing shows
// the fog colour, and once the fog is off the face of the sky cube the ray
// meets; the overlay's badges show their sheet's texels exactly and its
// label is drawn, both from the forward pass's user-interface list. The
// program's own screenshot (a ctest writes it) passes the fog and badge
// checks too. The last frame is kept as a PNG in the build tree
// (test-artifacts/check_scene.png) for a look.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/scenes/AppScenes.h"
#include "app/scenes/CheckScene.h"
#include "app/scenes/CheckSceneInput.h"
#include "app/scenes/CheckSceneTextures.h"
#include "app/scenes/HeadlessSceneTest.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/display/text/TextField.h"
#include "engine/files/ImageContainer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/RenderPass.h"
#include "engine/particles/Effect.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/model/Model.h"
#include "engine/scene/primitive/Sphere.h"
#include "engine/scene/sky/SkyBox.h"
#include "engine/input/GamePad.h"
#include "engine/input/actions/DefaultInputActions.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/input/AnalogStick.h"
#include "engine/ui/input/GamePadMap.h"
#include "engine/ui/layout/Layout.h"
#include "platform/linux/GlView.h"
#include "platform/linux/HeadlessEglContext.h"
#include "platform/linux/HeadlessPlugin.h"
#include "platform/linux/LaunchOptions.h"
#include "platform/linux/LaunchScenes.h"
#include "platform/linux/PlatformTestSupport.h"
#include "support/TestArtifacts.h"
#include "support/GlTestSupport.h"
#include "support/LitSphere.h"

namespace keld::app {
namespace {

using CheckSceneL = CheckSceneLayout;
namespace fs = std::filesystem;

// The stage's own size: one stage unit a pixel, so the badges show their
// texels exactly.
constexpr int kCheckSceneWidth = 480;
constexpr int kCheckSceneHeight = 320;

// The scene as --scene names it.
struct CheckSceneSceneBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override {
        registerAppScenes();
        return linux_platform::newLaunchSceneApplication(kCheckSceneName);
    }
};

// Pixels from the bottom left, as read back.
struct Screen {
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * kCheckSceneWidth + size_t(x)) * 4]; }
    int brightness(int x, int y) const { return at(x, y)[0] + at(x, y)[1] + at(x, y)[2]; }
    // The mean brightness of the 5 x 5 pixels around (x, y).
    double patch(int x, int y) const {
        double sum = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) sum += brightness(x + dx, y + dy);
        return sum / 25.0;
    }
};

// A screen rectangle, ends exclusive, clipped to the screen.
struct Rect {
    int left = kCheckSceneWidth, bottom = kCheckSceneHeight, right = 0, top = 0;
    void add(const Camera::Pixel& p) {
        left = std::max(0, std::min(left, p.x));
        bottom = std::max(0, std::min(bottom, p.y));
        right = std::min(kCheckSceneWidth, std::max(right, p.x + 1));
        top = std::min(kCheckSceneHeight, std::max(top, p.y + 1));
    }
    // Grown by a margin for edges the rasteriser rounds either way.
    bool contains(int x, int y, int margin = 0) const {
        return x >= left - margin && x < right + margin && y >= bottom - margin && y < top + margin;
    }
};

Rect screenBoundsOf(const Camera& camera, const Vector3& min, const Vector3& max) {
    Rect r;
    for (int corner = 0; corner < 8; ++corner) {
        const float x = corner & 1 ? max.x : min.x, y = corner & 2 ? max.y : min.y, z = corner & 4 ? max.z : min.z;
        r.add(camera.worldToScreenPixels(x, y, z));
    }
    return r;
}

Vector3 normalised(Vector3 v) {
    v.normalize();
    return v;
}

float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The sky face whose colour (or its grid shade) lies nearest the pixel's.
int nearestSkyFace(const uint8_t* rgb) {
    int best = -1;
    double bestDistance = 1e9;
    for (int face = 0; face < kSkyFaceCount; ++face) {
        for (const double shade : {1.0, 0.85}) {
            double d = 0;
            for (int c = 0; c < 3; ++c) {
                const double diff = rgb[c] - kSkyFaces[face].rgb[c] * shade;
                d += diff * diff;
            }
            if (d < bestDistance) bestDistance = d, best = face;
        }
    }
    return best;
}

// Pixels by (x, row from the top), as pictures are stored.
struct TopDown {
    const uint8_t* rgba = nullptr;
    int width = 0, height = 0, stride = 0, bytes = 4;
    // Stored bottom row first, in this many rows (a decoder pads them).
    int storedRows = 0;
    const uint8_t* at(int x, int row) const {
        const int stored = storedRows > 0 ? storedRows - 1 - row : row;
        return rgba + (size_t(stored) * size_t(stride) + size_t(x)) * size_t(bytes);
    }
};

uint8_t channel(uint32_t rgb, int c) { return uint8_t(rgb >> (16 - 8 * c)); }

// Each badge's pixels against its frame's texels: exact. The first wrong one
// is named.
void expectBadgesExact(const TopDown& picture) {
    for (int i = 0; i < kAtlasFrameCount; ++i) {
        const AtlasFrameBox& box = kAtlasFrames[i];
        const Vector2 corner = CheckScene::badgeCorner(i);
        int wrong = 0;
        ::testing::Message first;
        for (int row = 0; row < box.height; ++row) {
            for (int x = 0; x < box.width; ++x) {
                uint8_t texel[3];
                atlasTexel(box.x + x, box.y + row, texel);
                const uint8_t* p = picture.at(int(corner.x) + x, int(corner.y) + row);
                if (p[0] == texel[0] && p[1] == texel[1] && p[2] == texel[2]) continue;
                if (wrong++ == 0) {
                    first << box.name << " texel (" << x << ", " << row << "): " << int(p[0]) << " " << int(p[1])
                          << " " << int(p[2]) << ", sheet " << int(texel[0]) << " " << int(texel[1]) << " "
                          << int(texel[2]);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << first;
    }
}

bool isFogColour(const uint8_t* p) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(p[c]) - int(channel(CheckSceneL::kFogRgb, c))) > 1) return false;
    }
    return true;
}

class CheckSceneTest : public HeadlessSceneTest<CheckSceneSceneBootUp> {
protected:
    Screen readScreen() {
        Screen screen;
        int32_t width = 0, height = 0;
        EXPECT_TRUE(linux_platform::GlView::readScreen(screen.rgba, width, height));
        EXPECT_EQ(width, kCheckSceneWidth);
        EXPECT_EQ(height, kCheckSceneHeight);
        screen.rgba.resize(size_t(kCheckSceneWidth) * kCheckSceneHeight * 4);
        return screen;
    }

};

TEST_F(CheckSceneTest, TheWalkTheLightAndTheSkyReadBackAsTheLayoutPredicts) {
    const std::string shot = keld::testing::freshTestArtifact("check_scene.png");
    Screen first, later, clear;
    int labelWidth = 0;
    Rect walker, sphereRect;
    Camera::Pixel sphereSamples[5];
    float sphereFacing[5];  // the light's share at each sample, 0 on the far side
    std::vector<std::pair<Camera::Pixel, int>> skyPixels;  // pixel, face its ray meets
    {
        linux_platform::HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
        plugin.setRendererEnabled(true);
        plugin.setDrawableSize(kCheckSceneWidth, kCheckSceneHeight);
        plugin.setScreenshotPath(shot);
        ASSERT_TRUE(plugin.startStepMode());
        test::failOnGlErrors();
        test::failOnShaderBuildFailures();
        auto* scene = dynamic_cast<CheckScene*>(KeldApplication::current());
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->walker() && scene->walker()->isSkinned()) << "the skinned stand-in";
        ASSERT_TRUE(scene->sky() && (scene->sky()->flags & kFlagDrawable)) << "the sky's cube map loaded";
        // The flame, the fountain and the explosions move on their own; the
        // picture checks below want the walker to be the only thing that
        // moves (hidden, the explosions play none, nor light the scene).
        DisplayObject* flame = scene->world()->getChildByName("checkFlame");
        ASSERT_NE(flame, nullptr) << "the particle flame";
        flame->hide();
        DisplayObject* fountain = scene->world()->getChildByName("checkFountain");
        ASSERT_NE(fountain, nullptr) << "the particle fountain";
        fountain->hide();
        DisplayObject* explosions = scene->world()->getChildByName("checkExplosions");
        ASSERT_NE(explosions, nullptr) << "the explosions";
        explosions->hide();
        plugin.step(3);
        first = readScreen();
        // A quarter of the walk on (half an animation frame a step).
        const float walkFrame = scene->walker()->frameTime;
        plugin.step(10);
        EXPECT_GT(scene->walker()->frameTime, walkFrame) << "the walk plays";
        later = readScreen();

        // The overlay's queues are the forward pass's user-interface list,
        // drawn after the 3D lists and their bloom.
        RenderPass* pass = graphicsInstance()->mainPass();
        ASSERT_NE(pass, nullptr);
        Layer2D* overlay = scene->overlay();
        ASSERT_NE(overlay, nullptr);
        for (Layer2D::Queue which : {Layer2D::kBottom, Layer2D::kMain, Layer2D::kTop}) {
            RenderQueue* queue = overlay->queue(which);
            const auto& list3 = pass->queueList(3);
            EXPECT_NE(std::find(list3.begin(), list3.end(), queue), list3.end()) << "queue " << int(which);
            for (int list = 0; list < 3; ++list) {
                const auto& other = pass->queueList(list);
                EXPECT_EQ(std::find(other.begin(), other.end(), queue), other.end()) << "list " << list;
            }
        }
        ASSERT_NE(scene->label(), nullptr);
        labelWidth = int(std::ceil(scene->label()->getTextWidth(true)));
        EXPECT_GT(labelWidth, 20) << "the label laid out";

        Camera& camera = *scene->camera();
        const Vector3 feet = CheckSceneL::kWalkerFeet;
        walker = screenBoundsOf(camera, {feet.x - CheckSceneL::kWalkerReach, feet.y, feet.z - CheckSceneL::kWalkerReach},
                                {feet.x + CheckSceneL::kWalkerReach, feet.y + CheckSceneL::kWalkerHeight, feet.z + CheckSceneL::kWalkerReach});

        // Samples across the sphere's face from its far side to its lit
        // side, along the light's direction as the camera sees it.
        const Vector3 c = CheckSceneL::kSphereCentre;
        const float r = CheckSceneL::kSphereRadius;
        const Vector3 toCamera = normalised(camera.getPosition() - c);
        const Vector3 toLight = normalised(CheckSceneL::kSunDirection * -1.0f);
        const Vector3 across = normalised(toLight - toCamera * dot(toLight, toCamera));
        for (int i = 0; i < 5; ++i) {
            const float t = (float(i) - 2.0f) * 0.3f;  // -0.6 ... 0.6 of the radius
            const Vector3 p = c + across * (t * r) + toCamera * (std::sqrt(1.0f - t * t) * r);
            sphereSamples[i] = camera.worldToScreenPixels(p.x, p.y, p.z);
            sphereFacing[i] = std::max(0.0f, dot(normalised(p - c), toLight));
        }
        sphereRect = screenBoundsOf(camera, c - Vector3{r, r, r}, c + Vector3{r, r, r});

        // Rays that rise never meet the ground; those away from the sphere's
        // and the walker's boxes and from the cube's edges meet one face.
        const float scale = camera.viewWidth() / float(kCheckSceneWidth);
        for (int y = 0; y < kCheckSceneHeight; y += 6) {
            for (int x = 0; x < kCheckSceneWidth; x += 6) {
                if (walker.contains(x, y, 2) || sphereRect.contains(x, y, 2)) continue;
                const Camera::Ray ray = camera.screenToWorldRay(false, false, (x + 0.5f) * scale, (y + 0.5f) * scale);
                const Vector3 d = normalised(ray.direction);
                if (d.y <= 0.02f) continue;
                float parts[3] = {std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)};
                std::sort(parts, parts + 3);
                if (parts[1] > 0.9f * parts[2]) continue;
                skyPixels.push_back({{x, y}, skyFaceOf(d)});
            }
        }
        // The sky shows once the fog is off.
        graphicsInstance()->disableFog();
        plugin.step(2);
        clear = readScreen();
        plugin.stopStepMode();
    }
    EXPECT_TRUE(fs::exists(shot)) << "the screenshot artifact";

    // The overlay: the badges exact, the label darker than the fog behind it.
    const TopDown picture{later.rgba.data(), kCheckSceneWidth, kCheckSceneHeight, kCheckSceneWidth, 4, kCheckSceneHeight};
    expectBadgesExact(picture);
    int labelInk = 0;
    const Vector2 labelCorner = CheckScene::labelCorner();
    for (int row = int(labelCorner.y); row < int(labelCorner.y + CheckSceneL::kLabelHeight); ++row) {
        for (int x = int(labelCorner.x); x < int(labelCorner.x) + labelWidth; ++x) {
            const uint8_t* p = picture.at(x, row);
            if (p[0] + p[1] + p[2] < 3 * 100) ++labelInk;
        }
    }
    EXPECT_GT(labelInk, 20) << "the label's glyphs";
    // Overlay pixels, top-down rows: kept out of the fog check.
    float tallest = CheckSceneL::kLabelHeight;
    for (const AtlasFrameBox& box : kAtlasFrames) tallest = std::max(tallest, float(box.height));
    const auto inOverlay = [&](int x, int row) {
        return row < int(CheckSceneL::kOverlayMargin + tallest) + 2 && x < int(labelCorner.x) + labelWidth + 2;
    };

    // The walk: many pixels in the walker's bounds change, none outside.
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < kCheckSceneHeight; ++y) {
        for (int x = 0; x < kCheckSceneWidth; ++x) {
            const bool changed = std::abs(first.brightness(x, y) - later.brightness(x, y)) > 24;
            if (!changed) continue;
            if (walker.contains(x, y, 1)) ++changedInside;
            else ++changedOutside;
        }
    }
    EXPECT_GT(changedInside, 60) << "the walker moves between the two frames";
    EXPECT_EQ(changedOutside, 0) << "nothing else moves";

    // The sphere: where the light's share grows from one sample to the
    // next the picture brightens, where neither gets any (the far side) it
    // stays level; the lit side is clearly the brighter.
    double brightness[5];
    for (int i = 0; i < 5; ++i) brightness[i] = later.patch(sphereSamples[i].x, sphereSamples[i].y);
    for (int i = 1; i < 5; ++i) {
        SCOPED_TRACE(::testing::Message() << "samples " << i - 1 << " and " << i << ": facing " << sphereFacing[i - 1]
                                          << ", " << sphereFacing[i]);
        if (sphereFacing[i] > sphereFacing[i - 1] + 0.1f) {
            EXPECT_GT(brightness[i], brightness[i - 1] + 8);
        } else if (sphereFacing[i] == 0.0f) {
            EXPECT_NEAR(brightness[i], brightness[i - 1], 8);
        }
    }
    EXPECT_GT(sphereFacing[4], 0.5f) << "the layout turns the lit side to the camera";
    EXPECT_EQ(sphereFacing[0], 0.0f) << "the layout shows the far side too";
    EXPECT_GT(brightness[4], 1.5 * brightness[0]) << "lit side " << brightness[4] << ", far side " << brightness[0];

    // The sky: every sampled pixel shows its face, and the view takes in
    // more than one face.
    std::set<int> facesSeen;
    int wrong = 0, notFog = 0, fogChecked = 0;
    ::testing::Message firstWrong, firstNotFog;
    for (const auto& [pixel, face] : skyPixels) {
        facesSeen.insert(face);
        if (inOverlay(pixel.x, kCheckSceneHeight - 1 - pixel.y)) continue;
        {
            ++fogChecked;
            const uint8_t* fogged = later.at(pixel.x, pixel.y);
            if (!isFogColour(fogged) && notFog++ == 0) {
                firstNotFog << "(" << pixel.x << ", " << pixel.y << ") shows " << int(fogged[0]) << " "
                            << int(fogged[1]) << " " << int(fogged[2]);
            }
        }
        const uint8_t* rgb = clear.at(pixel.x, pixel.y);
        const int shown = nearestSkyFace(rgb);
        if (shown != face && wrong++ == 0) {
            firstWrong << "(" << pixel.x << ", " << pixel.y << ") shows face " << shown << ", its ray meets face "
                       << face;
        }
    }
    EXPECT_GT(skyPixels.size(), 100u);
    EXPECT_GE(facesSeen.size(), 2u) << "faces in view";
    EXPECT_EQ(wrong, 0) << firstWrong;
    EXPECT_GT(fogChecked, 100);
    EXPECT_EQ(notFog, 0) << "with fog, where nothing is drawn: " << firstNotFog;
}

// The sphere under the scene's sun, pixel by pixel: each pixel's normal comes from
// its view ray meeting the sphere of the layout. The brightest pixel faces
// the light within 5 degrees; one facing away shows the ambient level (the
// renderer's ambient plus the sun's ambient share, times the sphere's
// colour) within 2. The layout keeps the sphere nearer than the fog's start,
// so the fog leaves it alone.
TEST_F(CheckSceneTest, TheSphereIsBrightestFacingTheSunAndAmbientFacingAway) {
    Screen screen;
    std::vector<keld::test::SphereHit> hits(size_t(kCheckSceneWidth) * kCheckSceneHeight);
    double ambient[3] = {0, 0, 0};
    double nearest = 0, farthest = 0;
    double toLight[3] = {0, 0, 0};
    {
        linux_platform::HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
        plugin.setRendererEnabled(true);
        plugin.setDrawableSize(kCheckSceneWidth, kCheckSceneHeight);
        ASSERT_TRUE(plugin.startStepMode());
        test::failOnGlErrors();
        test::failOnShaderBuildFailures();
        auto* scene = dynamic_cast<CheckScene*>(KeldApplication::current());
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(scene->sun(), nullptr);
        // Only the sphere's own pixels are read; the particles move nearby.
        for (const char* moving : {"checkFlame", "checkFountain", "checkExplosions"}) {
            if (DisplayObject* particles = scene->world()->getChildByName(moving)) particles->hide();
        }
        // The sun weaker (at full strength the lit side saturates, which
        // hides where it peaks) and turned half way towards the camera: the
        // layout's sun meets the sphere almost side on, where a pixel's
        // normal turns too fast to place a peak to a few degrees.
        Light& sun = *scene->sun();
        sun.diffuseStrength = 0.5f;
        const Vector3 toCamera = normalised(scene->camera()->getPosition() - CheckSceneL::kSphereCentre);
        const Vector3 turned = normalised(normalised(CheckSceneL::kSunDirection * -1.0f) + toCamera);
        sun.direction[0] = -turned.x;
        sun.direction[1] = -turned.y;
        sun.direction[2] = -turned.z;
        toLight[0] = turned.x, toLight[1] = turned.y, toLight[2] = turned.z;
        plugin.step(3);
        screen = readScreen();

        Camera& camera = *scene->camera();
        const Vector3 c = CheckSceneL::kSphereCentre;
        const double centre[3] = {c.x, c.y, c.z};
        const float scale = camera.viewWidth() / float(kCheckSceneWidth);
        for (int y = 0; y < kCheckSceneHeight; ++y) {
            for (int x = 0; x < kCheckSceneWidth; ++x) {
                const Camera::Ray ray = camera.screenToWorldRay(false, false, (x + 0.5f) * scale, (y + 0.5f) * scale);
                const double start[3] = {ray.start.x, ray.start.y, ray.start.z};
                const double direction[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
                hits[size_t(y) * kCheckSceneWidth + size_t(x)] = keld::test::hitSphere(start, direction, centre, CheckSceneL::kSphereRadius);
            }
        }
        for (int i = 0; i < 3; ++i) {
            ambient[i] = (graphicsInstance()->ambientColor[i] + sun.ambientTerm * sun.workingColor[i]) *
                         kSphereRgb[i];
        }
        const Vector3 eye = camera.getPosition();
        const double distance = std::sqrt((eye.x - c.x) * (eye.x - c.x) + (eye.y - c.y) * (eye.y - c.y) +
                                          (eye.z - c.z) * (eye.z - c.z));
        nearest = distance - CheckSceneL::kSphereRadius;
        farthest = distance + CheckSceneL::kSphereRadius;
        plugin.stopStepMode();
    }
    EXPECT_LT(farthest, CheckSceneL::kFogStart) << "the fog starts past the sphere";
    EXPECT_GT(nearest, 0.0);

    // Clear of the silhouette, where the edge blends with what lies behind.
    const auto inside = [&](int x, int y) {
        const keld::test::SphereHit& h = hits[size_t(y) * kCheckSceneWidth + size_t(x)];
        return h.hit && h.depth > 0.002;
    };
    int covered = 0;
    for (int y = 0; y < kCheckSceneHeight; ++y)
        for (int x = 0; x < kCheckSceneWidth; ++x) covered += inside(x, y);
    ASSERT_GT(covered, 2000) << "the sphere fills part of the screen";

    const keld::test::BrightestPixels brightest = keld::test::brightestPixels(
        kCheckSceneWidth, kCheckSceneHeight, inside, [&](int x, int y) { return screen.brightness(x, y); });
    ASSERT_GT(brightest.count, 0);
    EXPECT_LT(brightest.brightness, 3 * 254) << "unsaturated, so that the peak shows";
    // The brightest pixel nearest their centre.
    int bx = -1, by = -1;
    double best = 1e9;
    for (int y = 0; y < kCheckSceneHeight; ++y) {
        for (int x = 0; x < kCheckSceneWidth; ++x) {
            if (!inside(x, y) || screen.brightness(x, y) != brightest.brightness) continue;
            const double d = (x + 0.5 - brightest.x) * (x + 0.5 - brightest.x) + (y + 0.5 - brightest.y) * (y + 0.5 - brightest.y);
            if (d < best) best = d, bx = x, by = y;
        }
    }
    const keld::test::SphereHit& peak = hits[size_t(by) * kCheckSceneWidth + size_t(bx)];
    EXPECT_LT(keld::test::degreesBetween(peak.normal, toLight), 5.0)
        << "brightest " << brightest.brightness << " at (" << bx << ", " << by << ") of " << brightest.count;

    // The pixel turned farthest from the light, well inside the edge.
    int ax = -1, ay = -1;
    double lowest = 2.0;
    for (int y = 0; y < kCheckSceneHeight; ++y) {
        for (int x = 0; x < kCheckSceneWidth; ++x) {
            const keld::test::SphereHit& h = hits[size_t(y) * kCheckSceneWidth + size_t(x)];
            if (!h.hit || h.depth < 0.05) continue;
            const double facing = h.normal[0] * toLight[0] + h.normal[1] * toLight[1] + h.normal[2] * toLight[2];
            if (facing < lowest) lowest = facing, ax = x, ay = y;
        }
    }
    ASSERT_LT(lowest, -0.2) << "the layout shows the sphere's far side";
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(screen.at(ax, ay)[i], ambient[i], 2.0) << "channel " << i << " at (" << ax << ", " << ay << ")";
    }
}

// The explosions: each a new effect following the walker's tip, its emitters
// placed there; a new one every period while the old ones release
// themselves; none while hidden.
// Layer units, y up: a box's lower-left corner and size.
struct CheckSceneBox {
    const char* name;
    float x, y, w, h;
    bool overlaps(const CheckSceneBox& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

TEST_F(CheckSceneTest, TheStickAndThePadMapKeepClearOfTheOtherParts) {
    constexpr float kW = 480.0f, kH = 320.0f;
    // The program's actions, as it starts its input.
    const bool registered = findActionLayer(8) != nullptr;
    if (!registered) registerDefaultInputActions();
    InputActionController::instance()->setBaseLayer(8);
    linux_platform::HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
    plugin.setRendererEnabled(true);
    plugin.setDrawableSize(int(kW), int(kH));
    ASSERT_TRUE(plugin.startStepMode());
    plugin.step(2);
    auto* scene = dynamic_cast<CheckScene*>(KeldApplication::current());
    ASSERT_NE(scene, nullptr);
    AnalogStick* stick = scene->stick();
    GamePadMap* map = scene->padMap();
    ASSERT_NE(stick, nullptr);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(stick->isBoundTo("Move"));

    // The map's rows as placed, through its scale; named from the start.
    CheckSceneBox mapBox{"pad map", 1e9f, 1e9f, 0.0f, 0.0f};
    float right = -1e9f, top = -1e9f;
    for (int b = 0; b < GamePadMap::kRowCount; ++b) {
        const Layout* row = map->rows[b];
        const float x = map->x + row->x * map->scaleX, y = map->y + row->y * map->scaleY;
        mapBox.x = std::min(mapBox.x, x);
        mapBox.y = std::min(mapBox.y, y);
        right = std::max(right, x + row->width * map->scaleX);
        top = std::max(top, y + row->height * map->scaleY);
    }
    EXPECT_FALSE(map->labels[kPadA]->getText().empty());
    mapBox.w = right - mapBox.x;
    mapBox.h = top - mapBox.y;
    EXPECT_GT(map->scaleX, 0.3f) << "still readable";

    const TextField* status = scene->input()->status();
    const Vector2 label = CheckScene::labelCorner();
    std::vector<CheckSceneBox> others = {
        {"stick", stick->x, stick->y, stick->width, stick->height},
        {"status lines", status->x, status->y, status->width, status->height},
        {"label", label.x, kH - label.y - CheckSceneLayout::kLabelHeight, CheckSceneLayout::kLabelWidth,
         CheckSceneLayout::kLabelHeight},
    };
    for (int i = 0; i < kCheckSceneButtonCount; ++i) {
        const Button* button = scene->button(i);
        others.push_back({"button", button->x, button->y, button->width, button->height});
    }
    for (int i = 0; i < kAtlasFrameCount; ++i) {
        const Vector2 corner = CheckScene::badgeCorner(i);
        const float h = float(kAtlasFrames[i].height);
        others.push_back({"badge", corner.x, kH - corner.y - h, float(kAtlasFrames[i].width), h});
    }
    for (const CheckSceneBox& box : others) {
        EXPECT_FALSE(mapBox.overlaps(box)) << box.name;
        if (std::string_view(box.name) != "stick") EXPECT_FALSE(others[0].overlaps(box)) << box.name;
    }
    for (const CheckSceneBox& box : {mapBox, others[0]}) {
        SCOPED_TRACE(box.name);
        EXPECT_GE(box.x, 0.0f);
        EXPECT_GE(box.y, 0.0f);
        EXPECT_LE(box.x + box.w, kW);
        EXPECT_LE(box.y + box.h, kH);
    }
    InputActionController::instance()->reset();
    if (!registered) resetInputActions();
}

TEST_F(CheckSceneTest, ExplosionsFollowTheWalkersTipAndReleaseThemselves) {
    linux_platform::HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
    ASSERT_TRUE(plugin.startStepMode());
    auto* scene = dynamic_cast<CheckScene*>(KeldApplication::current());
    ASSERT_NE(scene, nullptr);
    DisplayObject* explosions = scene->world()->getChildByName("checkExplosions");
    ASSERT_NE(explosions, nullptr);
    Model* walker = scene->walker();
    ASSERT_NE(walker, nullptr);
    ASSERT_TRUE(walker->hasAttachPoint("muzzle"));
    const auto seconds = [&](float s) { plugin.step(int(std::lround(s * 60.0f))); };

    seconds(0.7f);
    ASSERT_EQ(explosions->getNumChildren(), 1);
    auto* first = dynamic_cast<Effect*>(explosions->getChildAt(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->followTarget.get(), walker);
    EXPECT_EQ(first->followAttachment, "muzzle");
    TypedReference<Effect> firstRef(first);

    // Past the delay: the emitters stand on the tip as the walker sways
    // (within the tip's way in a frame: the pose is read after following).
    seconds(0.4f);
    ASSERT_TRUE(first->isRunning());
    const auto p = walker->getAttachPointPosition("muzzle", false);
    const Vector3 tip = walker->localToGlobal(nullptr, false, p[0], p[1], p[2]);
    ASSERT_GT(first->getNumChildren(), 0);
    for (int i = 0; i < first->getNumChildren(); ++i) {
        const Vector3 at = first->getChildAt(i)->localToGlobal(nullptr, false, 0.0f, 0.0f, 0.0f);
        EXPECT_LT(std::hypot(at.x - tip.x, at.y - tip.y, at.z - tip.z), 10.0f) << first->getChildAt(i)->getName();
    }

    // The next period brings a new one; the first has finished and gone.
    seconds(3.0f);
    EXPECT_EQ(firstRef.get(), nullptr);
    ASSERT_EQ(explosions->getNumChildren(), 1);
    EXPECT_NE(explosions->getChildAt(0), static_cast<DisplayObject*>(first));

    // Hidden, it plays none.
    explosions->hide();
    seconds(4.0f);
    EXPECT_EQ(explosions->getNumChildren(), 0);
}

// The program's screenshot of its default scene, written by the ctest that
// runs it (its path in KELD_CHECK_SCENE_PNG): the badges exact and the fog
// colour in the sky's corner beyond the label.
TEST(ProgramScreenshot, ShowsTheFogAndTheBadges) {
    const char* path = std::getenv("KELD_CHECK_SCENE_PNG");
    if (!path || !fs::exists(path)) GTEST_SKIP() << "run by the skarnveld_check_scene_png ctest";
    std::vector<uint8_t> bytes(fs::file_size(path));
    FILE* file = std::fopen(path, "rb");
    ASSERT_NE(file, nullptr);
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    ASSERT_EQ(read, bytes.size());
    const DecodedImage image = decodePngImage(bytes.data(), int64_t(bytes.size()));
    ASSERT_FALSE(image.empty());
    // The decoder keeps the rows bottom first in the padded height, as
    // textures take them.
    const TopDown picture{image.pixels.data(), image.imageWidth, image.imageHeight, image.paddedWidth,
                          image.bytesPerPixel, image.paddedHeight};
    expectBadgesExact(picture);
    // The top right corner: sky above the walker, right of the label.
    for (int row = 2; row < 14; ++row) {
        for (int x = picture.width - 14; x < picture.width - 2; ++x) {
            const uint8_t* p = picture.at(x, row);
            ASSERT_TRUE(isFogColour(p)) << "(" << x << ", " << row << ") shows " << int(p[0]) << " " << int(p[1])
                                        << " " << int(p[2]);
        }
    }
}

// The program's scenes join the platform's table: --scene and --help know
// them (the test above makes the scene by its name).
TEST(AppScenes, RegisteredScenesAreLaunchOptions) {
    registerAppScenes();
    registerAppScenes();
    EXPECT_TRUE(linux_platform::isLaunchScene(kCheckSceneName));
    EXPECT_NE(linux_platform::launchUsage().find(kCheckSceneName), std::string::npos);
    const char* argv[] = {"skarnveld", "--scene", kCheckSceneName};
    linux_platform::LaunchOptions options;
    std::string error;
    ASSERT_TRUE(linux_platform::parseLaunchOptions(3, argv, options, error)) << error;
    EXPECT_EQ(options.scene, kCheckSceneName);
}

// The program makes the check scene its default: options made afterwards
// start on it and the usage marks it; an unknown name leaves the default.
TEST(AppScenes, TheDefaultSceneIsChosenByName) {
    registerAppScenes();
    EXPECT_EQ(linux_platform::defaultLaunchScene(), linux_platform::kTestPatternScene);
    EXPECT_FALSE(linux_platform::setDefaultLaunchScene("no-such-scene"));
    ASSERT_TRUE(linux_platform::setDefaultLaunchScene(kCheckSceneName));
    EXPECT_FALSE(linux_platform::setDefaultLaunchScene("no-such-scene"));
    EXPECT_EQ(linux_platform::LaunchOptions().scene, kCheckSceneName);
    const std::string usage = linux_platform::launchUsage();
    const size_t line = usage.find(std::string(" ") + kCheckSceneName + " ");
    ASSERT_NE(line, std::string::npos);
    EXPECT_EQ(usage.find("(default)"), usage.find('\n', line) - 9) << usage;
    const char* argv[] = {"skarnveld", "--scene", linux_platform::kTestPatternScene};
    linux_platform::LaunchOptions options;
    std::string error;
    ASSERT_TRUE(linux_platform::parseLaunchOptions(3, argv, options, error)) << error;
    EXPECT_EQ(options.scene, linux_platform::kTestPatternScene);
    // A scene taken out hands the default back to the test pattern.
    linux_platform::unregisterLaunchScene(kCheckSceneName);
    EXPECT_EQ(linux_platform::defaultLaunchScene(), linux_platform::kTestPatternScene);
    registerAppScenes();
}

}  // namespace
}  // namespace keld::app
