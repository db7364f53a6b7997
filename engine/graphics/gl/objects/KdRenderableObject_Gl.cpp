#include "engine/graphics/gl/objects/KdRenderableObject_Gl.h"

#include <algorithm>

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/GlDeviceSteps.h"
#include "engine/graphics/gl/buffers/KdBuffer_Gl.h"
#include "engine/graphics/gl/buffers/KdIndexBuffer_Gl.h"
#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "engine/graphics/objects/AttributeFormats.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {

namespace {

using namespace attribute_word;

KdRenderableObject_Gl* currentRenderable = nullptr;
KdRenderableObject_Gl* firstRenderable = nullptr;
// Every renderable alive, newest first.
KdRenderableObject_Gl* liveRenderables = nullptr;

constexpr int kMaxTrackedLocations = 64;

bool es3() { return graphicsApiVersion() >= 30; }

void bindVertexArray(GLuint name) {
    if (es3()) gl().glBindVertexArray(name);
    else gl().glBindVertexArrayOES(name);
}

// A matrix attribute (more than 4 components) spans four locations.
int locationSpan(uint32_t components) { return components > 4 ? 4 : 1; }

uint32_t componentsOf(const KdShaderPipeline* pipeline, const KdShader& shader, int index) {
    if (pipeline && size_t(index) < pipeline->attributes.size()) return pipeline->attributes[size_t(index)].components;
    const KdShader::AttributeRecord& record = shader.activeAttributes[size_t(index)];
    return record.format ? record.format->components : 0;
}

// Integer types sent unconverted unless normalised: byte, unsigned byte,
// int, unsigned int.
bool isIntegerType(uint32_t type) { return type == 0 || type == 1 || type == 4 || type == 5; }

const void* byteOffset(uint64_t offset) { return reinterpret_cast<const void*>(uintptr_t(offset)); }

}  // namespace

GLenum primitiveModeGl(int mode) { return mode >= 0 && mode <= 6 ? GLenum(GL_POINTS + mode) : GL_TRIANGLES; }

// Loaders make renderables on their own threads: the list changes and is
// walked under the graphics lock.
KdRenderableObject_Gl::KdRenderableObject_Gl() {
    GraphicsLockGuard hold;
    next_ = liveRenderables;
    if (next_) next_->previous_ = this;
    liveRenderables = this;
    if (!firstRenderable) {
        firstRenderable = this;
        currentRenderable = this;
    }
}

KdRenderableObject_Gl::~KdRenderableObject_Gl() {
    GraphicsLockGuard hold;
    if (previous_) previous_->next_ = next_;
    else liveRenderables = next_;
    if (next_) next_->previous_ = previous_;
    if (currentRenderable == this) {
        currentRenderable = nullptr;
        if (firstRenderable && firstRenderable != this) firstRenderable->makeCurrent();
    }
    if (firstRenderable == this) firstRenderable = nullptr;
    if (vertexArray_) {
        if (es3()) gl().glDeleteVertexArrays(1, &vertexArray_);
        else gl().glDeleteVertexArraysOES(1, &vertexArray_);
    }
}

KdRenderableObject_Gl* KdRenderableObject_Gl::current() { return currentRenderable; }

KdRenderableObject_Gl* KdRenderableObject_Gl::defaultRenderable() { return firstRenderable; }

void KdRenderableObject_Gl::makeCurrent() {
    if (currentRenderable == this) return;
    currentRenderable = this;
    if (!isDefault() && vertexArray_ == 0) {
        if (es3()) gl().glGenVertexArrays(1, &vertexArray_);
        else gl().glGenVertexArraysOES(1, &vertexArray_);
    }
    bindVertexArray(vertexArray_);
}

void KdRenderableObject_Gl::bindIndexBuffer(GLuint name) {
    makeCurrent();
    if (elementBuffer_ == name) return;
    elementBuffer_ = name;
    gl().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
}

void KdRenderableObject_Gl::forgetIndexBuffer(GLuint name) {
    if (name != 0 && elementBuffer_ == name) elementBuffer_ = 0;
}

