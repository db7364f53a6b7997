// The GL renderable on the recording GL: the arrays a shader reads enabled,
// attribute pointers by type (integer or float, matrices over four
// locations, divisors) set only on change, the draw forms with layered
// instancing and the shadow atlas's tiles, and the ES 2 context that lacks
// the ES 3 calls.

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GlObjectTestSupport.h"
#include "engine/graphics/gl/buffers/KdUniformBuffer_Gl.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

constexpr uint32_t kPerInstance = 0x40;

class GlRenderableTest : public test::GlObjectsTest {
protected:
    void TearDown() override {
        buffers_.clear();
        indexBuffers_.clear();
        if (graphics_) {
            setGraphicsInstance(nullptr);
            graphics_.reset();
        }
        GlObjectsTest::TearDown();
    }

    KdBuffer& vertices(uint32_t bytes) {
        buffers_.emplace_back(graphicsFactory()->createBuffer(0));
        const std::vector<uint8_t> zeros(bytes, 0);
        buffers_.back()->upload(bytes, zeros.data());
        return *buffers_.back();
    }
    KdIndexBuffer& indices(std::vector<uint16_t> values) {
        indexBuffers_.emplace_back(graphicsFactory()->createIndexBuffer(0));
        void* data = indexBuffers_.back()->allocateData(uint32_t(values.size() * 2), false);
        std::memcpy(data, values.data(), values.size() * 2);
        return *indexBuffers_.back();
    }
    IGraphics& graphics() {
        graphics_ = std::make_unique<IGraphics>();
        setGraphicsInstance(graphics_.get());
        return *graphics_;
    }

    std::vector<std::unique_ptr<KdBuffer>> buffers_;
    std::vector<std::unique_ptr<KdIndexBuffer>> indexBuffers_;
    std::unique_ptr<IGraphics> graphics_;
};

TEST_F(GlRenderableTest, AMatrixInstanceAttributeSpansFourLocationsWithADivisorEach) {
    start(30);
    KdShaderPipeline& p = pipeline({{kAttribPosition, 0}, {kAttribInstanceTransform, 5}});
    p.attributes[1].descriptor |= kPerInstance;
    KdRenderableObject_Gl& r = renderable();
    KdBuffer& matrices = vertices(128);
    calls();
    r.applyState(RenderStateRecord(), &p);
    const std::vector<std::string> enabled = calls();
    for (const char* location : {"0", "5", "6", "7", "8"}) {
        EXPECT_THAT(enabled, Contains(std::string("glEnableVertexAttribArray(") + location + ")"));
    }
    EXPECT_THAT(enabled, Not(Contains("glEnableVertexAttribArray(4)")));
    r.bindVertexBuffer(1, p.attributes[1], &matrices, 0);
    EXPECT_THAT(calls(), ElementsAre("glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, 64, 0)",
                                     "glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, 64, 16)",
                                     "glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, 64, 32)",
                                     "glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, 64, 48)",
                                     "glVertexAttribDivisor(5, 1)", "glVertexAttribDivisor(6, 1)",
                                     "glVertexAttribDivisor(7, 1)", "glVertexAttribDivisor(8, 1)"));
    r.bindVertexBuffer(1, p.attributes[1], &matrices, 0);
    EXPECT_THAT(calls(), IsEmpty());
    // Per vertex again: the divisors go back to 0.
    PipelineAttribute perVertex = p.attributes[1];
    perVertex.descriptor &= ~kPerInstance;
    r.bindVertexBuffer(1, perVertex, &matrices, 0);
    EXPECT_THAT(calls(), Contains("glVertexAttribDivisor(8, 0)"));
    // A shader without attributes disables every array.
    KdShaderPipeline& empty = pipeline({});
    r.applyState(RenderStateRecord(), &empty);
    EXPECT_THAT(calls(), ElementsAre(StartsWith("glUseProgram("), "glDisableVertexAttribArray(0)", "glDisableVertexAttribArray(5)",
                                     "glDisableVertexAttribArray(6)", "glDisableVertexAttribArray(7)",
                                     "glDisableVertexAttribArray(8)"));
}

