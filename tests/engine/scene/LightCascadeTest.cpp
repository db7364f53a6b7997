// Light: shadow cascade fitting (light view, ranges, trapezoid and affine
// fits, atlas places) and what it must never publish.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/app/Device.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"

using namespace keld;

namespace {

class LightCascadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDeviceValues();
        resetScreenMetrics();
        startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
        graphics().shadowsMode = 2;
        graphics().trapezoidalProjection = true;
    }
    void TearDown() override {
        stopRecordingGraphics();
        resetScreenMetrics();
        resetDeviceValues();
    }
    static IGraphics& graphics() { return *graphicsInstance(); }

    // A camera at (0, 50, 0) with the given angles, its matrices current.
    static void aim(Camera& camera, float rx, float ry) {
        camera.setRotation(rx, ry, 0.0f);
        camera.setPosition(0.0f, 50.0f, 0.0f);
        camera.updateMatrices();
    }

    static void sun(Light& light, float x, float y, float z) {
        light.direction[0] = x;
        light.direction[1] = y;
        light.direction[2] = z;
    }

    static bool allFinite(const float* values, int count) {
        for (int i = 0; i < count; ++i)
            if (!std::isfinite(values[i])) return false;
        return true;
    }

    // Clip depth (z / w) of a world point through a view-projection.
    static float depthOf(const float m[16], const float p[3]) {
        const float z = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
        const float w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
        return z / w;
    }
};

}  // namespace

TEST_F(LightCascadeTest, RangesSingleAndCascaded) {
    Camera camera(nullptr);
    aim(camera, 30.0f, 0.0f);
    Light light(Light::Directional);
    light.setCastsShadows(true);
    sun(light, 0.3f, 1.0f, 0.2f);
    light.updateShadowMatrices(&camera, false);
    EXPECT_EQ(light.getCascadeRange(0), std::make_pair(20.0f, 6000.0f));
    light.updateShadowMatrices(&camera, true);
    const float expected[4][2] = {{20, 319}, {319, 1216}, {1216, 3010}, {3010, 6000}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(light.getCascadeRange(i).first, expected[i][0]);
        EXPECT_FLOAT_EQ(light.getCascadeRange(i).second, expected[i][1]);
    }
}