void KdRenderableObject_Gl::forgetVertexBuffer(GLuint name) {
    if (name == 0) return;
    for (AttributeRecord& record : records_) {
        if (record.buffer != name) continue;
        record.buffer = 0;
        record.offset = 0;
    }
}

void KdRenderableObject_Gl::forgetIndexBufferEverywhere(GLuint name) {
    GraphicsLockGuard hold;
    for (KdRenderableObject_Gl* r = liveRenderables; r; r = r->next_) r->forgetIndexBuffer(name);
}

void KdRenderableObject_Gl::forgetVertexBufferEverywhere(GLuint name) {
    GraphicsLockGuard hold;
    for (KdRenderableObject_Gl* r = liveRenderables; r; r = r->next_) r->forgetVertexBuffer(name);
}

// --- State ---------------------------------------------------------------------

void KdRenderableObject_Gl::applyState(const RenderStateRecord& state, KdShaderPipeline* pipeline) {
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    if (!driver) return;
    pipeline_ = pipeline;
    driver->applyRenderState(state.packedScissor(), state.word);
    const uint32_t flags = pipeline ? pipeline->variant : 0;
    if (flags & kVariantBlending) {
        driver->enableBlending();
        driver->setBlendMode(uint8_t((flags >> kVariantBlendModeShift) & 3));
    } else {
        driver->disableBlending();
    }
    if (flags & kVariantColorWritesOff) driver->disableColorWrites();
    else driver->enableColorWrites();
    const auto* shader = pipeline ? static_cast<const KdShader_Gl*>(pipeline->shader) : nullptr;
    driver->useProgram(shader ? shader->program : 0);
    makeCurrent();
    enableShaderArrays(shader);
    attributeCount_ = shader ? shader->attributeCount : 0;
}

void KdRenderableObject_Gl::enableShaderArrays(const KdShader* shader) {
    const int count = shader ? shader->attributeCount : 0;
    uint64_t wanted = 0;
    int end = 0;
    for (int i = 0; i < count; ++i) {
        const int location = shader->activeAttributes[size_t(i)].location;
        if (location < 0) continue;
        const int span = locationSpan(componentsOf(pipeline_, *shader, i));
        end = std::max(end, location + span);
        for (int k = 0; k < span && location + k < kMaxTrackedLocations; ++k) wanted |= 1ull << (location + k);
    }
    if (records_.size() < size_t(end)) records_.resize(size_t(end));
    for (size_t location = 0; location < records_.size(); ++location) {
        AttributeRecord& record = records_[location];
        const bool want = location < kMaxTrackedLocations && (wanted >> location & 1);
        const bool enabled = (record.word & kEnabled) != 0;
        if (want == enabled) continue;
        record.word ^= kEnabled;
        if (want) gl().glEnableVertexAttribArray(GLuint(location));
        else gl().glDisableVertexAttribArray(GLuint(location));
    }
}

