// The check scene drawn headless through OpenGL ES on Mesa, read back and
// checked against what its layout predicts: the walking model changes the
// picture inside its own screen bounds and nowhere else; the sphere is
// brighter towards the light; and every pixel that shows the sky shows the
// face of the cube its view ray meets. The last frame is kept as a PNG in
// the build tree (test-artifacts/check_scene.png) for a look.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/scenes/AppScenes.h"
#include "app/scenes/CheckScene.h"
#include "app/scenes/CheckSceneTextures.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/scene/Camera.h"
#include "engine/scene/model/Model.h"
#include "engine/scene/primitive/Sphere.h"
#include "engine/scene/sky/SkyBox.h"
#include "platform/linux/GlView.h"
#include "platform/linux/HeadlessEglContext.h"
#include "platform/linux/HeadlessPlugin.h"
#include "platform/linux/LaunchOptions.h"
#include "platform/linux/LaunchScenes.h"
#include "platform/linux/PlatformTestSupport.h"
#include "support/TestArtifacts.h"
#include "support/GlTestSupport.h"

namespace keld::app {
namespace {

using L = CheckSceneLayout;
namespace fs = std::filesystem;

constexpr int kWidth = 480;
constexpr int kHeight = 270;

// The scene as --scene names it.
struct SceneBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override {
        registerAppScenes();
        return linux_platform::newLaunchSceneApplication(kCheckSceneName);
    }
};

// Pixels from the bottom left, as read back.
struct Screen {
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * kWidth + size_t(x)) * 4]; }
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
    int left = kWidth, bottom = kHeight, right = 0, top = 0;
    void add(const Camera::Pixel& p) {
        left = std::max(0, std::min(left, p.x));
        bottom = std::max(0, std::min(bottom, p.y));
        right = std::min(kWidth, std::max(right, p.x + 1));
        top = std::min(kHeight, std::max(top, p.y + 1));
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

class CheckSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        if (!linux_platform::HeadlessEglContext::get()) GTEST_SKIP() << linux_platform::HeadlessEglContext::failure();
        keld::testing::resetApplicationFrame();
        KeldApplication::setBootUpInterface(&bootUp);
    }
    void TearDown() override {
        keld::testing::resetApplicationFrame();
        resetGraphicsContext();
    }

    Screen readScreen() {
        Screen screen;
        int32_t width = 0, height = 0;
        EXPECT_TRUE(linux_platform::GlView::readScreen(screen.rgba, width, height));
        EXPECT_EQ(width, kWidth);
        EXPECT_EQ(height, kHeight);
        screen.rgba.resize(size_t(kWidth) * kHeight * 4);
        return screen;
    }

    SceneBootUp bootUp;
    keld::testing::TemporaryFolder folder;
};

TEST_F(CheckSceneTest, TheWalkTheLightAndTheSkyReadBackAsTheLayoutPredicts) {
    const std::string shot = keld::testing::freshTestArtifact("check_scene.png");
    Screen first, later;
    Rect walker, sphereRect;
    Camera::Pixel sphereSamples[5];
    float sphereFacing[5];  // the light's share at each sample, 0 on the far side
    std::vector<std::pair<Camera::Pixel, int>> skyPixels;  // pixel, face its ray meets
    {
        linux_platform::HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
        plugin.setRendererEnabled(true);
        plugin.setDrawableSize(kWidth, kHeight);
        plugin.setScreenshotPath(shot);
        ASSERT_TRUE(plugin.startStepMode());
        test::failOnGlErrors();
        test::failOnShaderBuildFailures();
        auto* scene = dynamic_cast<CheckScene*>(KeldApplication::current());
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->walker() && scene->walker()->isSkinned()) << "the skinned stand-in";
        ASSERT_TRUE(scene->sky() && (scene->sky()->flags & kFlagDrawable)) << "the sky's cube map loaded";
        plugin.step(3);
        first = readScreen();
        // A quarter of the walk on (half an animation frame a step).
        const float walkFrame = scene->walker()->frameTime;
        plugin.step(10);
        EXPECT_GT(scene->walker()->frameTime, walkFrame) << "the walk plays";
        later = readScreen();

        Camera& camera = *scene->camera();
        const Vector3 feet = L::kWalkerFeet;
        walker = screenBoundsOf(camera, {feet.x - L::kWalkerReach, feet.y, feet.z - L::kWalkerReach},
                                {feet.x + L::kWalkerReach, feet.y + L::kWalkerHeight, feet.z + L::kWalkerReach});

        // Samples across the sphere's face from its far side to its lit
        // side, along the light's direction as the camera sees it.
        const Vector3 c = L::kSphereCentre;
        const float r = L::kSphereRadius;
        const Vector3 toCamera = normalised(camera.getPosition() - c);
        const Vector3 toLight = normalised(L::kSunDirection * -1.0f);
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
        const float scale = camera.viewWidth() / float(kWidth);
        for (int y = 0; y < kHeight; y += 6) {
            for (int x = 0; x < kWidth; x += 6) {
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
        plugin.stopStepMode();
    }
    EXPECT_TRUE(fs::exists(shot)) << "the screenshot artifact";

    // The walk: many pixels in the walker's bounds change, none outside.
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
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
    int wrong = 0;
    ::testing::Message firstWrong;
    for (const auto& [pixel, face] : skyPixels) {
        facesSeen.insert(face);
        const uint8_t* rgb = later.at(pixel.x, pixel.y);
        const int shown = nearestSkyFace(rgb);
        if (shown != face && wrong++ == 0) {
            firstWrong << "(" << pixel.x << ", " << pixel.y << ") shows face " << shown << ", its ray meets face "
                       << face;
        }
    }
    EXPECT_GT(skyPixels.size(), 100u);
    EXPECT_GE(facesSeen.size(), 2u) << "faces in view";
    EXPECT_EQ(wrong, 0) << firstWrong;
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

}  // namespace
}  // namespace keld::app
