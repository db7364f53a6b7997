// Lit and skinned models on Mesa, drawn by the engine itself: the renderer
// runs on the GL back end (recorded as version 30 and 20), the stand-in
// models sit in a 3D layer of the application frame whose camera shows z = 0
// one unit per pixel, and the screen pass clears to black and renders the
// layer's queues. The models' records take the scene's lights by hand (the
// model's own draw and light choice come later). The side of a box turned to a
// directional light is brighter than the side turned away; a box is lit by
// a point light in front of it and not by one past its fade end; the
// skinned tube is lit on the side facing the light and bends between two
// poses of its walk; a diffuse sphere is brightest where its normal points at
// a directional light and shows the ambient level where it faces away, and
// fog by its parameters mixes it towards the fog colour. The pictures are written as PNG to the test temporary
// folder for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer3D.h"
#include "engine/files/BundleIndex.h"
#include "support/GlTestSupport.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/gl/framebuffers/KdFramebuffer_Gl.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/ScreenQueuesPass.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/model/Model.h"
#include "engine/scene/primitive/Sphere.h"

namespace keld::testing {
namespace {

constexpr int kModelLightingMesaWidth = 160, kModelLightingMesaHeight = 120;

// The model's own draw (culling, its choice of lights) comes later: this one
// puts the record of each mesh it draws into the record's queue.
class QueuedModel : public Model {
public:
    using Model::Model;
    void render() override {
        lastRenderFrame = renderFrameNumber();
        for (DrawEntry& entry : drawEntries) {
            if (entry.record) entry.record->submit(-1, layer);
        }
    }
};

// A rectangle of pixels, bottom-left origin, ends exclusive.
struct ModelLightingMesaArea {
    int left, bottom, right, top;
};

class ModelLightingMesaTest : public ResourceMesaTest {
protected:
    void beforeGraphics() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        test::useDrawableSize(kModelLightingMesaWidth, kModelLightingMesaHeight);
        animation::resetAnimationSets();
        animation::loadAnimationSets();
    }
    void releaseResources() override {
        ScreenQueuesPass::uninstall(pass);
        // Releases the layer with its models and lights, then stops the
        // renderer.
        delete app;
        app = nullptr;
        layer = nullptr;
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        releaseShaderTypes();
        DisplayObject::flushInvalidations();
    }
    void afterGraphics() override {
        animation::resetAnimationSets();
        File::setResourceRoot("");
    }

    // An empty frame's 3D layer, drawn by the screen pass over black.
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
    }

    Model* addModel(const std::string& name, float x, float y, float scale) {
        auto* model = new QueuedModel(name);
        model->setPosition(x, y, 0.0f);
        model->setScale(scale, scale, scale);
        layer->addChild(model);
        models.push_back(model);
        return model;
    }
    Light* addDirectionalLight(float dx, float dy, float dz) {
        auto* light = new Light(Light::Directional);
        light->direction[0] = dx;
        light->direction[1] = dy;
        light->direction[2] = dz;
        layer->addLight(light);
        lights.push_back(light);
        return light;
    }
    Light* addPointLight(float x, float y, float z, float fadeStart, float fadeEnd) {
        auto* light = new Light(Light::Point);
        light->setPosition(x, y, z);
        light->setFadeRange(fadeStart, fadeEnd);
        layer->addLight(light);
        lights.push_back(light);
        return light;
    }

    // Every record of every model is lit by every light of the scene.
    void lightTheModels() {
        for (Model* model : models) {
            for (RenderRecord* record : model->renderRecords) {
                MaterialState& m = record->material;
                m.beginLights();
                for (const Light* light : lights) m.addLight(light->lightId);
                m.endLights();
            }
        }
    }

    // One frame of the application, the screen read back bottom row first.
    Bytes drawFrame() {
        lightTheModels();
        app->runFrame();
        return readScreen(kModelLightingMesaWidth, kModelLightingMesaHeight);
    }

