// A sphere's specular highlight on Mesa (recorded as version 30 and 20): the
// renderer draws a white sphere whose main light is a directional sun, once
// without specular lighting and once with it at several glossiness values
// (the material scalar). The difference of the two pictures is the
// highlight; at every pixel well inside the sphere's edge it matches the
// Blinn-Phong term computed from the pixel's normal (its view ray meeting
// the sphere), the eye and the light, with the exponent the glossiness
// gives. Higher glossiness: a smaller, sharper highlight. The pictures are
// written as PNG to the test temporary folder for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer3D.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/ScreenQueuesPass.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/primitive/Sphere.h"
#include "support/GlTestSupport.h"
#include "support/LitSphere.h"

namespace keld::testing {
namespace {

constexpr int kSpecularMesaWidth = 160, kSpecularMesaHeight = 120;
constexpr float kRadius = 45.0f;
constexpr float kCentre[3] = {80.0f, 60.0f, 0.0f};
// The highlight's exponent runs from these at glossiness 0 and 1.
constexpr double kLeastPower = 8.0, kMostPower = 96.0;
// How far the drawn facing may stray from the exact sphere's.
constexpr double kFacingSlack = 1.0 / 254.0;

class SpecularMesaTest : public ResourceMesaTest {
protected:
    void beforeGraphics() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        test::useDrawableSize(kSpecularMesaWidth, kSpecularMesaHeight);
    }
    void releaseResources() override {
        ScreenQueuesPass::uninstall(pass);
        delete app;
        app = nullptr;
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        releaseShaderTypes();
        DisplayObject::flushInvalidations();
    }
    void afterGraphics() override { File::setResourceRoot(""); }

    // A white sphere in an empty 3D layer over black, its main light a sun
    // shining down, left and into the screen.
    void makeScene() {
        createShaderTypes();
        app = new KeldApplication();
        layer = new Layer3D();
        layer->camera->setPortraitFieldOfView(false);
        layer->followScreenSize();
        app->set3DLayer(layer);
        pass = ScreenQueuesPass::install();
        ASSERT_NE(pass, nullptr);
        pass->setClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        sphere = new Sphere(96, 48, kRadius);
        sphere->setPosition(kCentre[0], kCentre[1], kCentre[2]);
        // The sun's category makes it the sphere's main (per-pixel) light.
        sphere->lightCategoryMask = 1;
        layer->addChild(sphere);
        sun = new Light(Light::Directional);
        sun->direction[0] = -0.5f;
        sun->direction[1] = -0.5f;
        sun->direction[2] = -0.7071f;
        // Unsaturated: ambient, diffuse and the whole highlight stay below 1.
        sun->ambientStrength = 0.1f;
        sun->diffuseStrength = 0.3f;
        sun->specularStrength = 0.5f;
        layer->addLight(sun);
    }

    Bytes drawFrame() {
        app->runFrame();
        return readScreen(kSpecularMesaWidth, kSpecularMesaHeight);
    }
    void writePicture(const Bytes& pixels, const std::string& name) const {
        keld::test::writeReadBackPng(pixels, kSpecularMesaWidth, kSpecularMesaHeight,
                                     ::testing::TempDir() + name + "_Es" + std::to_string(GetParam()) + ".png");
    }