void KdRenderableObject_Gl::bindVertexBuffer(int attributeIndex, const PipelineAttribute& attribute,
                                             KdBuffer* buffer, uint32_t offset) {
    const int location = int(attribute.bufferIndex) - 20;
    if (location < 0 || !buffer) return;
    auto* source = static_cast<KdBuffer_Gl*>(buffer);
    if (source->glName() == 0) {
        logGlSkip(GlSkip::VertexBufferWithoutStorage);
        return;
    }
    makeCurrent();
    const uint32_t word = attribute.descriptor & ~kEnabled;
    const uint32_t components = (word >> kComponentsShift) & 0x1F;
    const int span = locationSpan(components);
    if (records_.size() < size_t(location + span)) records_.resize(size_t(location + span));
    const AttributeRecord& first = records_[size_t(location)];
    if (first.offset == int64_t(offset) && (first.word & ~kEnabled) == word && first.bufferId == buffer->registryId &&
        first.buffer == source->glName()) {
        return;
    }
    source->bind();
    const uint32_t typeCode = word & kTypeMask;
    const GLenum type = GLenum(0x1400 + typeCode);
    const bool normalized = (word & kNormalized) != 0;
    const auto stride = GLsizei(word >> kStrideShift);
    const auto size = GLint(std::min<uint32_t>(components, 4));
    const bool perInstance = (word & kPerInstance) != 0;
    const GLuint divisor = perInstance ? (word >> kDivisorShift) & 7 : 0;
    if (!normalized && isIntegerType(typeCode) && glEs3Step(GlSkip::IntegerAttributes)) {
        gl().glVertexAttribIPointer(GLuint(location), size, type, stride, byteOffset(offset));
    } else {
        for (int k = 0; k < span; ++k) {
            gl().glVertexAttribPointer(GLuint(location + k), size, type, normalized ? GL_TRUE : GL_FALSE, stride,
                                       byteOffset(uint64_t(offset) + 16u * uint32_t(k)));
        }
    }
    for (int k = 0; k < span; ++k) {
        AttributeRecord& record = records_[size_t(location + k)];
        if (((record.word ^ word) & kPerInstance) && glEs3Step(GlSkip::Divisors)) {
            gl().glVertexAttribDivisor(GLuint(location + k), divisor);
        }
        record.offset = int64_t(offset) + 16 * k;
        record.word = word | (record.word & kEnabled);
        record.bufferId = buffer->registryId;
        record.buffer = source->glName();
    }
}

// --- Draws ---------------------------------------------------------------------

void KdRenderableObject_Gl::bindDrawUniforms() {
    KdShader* shader = pipeline_ ? pipeline_->shader : nullptr;
    if (!shader) return;
    if (IGraphics* graphics = graphicsInstance()) {
        for (int slot = 0; slot < kUniformBlockCount; ++slot) {
            const BlockBinding& binding = graphics->blockBinding(slot);
            if (binding.buffer) binding.buffer->bind(slot, shader, binding.offset);
        }
    }
    // The program's bind sets its sampler units once per build, then the
    // draw's uniforms.
    static_cast<KdShader_Gl*>(shader)->bind(pipeline_);
}

void KdRenderableObject_Gl::drawArrays(int mode, uint32_t count, uint32_t instances) {
    bindDrawUniforms();
    makeCurrent();
    if (instances < 2) gl().glDrawArrays(primitiveModeGl(mode), 0, GLsizei(count));
    else if (glEs3Step(GlSkip::InstancedDraws))
        gl().glDrawArraysInstanced(primitiveModeGl(mode), 0, GLsizei(count), GLsizei(instances));
}

void KdRenderableObject_Gl::issueDraw(GLenum mode, GLsizei count, GLenum type, uint64_t offset,
                                      uint32_t instances) {
    if (instances < 2) gl().glDrawElements(mode, count, type, byteOffset(offset));
    else if (glEs3Step(GlSkip::InstancedDraws))
        gl().glDrawElementsInstanced(mode, count, type, byteOffset(offset), GLsizei(instances));
}

void KdRenderableObject_Gl::drawIndexed(int mode, int indexFormat, uint32_t count, KdIndexBuffer* indexBuffer,
                                        uint64_t offset, uint32_t instances) {
    bindDrawUniforms();
    if (!indexBuffer) return;
    makeCurrent();
    auto* indices = static_cast<KdIndexBuffer_Gl*>(indexBuffer);
    indices->bindToCurrentRenderable();
    indices->commit();
    const GLenum glMode = primitiveModeGl(mode);
    const auto type = GLenum(0x1400 + indexFormat);
    KdGraphicsDriver* driver = graphicsDriver();
    if (repeatsForCascades(driver)) {
        // Only the GL driver draws here; its tiles go through it all the same.
        if (!GraphicsDriver_Gl::instance()) return;
        const GLsizei glCount = GLsizei(count);
        drawCascadeTiles(*driver, pipeline_ ? pipeline_->shader : nullptr,
                         [&] { issueDraw(glMode, glCount, type, offset, instances); });
        return;
    }
    if (driver && driver->cascadeInstancing) instances *= 4;
    issueDraw(glMode, GLsizei(count), type, offset, instances);
}

}  // namespace keld