    static int brightness(const Bytes& pixels, int x, int y) {
        const uint8_t* p = &pixels[(size_t(y) * kModelLightingMesaWidth + size_t(x)) * 4];
        return p[0] + p[1] + p[2];
    }
    // The mean brightness (0-765) of the area's pixels.
    static double meanBrightness(const Bytes& pixels, const ModelLightingMesaArea& a) {
        double sum = 0.0;
        for (int y = a.bottom; y < a.top; ++y) {
            for (int x = a.left; x < a.right; ++x) sum += brightness(pixels, x, y);
        }
        return sum / double((a.right - a.left) * (a.top - a.bottom));
    }

    void writePicture(const Bytes& pixels, const std::string& name) const {
        keld::test::writeReadBackPng(pixels, kModelLightingMesaWidth, kModelLightingMesaHeight,
                                     ::testing::TempDir() + name + "_Es" + std::to_string(GetParam()) + ".png");
    }

    KeldApplication* app = nullptr;
    std::unique_ptr<ScreenQueuesPass> pass;
    // Owned by the application's layer.
    Layer3D* layer = nullptr;
    std::vector<Model*> models;
    std::vector<Light*> lights;
};

INSTANTIATE_TEST_SUITE_P(Versions, ModelLightingMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(ModelLightingMesaTest, TheSideOfABoxFacingADirectionalLightIsBrighter) {
    makeScene();
    if (HasFatalFailure()) return;
    // Turned a quarter round the y axis: the camera sees two side faces,
    // the right one turned to +x, the left one to -x.
    Model* box = addModel("box.rkm2", 80.0f, 60.0f, 30.0f);
    box->setRotation(0.0f, 45.0f, 0.0f);
    // Travelling towards -x: it lights the faces turned to +x.
    addDirectionalLight(-1.0f, 0.0f, 0.0f);
    const Bytes pixels = drawFrame();
    writePicture(pixels, "lit_box");

    const double left = meanBrightness(pixels, {50, 45, 74, 75});
    const double right = meanBrightness(pixels, {86, 45, 110, 75});
    EXPECT_GT(left, 10.0) << "the far side keeps the ambient light";
    EXPECT_GT(right, 1.5 * left) << "left " << left << ", right " << right;
}

TEST_P(ModelLightingMesaTest, APointLightLightsWhatIsNearIt) {
    makeScene();
    if (HasFatalFailure()) return;
    // A box facing the camera, its front face at z 25; the light fades out
    // from 20 to 70 units, first right in front of the face, then as far
    // to the side as its fade end.
    addModel("box.rkm2", 60.0f, 60.0f, 25.0f);
    Light* light = addPointLight(60.0f, 60.0f, 45.0f, 20.0f, 70.0f);
    const Bytes near = drawFrame();
    writePicture(near, "point_light_near");
    light->setPosition(140.0f, 60.0f, 45.0f);
    const Bytes far = drawFrame();
    writePicture(far, "point_light_far");

    const ModelLightingMesaArea face{45, 45, 75, 75};
    const double lit = meanBrightness(near, face), unlit = meanBrightness(far, face);
    EXPECT_GT(unlit, 10.0) << "ambient";
    EXPECT_GT(lit, 1.5 * unlit) << "near " << lit << ", far " << unlit;
}

TEST_P(ModelLightingMesaTest, TheSkinnedTubeIsLitOnItsLightSideAndTakesItsPose) {
    makeScene();
    if (HasFatalFailure()) return;
    // Upright from y 20 to 100, radius 10.
    Model* tube = addModel("tube.rkm2", 80.0f, 20.0f, 40.0f);
    ASSERT_TRUE(tube->isSkinned());
    addDirectionalLight(-1.0f, 0.0f, 0.0f);
    const Bytes straight = drawFrame();
    writePicture(straight, "tube_straight");
    // In its bind pose, lit from the right.
    const double left = meanBrightness(straight, {72, 24, 78, 50});
    const double right = meanBrightness(straight, {82, 24, 88, 50});
    EXPECT_GT(left, 10.0);
    EXPECT_GT(right, 1.5 * left) << "left " << left << ", right " << right;

    // A quarter into the walk (held there) the tip bends by 30 degrees.
    tube->playbackSpeed = 0.0f;
    tube->playAnimation("walk", 0.25f);
    const Bytes bent = drawFrame();
    writePicture(bent, "tube_bent");
    // Within the pixels either pose covers, many differ; the tip leaves the
    // columns of the upright tube (x 69-90) to the right.
    int covered = 0, differing = 0, bentAside = 0, straightAside = 0;
    for (int y = 0; y < kModelLightingMesaHeight; ++y) {
        for (int x = 0; x < kModelLightingMesaWidth; ++x) {
            const bool inA = brightness(straight, x, y) > 0, inB = brightness(bent, x, y) > 0;
            if (!inA && !inB) continue;
            ++covered;
            differing += brightness(straight, x, y) != brightness(bent, x, y);
            if (x >= 95) bentAside += inB, straightAside += inA;
        }
    }
    EXPECT_GT(covered, 800) << "the tube is drawn";
    EXPECT_GT(differing, covered / 4) << "of " << covered << " pixels of the two poses";
    EXPECT_EQ(straightAside, 0);
    EXPECT_GT(bentAside, 100);
}

TEST_P(ModelLightingMesaTest, ADiffuseSphereIsBrightestWhereItFacesTheLight) {
    makeScene();
    if (HasFatalFailure()) return;
    auto* sphere = new Sphere(96, 48, 40.0f);
    sphere->setPosition(80.0f, 60.0f, 0.0f);
    layer->addChild(sphere);
    // Shining down, left and into the screen: the light is up, right and in
    // front of the sphere. Not saturated: ambient 0.2 + 0.6 at most.
    Light* sun = addDirectionalLight(-1.0f, -1.0f, -1.0f);
    sun->diffuseStrength = 0.6f;
    sun->ambientStrength = 0.25f;
    const Bytes pixels = drawFrame();
    writePicture(pixels, "lit_sphere");

    // The sphere on the screen: the pixels drawn over black.
    double sumX = 0, sumY = 0;
    int covered = 0, brightest = 0;
    for (int y = 0; y < kModelLightingMesaHeight; ++y) {
        for (int x = 0; x < kModelLightingMesaWidth; ++x) {
            const int b = brightness(pixels, x, y);
            if (b == 0) continue;
            sumX += x + 0.5, sumY += y + 0.5, ++covered;
            brightest = std::max(brightest, b);
        }
    }
    ASSERT_GT(covered, 1000) << "the sphere is drawn";
    EXPECT_LT(brightest, 3 * 250) << "unsaturated";
    // The normal where a pixel's ray from the eye meets the sphere (the
    // plane z 0 shows one unit per pixel).
    const Vector3 eye = layer->camera->getPosition();
    const auto normalAt = [&](double x, double y, double n[3]) {
        const double d[3] = {x - eye.x, y - eye.y, -eye.z};
        const double o[3] = {eye.x - 80.0, eye.y - 60.0, eye.z};
        const double a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const double b = 2.0 * (o[0] * d[0] + o[1] * d[1] + o[2] * d[2]);
        const double c = o[0] * o[0] + o[1] * o[1] + o[2] * o[2] - 40.0 * 40.0;
        const double t = (-b - std::sqrt(std::max(0.0, b * b - 4.0 * a * c))) / (2.0 * a);
        for (int i = 0; i < 3; ++i) n[i] = (o[i] + t * d[i]) / 40.0;
    };
    const double cx = sumX / covered, cy = sumY / covered, radius = std::sqrt(covered / 3.14159265);
    // The brightest pixels' centre.
    double bx = 0, by = 0;
    int count = 0;
    for (int y = 0; y < kModelLightingMesaHeight; ++y) {
        for (int x = 0; x < kModelLightingMesaWidth; ++x) {
            if (brightness(pixels, x, y) != brightest) continue;
            bx += x + 0.5, by += y + 0.5, ++count;
        }
    }
    double n[3];
    normalAt(bx / count, by / count, n);
    const double toLight = 1.0 / std::sqrt(3.0);
    const double degrees = std::acos(std::min(1.0, (n[0] + n[1] + n[2]) * toLight)) * 180.0 / 3.14159265;
    EXPECT_LT(degrees, 5.0) << "brightest at (" << bx / count << ", " << by / count << ") of the sphere at (" << cx
                            << ", " << cy << ") radius " << radius;

    // Facing away (the normal opposite the light in x and y): the global
    // ambient plus the light's ambient share, per channel.
    const double ambient = graphicsInstance()->ambientColor[0] + sun->ambientTerm * sun->workingColor[0];
    const int x = int(cx - 0.62 * radius), y = int(cy - 0.62 * radius);
    normalAt(x + 0.5, y + 0.5, n);
    ASSERT_LT(n[0] + n[1] + n[2], -0.2) << "the pixel faces away";
    EXPECT_GT(ambient, 0.2);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(pixels[(size_t(y) * kModelLightingMesaWidth + size_t(x)) * 4 + size_t(c)], ambient * 255.0, 2.0) << "channel " << c;
    }
}

