// KdShader_Gl: what the linked program declares, read back from GL, and the
// binding of its samplers and uniform blocks; the warm-up draws; release.

#include <algorithm>
#include <cstring>

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/source/ShaderSourceInterface.h"

namespace keld {

namespace {

constexpr uint64_t kWarmUpRenderState = 0x0700ff0000000044ull;
constexpr int kUniformTextureLightMap = 5;
constexpr int kUniformTextureShadow = 45;

// The texture units a program hands out: the general list (2 to 7, or 2 to
// 15 on a device with more than 8 units) in order, then the two special
// units (1 for the light map, 0 for the shadow) when still free.
class UnitChooser {
public:
    explicit UnitChooser(bool manyUnits) : generalEnd_(manyUnits ? 16 : 8) {}

    int choose(int uniformId) {
        if (uniformId == kUniformTextureLightMap && takeSpecial(0)) return 1;
        if (uniformId == kUniformTextureShadow && takeSpecial(1)) return 0;
        if (nextGeneral_ < generalEnd_) return nextGeneral_++;
        if (takeSpecial(0)) return 1;
        if (takeSpecial(1)) return 0;
        return -1;
    }

private:
    bool takeSpecial(int entry) {
        if (specialUsed_[entry]) return false;
        specialUsed_[entry] = true;
        return true;
    }

