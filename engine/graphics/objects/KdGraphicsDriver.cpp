#include "engine/graphics/objects/KdGraphicsDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/objects/DrawLightUniforms.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/objects/ShadowMapUniforms.h"
#include "engine/graphics/objects/TextureSet.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "engine/graphics/frame/FrameState.h"
#include "engine/graphics/objects/ShaderLibrary.h"

namespace keld {

namespace {

// Uniform ids the driver computes per draw.
constexpr int kUniformGlobalColor = 2;
constexpr int kUniformLightColors = 8;
constexpr int kUniformLightParams = 10;
constexpr int kUniformPointSize = 3;
constexpr int kUniformLightShadowColor = 9;
constexpr int kUniformWindowToNormalized = 68;
constexpr int kUniformCameraLocalPosition = 18;
constexpr int kUniformReflectionNormalMatrix = 51;
constexpr int kUniformReflectionCubeNormalMatrix = 52;
constexpr int kUniformShadowCascadedMatrices = 60;
constexpr int kUniformShadowSingleFromWorld = 62;
constexpr int kUniformShadowCascadeDepths = 65;
// Uniform type codes of the light arrays.
constexpr uint8_t kTypeFloat = 0;
constexpr uint8_t kTypeVec4 = 4;
constexpr uint8_t kTypeMat4 = 8;

// The camera the renderer draws with while a shader is built ahead of use.
RenderCamera& precompileCamera() {
    static RenderCamera* camera = new RenderCamera();
    return *camera;
}

void releaseOrDelete(KdTexture* texture) {
    if (!texture) return;
    if (FrameState* g = frameState()) g->releaseTexture(texture);
    else delete texture;
}

}  // namespace

bool KdGraphicsDriver::supportsCompressedCode(int code) const {
    if (code <= 17) return supportsPvrtc();
    if (code <= 21) return supportsS3tc();
    if (code == 22) return supportsBptc();
    if (code <= 50) return supportsAstc();
    if (code <= 53) return supportsAtc();
    if (code == 54) return supportsEtc1();
    return supportsEtc2();
}

KdGraphicsDriver::KdGraphicsDriver() {
    for (int i = 0; i < kUniformBlockCount; ++i) {
        uniformBlockSizes[i] = kUniformBlockSizes[i];
        alignedBlockSizes_[i] = kUniformBlockSizes[i];
    }
    GraphicsFactory* factory = graphicsFactory();
    if (!factory) {
        KELD_LOG_ERROR("a graphics driver needs the factory to exist first");
        return;
    }
    GraphicsLockGuard hold;
    defaultBuffer_ = factory->createBuffer(1);
    defaultIndexBuffer_ = factory->createIndexBuffer(1);
    defaultUniformBuffer_ = factory->createUniformBuffer(0);
    defaultTexture_ = factory->createTexture();
    if (defaultTexture_) defaultTexture_->isDefault = 1;
    defaultTextureSet_ = factory->createTextureSet();
    if (defaultTextureSet_) defaultTextureSet_->isDefault = 1;
    defaultRenderable_ = factory->createRenderable();
}

KdGraphicsDriver::~KdGraphicsDriver() { releaseOwnedObjects(); }

void KdGraphicsDriver::releaseOwnedObjects() {
    if (ownedReleased_) return;
    ownedReleased_ = true;
    GraphicsLockGuard hold;
    FrameState* g = frameState();
    if (!screenFramebuffersReleased_) releaseScreenFramebuffers();
    for (KdFramebuffer* framebuffer : screenFramebuffers_) {
        KdTexture* color = framebuffer->colorAttachment(0);
        KdTexture* depth = framebuffer->depthAttachment();
        if (g) g->releaseFramebuffer(framebuffer);
        else delete framebuffer;
        releaseOrDelete(color);
        releaseOrDelete(depth);
    }
    screenFramebuffers_.clear();
    releaseOrDelete(defaultTexture_);
    releaseOrDelete(blankTexture_);
    defaultTexture_ = blankTexture_ = nullptr;
    if (g) {
        g->releaseTextureSet(defaultTextureSet_);
        g->releaseVertexBuffer(defaultBuffer_);
        g->releaseIndexBuffer(defaultIndexBuffer_);
        g->releaseUniformBuffer(defaultUniformBuffer_);
        g->releaseRenderable(defaultRenderable_);
    } else {
        delete defaultTextureSet_;
        delete defaultBuffer_;
        delete defaultIndexBuffer_;
        delete defaultUniformBuffer_;
        delete defaultRenderable_;
    }
    defaultTextureSet_ = nullptr;
    defaultBuffer_ = nullptr;
    defaultIndexBuffer_ = nullptr;
    defaultUniformBuffer_ = nullptr;
    defaultRenderable_ = nullptr;
}

// --- Screen framebuffers -------------------------------------------------

void KdGraphicsDriver::createScreenFramebuffers(int count, uint8_t colorFormat, uint8_t depthFormat) {
    GraphicsFactory* factory = graphicsFactory();
    if (!factory || count < 1) return;
    GraphicsLockGuard hold;
    screenFramebuffersReleased_ = false;
    const ScreenSize screen = screenSize();
    const auto w = uint16_t(std::clamp(screen.width, 0, 0xFFFF));
    const auto h = uint16_t(std::clamp(screen.height, 0, 0xFFFF));
    for (int i = 0; i < count; ++i) {
        KdFramebuffer* framebuffer = factory->createFramebuffer(KdFramebuffer::kKindScreen);
        framebuffer->name = "screenfbo";
        framebuffer->isScreen = 1;
        framebuffer->platformDrawable = 0;  // the view's drawable is the platform's answer
        screenFramebuffers_.push_back(framebuffer);
    }
    for (KdFramebuffer* framebuffer : screenFramebuffers_) {
        KdTexture* color = factory->createTexture();
        color->setup(KdTexture::kUsageRenderTarget, KdTexture::kKind2D, colorFormat, w, h, 1, 0);
        KdTexture* depth = factory->createTexture();
        depth->setup(KdTexture::kUsageRenderTarget, KdTexture::kKind2D, depthFormat, w, h, 1, 0);
        framebuffer->setColorAttachment(0, color);
        framebuffer->setDepthAttachment(depth);
    }
    checkScreenFramebuffers();
}

void KdGraphicsDriver::checkScreenFramebuffers() const {
    if (screenFramebuffers_.empty()) return;
    const KdFramebuffer* first = screenFramebuffers_.front();
    for (const KdFramebuffer* framebuffer : screenFramebuffers_) {
        bool same = framebuffer->colorAttachmentCount == first->colorAttachmentCount;
        for (int i = 0; same && i <= KdFramebuffer::kColorAttachments; ++i) {
            const KdTexture* a = i < KdFramebuffer::kColorAttachments ? first->colorAttachment(i) : first->depthAttachment();
            const KdTexture* b =
                i < KdFramebuffer::kColorAttachments ? framebuffer->colorAttachment(i) : framebuffer->depthAttachment();
            if (!a || !b) {
                same = !a && !b;
                continue;
            }
            same = a->format == b->format && a->usageFlags == b->usageFlags && a->width == b->width &&
                   a->height == b->height;
        }
        if (!same) {
            KELD_LOG_ERROR("the screen framebuffers differ in their attachments");
            fatalAssert(false);
        }
    }
}

void KdGraphicsDriver::releaseScreenFramebuffers() {
    if (sharedRenderable_) {
        if (FrameState* g = frameState()) g->releaseRenderable(sharedRenderable_);
        else delete sharedRenderable_;
        sharedRenderable_ = nullptr;
    }
    screenFramebuffersReleased_ = true;
    for (KdFramebuffer* framebuffer : screenFramebuffers_) {
        framebuffer->detachTextures();
        if (KdTexture* color = framebuffer->colorAttachment(0)) color->release();
        if (KdTexture* depth = framebuffer->depthAttachment()) depth->release();
    }
}

KdFramebuffer* KdGraphicsDriver::screenFramebuffer(int index) const {
    return index >= 0 && index < int(screenFramebuffers_.size()) ? screenFramebuffers_[size_t(index)] : nullptr;
}

void KdGraphicsDriver::resizeScreenFramebuffers(uint16_t width, uint16_t height) {
    for (KdFramebuffer* framebuffer : screenFramebuffers_) {
        for (int i = 0; i < KdFramebuffer::kColorAttachments; ++i) {
            if (KdTexture* t = framebuffer->colorAttachment(i)) t->resize(width, height);
        }
        if (KdTexture* depth = framebuffer->depthAttachment()) depth->resize(width, height);
    }
}

void KdGraphicsDriver::setScreenViewportOverride(int32_t x, int32_t y, int32_t width, int32_t height) {
    for (KdFramebuffer* framebuffer : screenFramebuffers_) framebuffer->setViewportOverride(x, y, width, height);
}

// --- Cached state ----------------------------------------------------------------

void KdGraphicsDriver::setViewport(int32_t x, int32_t y, int32_t width, int32_t height, float nearValue,
                                   float farValue) {
    if (viewportLocked) return;
    setDepthRange(nearValue, farValue);
    const ViewportRect rect{x, y, width, height};
    if (rect == viewport_) return;
    viewport_ = rect;
    applyViewport(rect);
}

void KdGraphicsDriver::setScissor(uint64_t packedRect) {
    if (scissorLocked || packedRect == scissor_) return;
    scissor_ = packedRect;
    applyScissor(packedRect);
}

void KdGraphicsDriver::setLineWidth(int32_t width) {
    const int32_t deviceWidth = lineWidthOnDevice(width);
    if (deviceWidth == lineWidth_) return;
    lineWidth_ = deviceWidth;
    applyLineWidth(deviceWidth);
}

void KdGraphicsDriver::resetStateCache(const ViewportRect& viewport, uint64_t scissor, int32_t lineWidth) {
    viewport_ = viewport;
    scissor_ = scissor;
    lineWidth_ = lineWidth;
}

void KdGraphicsDriver::createSharedRenderable() {
    if (sharedRenderable_) return;
    if (GraphicsFactory* factory = graphicsFactory()) sharedRenderable_ = factory->createRenderable();
}

KdTexture* KdGraphicsDriver::blankTexture() {
    if (!blankTexture_) {
        GraphicsFactory* factory = graphicsFactory();
        if (!factory) return nullptr;
        GraphicsLockGuard hold;
        blankTexture_ = factory->createTexture();
        blankTexture_->setup(KdTexture::kUsageSampled, KdTexture::kKind2D, 9, 32, 32, 1, 0);
        blankTexture_->setWrapMode(KdTexture::kWrapClamp);
        blankTexture_->setFilterMode(KdTexture::kFilterNearest);
    }
    if (blankTexture_->uploadedImages == 0) {
        static const uint8_t zeros[32 * 32 * 4] = {};
        blankTexture_->upload(zeros, 0, 0, 0, 0);
    }
    return blankTexture_;
}

// --- Frame ---------------------------------------------------------------

void KdGraphicsDriver::beginFrame() {
    KdFramebuffer::setCurrent(nullptr);
    const ScreenSize screen = screenSize();
    resizeScreenFramebuffers(uint16_t(std::clamp(screen.width, 0, 0xFFFF)),
                             uint16_t(std::clamp(screen.height, 0, 0xFFFF)));
    onBeginFrame();
}

void KdGraphicsDriver::beginCommands() { onBeginCommands(); }

void KdGraphicsDriver::endFrame() {
    onEndFrame();
    KdFramebuffer::setCurrent(nullptr);
}

// --- Shaders -------------------------------------------------------------

void KdGraphicsDriver::precompileShader(const std::string& name, const ShaderStateKey& key) {
    const int index = shaderIndexForName(name);
    KdShader* permutation =
        index >= 0 ? getBuiltinShaderPermutation(index, key) : getShaderPermutationByName(name, key);
    if (!permutation || permutation->isLinked) return;
    FrameState* g = frameState();
    RenderCamera* saved = g ? g->currentCamera : nullptr;
    if (g) g->currentCamera = &precompileCamera();
    permutation->build(1);
    if (g) g->currentCamera = saved;
}

void KdGraphicsDriver::applyShaderUniforms(KdShader* program, KdShaderPipeline* pipeline, bool flag) {
    if (!program || program->uniformLinkers.empty()) return;
    const bool colorWritesOff = pipeline && (pipeline->variant & kVariantColorWritesOff) != 0;
    FrameState* g = frameState();
    // The object's world matrix and the rows of its inverse (transform block).
    const float* block = nullptr;
    if (g && g->currentTransformBlock && g->currentTransformBlock->dataLength() >= 112) {
        block = static_cast<const float*>(g->currentTransformBlock->data());
    }
    bool haveReflection = false;
    float reflection[9] = {};
    float reflectionCube[9] = {};
    int32_t lightsComputed = 0;
    DrawLightUniforms lights;
    for (KdShaderUniformLinker* linker : program->uniformLinkers) {
        if (linker->sourceValue) {
            linker->setValue(linker->sourceValue, colorWritesOff, flag);
            continue;
        }
        if (linker->blockPosition != 0) continue;  // the back end's block emulation
        switch (linker->uniformId) {
            case kUniformGlobalColor:
                if (g) linker->setValue(g->globalColor, colorWritesOff, flag);
                break;
            case kUniformCameraLocalPosition: {
                if (!block || !g || !g->currentCamera) break;
                const float* p = g->currentCamera->position;
                const float* rows = block + 16;
                float local[3];
                for (int r = 0; r < 3; ++r) {
                    local[r] = rows[r * 4] * p[0] + rows[r * 4 + 1] * p[1] + rows[r * 4 + 2] * p[2] + rows[r * 4 + 3];
                }
                linker->setValue(local, colorWritesOff, flag);
                break;
            }
            case kUniformReflectionNormalMatrix:
            case kUniformReflectionCubeNormalMatrix: {
                if (!block) break;
                if (!haveReflection) {
                    const float* rows = block + 16;
                    for (int r = 0; r < 3; ++r) {
                        const float* row = rows + r * 4;
                        float length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
                        const float scale = length > 0.0f ? 0.5f / length : 0.0f;
                        for (int c = 0; c < 3; ++c) {
                            reflection[r * 3 + c] = row[c] * scale;
                            reflectionCube[r * 3 + c] = c == 1 ? -row[c] * scale : row[c] * scale;
                        }
                    }
                    haveReflection = true;
                }
                linker->setValue(linker->uniformId == kUniformReflectionNormalMatrix ? reflection : reflectionCube,
                                 colorWritesOff, flag);
                break;
            }
            case kUniformLightColors:
            case kUniformLightParams: {
                // Arrays of the key's light count: vec4 colours, mat4 values.
                const bool colors = linker->uniformId == kUniformLightColors;
                if (!g || linker->elementCount > DrawLightUniforms::kMaxLights ||
                    linker->typeCode != (colors ? kTypeVec4 : kTypeMat4))
                    break;
                if (linker->elementCount > lightsComputed) {
                    computeDrawLightUniforms(g->drawValues, linker->elementCount, lights);
                    lightsComputed = linker->elementCount;
                }
                linker->setValue(colors ? &lights.colors[0][0] : &lights.params[0][0], colorWritesOff, flag);
                break;
            }
            case kUniformLightShadowColor: {
                if (!g || linker->typeCode != kTypeVec4 || linker->elementCount != 1) break;
                float color[4];
                computeShadowLightColor(g->drawValues, color);
                linker->setValue(color, colorWritesOff, flag);
                break;
            }
            case kUniformWindowToNormalized: {
                // Window coordinates of the viewport to 0-1: xy * scale + offset.
                if (linker->typeCode != kTypeVec4 || linker->elementCount != 1) break;
                const ViewportRect v = getViewport();
                float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                if (v.width > 0 && v.height > 0) {
                    values[0] = 1.0f / float(v.width);
                    values[1] = 1.0f / float(v.height);
                    values[2] = -float(v.x) * values[0];
                    values[3] = -float(v.y) * values[1];
                }
                linker->setValue(values, colorWritesOff, flag);
                break;
            }
            case kUniformPointSize: {
                // Points are a layout unit across: the screen's pixels per unit.
                if (linker->typeCode != kTypeFloat || linker->elementCount != 1) break;
                const float scale = contentScale();
                const float size = std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
                linker->setValue(&size, colorWritesOff, flag);
                break;
            }
            case kUniformShadowSingleFromWorld: {
                if (!g || linker->typeCode != kTypeMat4 || linker->elementCount != 1) break;
                float matrix[16];
                const uint64_t word0 = program->stateKey.word0;
                shadowSingleFromWorld(*g, shadowCascadeOfDraw(word0, g->cascadeIndexOverride), matrix);
                linker->setValue(matrix, colorWritesOff, flag);
                break;
            }
            case kUniformShadowCascadedMatrices: {
                if (!g || linker->typeCode != kTypeMat4 || linker->elementCount != 4) break;
                float matrices[4][16];
                shadowCascadedMatrices(*g, matrices);
                linker->setValue(&matrices[0][0], colorWritesOff, flag);
                break;
            }
            case kUniformShadowCascadeDepths: {
                if (linker->typeCode != kTypeVec4 || linker->elementCount != 1) break;
                float depths[4];
                shadowCascadeDepths(depths);
                linker->setValue(depths, colorWritesOff, flag);
                break;
            }
            default:
                // The SSAO uniforms come from the pass that owns their values.
                break;
        }
    }
}

// --- Textures ------------------------------------------------------------

void KdGraphicsDriver::bindSlotTextures(KdTexture* const* slotTextures, KdShader* program) {
    if (!program || !slotTextures) return;
    for (const KdShader::SamplerSlot& sampler : program->samplerSlots) {
        bindTexture(program, sampler.unit, slotTextures[sampler.textureSlot]);
    }
}

void KdGraphicsDriver::bindTextureSetTextures(const TextureSet* set, KdShader* program) {
    if (!program) return;
    for (const KdShader::SamplerSlot& sampler : program->samplerSlots) {
        bindTexture(program, sampler.unit, set ? set->texture(sampler.textureSlot) : nullptr);
    }
}

void KdGraphicsDriver::bindUnitTextures(const uint16_t* unitIds, int count, bool perUnit, KdShader* passProgram,
                                        KdShader* program) {
    KdShader* used = passProgram ? passProgram : program;
    if (!used || !unitIds) return;
    const int units = std::min(count, int(KdShader::kTextureUnits));
    for (int unit = 0; unit < units; ++unit) {
        if (perUnit && (unitIds[unit] == 0 || used->textureSlotOfUnit[size_t(unit)] < 0)) continue;
        KdTexture* texture = KdTexture::find(unitIds[unit]);
        bindTexture(used, unit, texture ? texture : defaultTexture_);
    }
}

void KdGraphicsDriver::bindShaderTexture(KdShader* program, int samplerIndex, KdTexture* texture) {
    if (!program || samplerIndex < 0 || samplerIndex >= int(program->samplerSlots.size())) return;
    bindTexture(program, program->samplerSlots[size_t(samplerIndex)].unit, texture);
}

// --- Uniform blocks ------------------------------------------------------

void KdGraphicsDriver::alignUniformBlockSizes() {
    const int32_t a = uniformOffsetAlignment > 0 ? uniformOffsetAlignment : 1;
    for (int i = 0; i < kUniformBlockCount; ++i) {
        alignedBlockSizes_[i] = (uniformBlockSizes[i] + a - 1) / a * a;
    }
}

int32_t KdGraphicsDriver::uniformBlockSize(int index) const {
    return index >= 0 && index < kUniformBlockCount ? uniformBlockSizes[index] : 0;
}

int32_t KdGraphicsDriver::alignedUniformBlockSize(int index) const {
    return index >= 0 && index < kUniformBlockCount ? alignedBlockSizes_[index] : 0;
}

}  // namespace keld