TEST_P(ModelLightingMesaTest, FogByItsParametersMixesTheSphereTowardsTheFogColour) {
    makeScene();
    if (HasFatalFailure()) return;
    auto* sphere = new Sphere(48, 24, 40.0f);
    sphere->setPosition(80.0f, 60.0f, 0.0f);
    layer->addChild(sphere);
    // Unsaturated, so that the fog mixes the colour the screen shows.
    addDirectionalLight(0.0f, 0.0f, -1.0f)->diffuseStrength = 0.5f;
    ASSERT_NE(sphere->primaryRecord, nullptr);
    sphere->primaryRecord->material.setFogEnabled(true);
    UniformValues& values = graphicsInstance()->uniformValues;
    const float fog[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    std::copy_n(fog, 4, values.fogColor);
    // The sphere's nearest point lies 40 units in front of the plane z 0.
    const float depth = layer->camera->getPosition().z - 40.0f;
    struct Row {
        const char* name;
        float params[3];
        float share;  // of the unfogged colour
    };
    const Row rows[] = {
        {"linear, not reached", {2 * depth, 4 * depth, 0.5f / depth}, 1.0f},
        {"linear, half way", {0.0f, 2 * depth, 0.5f / depth}, 0.5f},
        {"linear, past its end", {0.0f, 0.5f * depth, 2.0f / depth}, 0.0f},
        {"exponential", {2.0f, 0.693147f / depth, 0.0f}, 0.5f},
        {"exponential, squared", {3.0f, 0.832555f / depth, 0.0f}, 0.5f},
    };
    values.fogParams[0] = 1e6f, values.fogParams[1] = 2e6f, values.fogParams[2] = 1e-6f;
    const Bytes clear = drawFrame();
    const size_t centre = (size_t(60) * kModelLightingMesaWidth + 80) * 4;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::copy_n(row.params, 3, values.fogParams);
        const Bytes pixels = drawFrame();
        for (int c = 0; c < 3; ++c) {
            const double want = clear[centre + size_t(c)] * row.share + fog[c] * 255.0 * (1.0 - row.share);
            EXPECT_NEAR(pixels[centre + size_t(c)], want, 2.0) << "channel " << c;
        }
    }
    std::fill_n(values.fogParams, 4, 0.0f);
}

}  // namespace
}  // namespace keld::testing
