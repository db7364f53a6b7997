// Light: the deferred lighting draws. Point and spot lights mark their volume
// (sphere, cone) in a stencil bit; a cascaded shadow-casting directional light
// marks each cascade's depth slab; then the screen grid runs the light's
// shader over the marked pixels.
#include <cmath>
#include <cstring>
#include <string>

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/frame/CameraBlock.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/objects/ShaderKeyBits.h"
#include "engine/graphics/objects/ShaderLibrary.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"
#include "engine/graphics/shader/source/ShaderFiles.h"
#include "engine/scene/Light.h"
#include "engine/scene/LightVolumeMeshes.h"

namespace keld {

namespace {

constexpr uint64_t kGridState = 0x700ff0000000052ull;
constexpr uint64_t kStencilTestState = 0x500ff0000000152ull;
constexpr uint64_t kVolumeStateHigh = 0x07ff00ff00000000ull;
constexpr uint64_t kPointVolumeState = 0x207146;
constexpr uint64_t kSpotVolumeState = 0xe01146;
constexpr uint64_t kCascadeVolumeState = 0x200000000e01146ull;
constexpr uint64_t kClipSpaceVolume = kKeySkipTransform;
constexpr uint64_t kLowFlagState = 0x0800000000000000ull;
constexpr uint32_t kQuadBytes = 48;     // four x, y, z corners
constexpr uint32_t kBoxBytes = 96;      // eight corners
constexpr uint32_t kBoxesOffset = 192;  // after the four end quads

// The grid over the pixels a volume marked: it shades where the bit is set
// and clears the bit there as it goes, so the next light (or a stencil mask
// given the same bit later in the frame) starts from a clear bit.
uint64_t gridStencilState(int bit) {
    const uint64_t mask = uint64_t(1u << bit);
    const uint64_t writeMask = uint64_t(0xff) << kStateStencilWriteMaskShift;
    return (kStencilTestState & ~writeMask) | mask << kStateStencilCompareMaskShift |
           mask << kStateStencilWriteMaskShift | stencilOperations(kStencilKeep, kStencilZero, kStencilZero);
}

// General 4 x 4 inverse (column-major); false when singular.
bool invertGeneral(const float m[16], float out[16]) {
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[c * 4 + r];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        if (std::fabs(a[pivot][c]) < 1e-20) return false;
        if (pivot != c)
            for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
        const double d = a[c][c];
        for (int k = 0; k < 8; ++k) a[c][k] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = a[r][c];
            if (f == 0.0) continue;
            for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[c * 4 + r] = float(a[r][c + 4]);
    return true;
}

void unproject(const float inverse[16], const float p[3], float out[3]) {
    float v[4];
    for (int r = 0; r < 4; ++r) v[r] = inverse[r] * p[0] + inverse[4 + r] * p[1] + inverse[8 + r] * p[2] + inverse[12 + r];
    const float w = v[3] != 0.0f ? v[3] : 1.0f;
    for (int i = 0; i < 3; ++i) out[i] = v[i] / w;
}

float distance(const float a[3], const float b[3]) {
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

void drawMesh(KdRenderableObject* renderable, KdShaderPipeline* pipeline, uint64_t word, KdBuffer* vertices,
              uint32_t vertexOffset, uint32_t indexCount, uint32_t indexOffset, bool textureCoords) {
    LightVolumeMeshes& meshes = LightVolumeMeshes::shared();
    renderable->applyState(RenderStateRecord(word), pipeline);
    if (pipeline) {
        const int position = pipeline->attributeIndexForSlot(kAttribPosition);
        if (position >= 0)
            renderable->bindVertexBuffer(position, pipeline->attributes[size_t(position)], vertices, vertexOffset);
        const int uv = textureCoords ? pipeline->attributeIndexForSlot(kAttribTextureCoordDiffuse) : -1;
        if (uv >= 0)
            renderable->bindVertexBuffer(uv, pipeline->attributes[size_t(uv)], vertices,
                                         LightVolumeMeshes::kGridTextureCoords);
    }
    renderable->drawIndexed(kPrimitiveTriangles, kIndexFormat16, indexCount, meshes.indexBuffer, indexOffset, 1);
}

// The Global block's entry for `camera` (none: the first world entry) and
// the Transform block at `transformOffset` of `transforms`.
void bindVolumeBlocks(IGraphics& g, const RenderCamera* camera, KdUniformBuffer* transforms,
                      uint32_t transformOffset) {
    const CameraBlock& cameras = g.cameraBlock();
    if (cameras.buffer) g.setBlockBinding(kBlockGlobal, cameras.buffer, cameraBlockOffset(cameras, -1, camera, false));
    if (transforms) g.setBlockBinding(kBlockTransform, transforms, transformOffset);
    else g.setBlockBinding(kBlockTransform, g.identityTransformBlock(), 0);
}

// The stencil-only volume draw; `placed`: the mesh is a unit volume that the
// bound Transform block places in the world; `clipSpace`: its corners are
// clip coordinates already, so no camera may move them.
KdShaderPipeline* volumePipeline(bool placed, bool clipSpace = false) {
    const KdFramebuffer* framebuffer = KdFramebuffer::current();
    const uint32_t variant = uint32_t(framebuffer ? framebuffer->formatClass() : 0) * 64 + 17;
    ShaderStateKey key;
    key.setFamily(0);
    if (placed) key.word1 |= kExtLocalToWorld;
    if (clipSpace) key.word0 |= kKeySkipTransform;
    return getBuiltinShaderPipeline(0, key, variant);
}

}  // namespace

// --- Cascade volumes ---------------------------------------------------------------

void Light::releaseCascadeVolumes() {
    if (!volumeRing_) return;
    IGraphics* g = graphicsInstance();
    for (KdBuffer*& buffer : volumeRing_->buffers) {
        if (buffer && g) g->releaseVertexBuffer(buffer);
        else delete buffer;
        buffer = nullptr;
    }
    volumeRing_.reset();
}

void Light::updateCascadeVolumes() {
    if (!castsShadows || !cascades_ || !layer_ || !layerCamera || !isCascadedMapCaster()) {
        releaseCascadeVolumes();
        volumeDirty_ = true;
        return;
    }
    volumeDirty_ = false;
    const float* P = layerCamera->projection;
    float ends[kCascades];
    for (int k = 0; k < kCascades; ++k) {
        const float e = -cascadeRanges_[k][1];
        ends[k] = std::fmin(1.0f, (P[10] * e + P[14]) / (P[11] * e + P[15]));
    }
    GraphicsLockGuard hold;
    if (!volumeRing_) volumeRing_ = std::make_unique<VolumeRing>();
    VolumeRing& ring = *volumeRing_;
    ring.index = (ring.index + 1) % 3;
    KdBuffer*& buffer = ring.buffers[ring.index];
    if (!buffer) {
        GraphicsFactory* factory = graphicsFactory();
        buffer = factory ? factory->createBuffer(1) : nullptr;
        if (!buffer) return;
    }
    ring.size = kCascadeVolumeBytes;
    auto* out = static_cast<float*>(buffer->map(kCascadeVolumeBytes));
    if (!out) return;
    std::memset(out, 0, kCascadeVolumeBytes);
    float* v = out;
    for (float z : ends) {
        const float quad[12] = {-1, -1, z, -1, 1, z, 1, 1, z, 1, -1, z};
        std::memcpy(v, quad, sizeof quad);
        v += 12;
    }
    static constexpr float kCorners[8][3] = {{-0.99f, 0.99f, -1}, {-0.99f, -0.99f, -1}, {0.99f, -0.99f, -1},
                                             {0.99f, 0.99f, -1},  {-0.99f, 0.99f, 1},  {-0.99f, -0.99f, 1},
                                             {0.99f, -0.99f, 1},  {0.99f, 0.99f, 1}};
    for (int k = 0; k < kCascades; ++k) {
        float inverse[16];
        float corners[8][3] = {};
        if (invertGeneral(cascadeViewProjection[k], inverse)) {
            for (int c = 0; c < 8; ++c) unproject(inverse, kCorners[c], corners[c]);
        }
        std::memcpy(v, corners, sizeof corners);
        v += 24;
        cascades_[k].volumeDepth = distance(corners[0], corners[1]) * distance(corners[2], corners[1]);
    }
    buffer->unmap();
}

// --- Volume pass ------------------------------------------------------------------

bool Light::drawVolume(int instance, bool lastPass) {
    IGraphics* g = graphicsInstance();
    LightVolumeMeshes& meshes = LightVolumeMeshes::shared();
    if (!g || !meshes.ready()) return false;
    if (type_ == Point || type_ == Spot) {
        KdRenderableObject* renderable = type_ == Spot ? meshes.spotRenderable : meshes.pointRenderable;
        if (!renderable) return false;
        updateVolumeMatrix();
        const int bit = g->reserveStencilBit();
        const uint64_t word =
            (uint64_t(1u << bit) << 40) | (type_ == Spot ? kSpotVolumeState : kPointVolumeState) | kVolumeStateHigh;
        g->currentUniformCamera = layerCamera;
        g->currentUniformOffset = handleB_;
        // The volume is drawn through the layer camera, its matrix read
        // from this light's volume record in the light block.
        bindVolumeBlocks(*g, layerCamera, g->lightBlock(), handleB_);
        if (type_ == Spot) {
            drawMesh(renderable, volumePipeline(true), word, meshes.vertexBuffer, LightVolumeMeshes::kConeVertices,
                     LightVolumeMeshes::kConeIndexCount, LightVolumeMeshes::kConeIndices, false);
        } else {
            drawMesh(renderable, volumePipeline(true), word, meshes.vertexBuffer, LightVolumeMeshes::kSphereVertices,
                     LightVolumeMeshes::kSphereIndexCount, LightVolumeMeshes::kSphereIndices, false);
        }
        return true;
    }
    if (!castsShadows) return false;
    drawState.second &= ~uint64_t(0x1000);
    if (!isCascadedMapCaster()) return false;
    KdBuffer* volumes = cascadeVolumeBuffer();
    if (!volumes || !meshes.pointRenderable || instance < 0 || instance > kCascades) return false;
    const int b = g->reserveStencilBit();
    const uint64_t bit = uint64_t(1u << b);
    const uint64_t below = bit - 1;
    uint64_t word = (below << 48) | (bit << 32) | (bit << 40) | kCascadeVolumeState;
    if (instance == 3) word = (word & ~uint64_t(0xffffffff)) | 0xe0114e;
    if (lastPass) word = ((word & ~uint64_t(0xffffffff)) | 0xe01152) & ((uint64_t(1) << 58) - 1);
    const uint32_t boxIndices = LightVolumeMeshes::kBoxIndices;
    uint32_t count, indexOffset, vertexOffset;
    bool clipSpace = true;
    if (lastPass) {
        count = 6;
        indexOffset = boxIndices;
        vertexOffset = kQuadBytes * uint32_t(instance - 1);
    } else if (instance == 0 && cascades_[0].trapezoidUsed) {
        count = 6;
        indexOffset = boxIndices;
        vertexOffset = 0;
    } else if (instance > 0 && cascades_[instance].trapezoidUsed) {
        count = 12;
        indexOffset = boxIndices + 12;
        vertexOffset = kQuadBytes * uint32_t(instance - 1);
    } else {
        count = 36;
        indexOffset = boxIndices + 36;
        vertexOffset = kBoxesOffset + kBoxBytes * uint32_t(instance);
        word = (word & ~(uint64_t(0x3ffff) << 9)) | 0x201000;
        clipSpace = false;
    }
    if (clipSpace) {
        drawState.first |= kClipSpaceVolume;
        g->currentUniformCamera = nullptr;
    } else {
        drawState.first &= ~kClipSpaceVolume;
        g->currentUniformCamera = layerCamera;
        bindVolumeBlocks(*g, layerCamera, nullptr, 0);
    }
    drawMesh(meshes.pointRenderable, volumePipeline(false, clipSpace), word, volumes, vertexOffset, count, indexOffset,
             false);
    return true;
}

// --- Deferred draw --------------------------------------------------------------------

void Light::drawDeferred(const DeferredLightInputs& inputs) {
    if (isCulled()) return;
    IGraphics* g = graphicsInstance();
    LightVolumeMeshes& meshes = LightVolumeMeshes::shared();
    if (!g) return;
    if (!meshes.ready()) meshes.create();
    g->setCurrentCamera(layerCamera);
    volumeDirty_ = true;
    const bool cascaded = isCascadedMapCaster();
    const int passes = cascaded ? kCascades + 1 : 1;
    const bool lowFlag = (inputs.flags & 0xff) != 0;
    drawState.first = lowFlag ? kLowFlagState : 0;
    drawState.second = (inputs.flags & 0xff00) != 0 ? 0x1010 : 0x1000;
    // Reading the G-buffer in place, a light writes the whole sum itself:
    // blending would add what lies below a second time.
    const bool readsInPlace = (inputs.key[0] & kDeferredLightFetch) != 0;
    const uint32_t variant = lowFlag || readsInPlace ? 5 : 7;
    // The lighting file the deferred light shaders include: the default
    // light's unless the game chose another.
    if (deferredLightShaderName().empty()) setDeferredLightShaderName("DL_DefaultLight");
    const std::string_view shaderName =
        deferredShaderName.empty() ? std::string_view("DL_Lighting") : std::string_view(deferredShaderName);
    const bool shadowMap = castsShadows && type_ == Directional && g->shadowsMode == 2;
    KdGraphicsDriver* driver = graphicsDriver();

    for (int i = 0; i < passes; ++i) {
        const bool last = i > 0 && i == passes - 1;
        if (castsShadows && i < kCascades)
            g->setShadowCascade(i, cascadeViewProjection[i], cascadeValues[i][0], cascadeValues[i][1]);
        const bool drew = drawVolume(i, last);

        ShaderStateKey key;
        key.word0 = shaderKey_ | (inputs.key[0] & 0x0fffffffffffffffull);
        if (g->renderSettings()->fogEnabled) key.word0 |= 0x10000;
        else key.word0 &= ~uint64_t(0x10000);
        if (last) key.word0 &= ~uint64_t(0x3d0006);
        KdTexture* occlusion = nullptr;
        if (inputs.firstLight && type_ == Directional) {
            key.word0 |= 0x1;
            const AmbientOcclusionTarget& target = g->ambientOcclusionTarget;
            if (g->getLightingSettings().ambientOcclusion >= 1.0f && target.texture) {
                occlusion = target.texture;
                if (!target.keepKeyBitsOff) {
                    key.word0 = (key.word0 & ~uint64_t(0x20)) | (occlusion->format == 2 ? 0x20 : 0) | 0x2011;
                }
            }
        }
        if (shadowMap) key.word0 |= cascaded && i < kCascades ? 0x1000000 | (uint64_t(0x40000) << i) : 0x1000000;
        // The map's comparison mode follows the option: a plain read of a
        // comparing map is undefined (Mesa answers 0: all in shadow).
        if (shadowMap && !last && g->shadowBlur1) key.word0 |= kDeferredLightShadowSampler;
        key.word1 = secondKey | inputs.key[1];
        KdShaderPipeline* pipeline = getShaderPipelineByName(shaderName, key, variant);

        uint64_t word = kGridState;
        const int bit = g->reservedStencilBit();
        if (drew && bit >= 0) word = gridStencilState(bit);

        if (driver && pipeline && pipeline->shader) {
            KdTexture* slots[KdShader::kTextureSlots] = {};
            slots[0] = inputs.targets[0];
            slots[2] = inputs.targets[1];
            slots[3] = inputs.targets[2];
            slots[5] = inputs.targets[3];
            // The light shaders read the shadow map on 13 and the volumetric
            // mask on 4 (the forward materials have them the other way).
            slots[13] = g->shadowMapTexture();
            slots[4] = g->volumetricShadowTexture();
            slots[6] = occlusion;
            driver->bindSlotTextures(slots, pipeline->shader);
        }
        g->currentUniformOffset = handleA_ + (cascaded ? uint32_t(i < kCascades ? i : 0) * recordStride() : 0);
        g->currentUniformData = inputs.uniformData;
        // The light shaders read this light's record through the light block.
        g->setBlockBinding(kBlockLight, g->lightBlock(), g->currentUniformOffset);
        g->currentPassIndex = i + 1;
        if (meshes.ready()) {
            drawMesh(meshes.pointRenderable, pipeline, word, meshes.vertexBuffer, LightVolumeMeshes::kGridVertices,
                     LightVolumeMeshes::kGridIndexCount, LightVolumeMeshes::kGridIndices, true);
        }
        g->currentPassIndex = 0;
        if (g->reservedStencilBit() >= 0) g->releaseStencilBit();
    }
}

}  // namespace keld