TEST_F(GlRenderableTest, UnnormalisedIntegerTypesUseIntegerPointers) {
    for (const int version : {20, 30}) {
        start(version);
        test::LogCapture log;
        KdShaderPipeline& p = pipeline({{kAttribColor, 1}, {kAttribBoneIndices, 2}});
        KdRenderableObject_Gl& r = renderable();
        KdBuffer& source = vertices(64);
        r.applyState(RenderStateRecord(), &p);
        calls();
        r.bindVertexBuffer(0, p.attributes[0], &source, 0);
        r.bindVertexBuffer(1, p.attributes[1], &source, 32);
        const std::vector<std::string> made = calls();
        EXPECT_THAT(made, Contains("glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4, 0)"));
        if (version >= 30) {
            EXPECT_THAT(made, Contains("glVertexAttribIPointer(2, 4, GL_UNSIGNED_BYTE, 4, 32)"));
            EXPECT_THAT(log.take(), IsEmpty());
        } else {
            EXPECT_THAT(made, Contains("glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_FALSE, 4, 32)"));
            EXPECT_THAT(log.take(), ElementsAre(HasSubstr("integer vertex attributes need OpenGL ES 3")));
        }
        stop();
    }
}

TEST_F(GlRenderableTest, DrawsAreInstancedFromTwoInstancesAndAnUnchangedLayoutCostsOnlyTheDraw) {
    start(30);
    KdShaderPipeline& p = pipeline({{kAttribPosition, 0}});
    KdRenderableObject_Gl& r = renderable();
    KdBuffer& positions = vertices(48);
    KdIndexBuffer& triangles = indices({0, 1, 2, 2, 1, 3});
    auto draw = [&](uint32_t instances) {
        r.applyState(RenderStateRecord(), &p);
        r.bindVertexBuffer(0, p.attributes[0], &positions, 0);
        r.drawIndexed(kPrimitiveTriangles, kIndexFormat16, 6, &triangles, 0, instances);
    };
    draw(1);
    EXPECT_THAT(calls(), Contains("glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0)"));
    draw(1);
    EXPECT_THAT(calls(), ElementsAre("glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0)"));
    draw(3);
    EXPECT_THAT(calls(), ElementsAre("glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0, 3)"));
    // Layered instancing draws every instance into each of four layers.
    GraphicsDriver_Gl::instance()->cascadeInstancing = true;
    draw(1);
    draw(2);
    EXPECT_THAT(calls(), ElementsAre("glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0, 4)",
                                     "glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0, 8)"));
    r.drawArrays(kPrimitiveTriangleStrip, 4, 1);
    r.drawArrays(kPrimitiveTriangleStrip, 4, 2);
    EXPECT_THAT(calls(), ElementsAre("glDrawArrays(GL_TRIANGLE_STRIP, 0, 4)",
                                     "glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, 2)"))
        << "non-indexed draws are never multiplied";
    GraphicsDriver_Gl::instance()->cascadeInstancing = false;
}

