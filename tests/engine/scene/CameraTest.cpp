// The camera: projection and view against glm, the field of view and its
// portrait rule, the lazy rebuilds, the view volumes, screen and world
// conversions, the visibility tests, far distances pushed to the layer's
// objects, and the fields the renderer reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/app/Device.h"
#include "engine/core/math/Matrix.h"
#include "engine/display/DisplayInput.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/scene/Camera.h"

namespace keld {
namespace {

constexpr float kTan22_5 = 0.41421356f;

void expectMatrixNear(const float* actual, const glm::mat4& expected, float tolerance, const std::string& what) {
    const float* e = glm::value_ptr(expected);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], e[i], tolerance) << what << " element " << i;
}

// Within the tolerance times the expected value's size (at least 1).
void expectMatrixClose(const float* actual, const glm::mat4& expected, float tolerance, const std::string& what) {
    const float* e = glm::value_ptr(expected);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual[i], e[i], tolerance * std::max(1.0f, std::fabs(e[i]))) << what << " element " << i;
    }
}

void expectVectorNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Camera to world: yaw, then pitch, then roll, each turned the camera's way
// (positive pitch looks down, positive yaw turns toward +x).
glm::mat4 cameraRotation(float rx, float ry, float rz) {
    glm::mat4 r(1.0f);
    r = glm::rotate(r, glm::radians(-ry), glm::vec3(0, 1, 0));
    r = glm::rotate(r, glm::radians(-rx), glm::vec3(1, 0, 0));
    r = glm::rotate(r, glm::radians(-rz), glm::vec3(0, 0, 1));
    return r;
}

glm::mat4 viewFrom(float rx, float ry, float rz, glm::vec3 eye) {
    return glm::inverse(glm::translate(glm::mat4(1.0f), eye) * cameraRotation(rx, ry, rz));
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDeviceValues();
        resetScreenMetrics();
    }
    void TearDown() override {
        setUIBounds(nullptr);
        resetGraphicsContext();
        resetScreenMetrics();
        resetDeviceValues();
    }
};

// With the recording renderer running (its shadow, fog and interface values).
class CameraGraphicsTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    }
    void TearDown() override {
        stopRecordingGraphics();
        CameraTest::TearDown();
    }
    IGraphics& graphics() { return *graphicsInstance(); }
};

TEST_F(CameraTest, NewCameraShowsAPointStraightAheadAtTheScreenCentre) {
    Camera camera(nullptr);
    const Vector2 p = camera.worldToScreen(false, 0.0f, 0.0f, -100.0f);
    EXPECT_FLOAT_EQ(p.x, orientedStageWidth() / 2.0f);
    EXPECT_FLOAT_EQ(p.y, orientedStageHeight() / 2.0f);
    EXPECT_EQ(camera.nearDistance(), 6.0f);
    EXPECT_EQ(camera.farDistance(), 3600.0f);
    EXPECT_EQ(camera.viewWidth(), stageWidth());
}

TEST_F(CameraGraphicsTest, PerspectiveDepthTerms) {
    struct Row {
        const char* name;
        int32_t shadowsMode;
        float farDistance;
        float m10, m14;
    } rows[] = {
        {"near 6, far 3600", 0, 3600.0f, -1.003339f, -12.02003f},
        {"shadow maps keep the far plane", 2, 3600.0f, -1.003339f, -12.02003f},
        {"volumetric shadows, far 3600", 1, 3600.0f, -1.0f, -12.0f},
        {"volumetric shadows, far 100", 1, 100.0f, -1.0f, -12.0f},
    };
    for (const Row& row : rows) {
        graphics().shadowsMode = row.shadowsMode;
        Camera camera(nullptr);
        camera.setFarDistance(row.farDistance);
        camera.updateMatrices();
        EXPECT_NEAR(camera.projection[10], row.m10, 1e-6f) << row.name;
        EXPECT_NEAR(camera.projection[14], row.m14, 1e-5f) << row.name;
        EXPECT_EQ(camera.projection[11], -1.0f) << row.name;
        EXPECT_EQ(camera.projection[15], 0.0f) << row.name;
        EXPECT_EQ(camera.hasInfiniteFarPlane(), row.shadowsMode == 1) << row.name;
    }
    // Once volumetric, always: switching shadows off keeps the infinite plane.
    graphics().shadowsMode = 1;
    Camera camera(nullptr);
    camera.updateMatrices();
    graphics().shadowsMode = 0;
    camera.setFarDistance(500.0f);
    camera.updateMatrices();
    EXPECT_EQ(camera.projection[10], -1.0f);
}

