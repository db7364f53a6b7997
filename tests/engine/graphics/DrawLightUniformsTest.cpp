// The light values the driver computes per draw: lightColors (colour times
// the light's strength, ambient share)
// and lightParams (vector, attenuation, cut-off and reverse flag, spot
// column, fade axis) for each light slot of the program's key, from the
// values the draw set-up placed in the drawable's space; the pixel light's
// renderer arrays; the shadow light's colour, the window scale and the point
// size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/graphics/frame/UniformSources.h"
#include "engine/graphics/objects/DrawLightUniforms.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "engine/graphics/objects/ShaderLibrary.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/recording/RecordingShaders.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

struct UniformsTestLight final : RenderLight {
    void countRecords(LightRecordCount&) const override {}
    void writeRecords(uint8_t*&, uint8_t*&) override {}
};

// A light with its values as the draw set-up placed them.
struct Row {
    const char* name;
    float color[3];
    float ambient, diffuse, specular;
    bool reverse;
    LightUniformValues uniforms;
    float colors[4];
    float reverseColumn;
};

LightUniformValues placed(float x, float y, float z, float w, float scale, float offset, float cutOff,
                          const float (&spot)[4], const float (&axis)[3]) {
    LightUniformValues u;
    u.vector[0] = x, u.vector[1] = y, u.vector[2] = z, u.vector[3] = w;
    u.attenuationScale = scale;
    u.attenuationOffset = offset;
    u.cutOff = cutOff;
    std::memcpy(u.spot, spot, sizeof u.spot);
    std::memcpy(u.fadeAxis, axis, sizeof u.fadeAxis);
    return u;
}

const Row kRows[] = {
    {"directional", {1, 0.5f, 0}, 0.2f, 0.6f, 0, false, placed(0, -1, 0, 0, 1, 0, 100, {0, 0, 0, -100}, {0, 0, 0}),
     {0.8f, 0.4f, 0, 0.25f}, 0},
    {"directional in world space, reverse diffuse", {1, 1, 1}, 0, 1, 0, true,
     placed(0, -1, 0, 0, 1, 0, 0, {0, 0, 0, -100}, {0, 0, 0}), {1, 1, 1, 0}, 1},
    {"point, its fade as placed", {1, 1, 1}, 0.2f, 0.8f, 0, false,
     placed(4, 5, 6, 1, -0.02f, 2, 100, {0, 0, 0, -100}, {0, 0, 0}), {1, 1, 1, 0.2f}, 0},
    {"spot, cone column", {0, 1, 0}, 0, 0.5f, 0, false, placed(4, 5, 6, 1, -0.05f, 1.5f, 100, {0, -3, 0, 2}, {0, 0, 0}),
     {0, 0.5f, 0, 0}, 0},
    {"directional field, box and axis", {1, 1, 1}, 0, 1, 0, false,
     placed(1, 0, 0, 0, 1, 0, 1.5f, {7, 8, 9, -100}, {0, 0, -0.1f}), {1, 1, 1, 0}, 0},
    {"no strength", {1, 1, 1}, 0, 0, 0, false, placed(4, 5, 6, 1, -0.01f, 2, 100, {0, 0, 0, -100}, {0, 0, 0}),
     {0, 0, 0, 0}, 0},
};

class DrawLightUniformsTest : public RecordingGraphicsTest {
protected:
    // A program whose key names two lights, its light arrays as declared.
    KdShader* lightShader(int colorsType = 4, int paramsType = 8) {
        RecordingShaderDescription d;
        d.attributes = {kAttribPosition};
        d.uniforms = {{8, colorsType}, {10, paramsType}};
        const std::string name = "Lights" + std::to_string(colorsType) + std::to_string(paramsType);
        registerRecordingShader(name, d);
        ShaderStateKey key;
        key.word0 = 2;
        KdShaderPipeline* pipeline = getShaderPipelineByName(name, key, 1);
        return pipeline ? pipeline->shader : nullptr;
    }
    static const float* cache(KdShader* shader, int i) {
        return reinterpret_cast<const float*>(shader->uniformLinkers[size_t(i)]->valueCache());
    }
    void TearDown() override {
        graphics().drawValues = DrawValues{};
        RecordingGraphicsTest::TearDown();
    }
    static UniformsTestLight lightOf(const Row& row) {
        UniformsTestLight light;
        std::memcpy(light.workingColor, row.color, sizeof row.color);
        light.ambientTerm = row.ambient;
        light.diffuseTerm = row.diffuse;
        light.specularTerm = row.specular;
        light.reverseDiffuse = row.reverse;
        return light;
    }
};

