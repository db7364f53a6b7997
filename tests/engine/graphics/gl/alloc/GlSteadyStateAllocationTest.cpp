// The GL back end's steady state allocates nothing: the cached setters, the
// texture and uniform-buffer binding caches, linker uploads, same-length
// uniform data, buffer maps and unmaps, the ES 2 block emulation and a
// program's bind per draw, on the no-op GL at both versions; and a frame's
// framebuffer binds with their clears, renderable draws and the end of the
// pass with its resolve, invalidation and RGB read-back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../GlBackEndRun.h"
#include "../GlTestTexture.h"
#include "../KeptReadbackTarget.h"
#include "engine/core/alloc/AllocationCounter.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"
#include "engine/graphics/gl/buffers/KdBuffer_Gl.h"
#include "engine/graphics/gl/framebuffers/KdFramebuffer_Gl.h"
#include "engine/graphics/gl/objects/KdRenderableObject_Gl.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "engine/graphics/gl/recording/NoopGl.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/objects/RenderStateRecord.h"

namespace keld {
namespace {

TEST(GlSteadyStateAllocation, SettersCachesUploadsAndMapsDoNotAllocate) {
    ASSERT_EQ(countAllocations(allocateOnce), 100);  // the counter works
    for (const int version : {30, 20}) {
        SCOPED_TRACE(version);
        NoopGl noop(version >= 30 ? GlDeviceProfile::es30() : GlDeviceProfile::es20());
        noop.install();
        GraphicsDriver_Gl* driver = test::startGlBackEnd(version);
        ASSERT_NE(driver, nullptr);
        GraphicsFactory& factory = *graphicsFactory();
        std::unique_ptr<KdBuffer> vertices(factory.createBuffer(5));
        std::unique_ptr<KdBuffer> other(factory.createBuffer(0));
        std::unique_ptr<KdIndexBuffer> indices(factory.createIndexBuffer(5));
        std::unique_ptr<KdUniformBuffer> uniforms(factory.createUniformBuffer(1));
        uniforms->setRingSize(3);
        std::unique_ptr<KdShader> shader(factory.createShader("Test", ShaderStateKey()));
        auto& program = static_cast<KdShader_Gl&>(*shader);
        program.program = 1;
        program.blockBindings.assign(2, -1);
        if (version >= 30) program.uniformBlockIndices[0][kBlockTransform] = {0, 1};
        for (int code : {0, 1, 4, 8}) {
            KdShaderUniformLinker* linker = factory.createUniformLinker(code);
            linker->typeCode = uint8_t(code);
            linker->location = code;
            linker->valueSourceCode = kBlockTransform;
            linker->blockPosition = 1 + code * 4;
            linker->allocateValueCache();
            program.uniformLinkers.push_back(linker);
        }
        auto* block = static_cast<uint8_t*>(uniforms->allocateOwnedData(1024));
        test::GlTestTexture first(KdTexture::kKind2D, 7, true), second(KdTexture::kKind2D, 8, true);
        float matrix[16] = {};
        int round = 0;

        const auto frame = [&] {
            ++round;
            const uint64_t word = round % 2 ? 0x0700FF000000005Full : 0x07FFFF0007FFFF44ull;
            driver->applyRenderState(uint64_t(round % 3) << 32 | 40ull << 48, word);
            driver->applyRenderState(0, word | 1ull << 27);
            driver->enableBlending();
            driver->setBlendMode(uint8_t(round % 4));
            driver->disableBlending();
            driver->disableColorWrites();
            driver->enableColorWrites();
            driver->useProgram(round % 2 ? 1 : 2);
            driver->bindTexture(&program, round % 16, round % 2 ? &first : &second);
            driver->bindTexture(&program, 3, nullptr);
            driver->setViewport(0, 0, 100 + round % 2, 100, 0.0f, 1.0f);
            driver->setScissor(uint64_t(round % 5) << 32);
            driver->setLineWidth(round % 7);
            driver->setClearColor(float(round % 2), 0, 0, 1);
            if (version >= 30) driver->bindUniformBufferRange(GLuint(round % 9), 3, 256 * (round % 2), 112);
            driver->forgetTexture(8);
            matrix[round % 16] += 1.0f;
            program.uniformLinkers[3]->setValue(matrix, false, false);
            program.uniformLinkers[3]->setValue(matrix, false, false);
            // A draw's bind once the sampler units are set.
            program.bind(nullptr);
            // Same-length uniform data, new bytes, on each ring entry.
            std::memset(block, round, 1024);
            uniforms->advanceRing();
            uniforms->setData(block, 1024);
            uniforms->bind(kBlockTransform, &program, 0);
            if (version >= 30) {
                std::memset(uniforms->map(256), round, 256);
                uniforms->unmap();
            }
            std::memset(vertices->map(4096), round, 4096);
            vertices->unmap();
            other->upload(64, block);
            std::memset(indices->map(600), round, 600);
            indices->unmap();
            std::memcpy(indices->reserveData(600, false, false), block, 600);
            indices->upload(indices->data(), 600);
        };
        for (int i = 0; i < 8; ++i) frame();
        EXPECT_EQ(countAllocations(frame), 0);
        indices.reset();
        vertices.reset();
        other.reset();
        uniforms.reset();
        shader.reset();
        test::stopGlBackEnd();
    }
}

TEST(GlSteadyStateAllocation, FramebufferPassesDrawsAndReadBacksDoNotAllocate) {
    for (const int version : {30, 20}) {
        SCOPED_TRACE(version);
        NoopGl noop(version >= 30 ? GlDeviceProfile::es30() : GlDeviceProfile::es20());
        noop.install();
        ASSERT_NE(test::startGlBackEnd(version), nullptr);
        GraphicsFactory& factory = *graphicsFactory();
        auto target = [&factory](uint32_t usage, uint8_t format) {
            std::unique_ptr<KdTexture> made(factory.createTexture());
            made->setup(usage, KdTexture::kKind2D, format, 64, 32, 1, 0);
            return made;
        };
        std::unique_ptr<KdTexture> colour = target(KdTexture::kUsageRenderTarget, 9);
        colour->enableMultisample();
        std::unique_ptr<KdTexture> depth = target(KdTexture::kUsageRenderTarget, 61);
        std::unique_ptr<KdTexture> resolved = target(KdTexture::kUsageRenderTarget | KdTexture::kUsageSampled, 9);
        std::unique_ptr<KdFramebuffer> scene(factory.createFramebuffer(3));
        std::unique_ptr<KdFramebuffer> resolve(factory.createFramebuffer(3));
        resolve->setColorAttachment(0, resolved.get(), 0, 1);
        scene->setColorAttachment(0, colour.get(), 1, 2);
        scene->setDepthAttachment(depth.get(), 1, 0);
        auto& sceneGl = static_cast<KdFramebuffer_Gl&>(*scene);
        sceneGl.setResolveFramebuffer(0, resolve.get());

        std::unique_ptr<KdShader> shader(factory.createShader("Test", ShaderStateKey()));
        auto& program = static_cast<KdShader_Gl&>(*shader);
        program.program = 1;
        program.beginAttributes();
        program.addAttribute(kAttribPosition, 0, 0);
        program.endAttributes();
        std::unique_ptr<KdShaderPipeline> pipeline(factory.createPipeline());
        pipeline->variant = 1;
        pipeline->buildAttributeTable(&program);
        std::unique_ptr<KdRenderableObject> renderable(factory.createRenderable());
        std::unique_ptr<KdBuffer> vertices(factory.createBuffer(0));
        const std::vector<uint8_t> zeros(192, 0);
        vertices->upload(192, zeros.data());
        std::unique_ptr<KdIndexBuffer> indices(factory.createIndexBuffer(0));
        std::memset(indices->allocateData(12, false), 0, 12);
        test::KeptReadbackTarget capture;
        const RenderStateRecord record;

        const auto frame = [&] {
            scene->bindForDrawing();
            for (int draw = 0; draw < 4; ++draw) {
                renderable->applyState(record, pipeline.get());
                renderable->bindVertexBuffer(0, pipeline->attributes[0], vertices.get(), 0);
                renderable->drawIndexed(kPrimitiveTriangles, kIndexFormat16, 6, indices.get(), 0, uint32_t(1 + draw % 2));
            }
            renderable->drawArrays(kPrimitiveTriangleStrip, 4, 1);
            sceneGl.requestReadback({0, {0, 0, 64, 32}, 3, &capture});
            scene->finish();
            resolve->bindForDrawing();
            resolve->finish();
            KdFramebuffer::setCurrent(nullptr);
        };
        for (int i = 0; i < 4; ++i) frame();
        EXPECT_EQ(countAllocations(frame), 0);
        renderable.reset();
        pipeline.reset();
        shader.reset();
        scene.reset();
        resolve.reset();
        test::stopGlBackEnd();
    }
}

}  // namespace
}  // namespace keld
