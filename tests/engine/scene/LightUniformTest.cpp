// Light: uniform values, the light record, culling, the volume matrix, the
// shared volume meshes and the deferred draws on the recording back end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/display/Layer.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/LightVolumeMeshes.h"

using namespace keld;

namespace {

class LightUniformTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDeviceValues();
        resetScreenMetrics();
        startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
        LightVolumeMeshes::shared().create();
    }
    void TearDown() override {
        LightVolumeMeshes::shared().release();
        graphics().shadowsMode = 0;
        graphics().cascadedShadows = false;
        Light::setPointLightRangeScale(1.0f);
        stopRecordingGraphics();
        resetScreenMetrics();
        resetDeviceValues();
    }
    static IGraphics& graphics() { return *graphicsInstance(); }

    static Light* lit(Light& light) {
        light.turnOn();
        return &light;
    }

    // The record's matrix takes world points to atlas coordinates: the
    // cascade's clip x and y scaled and offset into its place, its depth as is.
    static void expectAtlasPlace(const uint8_t* record, const float viewProjection[16], const float place[2][3]) {
        const float points[3][3] = {{0.0f, 0.0f, -100.0f}, {40.0f, 5.0f, -300.0f}, {-70.0f, 20.0f, -900.0f}};
        for (const auto& p : points) {
            float clip[4], atlas[4];
            for (int r = 0; r < 4; ++r) {
                clip[r] = viewProjection[r] * p[0] + viewProjection[4 + r] * p[1] + viewProjection[8 + r] * p[2] +
                          viewProjection[12 + r];
                atlas[r] = at(record, 4 * r) * p[0] + at(record, 16 + 4 * r) * p[1] + at(record, 32 + 4 * r) * p[2] +
                           at(record, 48 + 4 * r);
            }
            ASSERT_NE(clip[3], 0.0f);
            for (int i = 0; i < 3; ++i) {
                const float expected = place[0][i] * clip[i] / clip[3] + place[1][i];
                EXPECT_NEAR(atlas[i] / atlas[3], expected, 1e-4f * (1.0f + std::fabs(expected))) << "coordinate " << i;
            }
        }
    }

    static float at(const uint8_t* record, uint32_t offset) {
        float v;
        std::memcpy(&v, record + offset, sizeof v);
        return v;
    }

    static std::vector<std::string> log(const std::string& prefix) { return recordingLog().lines(prefix); }
    // The value of `name=` in a log line.
    static int64_t field(const std::string& line, const std::string& name) {
        const size_t at = line.find(" " + name + "=");
        return at == std::string::npos ? -999 : std::stoll(line.substr(at + name.size() + 2));
    }
    static std::vector<int64_t> fields(const std::string& prefix, const std::string& name) {
        std::vector<int64_t> out;
        for (const std::string& line : log(prefix)) out.push_back(field(line, name));
        return out;
    }
};

// A shadow-casting directional light in cascaded shadow-map mode, in a layer
// (which owns it) and fitted to a camera.
struct CascadedSun {
    Camera camera{nullptr};
    Layer layer;
    Light& light = *new Light(Light::Directional);
    explicit CascadedSun(bool trapezoid = true) {
        IGraphics& g = *graphicsInstance();
        g.shadowsMode = 2;
        g.cascadedShadows = true;
        g.trapezoidalProjection = trapezoid;
        camera.setRotation(20.0f, 0.0f, 0.0f);
        camera.setPosition(0.0f, 50.0f, 0.0f);
        camera.updateMatrices();
        layer.addLight(&light);
        light.layerCamera = &camera;
        light.turnOn();
        light.setCastsShadows(true);
        light.direction[0] = 0.3f;
        light.direction[1] = 1.0f;
        light.direction[2] = 0.2f;
        light.updateShadowMatrices(&camera, true);
    }
};

}  // namespace

