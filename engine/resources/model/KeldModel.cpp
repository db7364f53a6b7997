#include "engine/resources/model/KeldModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/math/Interpolation.h"
#include "engine/core/math/Intersection.h"
#include "engine/files/ResourceVariants.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/material/DrawRange.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/resources/model/KeldModelMaterial.h"
#include "engine/resources/model/ModelSettings.h"
#include "engine/resources/model/ShadowWelding.h"
#include "engine/resources/texture/TextureData.h"

namespace keld {

namespace {

void releaseIndexBuffer(KdIndexBuffer* buffer) {
    if (!buffer) return;
    if (IGraphics* graphics = graphicsInstance()) {
        graphics->releaseIndexBuffer(buffer);
    } else {
        GraphicsLockGuard hold;
        delete buffer;
    }
}

void releaseTexture(KdTexture* texture) {
    if (!texture) return;
    if (IGraphics* graphics = graphicsInstance()) {
        graphics->releaseTexture(texture);
    } else {
        GraphicsLockGuard hold;
        delete texture;
    }
}

// Triangles kept on the CPU only: with no graphics back end (headless
// simulation, tools) picking and ray tests still read the model's faces.
class CpuOnlyIndexBuffer : public KdIndexBuffer {
public:
    CpuOnlyIndexBuffer() : KdIndexBuffer(0) {}
    bool isCreated() const override { return false; }
    void release() override {}
    void upload(const void*, uint32_t) override {}
    void* map(uint32_t) override { return nullptr; }
    void unmap() override {}
};

bool isInt8Vector3(const VertexAttributeArray& a) {
    return a.data && a.componentCount() == 3 && vertexComponentSize(a.componentType()) == 1;
}

// Face normal of three int16 positions: (b - a) x (c - origin) with the
// second edge measured from `origin` (a or b).
void faceNormal(const int16_t* a, const int16_t* b, const int16_t* c, const int16_t* origin, float n[3]) {
    const float e1[3] = {float(b[0] - a[0]), float(b[1] - a[1]), float(b[2] - a[2])};
    const float e2[3] = {float(c[0] - origin[0]), float(c[1] - origin[1]), float(c[2] - origin[2])};
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
}

}  // namespace

KeldModel::KeldModel(KeldModelCollection* owner, int32_t meshIndex) : collection(owner), index(meshIndex) {
    if (GraphicsFactory* factory = graphicsFactory()) {
        GraphicsLockGuard hold;
        indexBuffer = factory->createIndexBuffer(0);
    } else {
        indexBuffer = new CpuOnlyIndexBuffer();
    }
    geometry = new Geometry();
    drawRange = new DrawRange();
    lightMap = TextureData::emptyTexture();
}

KeldModel::~KeldModel() {
    if (lightMap && lightMap != TextureData::emptyTexture()) lightMap->release();
    releaseIndexBuffer(indexBuffer);
    delete geometry;
    delete drawRange;
    delete shadowGeometry;
    delete shadowDrawRange;
    KdBuffer::destroyDeferred(vertexBuffer);
    // The animation texture is the mesh's own GPU object too.
    releaseTexture(animationTexture);
    for (auto& states : materialStates) states.clear();
    delete shadowPositions;
    releaseIndexBuffer(shadowIndexBuffer);
}

const VertexAnimationTiming& KeldModel::timing() const { return timeline ? *timeline : collection->timeline; }

// --- Material states ----------------------------------------------------------

void KeldModel::resizeMaterialStates(int sets) {
    sets = std::max(sets, 0);
    for (int v = 0; v < kVariants; ++v) {
        materialStates[size_t(v)].assign(size_t(sets), MaterialState());
        for (MaterialState& state : materialStates[size_t(v)]) state.init();
        materialStateBuilt[size_t(v)].assign(size_t(sets), false);
    }
}

void KeldModel::markMaterialStateBuilt(int variant, int set) {
    if (variant < 0 || variant >= kVariants) return;
    std::vector<bool>& bits = materialStateBuilt[size_t(variant)];
    if (set >= 0 && size_t(set) < bits.size()) bits[size_t(set)] = true;
}

bool KeldModel::isMaterialStateBuilt(int variant, int set) const {
    if (variant < 0 || variant >= kVariants || set < 0) return false;
    const std::vector<bool>& bits = materialStateBuilt[size_t(variant)];
    return size_t(set) < bits.size() && bits[size_t(set)];
}

MaterialState* KeldModel::materialState(int set, int variant) {
    if (variant < 0 || variant >= kVariants) variant = 0;
    std::vector<MaterialState>& states = materialStates[size_t(variant)];
    if (states.empty()) return nullptr;
    // A texture set past the model's own (a material frame the game sets)
    // draws with the first.
    if (set < 0 || size_t(set) >= states.size()) set = 0;
    if (!isMaterialStateBuilt(variant, set)) {
        buildMaterialState(variant, set, getModelSettings(collection->name), true);
    }
    return &states[size_t(set)];
}

void KeldModel::applyAnimationTexture(MaterialState& state) const {
    state.setPackedVertexTexturesEnabled(animationTexture != nullptr);
    state.setTexture(MaterialState::kSlotPackedVertexData, animationTexture);
}

// --- Upload ---------------------------------------------------------------------

void KeldModel::upload(bool keep) {
    bool k = keep;
    if (int64_t(vertexCount) * 20 < kCpuDrawBudget) {
        if (collection->bones.empty()) {
            k = true;
        } else if (boneBinding != -1) {
            return;  // a small rigid part of a skinned model draws from the CPU
        }
    }
    if (getModelSettings(collection->name).buildAnimationTexture) buildAnimationTexture();

    {
        GraphicsLockGuard hold;
        uploaded = true;
        keepCpuCopy = k;
        if (indexBuffer) indexBuffer->freeAfterUpload = !k;

        const size_t count = size_t(std::max(vertexCount, 0));
        uint64_t size = 0;
        for (const VertexAttributeArray& a : attributes) {
            if (a.data && !a.isBound()) size += count * a.alignedStride;
        }
        GraphicsFactory* factory = graphicsFactory();
        if (size > 0 && size <= UINT32_MAX && factory) {
            KdBuffer* buffer = factory->createBuffer(0);
            auto* out = buffer ? static_cast<uint8_t*>(buffer->map(uint32_t(size))) : nullptr;
            if (!out) {
                KdBuffer::destroyDeferred(buffer);
            } else {
                vertexBuffer = buffer;
                uint64_t offset = 0;
                for (VertexAttributeArray& a : attributes) {
                    if (!a.data || a.isBound()) continue;
                    uint8_t* dst = out + offset;
                    const size_t span = count * a.alignedStride;
                    const size_t n = std::min(count, size_t(std::max(a.count, 0)));
                    const uint8_t componentSize = vertexComponentSize(a.componentType());
                    if (a.elementSize == a.alignedStride) {
                        std::memcpy(dst, a.data, n * a.elementSize);
                    } else if (a.componentCount() == 3 && componentSize == 2) {
                        expandInt16x3To4(reinterpret_cast<const int16_t*>(a.data), reinterpret_cast<int16_t*>(dst),
                                         int(n));
                    } else if (a.componentCount() == 3 && componentSize == 1) {
                        expandInt8x3To4(reinterpret_cast<const int8_t*>(a.data), reinterpret_cast<int8_t*>(dst),
                                        int(n));
                    } else {
                        // No widening for this layout: the GPU reads zeros, not stale memory.
                        std::memset(dst, 0, span);
                    }
                    if (n < count) std::memset(dst + n * a.alignedStride, 0, (count - n) * a.alignedStride);
                    a.bindBuffer(buffer, offset);
                    offset += span;
                    if (!k && !a.isAnimated()) a.freeData();
                }
                buffer->unmap();
            }
        }
    }

    const int sets = collection->textureSetCount();
    for (int v = 0; v < kVariants; ++v) {
        std::vector<MaterialState>& states = materialStates[size_t(v)];
        for (int s = 0; s < sets && size_t(s) < states.size(); ++s) {
            if (!isMaterialStateBuilt(v, s)) continue;
            MaterialState& state = states[size_t(s)];
            if (uploaded && !keepCpuCopy) {
                state.drawableFlags = uint8_t(state.drawableFlags | kFlagGpuOnly);
            } else {
                state.drawableFlags = uint8_t(state.drawableFlags & ~kFlagGpuOnly);
            }
            applyAnimationTexture(state);
        }
    }
    for (MaterialState& state : shadowStates) applyAnimationTexture(state);
}

// --- Vertex animation texture ------------------------------------------------

bool KeldModel::buildAnimationTexture() {
    if (!graphicsCapabilities.hasVertexTextures) return false;
    const VertexAnimationTiming& t = timing();
    const auto keyFrameOf = [&t](size_t key) {
        return key < t.frameOfKey.size() ? float(t.frameOfKey[key]) : 0.0f;
    };

    // Change points (frame, key), ordered by frame, then key.
    std::vector<std::pair<float, int32_t>> changes;
    bool anyAnimated = false;
    for (int slot = kSlotPosition; slot <= kSlotTangent; ++slot) {
        const VertexAttributeArray& a = attributes[size_t(slot)];
        anyAnimated = anyAnimated || a.isAnimated();
        for (size_t i = 0; i < a.keyBlocks.size(); ++i) {
            if (i == 0 || a.keyBlocks[i] != a.keyBlocks[i - 1]) changes.emplace_back(keyFrameOf(i), int32_t(i));
        }
    }
    std::sort(changes.begin(), changes.end());
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
    if (changes.size() <= 1 || !anyAnimated || vertexCount <= 0) return false;

    const uint64_t rows = changes.size();
    uint64_t bytes = uint64_t(vertexCount) * rows * 16;
    bytes = (bytes + kAnimationRowBytes - 1) / kAnimationRowBytes * kAnimationRowBytes;
    const uint64_t height = bytes / kAnimationRowBytes;
    KdGraphicsDriver* driver = graphicsDriver();
    GraphicsFactory* factory = graphicsFactory();
    // Taller than the device samples: the frames stay on the CPU.
    if (!driver || !factory || height > uint64_t(std::max(driver->maxTextureSize, 0)) || height > 0xFFFF) {
        return false;
    }

    animationRowCount = int32_t(rows);
    keyRow.assign(size_t(std::max(t.keyCount, 0)), 0);
    size_t entry = 0;
    for (size_t key = 0; key < keyRow.size(); ++key) {
        while (entry + 1 < changes.size() && size_t(changes[entry + 1].second) <= key) ++entry;
        keyRow[key] = uint16_t(entry);
    }

    const size_t count = size_t(vertexCount);
    std::vector<uint8_t> handedness(count, 1);
    const VertexAttributeArray& normals = attributes[kSlotNormal];
    const VertexAttributeArray& tangents = attributes[kSlotTangent];
    const VertexAttributeArray& binormals = attributes[kSlotBinormal];
    if (isInt8Vector3(normals) && isInt8Vector3(tangents) && isInt8Vector3(binormals)) {
        const size_t n = std::min({count, size_t(normals.count), size_t(tangents.count), size_t(binormals.count)});
        for (size_t v = 0; v < n; ++v) {
            const auto* a = reinterpret_cast<const int8_t*>(normals.data) + 3 * v;
            const auto* b = reinterpret_cast<const int8_t*>(tangents.data) + 3 * v;
            const auto* c = reinterpret_cast<const int8_t*>(binormals.data) + 3 * v;
            const int32_t cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            if (cross[0] * c[0] + cross[1] * c[1] + cross[2] * c[2] < 0) handedness[v] = 255;
        }
    }

    std::vector<uint8_t> texels(size_t(bytes), 0);
    std::vector<uint8_t> scratch;
    static constexpr size_t kPlace[3] = {0, 8, 12};
    static constexpr size_t kRoom[3] = {8, 4, 4};
    for (size_t r = 0; r < rows; ++r) {
        const float frame = changes[r].first;
        for (int slot = kSlotPosition; slot <= kSlotTangent; ++slot) {
            const VertexAttributeArray& a = attributes[size_t(slot)];
            if (!a.isAnimated()) continue;
            const uint8_t* data = a.frameDataInto(scratch, frame);
            if (!data) continue;
            const size_t n = std::min(count, size_t(std::max(a.count, 0)));
            const size_t width = std::min(size_t(a.elementSize), kRoom[slot]);
            for (size_t v = 0; v < n; ++v) {
                uint8_t* texel = texels.data() + (r * count + v) * 16 + kPlace[slot];
                std::memcpy(texel, data + v * a.elementSize, width);
                if (slot == kSlotTangent) texel[3] = handedness[v];
            }
        }
    }

    GraphicsLockGuard hold;
    releaseTexture(animationTexture);
    animationTexture = factory->createTexture();
    animationTexture->setFilterMode(KdTexture::kFilterNearest);
    animationTexture->setWrapMode(KdTexture::kWrapClamp);
    animationTexture->setup(KdTexture::kUsageSampled, KdTexture::kKind2D, kAnimationTextureFormat,
                            uint16_t(kAnimationTextureWidth), uint16_t(height), 1, 0);
    animationTexture->upload(texels.data(), 0, 0, 0, 0);
    return true;
}

AnimationSample KeldModel::animationSample(float frame) const {
    const VertexAnimationTiming& t = timing();
    if (!animationTexture || t.frameCount <= 0 || t.keyOfFrame.empty()) return {};
    // Held to [0, last frame]: a negative frame reads frame 0.
    const float f = frame > 0.0f ? std::min(frame, float(t.frameCount - 1)) : 0.0f;
    const size_t at = std::min(size_t(f), t.keyOfFrame.size() - 1);
    const size_t key = t.keyOfFrame[at];
    if (key >= keyRow.size()) return {};
    const uint16_t rowA = keyRow[key];
    const float keyFrame = key < t.frameOfKey.size() ? float(t.frameOfKey[key]) : 0.0f;
    if (rowA + 1 >= animationRowCount || int32_t(key) + 1 >= t.keyCount || key + 1 >= keyRow.size() ||
        key + 1 >= t.frameOfKey.size() || std::fabs(f - keyFrame) < 0.01f) {
        return {rowA, rowA, 0.0f};
    }
    const float nextFrame = float(t.frameOfKey[key + 1]);
    return {rowA, keyRow[key + 1], (f - keyFrame) / (nextFrame - keyFrame)};
}

void KeldModel::attachTimeline(const VertexAnimationTiming* collectionTimeline) {
    timeline = collectionTimeline;
    timelineLastFrame = timeline ? timeline->frameCount - 1 : 0;
    animated = false;
    for (const VertexAttributeArray& a : attributes) animated = animated || a.isAnimated();
}

void KeldModel::setLightMap(int32_t channel, std::string_view textureName) {
    lightMapChannel = channel;
    lightMapName = std::string(textureName);
    TextureData* previous = lightMap;
    TextureData* next = textureName.empty() ? nullptr : TextureData::acquire(textureName);
    lightMap = next ? next : TextureData::emptyTexture();
    if (previous && previous != TextureData::emptyTexture()) previous->release();
}

// --- Bounds -----------------------------------------------------------------------

void KeldModel::allocateKeyBounds() {
    const int32_t keys = std::max(timing().keyCount, 0);
    keyBounds.reset(new uint16_t[size_t(keys)](), MeshBoundsArray<uint16_t>::kArrayDelete, true);
}

void KeldModel::allocateBounds() {
    const size_t n = size_t(std::max(boundsCount, 0));
    boundSpheres.reset(new float[n * 4](), MeshBoundsArray<float>::kArrayDelete, true);
    boundMins.reset(new float[n * 3](), MeshBoundsArray<float>::kArrayDelete, true);
    boundMaxs.reset(new float[n * 3](), MeshBoundsArray<float>::kArrayDelete, true);
}

void KeldModel::scaleBounds(float factor) {
    const size_t n = size_t(std::max(boundsCount, 0));
    for (size_t i = 0; i < n; ++i) {
        if (boundSpheres.data) {
            for (size_t c = 0; c < 4; ++c) boundSpheres.data[i * 4 + c] *= factor;
        }
        for (size_t c = 0; c < 3; ++c) {
            if (boundMins.data) boundMins.data[i * 3 + c] *= factor;
            if (boundMaxs.data) boundMaxs.data[i * 3 + c] *= factor;
        }
    }
}

std::array<float, 4> KeldModel::boundSphereAtKey(int32_t key, float scale) const {
    if (!keyBounds.data || !boundSpheres.data || key < 0 || key >= timing().keyCount) return {};
    const int32_t record = keyBounds.data[key];
    if (record >= boundsCount) return {};
    const float* sphere = boundSpheres.data + size_t(record) * 4;
    return {sphere[0] * scale, sphere[1] * scale, sphere[2] * scale, sphere[3] * scale};
}

std::array<float, 4> KeldModel::boundSphereAtFrame(float frame, float scale) const {
    const VertexAnimationTiming& t = timing();
    if (t.keyOfFrame.empty()) return boundSphereAtKey(0, scale);
    const int32_t last = std::min(timelineLastFrame, int32_t(t.keyOfFrame.size()) - 1);
    // A negative frame reads frame 0.
    const int32_t at = frame > 0.0f ? std::min(int32_t(std::min(frame, float(last))), last) : 0;
    return boundSphereAtKey(t.keyOfFrame[size_t(std::max(at, 0))], scale);
}

// --- Shadow data ------------------------------------------------------------------

bool KeldModel::isShadowDataReady(int mode) const {
    if (mode == 1 && !hasSilhouetteData) return false;
    return shadowPositions != nullptr;
}

bool KeldModel::canBuildShadowData(int mode) const {
    if (mode == 1) return shadowPositions && shadowIndexBuffer && shadowIndexBuffer->data();
    return hasCpuGeometry();
}

void KeldModel::prepareShadowData(int mode) {
    if (isShadowDataReady(mode)) return;
    if (canBuildShadowData(mode)) {
        buildShadowGeometry();
        if (mode == 1) buildSilhouetteData();
    } else {
        collection->reloadShadowSource();
    }
}

void KeldModel::buildShadowGeometry() {
    if (shadowPositions || !hasCpuGeometry()) return;
    const int32_t held = int32_t(std::min<uint32_t>(indexBuffer->dataLength() / 6, INT32_MAX));
    buildShadowGeometryFrom(static_cast<const uint16_t*>(indexBuffer->data()),
                            std::min(int32_t(drawRange->elementCount), held));
}

bool KeldModel::hasCpuGeometry() const {
    return attributes[kSlotPosition].data && indexBuffer && indexBuffer->data();
}

void KeldModel::ensureShadowGeometry() {
    if (hasCpuGeometry()) {
        buildShadowGeometry();
    } else {
        collection->reloadGeometry();
    }
}

void KeldModel::freeShadowData() {
    delete shadowGeometry;
    shadowGeometry = nullptr;
    delete shadowDrawRange;
    shadowDrawRange = nullptr;
    delete shadowPositions;
    shadowPositions = nullptr;
    releaseIndexBuffer(shadowIndexBuffer);
    shadowIndexBuffer = nullptr;
    shadowVertexCount = 0;
    shadowTriangleCount = 0;
    shadowStates.clear();
    hasSilhouetteData = false;
    std::vector<int32_t>().swap(shadowEdges);
    std::vector<int8_t>().swap(shadowFaceNormals);
}

void KeldModel::buildShadowGeometryFrom(const uint16_t* indices, int32_t triangleCount) {
    buildShadowGeometryFrom(attributes[kSlotPosition], indices, triangleCount);
}

void KeldModel::buildShadowGeometryFrom(const VertexAttributeArray& positions, const uint16_t* indices,
                                        int32_t triangleCount) {
    if (shadowPositions || !positions.data || !indices || triangleCount < 0) return;
    if (positions.componentCount() != 3 || vertexComponentSize(positions.componentType()) != 2) return;
    GraphicsFactory* factory = graphicsFactory();
    if (!factory) return;
    const int32_t sourceCount = std::min(vertexCount, positions.count);
    const auto* frame0 = reinterpret_cast<const int16_t*>(positions.data);

    WeldedVertices welded;
    weldPositions(frame0, sourceCount, welded);
    shadowVertexCount = int32_t(welded.firstSource.size());

    const uint16_t frames = std::max<uint16_t>(positions.storedBlocks(), 1);
    shadowPositions = new VertexAttributeArray();
    shadowPositions->init(kSlotPosition, 2, 3, shadowVertexCount, false);
    shadowPositions->setFrames(frames, positions.animationTiming ? positions.animationTiming : &timing());
    shadowPositions->allocate(shadowVertexCount);
    shadowPositions->keyBlocks = positions.keyBlocks;
    auto* out = reinterpret_cast<int16_t*>(shadowPositions->data);
    for (size_t f = 0; f < frames; ++f) {
        const int16_t* source = frame0 + f * size_t(positions.count) * 3;
        int16_t* target = out + f * size_t(shadowVertexCount) * 3;
        for (size_t w = 0; w < welded.firstSource.size(); ++w) {
            std::memcpy(target + w * 3, source + size_t(welded.firstSource[w]) * 3, 6);
        }
    }

    {
        GraphicsLockGuard hold;
        shadowIndexBuffer = factory->createIndexBuffer(0);
    }
    auto* shadowIndices =
        static_cast<uint16_t*>(shadowIndexBuffer->allocateData(uint32_t(triangleCount) * 6, false));
    shadowTriangleCount = 0;
    for (int32_t t = 0; t < triangleCount && shadowIndices; ++t) {
        const uint16_t* tri = indices + size_t(t) * 3;
        if (tri[0] >= sourceCount || tri[1] >= sourceCount || tri[2] >= sourceCount) continue;
        const uint32_t a = welded.weldedOf[tri[0]];
        const uint32_t b = welded.weldedOf[tri[1]];
        const uint32_t c = welded.weldedOf[tri[2]];
        if (a == b || b == c || a == c) continue;
        float n[3];
        faceNormal(out + a * 3, out + b * 3, out + c * 3, out + b * 3, n);
        if (n[0] * n[0] + n[1] * n[1] + n[2] * n[2] < 0.001f) continue;
        uint16_t* slot = shadowIndices + size_t(shadowTriangleCount) * 3;
        slot[0] = uint16_t(a);
        slot[1] = uint16_t(b);
        slot[2] = uint16_t(c);
        ++shadowTriangleCount;
    }

    delete shadowGeometry;
    delete shadowDrawRange;
    shadowStates.assign(size_t(std::max(collection->textureSetCount(), 0)), MaterialState());
    KeldModelMaterialMap* diffuse = material ? material->maps[KeldModelMaterial::kDiffuseMap] : nullptr;
    for (size_t s = 0; s < shadowStates.size(); ++s) {
        MaterialState& state = shadowStates[s];
        state.init();
        if (diffuse && diffuse->used && diffuse->resident) {
            TextureData* texture = diffuse->textureForSet(int32_t(s)).texture;
            // Alpha-tested casters need their diffuse alpha.
            if (texture && texture != TextureData::emptyTexture() && (texture->loadOptions.tags & File::kTagDa)) {
                state.setTexture(MaterialState::kSlotDiffuse, texture->texture());
                state.setTextureEnabled(true);
            }
        }
        applyAnimationTexture(state);
        state.setManualShaderById(0, 0);
    }
    shadowGeometry = new Geometry();
    shadowGeometry->addAttributeArray(shadowPositions);
    shadowDrawRange = new DrawRange();
    shadowDrawRange->initTriangles(shadowIndexBuffer, 0, uint32_t(shadowTriangleCount), kIndexFormat16);
}

void KeldModel::buildSilhouetteData() {
    if (isShadowDataReady(1) || !shadowPositions || !shadowIndexBuffer || !shadowIndexBuffer->data()) return;
    const size_t triangles = size_t(shadowTriangleCount);
    const size_t frames = std::max<uint16_t>(shadowPositions->storedBlocks(), 1);
    const auto* indices = static_cast<const uint16_t*>(shadowIndexBuffer->data());
    const auto* positions = reinterpret_cast<const int16_t*>(shadowPositions->data);
    shadowFaceNormals.assign(triangles * frames * 3, 0);
    for (size_t f = 0; f < frames; ++f) {
        const int16_t* frame = positions + f * size_t(shadowVertexCount) * 3;
        for (size_t t = 0; t < triangles; ++t) {
            const uint16_t* tri = indices + t * 3;
            float n[3];
            faceNormal(frame + tri[0] * 3, frame + tri[1] * 3, frame + tri[2] * 3, frame + tri[0] * 3, n);
            int8_t* out = shadowFaceNormals.data() + (f * triangles + t) * 3;
            const float length2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
            if (length2 < 0.001f) {
                out[0] = 0;
                out[1] = 127;
                out[2] = 0;
                continue;
            }
            const float inverse = 1.0f / std::sqrt(length2);
            for (int c = 0; c < 3; ++c) out[c] = int8_t(std::trunc((n[c] * inverse * 255.0f - 1.0f) / 2.0f));
        }
    }
    shadowEdges.assign(triangles * 3, -1);
    if (triangles > 0) buildTriangleAdjacency(indices, int(triangles), shadowEdges.data());
    hasSilhouetteData = true;
}

}  // namespace keld
