#pragma once
// The Metal factory: every GPU object the renderer asks for under Metal. It
// answers the boot event only when Metal is the chosen interface and the
// platform has a device.

#include "engine/graphics/objects/GraphicsFactory.h"

namespace keld {

class Event;

class GraphicsFactory_Mtl : public GraphicsFactory {
public:
    static void create(Event* event);

    KdBuffer* createBuffer(uint32_t usage) override;
    KdIndexBuffer* createIndexBuffer(uint32_t usage) override;
    KdShaderPipeline* createPipeline() override;
    KdRenderableObject* createRenderable() override;
    KdFramebuffer* createFramebuffer(int32_t kind) override;
    KdTexture* createTexture() override;
    KdUniformBuffer* createUniformBuffer(uint32_t usage) override;
    KdShader* createShader(const std::string& name, const ShaderStateKey& key) override;
    // One kind of linker whatever the type: the shader sets the type.
    KdShaderUniformLinker* createUniformLinker(int typeCode) override;
};

}  // namespace keld