TEST_F(DrawLightUniformsTest, EachLightGivesItsColourAndItsPlacedValues) {
    KdShader* shader = lightShader();
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->uniformLinkers.size(), 2u);
    ASSERT_EQ(shader->uniformLinkers[0]->elementCount, 2);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        UniformsTestLight light = lightOf(row);
        // One light for two slots: the second lights nothing.
        DrawValues& values = graphics().drawValues;
        values.lightCount = 1;
        values.lights[0] = DrawLight{};
        values.lights[0].light = &light;
        values.lights[0].uniforms = row.uniforms;

        graphicsDriver()->applyShaderUniforms(shader, shader->pipeline(1), false);
        const float* colors = cache(shader, 0);
        const float* params = cache(shader, 1);
        const LightUniformValues& u = row.uniforms;
        const float expected[16] = {u.vector[0], u.vector[1], u.vector[2], u.vector[3],
                                    u.attenuationScale, u.attenuationOffset, u.cutOff, row.reverseColumn,
                                    u.spot[0], u.spot[1], u.spot[2], u.spot[3],
                                    u.fadeAxis[0], u.fadeAxis[1], u.fadeAxis[2], 0};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(colors[i], row.colors[i], 1e-6f) << "colour " << i;
            EXPECT_EQ(colors[4 + i], 0.0f) << "second slot colour " << i;
        }
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(params[i], expected[i]) << "value " << i;
        for (int i = 16; i < 32; ++i) EXPECT_EQ(params[i], 0.0f) << "second slot value " << i;
    }
}

TEST_F(DrawLightUniformsTest, ThePixelLightFillsTheRendererArrays) {
    const Row& row = kRows[3];  // the spot
    UniformsTestLight light = lightOf(row);
    light.specularTerm = 0.5f;
    DrawLight pixel;
    pixel.light = &light;
    pixel.uniforms = row.uniforms;
    UniformValues out;
    std::fill(&out.pixelLightColors[0][0], &out.pixelLightColors[0][0] + 32, 9.0f);
    std::fill(&out.pixelLightParams[0][0], &out.pixelLightParams[0][0] + 32, 9.0f);
    computePixelLightUniforms(&pixel, out);
    const float colour[8] = {0, 0.5f, 0, 0, 0, 0.5f, 0, 0};  // colour x strength; specular colour
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ((&out.pixelLightColors[0][0])[i], colour[i]) << i;
    const float expected[16] = {4, 5, 6, 1, -0.05f, 1.5f, 100, 0, 0, -3, 0, 2, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ((&out.pixelLightParams[0][0])[i], expected[i]) << i;
    for (int i = 8; i < 32; ++i) EXPECT_EQ((&out.pixelLightColors[0][0])[i], 0.0f) << i;
    for (int i = 16; i < 32; ++i) EXPECT_EQ((&out.pixelLightParams[0][0])[i], 0.0f) << i;
    // Without a pixel light every entry is zero: no light left from the last draw.
    computePixelLightUniforms(nullptr, out);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ((&out.pixelLightColors[0][0])[i], 0.0f) << i;
        EXPECT_EQ((&out.pixelLightParams[0][0])[i], 0.0f) << i;
    }
}

TEST_F(DrawLightUniformsTest, TheDriverComputesShadowColourWindowScaleAndPointSize) {
    RecordingShaderDescription d;
    d.attributes = {kAttribPosition};
    d.uniforms = {{9, 4}, {68, 4}, {3, 0}};  // vLightShadowColor, windowToNormalized, pointSize
    registerRecordingShader("DriverValues", d);
    KdShaderPipeline* pipeline = getShaderPipelineByName("DriverValues", ShaderStateKey(), 1);
    ASSERT_TRUE(pipeline && pipeline->shader);
    KdShader* shader = pipeline->shader;
    ASSERT_EQ(shader->uniformLinkers.size(), 3u);

    UniformsTestLight light = lightOf(kRows[0]);
    light.castsShadows = true;
    DrawValues& values = graphics().drawValues;
    values.lightCount = 1;
    values.lights[0] = DrawLight{};
    values.lights[0].light = &light;
    graphicsDriver()->setViewport(10, 20, 200, 100, 0.0f, 1.0f);
    graphicsDriver()->applyShaderUniforms(shader, shader->pipeline(1), false);

    const float shadow[4] = {0.6f, 0.3f, 0, 1};  // colour x diffuse term; casts shadows
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(cache(shader, 0)[i], shadow[i]) << "shadow colour " << i;
    const float window[4] = {1.0f / 200, 1.0f / 100, -10.0f / 200, -20.0f / 100};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(cache(shader, 1)[i], window[i]) << "window " << i;
    EXPECT_FLOAT_EQ(cache(shader, 1)[0] * 210 + cache(shader, 1)[2], 1.0f) << "the viewport's right edge";
    EXPECT_GT(cache(shader, 2)[0], 0.0f) << "point size";

    // No lights: no shadow colour.
    values.lightCount = 0;
    graphicsDriver()->applyShaderUniforms(shader, shader->pipeline(1), false);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cache(shader, 0)[i], 0.0f);
}

TEST_F(DrawLightUniformsTest, ArraysDeclaredWithOtherTypesAreLeftAlone) {
    // A vec4 parameter array read as 4x4 values would read past what the
    // program holds, and the other way round would be garbage.
    KdShader* shader = lightShader(8, 4);
    ASSERT_NE(shader, nullptr);
    UniformsTestLight light;
    light.workingColor[0] = 1;
    light.diffuseTerm = 1;
    DrawValues& values = graphics().drawValues;
    values.lightCount = 1;
    values.lights[0] = DrawLight{};
    values.lights[0].light = &light;
    recordingLog().clear();
    graphicsDriver()->applyShaderUniforms(shader, shader->pipeline(1), false);
    EXPECT_TRUE(log("linker.setValue").empty());
}

}  // namespace
}  // namespace keld::testing