    KeldApplication* app = nullptr;
    std::unique_ptr<ScreenQueuesPass> pass;
    // Owned by the application's layer.
    Layer3D* layer = nullptr;
    Sphere* sphere = nullptr;
    Light* sun = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Versions, SpecularMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(SpecularMesaTest, HigherGlossinessGivesASmallerSharperHighlight) {
    makeScene();
    if (HasFatalFailure()) return;
    sphere->setSpecular(0.0f);
    const Bytes matte = drawFrame();
    writePicture(matte, "specular_none");

    // Each pixel's normal and half vector (light and eye), and whether it
    // lies well inside the edge.
    const Vector3 eye = layer->camera->getPosition();
    const double start[3] = {eye.x, eye.y, eye.z};
    double toLight[3] = {-sun->direction[0], -sun->direction[1], -sun->direction[2]};
    const double length = std::sqrt(toLight[0] * toLight[0] + toLight[1] * toLight[1] + toLight[2] * toLight[2]);
    for (double& v : toLight) v /= length;
    const double centre[3] = {kCentre[0], kCentre[1], kCentre[2]};
    std::vector<double> halfFacing(size_t(kSpecularMesaWidth) * kSpecularMesaHeight, -1.0);
    for (int y = 0; y < kSpecularMesaHeight; ++y) {
        for (int x = 0; x < kSpecularMesaWidth; ++x) {
            // The plane z 0 shows one unit per pixel.
            const double direction[3] = {x + 0.5 - eye.x, y + 0.5 - eye.y, -eye.z};
            const keld::test::SphereHit h = keld::test::hitSphere(start, direction, centre, kRadius);
            if (!h.hit || h.depth < 0.03) continue;
            double p[3], toEye[3], half[3];
            for (int i = 0; i < 3; ++i) p[i] = centre[i] + h.normal[i] * kRadius;
            for (int i = 0; i < 3; ++i) toEye[i] = start[i] - p[i];
            const double eyeLength = std::sqrt(toEye[0] * toEye[0] + toEye[1] * toEye[1] + toEye[2] * toEye[2]);
            for (int i = 0; i < 3; ++i) half[i] = toLight[i] + toEye[i] / eyeLength;
            const double halfLength = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
            double facing = 0;
            for (int i = 0; i < 3; ++i) facing += h.normal[i] * half[i] / halfLength;
            halfFacing[size_t(y) * kSpecularMesaWidth + size_t(x)] = std::max(0.0, facing);
        }
    }
    const double specular = sun->workingColor[0] * sun->specularTerm;
    ASSERT_GT(specular, 0.2) << "the sun lights highlights";

    sphere->setSpecular(1.0f);
    int previousArea = kSpecularMesaWidth * kSpecularMesaHeight;
    for (const float gloss : {0.0f, 0.3f, 0.6f, 1.0f}) {
        SCOPED_TRACE(::testing::Message() << "glossiness " << gloss);
        sphere->setMaterialScalar(gloss);
        const Bytes shiny = drawFrame();
        writePicture(shiny, "specular_gloss_" + std::to_string(int(gloss * 10)));
        const double power = kLeastPower + (kMostPower - kLeastPower) * gloss;
        int checked = 0, wrong = 0, area = 0, peak = 0, tinted = 0;
        ::testing::Message first;
        for (int y = 0; y < kSpecularMesaHeight; ++y) {
            for (int x = 0; x < kSpecularMesaWidth; ++x) {
                const double facing = halfFacing[size_t(y) * kSpecularMesaWidth + size_t(x)];
                if (facing < 0.0) continue;
                const size_t at = (size_t(y) * kSpecularMesaWidth + size_t(x)) * 4;
                const int highlight = int(shiny[at]) - int(matte[at]);
                const double want = 255.0 * specular * std::pow(facing, power);
                // Vertex normals are stored as signed bytes: the drawn
                // facing may be off by about a byte step, which matters
                // on the highlight's steep flank.
                const double low = 255.0 * specular * std::pow(std::max(0.0, facing - kFacingSlack), power);
                const double high = 255.0 * specular * std::pow(std::min(1.0, facing + kFacingSlack), power);
                ++checked;
                peak = std::max(peak, highlight);
                area += highlight > 0.5 * 255.0 * specular;
                if ((highlight < low - 4.0 || highlight > high + 4.0) && wrong++ == 0) {
                    first << "(" << x << ", " << y << "): highlight " << highlight << ", computed " << want;
                }
                // Green and blue follow red: a white light on a white sphere.
                tinted += std::abs(int(shiny[at + 1]) - int(shiny[at])) > 1 || std::abs(int(shiny[at + 2]) - int(shiny[at])) > 1;
            }
        }
        EXPECT_GT(checked, 3000);
        EXPECT_EQ(tinted, 0);
        EXPECT_EQ(wrong, 0) << first;
        EXPECT_NEAR(peak, 255.0 * specular, 4.0) << "the highlight's peak";
        EXPECT_LT(area, previousArea) << "smaller than at the lower glossiness";
        previousArea = area;
    }
}

}  // namespace
}  // namespace keld::testing