TEST_F(CameraTest, DepthRangeFollowsTheGraphicsInterface) {
    struct Row {
        const char* name;
        int api;
        float nearDepth, farDepth;
    } rows[] = {
        {"Metal", kGraphicsApiMetal, 0.0f, 1.0f},
        {"OpenGL ES", kGraphicsApiOpenGlEs, -1.0f, 1.0f},
    };
    for (const Row& row : rows) {
        setGraphicsApi(row.api, row.api == kGraphicsApiMetal ? 10 : 30);
        Camera camera(nullptr);
        camera.setFarDistance(1000.0f);
        camera.updateMatrices();
        for (auto [distance, depth] : {std::pair{6.0f, row.nearDepth}, std::pair{1000.0f, row.farDepth}}) {
            const float point[4] = {3.0f, -2.0f, -distance, 1.0f};
            float clip[4];
            transformVector4(clip, point, camera.viewProjection);
            EXPECT_NEAR(clip[2] / clip[3], depth, 1e-4f) << row.name << " at " << distance;
        }
    }
}

TEST_F(CameraTest, ProjectionAndViewMatchGlm) {
    std::mt19937 random(31);
    std::uniform_real_distribution<float> angle(-170.0f, 170.0f), place(-20.0f, 20.0f), zoom(0.6f, 3.0f);
    for (int trial = 0; trial < 50; ++trial) {
        Camera camera(nullptr);
        const float rx = angle(random), ry = angle(random), rz = trial % 5 == 0 ? 0.0f : angle(random);
        const glm::vec3 eye(place(random), place(random), place(random));
        const float z = zoom(random);
        camera.setRotation(rx, ry, rz);
        camera.setPosition(eye.x, eye.y, eye.z);
        camera.setZoom(z);
        camera.setNearDistance(2.0f + float(trial));
        camera.setFarDistance(4000.0f);
        camera.updateMatrices();
        const std::string what = "trial " + std::to_string(trial);
        const glm::mat4 projection =
            glm::perspective(glm::radians(45.0f / z), stageWidth() / stageHeight(), 2.0f + float(trial), 4000.0f);
        const glm::mat4 view = viewFrom(rx, ry, rz, eye);
        // Translations reach hundreds of units: relative to their size.
        expectMatrixClose(camera.projection, projection, 1e-5f, what + " projection");
        expectMatrixClose(camera.viewMatrix(), view, 1e-5f, what + " view");
        expectMatrixClose(camera.viewProjection, projection * view, 1e-4f, what + " view-projection");
    }
}

TEST_F(CameraTest, OrthographicProjectionMatchesGlm) {
    Camera camera(nullptr);
    camera.setOrthographic(true);
    camera.setZoom(2.0f);
    camera.setNearDistance(1.0f);
    camera.setFarDistance(500.0f);
    camera.updateMatrices();
    const float hw = 0.5f * stageWidth() / 2.0f, hh = 0.5f * stageHeight() / 2.0f;
    EXPECT_FLOAT_EQ(camera.orthoHalfWidth(), hw);
    expectMatrixNear(camera.projection, glm::ortho(-hw, hw, -hh, hh, 1.0f, 500.0f), 1e-6f, "orthographic");
    EXPECT_EQ(camera.tangentX(), 0.0f);
    EXPECT_EQ(camera.secantY(), 1.0f);
    EXPECT_FLOAT_EQ(camera.nearPlaneWidth(), 2.0f * hw);
}

