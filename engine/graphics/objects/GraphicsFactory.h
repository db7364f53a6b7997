#pragma once
// The one place where API-specific GPU objects are made. Each back end
// derives its factory and installs it in answer to GRAPHICS_CREATE_FACTORY;
// everything else asks the current factory (graphicsFactory()).

#include <cstdint>
#include <string>

#include "engine/graphics/shader/keys/ShaderStateKey.h"

namespace keld {

class KdBuffer;
class KdFramebuffer;
class KdIndexBuffer;
class KdRenderableObject;
class KdShader;
class KdShaderPipeline;
class KdShaderUniformLinker;
class KdTexture;
class KdUniformBuffer;
class TextureSet;

class GraphicsFactory {
public:
    GraphicsFactory() = default;
    virtual ~GraphicsFactory() = default;
    GraphicsFactory(const GraphicsFactory&) = delete;
    GraphicsFactory& operator=(const GraphicsFactory&) = delete;

    virtual KdBuffer* createBuffer(uint32_t usage) = 0;
    virtual KdIndexBuffer* createIndexBuffer(uint32_t usage) = 0;
    virtual KdShaderPipeline* createPipeline() = 0;
    virtual KdRenderableObject* createRenderable() = 0;
    virtual KdFramebuffer* createFramebuffer(int32_t kind) = 0;
    virtual KdTexture* createTexture() = 0;
    // A set with every field zero, entered in the texture-set registry (the
    // same for every back end).
    virtual TextureSet* createTextureSet();
    virtual KdUniformBuffer* createUniformBuffer(uint32_t usage) = 0;
    virtual KdShader* createShader(const std::string& name, const ShaderStateKey& key) = 0;
    // A linker for uniform type 2 vec2, 3 vec3, 4 vec4, 5 2D sampler, 7 mat3,
    // 8 mat4; any other code gives the float linker.
    virtual KdShaderUniformLinker* createUniformLinker(int typeCode) = 0;
};

}  // namespace keld
