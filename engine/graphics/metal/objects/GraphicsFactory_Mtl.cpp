#include "engine/graphics/metal/objects/GraphicsFactory_Mtl.h"

#include "engine/core/object/Functor.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/metal/api/MetalApi.h"
#include "engine/graphics/metal/buffers/KdBuffer_Mtl.h"
#include "engine/graphics/metal/buffers/KdIndexBuffer_Mtl.h"
#include "engine/graphics/metal/buffers/KdUniformBuffer_Mtl.h"
#include "engine/graphics/metal/objects/KdFramebuffer_Mtl.h"
#include "engine/graphics/metal/objects/KdRenderableObject_Mtl.h"
#include "engine/graphics/metal/objects/KdShaderPipeline_Mtl.h"
#include "engine/graphics/metal/objects/KdShaderUniformLinker_Mtl.h"
#include "engine/graphics/metal/shader/KdShader_Mtl.h"
#include "engine/graphics/metal/textures/KdTexture_Mtl.h"

namespace keld {

namespace {

[[maybe_unused]] const bool registeredGraphicsFactoryMtl = [] {
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_CREATE_FACTORY,
                                          FunctionFunctor<Event*>(&GraphicsFactory_Mtl::create));
    return true;
}();

}  // namespace

void GraphicsFactory_Mtl::create(Event*) {
    if (!graphicsBackEndChosen(kGraphicsApiMetal) || !platformMetalDevice()) return;
    setGraphicsFactory(new GraphicsFactory_Mtl());
}

KdBuffer* GraphicsFactory_Mtl::createBuffer(uint32_t usage) { return new KdBuffer_Mtl(usage); }
KdIndexBuffer* GraphicsFactory_Mtl::createIndexBuffer(uint32_t usage) { return new KdIndexBuffer_Mtl(usage); }
KdShaderPipeline* GraphicsFactory_Mtl::createPipeline() { return new KdShaderPipeline_Mtl(); }
KdRenderableObject* GraphicsFactory_Mtl::createRenderable() { return new KdRenderableObject_Mtl(); }
KdFramebuffer* GraphicsFactory_Mtl::createFramebuffer(int32_t kind) { return new KdFramebuffer_Mtl(kind); }
KdTexture* GraphicsFactory_Mtl::createTexture() { return new KdTexture_Mtl(); }
KdUniformBuffer* GraphicsFactory_Mtl::createUniformBuffer(uint32_t usage) { return new KdUniformBuffer_Mtl(usage); }

KdShader* GraphicsFactory_Mtl::createShader(const std::string& name, const ShaderStateKey& key) {
    return new KdShader_Mtl(name, key);
}

KdShaderUniformLinker* GraphicsFactory_Mtl::createUniformLinker(int) { return new KdShaderUniformLinker_Mtl(); }

}  // namespace keld