TEST_F(GlRenderableTest, TiledDrawsReachTheFourTilesInOrderEachWithItsCameraBlock) {
    GraphicsDriver_Gl& driver = start(30);
    IGraphics& g = graphics();
    g.cascadedShadows = true;
    g.shadowMapResolution = 1536;
    KdUniformBuffer* cameras = g.cameraBlock().buffer;
    const std::vector<uint8_t> block(4096, 0);
    cameras->setData(block.data(), uint32_t(block.size()));
    KdShaderPipeline& p = pipeline({{kAttribPosition, 0}}, 1, {{"Global", 148}});
    auto& shader = static_cast<KdShader_Gl&>(*p.shader);
    shader.uniformBlockIndices[0][kBlockGlobal] = {0};
    shader.blockBindings.assign(1, -1);
    KdRenderableObject_Gl& r = renderable();
    KdBuffer& positions = vertices(48);
    KdIndexBuffer& triangles = indices({0, 1, 2});
    driver.cascadeRepetition = true;
    driver.viewportLocked = true;
    for (int draw = 0; draw < 2; ++draw) {
        r.applyState(RenderStateRecord(), &p);
        r.bindVertexBuffer(0, p.attributes[0], &positions, 0);
        calls();
        r.drawIndexed(kPrimitiveTriangles, kIndexFormat16, 3, &triangles, 0, 1);
        std::vector<std::string> tiles;
        for (const std::string& line : calls()) {
            if (line.rfind("glViewport", 0) == 0 || line.rfind("glDrawElements", 0) == 0 ||
                line.rfind("glBindBufferRange(GL_UNIFORM_BUFFER, 0,", 0) == 0) {
                tiles.push_back(line);
            }
        }
        const int stride = g.cameraBlock().stride;
        const std::string name = std::to_string(static_cast<KdUniformBuffer_Gl*>(cameras)->entry(0).name);
        auto range = [&](int tile) {
            return "glBindBufferRange(GL_UNIFORM_BUFFER, 0, " + name + ", " + std::to_string(tile * stride) + ", 148)";
        };
        const std::string drawCall = "glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 0)";
        // Tile 0's block is the shared camera binding, bound before the
        // tiles with the other per-draw blocks.
        const std::vector<std::string> expected = {range(0), "glViewport(0, 0, 768, 768)", drawCall,
                                                   "glViewport(0, 768, 768, 768)", range(1), drawCall,
                                                   "glViewport(768, 768, 768, 768)", range(2), drawCall,
                                                   "glViewport(768, 0, 768, 768)", range(3), drawCall};
        EXPECT_EQ(tiles, expected) << "draw " << draw;
        EXPECT_EQ(g.shadowViewIndex, 3);
    }
    EXPECT_TRUE(driver.viewportLocked) << "the lock is the shadow pass's again";
    driver.cascadeRepetition = false;
}

TEST_F(GlRenderableTest, AnEs2ContextSkipsDivisorsAndInstancedDrawsWithOneErrorEach) {
    start(20);
    test::LogCapture log;
    KdShaderPipeline& p = pipeline({{kAttribPosition, 0}, {kAttribInstanceTransform, 1}});
    p.attributes[1].descriptor |= kPerInstance;
    KdRenderableObject_Gl& r = renderable();
    KdBuffer& source = vertices(256);
    KdIndexBuffer& triangles = indices({0, 1, 2});
    for (int i = 0; i < 2; ++i) {
        r.applyState(RenderStateRecord(), &p);
        r.bindVertexBuffer(0, p.attributes[0], &source, 0);
        r.bindVertexBuffer(1, p.attributes[1], &source, uint32_t(64 * i));
        r.drawIndexed(kPrimitiveTriangles, kIndexFormat16, 3, &triangles, 0, 2);
        r.drawArrays(kPrimitiveTriangles, 3, 2);
        r.drawIndexed(kPrimitiveTriangles, kIndexFormat16, 3, &triangles, 0, 1);
    }
    const std::vector<std::string> made = calls();
    EXPECT_THAT(made, Not(Contains(HasSubstr("Divisor"))));
    EXPECT_THAT(made, Not(Contains(HasSubstr("Instanced"))));
    EXPECT_THAT(made, Contains(StartsWith("glGenVertexArraysOES")));
    EXPECT_THAT(made, Contains("glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 0)"));
    EXPECT_THAT(log.take(), ElementsAre(HasSubstr("instance divisors need OpenGL ES 3"),
                                        HasSubstr("instanced draws need OpenGL ES 3")));
}

}  // namespace
}  // namespace keld
