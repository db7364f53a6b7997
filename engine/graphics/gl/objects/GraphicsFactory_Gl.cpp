#include "engine/graphics/gl/objects/GraphicsFactory_Gl.h"

#include "engine/core/object/Functor.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/buffers/KdBuffer_Gl.h"
#include "engine/graphics/gl/buffers/KdIndexBuffer_Gl.h"
#include "engine/graphics/gl/buffers/KdUniformBuffer_Gl.h"
#include "engine/graphics/gl/driver/KdShaderUniformLinker_Gl.h"
#include "engine/graphics/gl/objects/KdFramebuffer_Gl.h"
#include "engine/graphics/gl/objects/KdRenderableObject_Gl.h"
#include "engine/graphics/gl/objects/KdShaderPipeline_Gl.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "engine/graphics/gl/objects/KdTexture_Gl.h"

namespace keld {

namespace {

[[maybe_unused]] const bool registeredGraphicsFactoryGl = [] {
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_CREATE_FACTORY,
                                          FunctionFunctor<Event*>(&GraphicsFactory_Gl::create));
    return true;
}();

}  // namespace

void GraphicsFactory_Gl::create(Event*) {
    if (!graphicsBackEndChosen(kGraphicsApiOpenGlEs)) return;
    if (graphicsApiVersion() < 30) setGraphicsFactory(new GraphicsFactory_Gl());
    else setGraphicsFactory(new GraphicsFactory_Gl3());
}

KdBuffer* GraphicsFactory_Gl::createBuffer(uint32_t usage) { return new KdBuffer_Gl2(usage); }
KdIndexBuffer* GraphicsFactory_Gl::createIndexBuffer(uint32_t usage) { return new KdIndexBuffer_Gl20(usage); }
KdShaderPipeline* GraphicsFactory_Gl::createPipeline() { return new KdShaderPipeline_Gl(); }
KdRenderableObject* GraphicsFactory_Gl::createRenderable() { return new KdRenderableObject_Gl(); }
KdFramebuffer* GraphicsFactory_Gl::createFramebuffer(int32_t kind) { return new KdFramebuffer_Gl(kind); }
KdTexture* GraphicsFactory_Gl::createTexture() { return new KdTexture_Gl(); }
KdUniformBuffer* GraphicsFactory_Gl::createUniformBuffer(uint32_t usage) { return new KdUniformBuffer_Gl2(usage); }

KdShader* GraphicsFactory_Gl::createShader(const std::string& name, const ShaderStateKey& key) {
    return new KdShader_Gl(name, key);
}

KdShaderUniformLinker* GraphicsFactory_Gl::createUniformLinker(int typeCode) {
    switch (typeCode) {
        case 1: return new KdShaderUniformLinker_Gl_Int();
        case 2: return new KdShaderUniformLinker_Gl_Vec2();
        case 3: return new KdShaderUniformLinker_Gl_Vec3();
        case 4: return new KdShaderUniformLinker_Gl_Vec4();
        case 5: return new KdShaderUniformLinker_Gl_Sampler2d();
        case 7: return new KdShaderUniformLinker_Gl_Matrix3();
        case 8: return new KdShaderUniformLinker_Gl_Matrix4();
        default: return new KdShaderUniformLinker_Gl_Float();
    }
}

KdBuffer* GraphicsFactory_Gl3::createBuffer(uint32_t usage) { return new KdBuffer_Gl3(usage); }
KdIndexBuffer* GraphicsFactory_Gl3::createIndexBuffer(uint32_t usage) { return new KdIndexBuffer_Gl30(usage); }
KdUniformBuffer* GraphicsFactory_Gl3::createUniformBuffer(uint32_t usage) { return new KdUniformBuffer_Gl3(usage); }

}  // namespace keld