TEST_F(LightUniformTest, ValuesByTypeInWorldSpace) {
    struct Row {
        const char* name;
        int type;
        float fadeStart, fadeEnd;
        float vector[4];
        float attenuation[2];
        float cutOff;
        float spotW;  // -100 without a cone
    };
    const Row rows[] = {
        {"point 100-200", Light::Point, 100, 200, {1, 2, 3, 1}, {-0.01f, 2.0f}, 100, -100},
        {"directional", Light::Directional, 100, 200, {0, 1, 0, 0}, {1, 0}, 0, -100},
        {"box 10-30", Light::DirectionalBox, 10, 30, {0, 1, 0, 0}, {1, 0}, 1.5f, -100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Light light(row.type);
        light.setPosition(1, 2, 3);
        light.setFadeRange(row.fadeStart, row.fadeEnd);
        light.computeUniforms();
        const LightUniformValues& u = light.uniforms;
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(u.vector[i], row.vector[i]) << i;
        EXPECT_FLOAT_EQ(u.attenuationScale, row.attenuation[0]);
        EXPECT_FLOAT_EQ(u.attenuationOffset, row.attenuation[1]);
        EXPECT_FLOAT_EQ(u.cutOff, row.cutOff);
        EXPECT_FLOAT_EQ(u.spot[3], row.spotW);
    }
    // The box carries its position in the spot slot and its fade axis (the
    // third box axis, +z unrotated) over the fade length.
    Light box(Light::DirectionalBox);
    box.setPosition(4, 5, 6);
    box.setFadeRange(10, 30);
    box.computeUniforms();
    EXPECT_FLOAT_EQ(box.uniforms.spot[0], 4.0f);
    EXPECT_FLOAT_EQ(box.uniforms.fadeAxis[2], -0.05f);
}

TEST_F(LightUniformTest, SpotHalfAnglesAndConeValues) {
    struct Row {
        const char* name;
        float inner, outer;
        float innerHalf, outerHalf;
    };
    const Row rows[] = {
        {"20 / 21", 20, 21, 10, 10.5f},
        {"0 / 0", 0, 0, 0.1f, 0.2f},
        {"outer below inner", 40, 10, 20, 20.1f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        float hi = 0.0f, ho = 0.0f;
        Light::spotHalfAngles(row.inner, row.outer, hi, ho);
        EXPECT_FLOAT_EQ(hi, row.innerHalf);
        EXPECT_FLOAT_EQ(ho, row.outerHalf);
        Light spot(Light::Spot);
        spot.spotInnerAngle = row.inner;
        spot.spotOuterAngle = row.outer;
        spot.direction[0] = 0;
        spot.direction[1] = 0;
        spot.direction[2] = -1;
        spot.computeUniforms();
        // Factor 1 on the inner cone's edge, 0 on the outer one's.
        const float* s = spot.uniforms.spot;
        auto factor = [&](float degrees) {
            const float d[3] = {0.0f, std::sin(degrees * 3.14159265f / 180), -std::cos(degrees * 3.14159265f / 180)};
            return -(s[0] * d[0] + s[1] * d[1] + s[2] * d[2]) - s[3];
        };
        EXPECT_NEAR(factor(row.innerHalf), 1.0f, 1e-3f);
        EXPECT_NEAR(factor(row.outerHalf), 0.0f, 1e-3f);
    }
}

TEST_F(LightUniformTest, ObjectSpaceAndTheRangeScale) {
    Light point(Light::Point);
    point.setPosition(10, 0, 0);
    point.setFadeRange(100, 200);
    // World to object: scale by 1/2 (the object is twice as large), then
    // shift by -5 on x.
    const float toObject[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -5, 0, 0, 1};
    point.computeObjectUniforms(toObject, 2.0f);
    EXPECT_FLOAT_EQ(point.uniforms.vector[0], 0.0f);
    EXPECT_FLOAT_EQ(point.uniforms.attenuationScale, -0.02f);
    EXPECT_FLOAT_EQ(point.uniforms.attenuationOffset, 2.0f);

    Light sun(Light::Directional);
    sun.direction[0] = 0;
    sun.direction[1] = 1;
    sun.direction[2] = 0;
    sun.computeObjectUniforms(toObject, 2.0f);
    EXPECT_FLOAT_EQ(sun.uniforms.vector[1], 1.0f);  // normalised
    EXPECT_FLOAT_EQ(sun.uniforms.cutOff, 100.0f);

    // The range scale widens point lights only, unless their scale is fixed.
    Light::setPointLightRangeScale(2.0f);
    point.computeUniforms();
    EXPECT_FLOAT_EQ(point.uniforms.attenuationScale, -0.005f);
    point.fixedRangeScale = true;
    point.computeUniforms();
    EXPECT_FLOAT_EQ(point.uniforms.attenuationScale, -0.01f);
    Light spot(Light::Spot);
    spot.setFadeRange(100, 200);
    spot.computeUniforms();
    EXPECT_FLOAT_EQ(spot.uniforms.attenuationScale, -0.01f);
}

TEST_F(LightUniformTest, ViewSpaceValuesFollowTheLayerCamera) {
    Camera camera(nullptr);
    camera.setRotation(20.0f, 30.0f, 0.0f);
    camera.setPosition(3.0f, 4.0f, 5.0f);
    camera.updateMatrices();
    float forward[3];
    camera.forwardVector(forward);
    // Five units in front of the camera, shining the way it looks.
    const float ahead[3] = {3.0f + 5.0f * forward[0], 4.0f + 5.0f * forward[1], 5.0f + 5.0f * forward[2]};
    struct Row {
        const char* name;
        int type;
        float vector[4];
    };
    const Row rows[] = {
        {"point ahead", Light::Point, {0, 0, -5, 1}},
        {"spot ahead", Light::Spot, {0, 0, -5, 1}},
        {"directional along the view", Light::Directional, {0, 0, -1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Light light(row.type);
        light.setPosition(ahead[0], ahead[1], ahead[2]);
        std::memcpy(light.direction, forward, sizeof forward);
        light.setFadeRange(10, 30);
        light.layerCamera = &camera;
        light.computeViewUniforms();
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(light.uniforms.vector[i], row.vector[i], 1e-4f) << i;
        if (row.type == Light::Spot) {
            // The cone points down the view axis: (0, 0, -1) * k negated.
            EXPECT_NEAR(light.uniforms.spot[0], 0.0f, 1e-4f);
            EXPECT_NEAR(light.uniforms.spot[1], 0.0f, 1e-4f);
            EXPECT_GT(light.uniforms.spot[2], 0.0f);
        }
    }
    // Without a camera the values stay in world space.
    Light point(Light::Point);
    point.setPosition(1, 2, 3);
    point.computeViewUniforms();
    EXPECT_FLOAT_EQ(point.uniforms.vector[0], 1.0f);
    EXPECT_FLOAT_EQ(point.uniforms.vector[2], 3.0f);
}

TEST_F(LightUniformTest, TheIntensityScaleReachesTheForwardTerms) {
    // The forward light colours are made of these terms as they are.
    Light light(Light::Point);
    light.turnOn();
    light.ambientStrength = 0.25f;
    graphics().lightIntensityScale = 2.0f;
    ASSERT_TRUE(light.prepare());
    graphics().lightIntensityScale = 1.0f;
    EXPECT_FLOAT_EQ(light.ambientTerm, 0.5f);
    EXPECT_FLOAT_EQ(light.diffuseTerm, 1.5f);
    EXPECT_FLOAT_EQ(light.specularTerm, 1.0f) << "highlights keep their strength";
}

TEST_F(LightUniformTest, AnEmptyFadeRangeFallsOffAsAStepAndStaysFinite) {
    // A range scale of 0 shrinks a point light's fade range to nothing.
    Light::setPointLightRangeScale(0.0f);
    Light light(Light::Point);
    light.setFadeRange(50, 60);
    light.computeUniforms();
    const LightUniformValues& u = light.uniforms;
    EXPECT_TRUE(std::isfinite(u.attenuationScale) && std::isfinite(u.attenuationOffset));
    EXPECT_GE(u.attenuationOffset, 1.0f) << "lit at the light";
    EXPECT_LT(u.attenuationScale * 0.01f + u.attenuationOffset, 0.0f) << "dark just past it";
}

TEST_F(LightUniformTest, Culling) {
    Camera camera(nullptr);
    camera.setPosition(0, 0, 0);
    camera.updateMatrices();  // looks along -z, near 6
    struct Row {
        const char* name;
        int type;
        uint32_t colour;
        bool active;
        float brightness;
        float z;
        int approximate;
        bool culled;
    };
    const Row rows[] = {
        {"lit directional", Light::Directional, 0xffffff, true, 1, 0, 0, false},
        {"black", Light::Directional, 0, true, 1, 0, 0, true},
        {"black with approximate shadows 2", Light::Directional, 0, true, 1, 0, 2, false},
        {"off", Light::Directional, 0xffffff, false, 1, 0, 0, true},
        {"dim", Light::Directional, 0xffffff, true, 0.005f, 0, 0, true},
        {"point ahead", Light::Point, 0xffffff, true, 1, -300, 0, false},
        {"point behind by its reach", Light::Point, 0xffffff, true, 1, 195, 0, true},
        {"point just behind within reach", Light::Point, 0xffffff, true, 1, 150, 0, false},
        {"spot beyond far + reach", Light::Spot, 0xffffff, true, 1, -4000, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        graphics().renderSettings()->approximateShadowsLevel = row.approximate;
        Light light(row.type);
        light.setColorHex(row.colour);
        if (row.active) light.turnOn();
        light.brightness = row.brightness;
        light.setFadeRange(100, 200);
        light.setPosition(0, 0, row.z);
        light.layerCamera = &camera;
        EXPECT_EQ(light.isCulled(), row.culled);
        EXPECT_EQ(light.getInstanceCount(), row.culled ? 0 : 1);
    }
    graphics().renderSettings()->approximateShadowsLevel = 2;
}

TEST_F(LightUniformTest, RecordFields) {
    graphics().lightIntensityScale = 2.0f;
    Light light(Light::Spot);
    lit(light);
    light.setColor(255, 0, 51);
    light.brightness = 0.5f;
    light.ambientStrength = 0.25f;
    light.diffuseStrength = 1.0f;
    light.specularStrength = 0.5f;
    light.setPosition(1, 2, 3);
    light.setFadeRange(100, 200);
    std::vector<uint8_t> records(Light::recordStride()), volumes(Light::volumeStride());
    uint8_t* record = records.data();
    const uint64_t written = light.writeUniforms(record, volumes.data(), 272, 544);
    EXPECT_EQ(uint32_t(written), Light::recordStride());
    EXPECT_EQ(uint32_t(written >> 32), Light::volumeStride());
    EXPECT_EQ(light.recordHandle(), 272u);
    EXPECT_EQ(light.volumeHandle(), 544u);
    struct Field {
        uint32_t offset;
        float value;
    };
    const Field fields[] = {
        {192, 1}, {196, 2}, {200, 3}, {204, 1},              // position, w 1
        {208, 1}, {212, 0}, {216, 0.2f}, {220, 0},          // colour
        {224, 0.25f}, {228, 0.75f}, {232, 0.25f}, {236, 0},  // ambient, diffuse, specular
        {256, -0.01f}, {260, 2},                             // attenuation
        {264, 3e-06f},                                       // depth epsilon
    };
    for (const Field& f : fields) EXPECT_NEAR(at(record, f.offset), f.value, 1e-6f) << f.offset;
    EXPECT_NE(at(record, 252), 0.0f);  // spot values
    EXPECT_EQ(at(record, 0), 0.0f);     // no cascades
    graphics().lightIntensityScale = 1.0f;
}

TEST_F(LightUniformTest, RecordsAndPassesOfACascadedSun) {
    CascadedSun sun;
    EXPECT_EQ(sun.light.getInstanceCount(), 4);
    const uint32_t stride = Light::recordStride();
    std::vector<uint8_t> recordBytes(4 * stride), volumeBytes(Light::volumeStride());
    uint8_t* records = recordBytes.data();
    uint8_t* volume = volumeBytes.data();
    const uint64_t written = sun.light.writeUniforms(records, volume, 0, 0);
    EXPECT_EQ(uint32_t(written), 4 * stride);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const uint8_t* r = records + k * stride;
        expectAtlasPlace(r, sun.light.cascadeViewProjection[k], sun.light.cascadeValues[k]);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(at(r, 64 + 16 * c), sun.light.cascadeValues[c][0][0]);
            EXPECT_EQ(at(r, 128 + 16 * c + 4), sun.light.cascadeValues[c][1][1]);
        }
        EXPECT_EQ(at(r, 192 + 12), 0.0f);  // directional: w 0
    }
    // Without cascades: one record.
    graphics().cascadedShadows = false;
    EXPECT_EQ(sun.light.getInstanceCount(), 1);
    EXPECT_EQ(uint32_t(sun.light.writeUniforms(records, volume, 0, 0)), stride);
    {
        SCOPED_TRACE("one map");
        expectAtlasPlace(records, sun.light.cascadeViewProjection[0], sun.light.cascadeValues[0]);
    }

    // The renderer's cursors move by exactly what was counted.
    graphics().cascadedShadows = true;
    LightRecordCount count;
    sun.light.countRecords(count);
    EXPECT_EQ(count.firstBytes, 4 * stride);
    EXPECT_EQ(count.secondBytes, Light::volumeStride());
    std::vector<uint8_t> blockBytes(count.firstBytes + count.secondBytes);
    uint8_t* block = blockBytes.data();
    uint8_t* first = block;
    uint8_t* second = block + count.firstBytes;
    sun.light.writeRecords(first, second);
    EXPECT_EQ(first, block + count.firstBytes);
    EXPECT_EQ(second, block + blockBytes.size());

    // A culled light writes nothing and clears its handles.
    sun.light.turnOff();
    EXPECT_EQ(sun.light.writeUniforms(records, volume, 5, 6), 0u);
    EXPECT_EQ(sun.light.recordHandle(), 0u);
    LightRecordCount none;
    sun.light.countRecords(none);
    EXPECT_EQ(none.firstBytes + none.secondBytes, 0u);
}

TEST_F(LightUniformTest, VolumeMatrices) {
    Light point(Light::Point);
    point.setPosition(1, 2, 3);
    point.setFadeRange(50, 80);
    point.updateVolumeMatrix();
    const float expected[16] = {80, 0, 0, 0, 0, 80, 0, 0, 0, 0, 80, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(point.volumeMatrix[i], expected[i]) << i;
    EXPECT_EQ(point.volumeMatrix[16], 1.0f);  // the trailing rows keep their start
    EXPECT_EQ(point.volumeMatrix[21], 1.0f);

    // The cone's base (z = -1) lands fadeEnd along the spot's direction, its
    // rim at fadeEnd * tan(outer / 2) from the axis.
    for (float dx : {0.0f, 1.0f}) {
        SCOPED_TRACE(dx);
        Light spot(Light::Spot);
        spot.setPosition(1, 2, 3);
        spot.setFadeRange(50, 80);
        spot.spotOuterAngle = 90;
        spot.direction[0] = dx;
        spot.direction[1] = dx == 0.0f ? -1.0f : 0.0f;
        spot.direction[2] = 0;
        spot.updateVolumeMatrix();
        const float* m = spot.volumeMatrix;
        EXPECT_NEAR(-m[8] + m[12], 1 + 80 * spot.direction[0], 1e-4f);
        EXPECT_NEAR(-m[9] + m[13], 2 + 80 * spot.direction[1], 1e-4f);
        const float rim = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        EXPECT_NEAR(rim, 80.0f, 1e-3f);
        EXPECT_NEAR(m[0] * m[8] + m[1] * m[9] + m[2] * m[10], 0.0f, 1e-3f);
        EXPECT_NEAR(m[4] * m[8] + m[5] * m[9] + m[6] * m[10], 0.0f, 1e-3f);
    }
}

TEST_F(LightUniformTest, VolumeMeshData) {
    uint16_t indices[LightVolumeMeshes::kIndexCount];
    float vertices[LightVolumeMeshes::kVertexFloats];
    LightVolumeMeshes::build(indices, vertices);
    EXPECT_EQ(sizeof indices, 1476u);
    EXPECT_EQ(sizeof vertices, 1548u);
    // Every mesh's indices stay inside its own vertices.
    struct Mesh {
        const char* name;
        uint32_t firstIndexByte, indexCount;
        int vertexCount;
    };
    const Mesh meshes[] = {
        {"sphere", 0, 540, 92}, {"cone", 1080, 120, 22}, {"grid", 1320, 24, 9}, {"box", 1368, 54, 8}};
    for (const Mesh& mesh : meshes) {
        SCOPED_TRACE(mesh.name);
        int largest = 0;
        for (uint32_t i = 0; i < mesh.indexCount; ++i) largest = std::max(largest, int(indices[mesh.firstIndexByte / 2 + i]));
        EXPECT_EQ(largest, mesh.vertexCount - 1);
    }
    for (int v = 0; v < LightVolumeMeshes::kSphereVertexCount; ++v) {
        const float* p = vertices + 3 * v;
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1.0514622f, 1e-5f) << v;
    }
    // Every sphere triangle faces outward.
    for (int t = 0; t < 180; ++t) {
        const float* a = vertices + 3 * indices[3 * t];
        const float* b = vertices + 3 * indices[3 * t + 1];
        const float* c = vertices + 3 * indices[3 * t + 2];
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float sign = n[0] * (a[0] + b[0] + c[0]) + n[1] * (a[1] + b[1] + c[1]) + n[2] * (a[2] + b[2] + c[2]);
        if (t == 0) {
            ASSERT_NE(sign, 0.0f);
        }
        const float first = [&] {
            const float* a0 = vertices + 3 * indices[0];
            const float* b0 = vertices + 3 * indices[1];
            const float* c0 = vertices + 3 * indices[2];
            const float f1[3] = {b0[0] - a0[0], b0[1] - a0[1], b0[2] - a0[2]};
            const float f2[3] = {c0[0] - a0[0], c0[1] - a0[1], c0[2] - a0[2]};
            return (f1[1] * f2[2] - f1[2] * f2[1]) * (a0[0] + b0[0] + c0[0]) +
                   (f1[2] * f2[0] - f1[0] * f2[2]) * (a0[1] + b0[1] + c0[1]) +
                   (f1[0] * f2[1] - f1[1] * f2[0]) * (a0[2] + b0[2] + c0[2]);
        }();
        EXPECT_EQ(sign > 0, first > 0) << t;  // one winding throughout
    }
}

TEST_F(LightUniformTest, MeshesMadeOnlyWhenAbsentAndReleasedOnce) {
    LightVolumeMeshes& meshes = LightVolumeMeshes::shared();
    recordingLog().clear();
    meshes.create();  // all present from SetUp
    EXPECT_EQ(recordingLog().count(RecOp::FactoryIndexBuffer), 0u);
    EXPECT_EQ(recordingLog().count(RecOp::FactoryRenderable), 0u);

    const size_t before = graphics().pendingReleases();
    GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_GPU_RESOURCES);
    GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
    EXPECT_EQ(graphics().pendingReleases(), before + 4);
    EXPECT_EQ(meshes.indexBuffer, nullptr);

    // Restored while a light exists: made again, once.
    Light light(Light::Point);
    recordingLog().clear();
    GlobalEvents::dispatchEvent(GlobalEventIds::RESTORE_GPU_RESOURCES);
    GlobalEvents::dispatchEvent(GlobalEventIds::RESTORE_GPU_RESOURCES);
    EXPECT_EQ(recordingLog().count(RecOp::FactoryIndexBuffer), 1u);
    EXPECT_EQ(recordingLog().count(RecOp::FactoryBuffer), 1u);
    EXPECT_EQ(recordingLog().count(RecOp::FactoryRenderable), 2u);
}

TEST_F(LightUniformTest, DrawLogOfVolumesAndGrid) {
    struct Row {
        const char* name;
        int type;
        std::vector<int64_t> offsets;
        std::vector<int64_t> states;  // of the grid draws
    };
    // The grid tests the volume's bit (bit 0: no framebuffer bound; compare
    // mask in bits 48-55) and clears it where it shades (write mask in bits
    // 40-47, zero on depth fail and pass), so no later draw finds it set.
    const uint64_t stencil = 0x0501010007e3f152ull;
    const uint64_t plain = 0x700ff0000000052ull;
    const Row rows[] = {
        {"point", Light::Point, {0, 1320}, {int64_t(stencil)}},
        {"spot", Light::Spot, {1080, 1320}, {int64_t(stencil)}},
        {"directional", Light::Directional, {1320}, {int64_t(plain)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Light light(row.type);
        lit(light);
        recordingLog().clear();
        light.drawDeferred(DeferredLightInputs());
        EXPECT_EQ(fields("renderable.drawIndexed", "offset"), row.offsets);
        const std::vector<int64_t> words = fields("renderable.applyState", "word");
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.back(), row.states.back());
        // The volume pass writes the reserved bit (bits 40-47).
        if (row.type == Light::Point) EXPECT_EQ(uint64_t(words.front()), 0x07ff01ff00207146ull);
        if (row.type == Light::Spot) EXPECT_EQ(uint64_t(words.front()), 0x07ff01ff00e01146ull);
        EXPECT_EQ(graphics().currentPassIndex, 0);
        EXPECT_EQ(graphics().reservedStencilBit(), -1);
    }

    // A culled light draws nothing.
    Light dark(Light::Point);
    recordingLog().clear();
    dark.drawDeferred(DeferredLightInputs());
    EXPECT_TRUE(log("renderable.").empty());
}

TEST_F(LightUniformTest, CascadeVolumesRingOfThreeAndRelease) {
    CascadedSun sun;
    std::vector<KdBuffer*> seen;
    for (int frame = 0; frame < 4; ++frame) {
        sun.light.updateCascadeVolumes();
        seen.push_back(sun.light.cascadeVolumeBuffer());
        ASSERT_NE(seen.back(), nullptr);
        EXPECT_FALSE(sun.light.volumeDirty());
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_EQ(seen[0], seen[3]);
    for (int k = 0; k < 4; ++k) EXPECT_GT(sun.light.cascades()[k].volumeDepth, 0.0f) << k;
    // Shadows off: the buffers go to the deferred release.
    const size_t before = graphics().pendingReleases();
    graphics().cascadedShadows = false;
    sun.light.updateCascadeVolumes();
    EXPECT_EQ(sun.light.cascadeVolumeBuffer(), nullptr);
    EXPECT_TRUE(sun.light.volumeDirty());
    EXPECT_EQ(graphics().pendingReleases(), before + 3);
}

TEST_F(LightUniformTest, CascadedSunDrawsFivePassesOverItsSlabs) {
    struct Row {
        const char* name;
        bool trapezoid;
    };
    for (const Row& row : {Row{"trapezoid", true}, Row{"affine", false}}) {
        SCOPED_TRACE(row.name);
        CascadedSun sun(row.trapezoid);
        sun.light.updateCascadeVolumes();
        recordingLog().clear();
        sun.light.drawDeferred(DeferredLightInputs());
        const std::vector<int64_t> offsets = fields("renderable.drawIndexed", "offset");
        ASSERT_EQ(offsets.size(), 10u);
        for (int pass = 0; pass < 5; ++pass) {
            SCOPED_TRACE(pass);
            const ShadowCascade& c = sun.light.cascades()[pass < 4 ? pass : 0];
            int64_t volume = 1404;  // the closed box
            if (pass == 4 || (pass == 0 && c.trapezoidUsed)) volume = 1368;  // an end quad
            else if (c.trapezoidUsed) volume = 1380;                         // a slab
            EXPECT_EQ(offsets[size_t(2 * pass)], volume);
            EXPECT_EQ(offsets[size_t(2 * pass + 1)], 1320);
        }
        if (!row.trapezoid) {
            // Boxes at 192 + 96 i, the last end quad at 144.
            std::vector<int64_t> vertexOffsets;
            for (const std::string& line : log("renderable.bindVertexBuffer")) {
                if (field(line, "buffer") == int64_t(sun.light.cascadeVolumeBuffer()->registryId))
                    vertexOffsets.push_back(field(line, "offset"));
            }
            EXPECT_EQ(vertexOffsets, (std::vector<int64_t>{192, 288, 384, 480, 144}));
        }
        // Every grid pass tests the stencil the volume pass drew, and clears it.
        const std::vector<int64_t> words = fields("renderable.applyState", "word");
        ASSERT_EQ(words.size(), 10u);
        for (int pass = 0; pass < 5; ++pass)
            EXPECT_EQ(uint64_t(words[size_t(2 * pass + 1)]), 0x0501010007e3f152ull) << pass;
        EXPECT_EQ(graphics().shadowCascadeIndex, 3);
        EXPECT_EQ(graphics().currentPassIndex, 0);
    }
}