    int nextGeneral_ = 2;
    int generalEnd_;
    bool specialUsed_[2] = {false, false};
};

// The name GL wrote into a buffer of `capacity` bytes, never read past the
// buffer even when GL reports a longer length.
std::string_view reflectedName(const char* buffer, GLsizei written, GLsizei capacity) {
    const GLsizei n = std::clamp<GLsizei>(written, 0, capacity - 1);
    return std::string_view(buffer, strnlen(buffer, size_t(n)));
}

}  // namespace

int KdShader_Gl::textureSlotForUniform(int uniformId) { return keld::textureSlotForUniform(uniformId); }

void KdShader_Gl::reflectUniforms() {
    GlFunctions& g = gl();
    samplerSlots.clear();
    textureUnitOfSlot.fill(-1);
    textureSlotOfUnit.fill(-1);
    samplerLocation.fill(-1);
    GLint count = 0;
    g.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    beginUniforms(count);
    samplerCount = 0;
    const GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    UnitChooser units(driver && driver->textureImageUnits > 8);
    char name[kUniformNameBuffer];

    beginUniformBlocks();
    if (graphicsApiVersion() >= 30) {
        GLint blocks = 0;
        g.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        blocks = std::max(blocks, 0);
        blockBindings.assign(size_t(blocks), -1);
        int seen[kUniformBlockCount] = {};
        for (GLint i = 0; i < blocks; ++i) {
            name[0] = '\0';
            GLsizei written = 0;
            g.glGetActiveUniformBlockName(program, GLuint(i), kUniformNameBuffer, &written, name);
            const int blockId = uniformBlockIndex(reflectedName(name, written, kUniformNameBuffer));
            if (blockId >= kUniformBlockCount) continue;
            addUniformBlock(blockId, seen[blockId]++, i, 1);
        }
    }
    endUniformBlocks();

    for (GLint i = 0; i < count; ++i) {
        name[0] = '\0';
        GLsizei written = 0;
        GLint size = 0;
        GLenum type = 0;
        g.glGetActiveUniform(program, GLuint(i), kUniformNameBuffer, &written, &size, &type, name);
        const std::string_view uniformName = reflectedName(name, written, kUniformNameBuffer);
        const int id = uniformIndex(uniformName);
        if (id >= kUniformCount) continue;
        const GLint location = g.glGetUniformLocation(program, std::string(uniformName).c_str());
        if (location == -1) continue;
        const int code = uniformTypeFromGl(type);
        if (!isSamplerUniformType(code)) {
            addUniform(std::string(uniformName).c_str(), id, code, location, 1);
            continue;
        }
        const int unit = units.choose(id);
        const int slot = textureSlotForUniform(id);
        if (slot < 0 || unit < 0) continue;
        textureSlotOfUnit[size_t(unit)] = int8_t(slot);
        textureUnitOfSlot[size_t(slot)] = unit;
        auto entry = std::find_if(samplerSlots.begin(), samplerSlots.end(),
                                  [slot](const SamplerSlot& s) { return s.textureSlot == slot; });
        if (entry == samplerSlots.end()) samplerSlots.push_back({int8_t(slot), unit});
        else entry->unit = unit;
        samplerLocation[size_t(slot)] = location;
        ++samplerCount;
    }
    endUniforms();
}

void KdShader_Gl::reflectAttributes() {
    GlFunctions& g = gl();
    beginAttributes();
    attributeLocationEnd = 0;
    GLint count = 0;
    g.glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    char name[kAttributeNameBuffer];
    for (GLint i = 0; i < count; ++i) {
        name[0] = '\0';
        GLsizei written = 0;
        GLint size = 0;
        GLenum type = 0;
        g.glGetActiveAttrib(program, GLuint(i), kAttributeNameBuffer, &written, &size, &type, name);
        const std::string attributeName(reflectedName(name, written, kAttributeNameBuffer));
        const uint32_t slot = vertexAttributeIndex(attributeName);
        if (slot >= uint32_t(kVertexAttributeCount)) continue;
        const GLint location = g.glGetAttribLocation(program, attributeName.c_str());
        if (location == -1) continue;
        const bool integer = type == GL_INT || type == GL_UNSIGNED_INT || type == GL_INT_VEC4 ||
                             type == GL_UNSIGNED_INT_VEC4 || type == GL_INT_VEC2 || type == GL_UNSIGNED_INT_VEC2 ||
                             type == GL_INT_VEC3 || type == GL_UNSIGNED_INT_VEC3;
        addAttribute(int32_t(slot), location, integer ? 18 : 0);
        const int32_t used = slot == uint32_t(kAttribInstanceTransform) ? 4 : 1;
        attributeLocationEnd = std::max(attributeLocationEnd, location + used);
    }
    endAttributes();
}

void KdShader_Gl::bindSamplerUnits() {
    samplersBound = true;
    GlFunctions& g = gl();
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    if (driver) driver->useProgram(program);
    for (int slot = 0; slot < kTextureSlots; ++slot) {
        if (samplerLocation[size_t(slot)] == -1) continue;
        g.glUniform1i(samplerLocation[size_t(slot)], textureUnitOfSlot[size_t(slot)]);
    }
}

void KdShader_Gl::bind(KdShaderPipeline* pipeline) {
    if (!samplersBound) bindSamplerUnits();
    if (KdGraphicsDriver* driver = graphicsDriver()) driver->applyShaderUniforms(this, pipeline, false);
}

void KdShader_Gl::setUniformBlockBinding(GLuint blockIndex, int32_t binding) {
    if (blockIndex >= blockBindings.size() || blockBindings[blockIndex] == binding) return;
    blockBindings[blockIndex] = binding;
    gl().glUniformBlockBinding(program, blockIndex, GLuint(binding));
}

void KdShader_Gl::warmUp() {
    if (warmedUp) return;
    GraphicsLockGuard lock;
    build(1);
    KdGraphicsDriver* driver = graphicsDriver();
    IGraphics* graphics = graphicsInstance();
    if (driver) {
        for (size_t i = 0; i < samplerSlots.size(); ++i) driver->bindShaderTexture(this, int(i), nullptr);
    }
    if (graphics) {
        graphics->setBlockBinding(kBlockGlobal, graphics->cameraBlock().buffer, 0);
        graphics->setBlockBinding(kBlockTransform, graphics->identityTransformBlock(), 0);
    }
    const KdFramebuffer* framebuffer = KdFramebuffer::current();
    const uint32_t f = framebuffer ? uint32_t(framebuffer->formatClass()) : 0;
    warmUpDraw(f * 64 + kVariantFloatPositions);
    warmUpDraw(f * 64 + 0);
    warmedUp = true;
}

void KdShader_Gl::warmUpDraw(uint32_t variant) {
    KdGraphicsDriver* driver = graphicsDriver();
    IGraphics* graphics = graphicsInstance();
    KdShaderPipeline* p = pipeline(variant);
    KdRenderableObject* renderable = driver ? driver->getSharedRenderable() : nullptr;
    if (!p || !renderable || !graphics) return;
    renderable->applyState(RenderStateRecord(kWarmUpRenderState), p);
    for (int k = 0; k < attributeCount && size_t(k) < p->attributes.size(); ++k) {
        renderable->bindVertexBuffer(k, p->attributes[size_t(k)], graphics->quadVertexBuffer(), 160);
    }
    graphics->cascadeIndexOverride = 1;
    renderable->drawArrays(kPrimitiveTriangles, 3, 1);
    graphics->cascadeIndexOverride = 0;
}

void KdShader_Gl::releaseGpuObjects() {
    KdShader::releaseGpuObjects();
    samplersBound = false;
    blockBindings.clear();
    deleteObjects();
}

}  // namespace keld
