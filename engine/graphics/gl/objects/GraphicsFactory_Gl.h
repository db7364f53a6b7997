#pragma once
// The GL back end's factories: GraphicsFactory_Gl for OpenGL ES 2 and
// GraphicsFactory_Gl3 for OpenGL ES 3, which differ only in the buffer
// classes they make. One of them is installed in answer to
// GRAPHICS_CREATE_FACTORY when OpenGL ES is the chosen interface, by the
// recorded version (below 30: ES 2).

#include "engine/core/object/Event.h"
#include "engine/graphics/objects/GraphicsFactory.h"

namespace keld {

class GraphicsFactory_Gl : public GraphicsFactory {
public:
    // The GRAPHICS_CREATE_FACTORY listener.
    static void create(Event* event);

    KdBuffer* createBuffer(uint32_t usage) override;
    KdIndexBuffer* createIndexBuffer(uint32_t usage) override;
    KdShaderPipeline* createPipeline() override;
    KdRenderableObject* createRenderable() override;
    KdFramebuffer* createFramebuffer(int32_t kind) override;
    KdTexture* createTexture() override;
    KdUniformBuffer* createUniformBuffer(uint32_t usage) override;
    KdShader* createShader(const std::string& name, const ShaderStateKey& key) override;
    // 1 integer, 2-4 vectors, 5 sampler, 7 and 8 matrices, others float; no
    // value cache yet (the shader gives it one).
    KdShaderUniformLinker* createUniformLinker(int typeCode) override;
};

class GraphicsFactory_Gl3 final : public GraphicsFactory_Gl {
public:
    KdBuffer* createBuffer(uint32_t usage) override;
    KdIndexBuffer* createIndexBuffer(uint32_t usage) override;
    KdUniformBuffer* createUniformBuffer(uint32_t usage) override;
};

}  // namespace keld