TEST_F(CameraTest, RotationSigns) {
    struct Row {
        const char* name;
        float rx, ry, rz;
        Vector3 forward, up;
    } rows[] = {
        {"rest looks along -z, +y up", 0, 0, 0, {0, 0, -1}, {0, 1, 0}},
        {"positive pitch looks down", 30, 0, 0, {0, -0.5f, -0.8660254f}, {0, 0.8660254f, -0.5f}},
        {"positive yaw turns toward +x", 0, 90, 0, {1, 0, 0}, {0, 1, 0}},
        {"positive roll turns up toward +x", 0, 0, 90, {0, 0, -1}, {1, 0, 0}},
        {"a roll under 0.001 is none", 0, 0, 0.0009f, {0, 0, -1}, {0, 1, 0}},
    };
    for (const Row& row : rows) {
        Camera camera(nullptr);
        camera.setRotation(row.rx, row.ry, row.rz);
        Vector3 forward, up, right;
        camera.getAxes(forward, up, right);
        expectVectorNear(forward, row.forward, 1e-6f, row.name);
        expectVectorNear(up, row.up, 1e-6f, row.name);
        expectVectorNear(right, forward.cross(up), 1e-6f, row.name);
        expectVectorNear(camera.getForwardVector(), row.forward, 1e-6f, row.name);
    }
    Camera camera(nullptr);
    camera.setRotation(0.0f, 0.0f, 0.0009f);
    camera.updateRotation();
    EXPECT_EQ(camera.rotationBasis()[1], 0.0f);  // exactly zero, not a tiny sine
    camera.rotateBy(0.0f, 45.0f, 0.0f);
    camera.rotateBy(0.0f, 45.0f, 0.0f);
    expectVectorNear(camera.getForwardVector(), {1, 0, 0}, 1e-6f, "rotateBy adds");
}

TEST_F(CameraTest, FieldOfView) {
    Camera camera(nullptr);
    camera.setZoom(0.3f);
    camera.updateMatrices();
    EXPECT_EQ(camera.zoom(), 0.55f);
    EXPECT_NEAR(2.0f * camera.halfAngleY() * 57.29578f, 45.0f / 0.55f, 1e-3f);
    EXPECT_NEAR(camera.tangentX() / camera.tangentY(), stageWidth() / stageHeight(), 1e-6f);
    EXPECT_NEAR(camera.secantX(), 1.0f / std::cos(camera.halfAngleX()), 1e-6f);
    EXPECT_NEAR(camera.nearPlaneHeight(), 2.0f * 6.0f * camera.tangentY(), 1e-6f);

    struct Row {
        const char* name;
        bool flag;
        int screenW, screenH;
        float viewW, viewH;
        float tangentX, tangentY;
    } rows[] = {
        {"portrait flag, portrait screen, aspect 0.5", true, 320, 640, 100, 200, kTan22_5 * 0.666667f,
         kTan22_5 / 0.75f},
        {"landscape screen", true, 640, 320, 100, 200, kTan22_5 * 0.5f, kTan22_5},
        {"flag off", false, 320, 640, 100, 200, kTan22_5 * 0.5f, kTan22_5},
        {"aspect above 2:3", true, 320, 640, 210, 300, kTan22_5 * 0.7f, kTan22_5},
    };
    for (const Row& row : rows) {
        setDeviceScreenSize(row.screenW, row.screenH, row.screenW > row.screenH);
        Camera portrait(nullptr);
        portrait.setPortraitFieldOfView(row.flag);
        portrait.setViewSize(row.viewW, row.viewH, 0.0f, 0.0f);
        EXPECT_NEAR(portrait.tangentX(), row.tangentX, 1e-6f) << row.name;
        EXPECT_NEAR(portrait.tangentY(), row.tangentY, 1e-6f) << row.name;
        EXPECT_EQ(portrait.viewScale[0], portrait.tangentX()) << row.name;
        EXPECT_EQ(portrait.viewScale[1], portrait.tangentY()) << row.name;
    }
}

