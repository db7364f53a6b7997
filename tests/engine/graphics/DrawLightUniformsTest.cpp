// The light arrays the driver computes per draw: lightColors (colour times
// the light's strength, ambient share) and lightParams (vector, attenuation,
// cut-off, spot column) for each light slot of the program's key, in the
// space of the drawable's vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/graphics/objects/DrawLightUniforms.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/recording/RecordingShaders.h"
#include "engine/graphics/shader/types/ShaderLibrary.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

struct TestLight final : RenderLight {
    void countRecords(LightRecordCount&) const override {}
    void writeRecords(uint8_t*&, uint8_t*&) override {}
};

struct Row {
    const char* name;
    int32_t kind;
    float color[3];
    float ambient, diffuse;
    float fade[2];
    bool worldSpace;
    float scale;  // the drawable's x axis length
    float colors[4];
    float vector[4];
    float attenuation[2];
    float cutOff;
};

const Row kRows[] = {
    {"directional", 0, {1, 0.5f, 0}, 0.2f, 0.6f, {100, 200}, false, 1, {0.8f, 0.4f, 0, 0.25f}, {0, -1, 0, 0}, {1, 0}, 100},
    {"directional in world space", 0, {1, 1, 1}, 0, 1, {100, 200}, true, 3, {1, 1, 1, 0}, {0, -1, 0, 0}, {1, 0}, 0},
    {"point fading from 100 to 200", 1, {1, 1, 1}, 0.2f, 0.8f, {100, 200}, true, 3, {1, 1, 1, 0.2f}, {4, 5, 6, 1},
     {-0.01f, 2}, 100},
    {"point in a drawable twice the size", 1, {1, 1, 1}, 0.2f, 0.8f, {100, 200}, false, 2, {1, 1, 1, 0.2f},
     {4, 5, 6, 1}, {-0.02f, 2}, 100},
    {"spot, as a point", 2, {0, 1, 0}, 0, 0.5f, {10, 30}, true, 1, {0, 0.5f, 0, 0}, {4, 5, 6, 1}, {-0.05f, 1.5f}, 100},
    {"no strength", 1, {1, 1, 1}, 0, 0, {100, 200}, true, 1, {0, 0, 0, 0}, {4, 5, 6, 1}, {-0.01f, 2}, 100},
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
};

TEST_F(DrawLightUniformsTest, EachLightGivesItsColourAndValuesInTheDrawablesSpace) {
    KdShader* shader = lightShader();
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->uniformLinkers.size(), 2u);
    ASSERT_EQ(shader->uniformLinkers[0]->elementCount, 2);
    KdUniformBuffer* transform = graphicsFactory()->createUniformBuffer(0);
    auto* block = static_cast<float*>(transform->allocateOwnedData(112));
    graphics().currentTransformBlock = transform;

    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        TestLight light;
        light.kind = row.kind;
        std::memcpy(light.workingColor, row.color, sizeof row.color);
        light.ambientTerm = row.ambient;
        light.diffuseTerm = row.diffuse;
        light.fadeRange[0] = row.fade[0];
        light.fadeRange[1] = row.fade[1];
        std::memset(block, 0, 112);
        block[0] = row.scale;
        block[5] = block[10] = row.scale;
        block[15] = 1;
        // One light for two slots: the second lights nothing.
        DrawValues& values = graphics().drawValues;
        values.worldSpace = row.worldSpace;
        values.lightCount = 1;
        values.lights[0] = DrawLight{};
        values.lights[0].light = &light;
        const float position[3] = {4, 5, 6}, direction[3] = {0, -1, 0};
        std::memcpy(values.lights[0].position, position, sizeof position);
        std::memcpy(values.lights[0].direction, direction, sizeof direction);

        graphicsDriver()->applyShaderUniforms(shader, shader->pipeline(1), false);
        const float* colors = cache(shader, 0);
        const float* params = cache(shader, 1);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(colors[i], row.colors[i], 1e-6f) << "colour " << i;
            EXPECT_NEAR(params[i], row.vector[i], 1e-6f) << "vector " << i;
            EXPECT_EQ(colors[4 + i], 0.0f) << "second slot colour " << i;
        }
        EXPECT_NEAR(params[4], row.attenuation[0], 1e-6f);
        EXPECT_NEAR(params[5], row.attenuation[1], 1e-6f);
        EXPECT_EQ(params[6], row.cutOff);
        EXPECT_EQ(params[11], -100.0f) << "no cone";
        EXPECT_EQ(params[12], 0.0f) << "no fade axis";
        for (int i = 16; i < 32; ++i) EXPECT_EQ(params[i], 0.0f) << "second slot value " << i;
    }
    graphics().drawValues = DrawValues{};
    graphics().currentTransformBlock = nullptr;
    graphics().releaseUniformBuffer(transform);
}

TEST_F(DrawLightUniformsTest, AnEmptyFadeRangeFallsOffAsAStepAndStaysFinite) {
    TestLight light;
    light.kind = 1;
    light.fadeRange[0] = light.fadeRange[1] = 50.0f;
    DrawLight slot;
    slot.light = &light;
    fillDrawLightAttenuation(slot, 1.0f);
    EXPECT_TRUE(std::isfinite(slot.attenuation[0]) && std::isfinite(slot.attenuation[1]));
    EXPECT_GT(slot.attenuation[0] * 49.9f + slot.attenuation[1], 1.0f) << "lit before";
    EXPECT_LT(slot.attenuation[0] * 50.1f + slot.attenuation[1], 0.0f) << "dark after";
    // A drawable without a usable scale is taken at scale 1.
    EXPECT_EQ(drawableScale(nullptr), 1.0f);
    const float degenerate[16] = {};
    EXPECT_EQ(drawableScale(degenerate), 1.0f);
}

TEST_F(DrawLightUniformsTest, ArraysDeclaredWithOtherTypesAreLeftAlone) {
    // A vec4 parameter array read as 4x4 values would read past what the
    // program holds, and the other way round would be garbage.
    KdShader* shader = lightShader(8, 4);
    ASSERT_NE(shader, nullptr);
    TestLight light;
    light.workingColor[0] = 1;
    light.diffuseTerm = 1;
    DrawValues& values = graphics().drawValues;
    values.lightCount = 1;
    values.lights[0] = DrawLight{};
    values.lights[0].light = &light;
    recordingLog().clear();
    graphicsDriver()->applyShaderUniforms(shader, shader->pipeline(1), false);
    EXPECT_TRUE(log("linker.setValue").empty());
    graphics().drawValues = DrawValues{};
}

}  // namespace
}  // namespace keld::testing
