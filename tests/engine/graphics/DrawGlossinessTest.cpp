// A draw's glossiness on the recording back end: the material scalar
// (percent) becomes the program's "glossiness" uniform at draw time, through
// the renderer's brightness scale and offset and held to 1 at most; each
// draw sends its own value.
#include <gtest/gtest.h>

#include "QueueDoubles.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "engine/graphics/recording/RecordingShaders.h"

namespace keld::testing {
namespace {

constexpr int kSlot = 4;
constexpr int kGlossinessUniform = 27;

class DrawGlossiness : public QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        RecordingShaderDescription glossy = recordingShaderDescription("FL_PBR");
        glossy.uniforms.push_back({kGlossinessUniform, 1});
        registerRecordingShader("FL_PBR", glossy);
        makeQueue<RenderQueueUnorderedBatch>("l3dOpaque", 0, kSlot);
        graphicsDriver()->currentScreenFramebuffer()->bindForDrawing();
    }
    void TearDown() override {
        graphics().brightnessScale = 1.0f;
        graphics().brightnessOffset = 0.0f;
        QueueTest::TearDown();
    }
    void place(RenderRecord& record, TestOwner& owner) {
        owner.adopt(record);
        record.material.setLayerSlot(kSlot);
        record.drawRange->initArrays(kPrimitiveTriangleStrip, 4);
    }
    // The value the draw's program holds for "glossiness" once the driver
    // set its uniforms (the GL back end does so as it draws); -1 when it has
    // none.
    static float drawnGlossiness(RenderRecord& record) {
        KdShader* program = record.material.passProgram.get();
        if (!program) return -1.0f;
        graphicsDriver()->applyShaderUniforms(program, nullptr, false);
        for (const auto& linker : program->uniformLinkers) {
            if (linker->uniformId == kGlossinessUniform) return *reinterpret_cast<const float*>(linker->valueCache());
        }
        return -1.0f;
    }
};

TEST_F(DrawGlossiness, TheMaterialScalarReachesTheUniform) {
    const struct Row {
        const char* name;
        uint16_t percent;
        float scale, offset, expected;
    } rows[] = {
        {"default", 100, 1.0f, 0.0f, 1.0f},
        {"a model's 0.2", 20, 1.0f, 0.0f, 0.2f},
        {"none (a gloss map gives it)", 0, 1.0f, 0.0f, 0.0f},
        {"above 1, held", 150, 1.0f, 0.0f, 1.0f},
        {"scaled and offset", 40, 0.5f, 0.1f, 0.3f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        graphics().brightnessScale = row.scale;
        graphics().brightnessOffset = row.offset;
        TestOwner owner;
        RenderRecord record;
        place(record, owner);
        record.material.setBrightnessPercent(row.percent);
        recordingLog().clear();
        record.draw();
        ASSERT_EQ(draws().size(), 1u) << "drawn";
        EXPECT_NEAR(drawnGlossiness(record), row.expected, 1e-6f);
    }
}

TEST_F(DrawGlossiness, EachDrawSendsItsOwnValue) {
    TestOwner dullOwner, shinyOwner;
    RenderRecord dull, shiny;
    place(dull, dullOwner);
    place(shiny, shinyOwner);
    dull.material.setBrightnessPercent(10);
    shiny.material.setBrightnessPercent(90);
    for (int round = 0; round < 2; ++round) {
        dull.draw();
        EXPECT_NEAR(drawnGlossiness(dull), 0.1f, 1e-6f) << "round " << round;
        shiny.draw();
        EXPECT_NEAR(drawnGlossiness(shiny), 0.9f, 1e-6f) << "round " << round;
    }
}

}  // namespace
}  // namespace keld::testing