TEST_F(CameraTest, ViewSizeShowsOneUnitPerScreenUnit) {
    Layer layer;
    Camera camera(&layer);
    camera.setViewSize(480.0f, 320.0f, 0.0f, 0.0f);
    const Vector3 p = camera.getPosition();
    EXPECT_FLOAT_EQ(p.x, 240.0f);
    EXPECT_FLOAT_EQ(p.y, 160.0f);
    EXPECT_NEAR(p.z, 386.2742f, 1e-3f);
    // Stage and view are both 480 x 320 here.
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, std::pair{480.0f, 320.0f}, std::pair{100.0f, 250.0f}}) {
        const Vector2 s = camera.worldToScreen(false, x, y, 0.0f);
        EXPECT_NEAR(s.x, x, 1e-3f);
        EXPECT_NEAR(s.y, y, 1e-3f);
    }
    camera.setViewSize(480.0f, 320.0f, 30.0f, -20.0f);
    EXPECT_FLOAT_EQ(camera.getPosition().x, 210.0f);
    EXPECT_FLOAT_EQ(camera.getPosition().y, 180.0f);
    // With the portrait field of view the layer keeps its own placement.
    camera.setPosition(1.0f, 2.0f, 3.0f);
    camera.setPortraitFieldOfView(true);
    camera.setViewSize(300.0f, 600.0f, 0.0f, 0.0f);
    EXPECT_EQ(camera.getPosition(), (Vector3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(camera.viewHeight(), 600.0f);
}

TEST_F(CameraTest, ScreenRays) {
    Layer layer;
    Camera camera(&layer);
    camera.setRotation(20.0f, -35.0f, 10.0f);
    camera.setPosition(5.0f, 40.0f, -7.0f);
    const Camera::Ray centre = camera.screenToWorldRay(false, true, camera.viewWidth() / 2, camera.viewHeight() / 2);
    const Vector3 forward = camera.getForwardVector();
    expectVectorNear(centre.start, camera.getPosition(), 1e-5f, "starts at the camera");
    expectVectorNear(centre.direction, forward * camera.nearDistance(), 1e-5f, "along forward to the near plane");

    // Off centre: the ray's points project back onto the screen point.
    for (auto [x, y] : {std::pair{30.0f, 290.0f}, std::pair{470.0f, 12.0f}}) {
        const Camera::Ray ray = camera.screenToWorldRay(false, false, x, y);
        for (float k : {1.0f, 50.0f}) {
            const Vector3 p = ray.start + ray.direction * k;
            const Vector2 s = camera.worldToScreen(false, p.x, p.y, p.z);
            EXPECT_NEAR(s.x, x, 1e-2f) << "x at " << k;
            EXPECT_NEAR(s.y, y, 1e-2f) << "y at " << k;
        }
    }
    // The layer's position shifts the point.
    const Camera::Ray unshifted = camera.screenToWorldRay(false, false, 40.0f, 286.0f);
    layer.x = 10.0f;
    layer.y = -4.0f;
    const Camera::Ray shifted = camera.screenToWorldRay(false, false, 30.0f, 290.0f);
    expectVectorNear(shifted.direction, unshifted.direction, 1e-5f, "layer offset");

    layer.x = layer.y = 0.0f;
    // A display object in the layer takes its screen rays from this camera.
    DisplayObject* object = new DisplayObject;
    layer.addChild(object);
    ScreenRay viaObject;
    EXPECT_FALSE(object->getScreenRay(nullptr, 30.0f, 290.0f, viaObject)) << "the layer holds no camera yet";
    layer.camera = &camera;
    ASSERT_TRUE(object->getScreenRay(nullptr, 30.0f, 290.0f, viaObject));
    const Camera::Ray direct = camera.screenToWorldRay(false, true, 30.0f, 290.0f);
    expectVectorNear(viaObject.start, direct.start, 1e-6f, "object ray start");
    expectVectorNear(viaObject.direction, direct.direction, 1e-6f, "object ray direction");

    camera.setOrthographic(true);
    const Camera::Ray flat = camera.screenToWorldRay(false, true, camera.viewWidth() / 2 + 10.0f, camera.viewHeight() / 2);
    Vector3 f, up, right;
    camera.getAxes(f, up, right);
    expectVectorNear(flat.direction, f, 1e-6f, "orthographic direction");
    expectVectorNear(flat.start, camera.getPosition() + f * camera.nearDistance() + right * 10.0f, 1e-4f,
                     "orthographic start");
}

struct OffsetBounds : IUIBounds {
    float width() const override { return 400.0f; }
    float height() const override { return 300.0f; }
    void setWidth(float) override {}
    void setHeight(float) override {}
    float getX() const override { return 20.0f; }
    float getY() const override { return 8.0f; }
    float scale() const override { return 2.0f; }
    void applySafeArea() override {}
    float getScreenWidth() const override { return 640.0f; }
    float getScreenHeight() const override { return 360.0f; }
    Vector2 toUIUnits(float x, float y) const override { return {(x - 20.0f) / 2.0f, (y - 8.0f) / 2.0f}; }
};

TEST_F(CameraTest, UiUnits) {
    OffsetBounds bounds;
    setUIBounds(&bounds);
    Camera camera(nullptr);
    camera.setRotation(10.0f, 20.0f, 0.0f);
    const Vector2 stage = camera.worldToScreen(false, 30.0f, 20.0f, -200.0f);
    const Vector2 ui = camera.worldToScreen(true, 30.0f, 20.0f, -200.0f);
    EXPECT_NEAR(ui.x, (stage.x - 20.0f) / 2.0f, 1e-4f);
    EXPECT_NEAR(ui.y, (stage.y - 8.0f) / 2.0f, 1e-4f);
    const Camera::Ray a = camera.screenToWorldRay(true, true, 100.0f, 50.0f);
    const Camera::Ray b = camera.screenToWorldRay(false, true, 120.0f, 58.0f);
    expectVectorNear(a.direction, b.direction, 1e-6f, "ray in UI units");
}

TEST_F(CameraTest, PointsOnTheEyePlane) {
    Camera camera(nullptr);
    setRenderViewport({0, 0, 640, 480});
    camera.updateMatrices();
    const Vector2 s = camera.worldToScreen(false, 5.0f, 1.0f, 0.0f);
    EXPECT_EQ(s.x, -1.0f);
    EXPECT_EQ(s.y, -1.0f);
    const Camera::Pixel none = camera.worldToScreenPixels(5.0f, 1.0f, 0.0f);
    EXPECT_EQ(none.x, -1);
    EXPECT_EQ(none.y, -1);
    const Camera::Pixel centre = camera.worldToScreenPixels(0.0f, 0.0f, -50.0f);
    EXPECT_EQ(centre.x, 320);
    EXPECT_EQ(centre.y, 240);
    const Camera::Pixel edge = camera.worldToScreenPixels(1e30f, -1e30f, -1e-6f);
    EXPECT_EQ(edge.x, INT32_MAX);
    EXPECT_EQ(edge.y, INT32_MIN);
}

TEST_F(CameraTest, PointTests) {
    Camera camera(nullptr);
    camera.setFarDistance(1000.0f);
    camera.updateMatrices();
    struct Row {
        const char* name;
        Vector3 p;
        bool visible, inViewXY, inFront;
    } rows[] = {
        {"ahead", {0, 0, -100}, true, true, true},
        {"behind", {0, 0, 100}, false, false, false},
        {"beyond far", {0, 0, -2000}, false, true, true},
        {"nearer than near", {0, 0, -3}, false, true, true},
        {"off to the right", {500, 0, -100}, false, false, true},
        {"above", {0, 300, -100}, false, false, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(camera.isPointVisible(row.p.x, row.p.y, row.p.z), row.visible) << row.name;
        EXPECT_EQ(camera.isPointInViewXY(row.p.x, row.p.y, row.p.z), row.inViewXY) << row.name;
        EXPECT_EQ(camera.isInFront(row.p.x, row.p.y, row.p.z), row.inFront) << row.name;
    }
}

TEST_F(CameraTest, SphereTests) {
    Camera camera(nullptr);
    camera.setRotation(0.0f, 90.0f, 0.0f);  // looking along +x
    camera.setPosition(10.0f, 0.0f, 0.0f);
    camera.updateMatrices();
    const float tx = camera.tangentX();
    // Local centres moved by +5 on z through the world matrix.
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
    struct Row {
        const char* name;
        Vector3 local;
        float radius, far;
        bool outside;
    } rows[] = {
        {"ahead", {110, 0, -5}, 1, 1000, false},
        {"behind", {0, 0, -5}, 1, 1000, true},
        {"behind, reaching the near plane", {10, 0, -5}, 7, 1000, false},
        {"beyond the far distance", {200, 0, -5}, 5, 150, true},
        {"straddling the far distance", {200, 0, -5}, 60, 150, false},
        {"out to the right", {110, 0, -5 + 100 * tx + 3}, 2, 1000, true},
        {"touching from the right", {110, 0, -5 + 100 * tx + 1}, 2, 1000, false},
        {"far above", {110, 80, -5}, 2, 1000, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(camera.isSphereOutside(world, row.local.x, row.local.y, row.local.z, row.radius, row.far),
                  row.outside)
            << row.name;
    }
    // Wholly inside spares the models their box test: any face crossed is not.
    const float far = camera.farDistance();
    const struct {
        const char* name;
        Vector3 local;
        float radius;
        bool inside;
    } insideRows[] = {
        {"ahead", {110, 0, -5}, 1, true},
        {"crossing the near plane", {10, 0, -5}, 7, false},
        {"crossing the far plane", {10 + far, 0, -5}, 1, false},
        {"crossing the right face", {110, 0, -5 + 100 * tx}, 2, false},
        {"well inside the right face", {110, 0, -5 + 50 * tx}, 2, true},
        {"inside the right face by less than its radius", {110, 0, -5 + 100 * tx - 1.5f * camera.secantX()}, 2,
         false},
        {"crossing the top face", {110, 100 * camera.tangentY(), -5}, 2, false},
    };
    for (const auto& row : insideRows) {
        EXPECT_EQ(camera.isSphereInside(world, row.local.x, row.local.y, row.local.z, row.radius), row.inside)
            << row.name;
    }
    // The one-look side answers as the two tests do, up to each row's far distance.
    for (const Row& row : rows) {
        const Vector3 p = row.local;
        const Camera::SphereSide expected =
            camera.isSphereOutside(world, p.x, p.y, p.z, row.radius, row.far) ? Camera::SphereSide::Outside
            : camera.isSphereInside(world, p.x, p.y, p.z, row.radius)         ? Camera::SphereSide::Inside
                                                                              : Camera::SphereSide::Crossing;
        EXPECT_EQ(camera.sphereSide(world, p.x, p.y, p.z, row.radius, row.far), expected) << row.name;
    }
    for (const auto& row : insideRows) {
        const Vector3 p = row.local;
        EXPECT_EQ(camera.sphereSide(world, p.x, p.y, p.z, row.radius, far),
                  row.inside ? Camera::SphereSide::Inside : Camera::SphereSide::Crossing)
            << row.name;
    }
    camera.setOrthographic(true);
    camera.updateMatrices();
    const float hw = camera.orthoHalfWidth();
    EXPECT_TRUE(camera.isSphereOutside(world, 110, 0, -5 + hw + 3, 2, 1000));
    EXPECT_FALSE(camera.isSphereOutside(world, 110, 0, -5 + hw + 1, 2, 1000));
    EXPECT_TRUE(camera.isSphereInside(world, 110, 0, -5 + hw - 3, 2));
    EXPECT_FALSE(camera.isSphereInside(world, 110, 0, -5 + hw - 1, 2));

    struct DepthRow {
        const char* name;
        float x, radius;
        bool within;
    } depthRows[] = {
        {"inside the slab", 60, 5, true},
        {"crossing the near side", 32, 5, false},
        {"crossing the far side", 108, 5, false},
        {"behind", -60, 5, false},
    };
    for (const DepthRow& row : depthRows) {
        EXPECT_EQ(camera.isSphereWithinDepth(row.x, 0, 0, row.radius, 20, 100), row.within) << row.name;
    }
}

TEST_F(CameraTest, ViewVolumes) {
    Camera camera(nullptr);
    camera.setRotation(0.0f, 90.0f, 0.0f);
    camera.setPosition(1.0f, 2.0f, 3.0f);
    camera.updateMatrices();
    const float h = camera.tangentX() * 3600.0f, v = camera.tangentY() * 3600.0f;
    const Vector3* local = camera.cameraSpaceVolume().box.corners;
    expectVectorNear(local[0], {-h, -v, -3600}, 1e-2f, "far left bottom");
    expectVectorNear(local[3], {h, v, -3600}, 1e-2f, "far right top");
    expectVectorNear(local[5], {-6 * camera.tangentX(), 6 * camera.tangentY(), -6}, 1e-5f, "near left top");
    // Looking along +x, right is +z.
    const Vector3* world = camera.worldSpaceVolume().box.corners;
    expectVectorNear(world[0], {3601, 2 - v, 3 - h}, 1e-2f, "world far left bottom");
    expectVectorNear(world[7], {7, 2 + 6 * camera.tangentY(), 3 + 6 * camera.tangentX()}, 1e-4f, "world near right top");
    // The culling volume follows a new far distance without any movement.
    camera.setFarDistance(1000.0f);
    camera.updateMatrices();
    EXPECT_NEAR(camera.worldSpaceVolume().box.corners[0].x, 1001.0f, 1e-3f);
    EXPECT_NEAR(camera.cameraSpaceVolume().box.corners[0].z, -1000.0f, 1e-3f);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_TRUE(camera.worldSpaceVolume().intersectsBox(identity, 900, 0, 0, 910, 4, 6));
    EXPECT_FALSE(camera.worldSpaceVolume().intersectsBox(identity, 1100, 0, 0, 1110, 4, 6));
}

// Each input of the matrices, changed alone, is picked up by the next update;
// an update with nothing changed rebuilds nothing.
TEST_F(CameraGraphicsTest, UpdatesRebuildOnlyWhatChanged) {
    struct Row {
        const char* name;
        void (*change)(Camera&, IGraphics&);
        bool projection, view;
    } rows[] = {
        {"nothing", [](Camera&, IGraphics&) {}, false, false},
        {"position", [](Camera& c, IGraphics&) { c.setPosition(0, 0, 1); }, false, true},
        {"rotation", [](Camera& c, IGraphics&) { c.setRotation(0, 1, 0); }, false, true},
        {"near", [](Camera& c, IGraphics&) { c.setNearDistance(7); }, true, true},
        {"far", [](Camera& c, IGraphics&) { c.setFarDistance(900); }, true, true},
        {"zoom", [](Camera& c, IGraphics&) { c.setZoom(2); }, true, true},
        {"orthographic", [](Camera& c, IGraphics&) { c.setOrthographic(true); }, true, true},
        {"view size", [](Camera& c, IGraphics&) { c.setPortraitFieldOfView(true), c.setViewSize(300, 200, 0, 0); },
         true, true},
        {"view size below one unit", [](Camera& c, IGraphics&) {
             c.setPortraitFieldOfView(true);
             c.setViewSize(c.viewWidth() + 0.25f, c.viewHeight(), 0, 0);
         }, false, false},
        {"fog end", [](Camera&, IGraphics& g) { g.fogEnd = 800; }, true, false},
        {"fog on", [](Camera&, IGraphics& g) { g.renderSettings()->fogEnabled = true; }, true, false},
        {"volumetric shadows", [](Camera&, IGraphics& g) { g.shadowsMode = 1; }, true, false},
        {"cascaded shadow maps", [](Camera&, IGraphics& g) { g.shadowsMode = 2, g.cascadedShadows = true; }, true, true},
        {"view transform", [](Camera& c, IGraphics&) {
             const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 0, 0, 1};
             c.setViewTransform(m);
         }, false, true},
    };
    for (const Row& row : rows) {
        graphics().fogEnd = 0.0f;
        graphics().renderSettings()->fogEnabled = false;
        graphics().shadowsMode = 0;
        graphics().cascadedShadows = false;
        Camera camera(nullptr);
        camera.updateMatrices();
        // Marks that survive only where nothing is rebuilt.
        camera.projection[1] = 99.0f;
        const_cast<float*>(camera.viewMatrix())[3] = 99.0f;
        row.change(camera, graphics());  // setViewSize updates by itself
        camera.updateMatrices();
        EXPECT_EQ(camera.projection[1] != 99.0f, row.projection) << row.name;
        EXPECT_EQ(camera.viewMatrix()[3] != 99.0f, row.view) << row.name;
        camera.projection[1] = 99.0f;
        const_cast<float*>(camera.viewMatrix())[3] = 99.0f;
        camera.updateMatrices();
        const bool everyUpdate = std::string(row.name) == "cascaded shadow maps";
        EXPECT_EQ(camera.projection[1] != 99.0f, everyUpdate) << row.name << ", second update";
        EXPECT_EQ(camera.viewMatrix()[3] != 99.0f, everyUpdate) << row.name << ", second update";
    }
}

TEST_F(CameraTest, ViewTransformAppliesAfterTheView) {
    Camera camera(nullptr);
    camera.setPosition(0.0f, 0.0f, 10.0f);
    camera.updateMatrices();
    const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 0, 0, 1};
    camera.setViewTransform(shift);
    camera.updateMatrices();
    EXPECT_FLOAT_EQ(camera.viewMatrix()[12], 4.0f);
    EXPECT_FLOAT_EQ(camera.viewMatrix()[14], -10.0f);
    camera.clearViewTransform();
    camera.updateMatrices();
    EXPECT_FLOAT_EQ(camera.viewMatrix()[12], 0.0f);
}

TEST_F(CameraTest, TheRendererReadsTheCamerasOwnValues) {
    Layer layer;
    auto* camera = new Camera(&layer);
    layer.camera = camera;
    camera->setRotation(15.0f, -40.0f, 5.0f);
    camera->setPosition(3.0f, 4.0f, 5.0f);
    camera->setNearDistance(2.0f);
    camera->setFarDistance(900.0f);
    camera->updateMatrices();
    RenderCamera* rendered = static_cast<RenderLayer&>(layer).renderCamera();
    ASSERT_EQ(rendered, static_cast<RenderCamera*>(camera));
    const glm::mat4 projection = glm::perspective(glm::radians(45.0f), stageWidth() / stageHeight(), 2.0f, 900.0f);
    const glm::mat4 view = viewFrom(15.0f, -40.0f, 5.0f, {3.0f, 4.0f, 5.0f});
    expectMatrixNear(rendered->projection, projection, 1e-5f, "projection");
    expectMatrixClose(rendered->viewProjection, projection * view, 1e-4f, "view-projection");
    EXPECT_EQ(rendered->position[0], 3.0f);
    EXPECT_EQ(rendered->position[1], 4.0f);
    EXPECT_EQ(rendered->position[2], 5.0f);
    Vector3 forward, up, right;
    camera->getAxes(forward, up, right);
    expectVectorNear({rendered->axes[0][0], rendered->axes[0][1], rendered->axes[0][2]}, right, 0, "axis X");
    expectVectorNear({rendered->axes[1][0], rendered->axes[1][1], rendered->axes[1][2]}, up, 0, "axis Y");
    float f[3];
    rendered->forwardVector(f);
    expectVectorNear({f[0], f[1], f[2]}, forward, 0, "forward");
    EXPECT_EQ(rendered->nearClip, 2.0f);
    EXPECT_EQ(rendered->farClip, 900.0f);
    EXPECT_EQ(rendered->viewScale[0], camera->tangentX());
    EXPECT_EQ(rendered->viewScale[1], camera->tangentY());
    LayerCameraView seen;
    ASSERT_TRUE(layer.cameraView(seen));
    EXPECT_EQ(seen.rotationX, 15.0f);
    EXPECT_EQ(seen.rotationY, -40.0f);
    EXPECT_EQ(seen.position[2], 5.0f);
    EXPECT_EQ(seen.viewDistance, 900.0f);
    delete camera;
    EXPECT_EQ(layer.camera, nullptr);
    EXPECT_FALSE(layer.cameraView(seen));
}

TEST_F(CameraTest, LayerGoesFirst) {
    auto* layer = new Layer();
    auto camera = std::make_unique<Camera>(layer);
    layer->camera = camera.get();
    delete layer;
    EXPECT_EQ(camera->layer(), nullptr);
    camera->setFarDistance(10.0f);  // no layer to reach
    camera->screenToWorldRay(false, true, 1.0f, 1.0f);
}

// Counts what the camera hands it.
struct FarDistanceObject : DisplayObject {
    int told = 0;
    void setFarDistanceFromCamera(float distance) override {
        ++told;
        DisplayObject::setFarDistanceFromCamera(distance);
    }
};

TEST_F(CameraGraphicsTest, FarDistanceReachesTheLayersObjects) {
    Layer layer, otherLayer;
    layer.flags |= kFlagIn3DLayer;
    auto* camera = new Camera(&layer);
    layer.camera = camera;
    auto* inLayer = new FarDistanceObject();
    auto* byHand = new FarDistanceObject();
    auto* elsewhere = new FarDistanceObject();
    layer.addChild(inLayer);
    layer.addChild(byHand);
    otherLayer.addChild(elsewhere);
    byHand->setFarDistance(77.0f);

    camera->setFarDistance(2000.0f);
    EXPECT_EQ(inLayer->told, 1);
    EXPECT_EQ(byHand->told, 1);
    EXPECT_EQ(elsewhere->told, 0);
    EXPECT_EQ(inLayer->farDistance, 2000.0f);
    EXPECT_EQ(byHand->farDistance, 77.0f);
    camera->setFarDistance(2000.0f);  // unchanged far distance and fog end
    EXPECT_EQ(inLayer->told + byHand->told + elsewhere->told, 2);

    // A fog change re-applies the far distance; while fog applies, objects
    // take the fog's end.
    graphics().fogEnd = 1200.0f;
    graphics().renderSettings()->fogEnabled = true;
    graphics().dispatchEvent(IGraphics::EVENT_FOG_CHANGED);
    EXPECT_EQ(camera->effectiveViewDistance(), 1200.0f);
    EXPECT_EQ(inLayer->told, 2);
    EXPECT_EQ(inLayer->farDistance, 1200.0f);
    graphics().dispatchEvent(IGraphics::EVENT_FOG_CHANGED);
    EXPECT_EQ(inLayer->told, 2);

    delete camera;
    layer.removeAllChildren();
    otherLayer.removeAllChildren();
    delete inLayer;
    delete byHand;
    delete elsewhere;
}

}  // namespace
}  // namespace keld