TEST_F(LightCascadeTest, TrapezoidWhereItFitsAffineWhereItCannot) {
    struct Row {
        const char* name;
        float rx;
        float sun[3];
        bool trapezoid;
    };
    const Row rows[] = {
        {"sun above a camera looking down", 90.0f, {0, 1, 0}, false},
        {"sun to the side of a level camera", 0.0f, {0.3f, 1, 0.2f}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Camera camera(nullptr);
        aim(camera, row.rx, 0.0f);
        Light light(Light::Directional);
        light.setCastsShadows(true);
        sun(light, row.sun[0], row.sun[1], row.sun[2]);
        light.updateShadowMatrices(&camera, false);
        const ShadowCascade& c = light.cascades()[0];
        EXPECT_EQ(c.trapezoidUsed, row.trapezoid);
        EXPECT_TRUE(allFinite(light.cascadeViewProjection[0], 16));
        EXPECT_GT(c.width, 0.0f);
        EXPECT_GT(c.height, 0.0f);
    }
}

TEST_F(LightCascadeTest, LightViewRowsAndRebuildOnlyOnADirectionChange) {
    Light light(Light::Directional);
    sun(light, 0.0f, 0.0f, 1.0f);
    light.updateLightView();
    const float rows[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(light.lightView[c * 4 + r], rows[r][c]) << r << "," << c;

    // Only the brightness changed: the view stays as it is.
    light.lightView[0] = 42.0f;
    light.brightness = 0.5f;
    light.updateLightView();
    EXPECT_EQ(light.lightView[0], 42.0f);

    // A new direction is normalised and gives an orthonormal basis.
    sun(light, 0.0f, 3.0f, 4.0f);
    light.updateLightView();
    EXPECT_FLOAT_EQ(light.direction[1], 0.6f);
    EXPECT_FLOAT_EQ(light.direction[2], 0.8f);
    for (int r = 0; r < 3; ++r) {
        float length = 0.0f;
        for (int c = 0; c < 3; ++c) length += light.lightView[c * 4 + r] * light.lightView[c * 4 + r];
        EXPECT_NEAR(length, 1.0f, 1e-5f) << r;
    }
    EXPECT_FLOAT_EQ(light.lightView[2 + 4], 0.6f);  // row d
}

TEST_F(LightCascadeTest, AffineFitDepthsAndExtent) {
    graphics().trapezoidalProjection = false;
    Camera camera(nullptr);
    aim(camera, 20.0f, 10.0f);
    Light light(Light::Directional);
    light.setCastsShadows(true);
    sun(light, 0.3f, 1.0f, 0.2f);
    light.updateShadowMatrices(&camera, false);
    const ShadowCascade& c = light.cascades()[0];
    ASSERT_FALSE(c.trapezoidUsed);
    const float* v = light.lightView;
    // A light-space point back to world space (the view is a rotation).
    auto world = [&](float x, float y, float z, float out[3]) {
        for (int i = 0; i < 3; ++i) out[i] = v[4 * i] * x + v[4 * i + 1] * y + v[4 * i + 2] * z;
    };
    // The direction is the light's travel: depth 0 is the end nearest the
    // light (least light-space z), as the casters' depth test keeps it.
    float p[3];
    world(c.centreX, c.centreY, c.maxZ, p);
    EXPECT_NEAR(depthOf(light.cascadeViewProjection[0], p), 1.0f, 1e-4f);
    world(c.centreX, c.centreY, c.minZ, p);
    EXPECT_NEAR(depthOf(light.cascadeViewProjection[0], p), 0.0f, 1e-4f);

    // The extent comes from the slice, around the cascade's centre.
    EXPECT_GT(c.halfWidth, 100.0f);
    EXPECT_GT(c.halfHeight, 100.0f);
    struct Row {
        const char* name;
        float dx, dy;
        bool in;
    };
    const Row rows[] = {
        {"centre", 0, 0, true},
        {"just inside x", c.halfWidth - 1, 0, true},
        {"outside x", c.halfWidth + 1, 0, false},
        {"outside y", 0, -(c.halfHeight + 1), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        world(c.centreX + row.dx, c.centreY + row.dy, c.minZ + 5, p);
        EXPECT_EQ(light.isInCascade(0, p[0], p[1], p[2], 0.0f), row.in);
    }
}

TEST_F(LightCascadeTest, AtlasPlacesWithAndWithoutCascades) {
    Camera camera(nullptr);
    aim(camera, 30.0f, 0.0f);
    Light light(Light::Directional);
    light.setCastsShadows(true);
    sun(light, 0.3f, 1.0f, 0.2f);
    light.updateShadowMatrices(&camera, true);
    const float offsets[4][3] = {{0.25f, 0.25f, 0}, {0.25f, 0.75f, 0}, {0.75f, 0.75f, 0}, {0.75f, 0.25f, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(light.cascadeValues[i][0][k], k < 2 ? 0.25f : 1.0f);
            EXPECT_EQ(light.cascadeValues[i][1][k], offsets[i][k]);
        }
    }
    light.updateShadowMatrices(&camera, false);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(light.cascadeValues[0][0][k], k < 2 ? 0.5f : 1.0f);
        EXPECT_EQ(light.cascadeValues[0][1][k], k < 2 ? 0.5f : 0.0f);
    }
}

TEST_F(LightCascadeTest, NothingNonFiniteIsEverPublished) {
    Camera camera(nullptr);
    aim(camera, 0.0f, 0.0f);
    Light light(Light::Directional);
    light.setCastsShadows(true);
    sun(light, 0.3f, 1.0f, 0.2f);
    light.updateShadowMatrices(&camera, true);
    float before[4][16];
    std::memcpy(before, light.cascadeViewProjection, sizeof before);

    // A zero direction fits nothing: the last matrices stay.
    sun(light, 0.0f, 0.0f, 0.0f);
    light.updateShadowMatrices(&camera, true);
    EXPECT_EQ(std::memcmp(before, light.cascadeViewProjection, sizeof before), 0);

    // A camera gone non-finite keeps them too.
    sun(light, 0.3f, 1.0f, 0.2f);
    camera.setPosition(std::nanf(""), 0.0f, 0.0f);
    camera.updateMatrices();
    light.updateShadowMatrices(&camera, true);
    EXPECT_TRUE(allFinite(&light.cascadeViewProjection[0][0], 64));

    // Focus distances across the trapezoid's singular focus, and a slice
    // without length, fit finitely (falling back to the affine fit).
    aim(camera, 0.0f, 0.0f);
    for (int i = 0; i <= 400; ++i) {
        const float focus = float(i) * 0.0025f;
        light.fitCascade(0, camera, true, 20.0f, 6000.0f, 0.0f, 1.0f, focus);
        ASSERT_TRUE(allFinite(light.cascadeViewProjection[0], 16)) << focus;
    }
    float points[4][2];
    float minZ = 0.0f, maxZ = 0.0f;
    EXPECT_FALSE(light.fitTrapezoid(camera, 0.0f, 0.0f, 0.0f, points, minZ, maxZ));
}

TEST_F(LightCascadeTest, TrapezoidMapsToTheUnitSquare) {
    Camera camera(nullptr);
    aim(camera, 0.0f, 0.0f);
    Light light(Light::Directional);
    sun(light, 0.3f, 1.0f, 0.2f);
    light.updateLightView();
    float points[4][2];
    float minZ = 0.0f, maxZ = 0.0f;
    ASSERT_TRUE(light.fitTrapezoid(camera, 20.0f, 6000.0f, 3000.0f, points, minZ, maxZ));
    EXPECT_LT(minZ, maxZ);
    float m[16];
    Light::trapezoidToSquare(points, m);
    // Base edge (t0, t1) at y = -1, top edge (t2, t3) at +1, t3 at x = +1.
    const float expectedY[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const float x = m[0] * points[i][0] + m[4] * points[i][1] + m[12];
        const float y = m[1] * points[i][0] + m[5] * points[i][1] + m[13];
        const float w = m[3] * points[i][0] + m[7] * points[i][1] + m[15];
        EXPECT_NEAR(std::fabs(x / w), 1.0f, 1e-3f);
        EXPECT_NEAR(y / w, expectedY[i], 1e-3f);
    }
    const float x3 = (m[0] * points[3][0] + m[4] * points[3][1] + m[12]) /
                     (m[3] * points[3][0] + m[7] * points[3][1] + m[15]);
    EXPECT_NEAR(x3, 1.0f, 1e-3f);
}
