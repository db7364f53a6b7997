// Drawing a particle system: per-particle culling, the quads written straight
// into view space (the material draws them with the camera's view-space
// entry), frame rectangles, the lone draw from the system's own ring of
// vertex buffers and the write into a queue's batch.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/math/Matrix.h"
#include "engine/core/math/TrigTables.h"
#include "engine/core/os/Log.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/GeometryBufferRing.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/queues/VertexAppend.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/SharedQuadIndices.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/scene/Camera.h"

namespace keld {

namespace {

// Program attribute slots and batch stream ids of the four sections.
enum Section { kSectionPosition = 0, kSectionTexCoord = 1, kSectionColor = 2, kSectionNormal = 3 };
constexpr int kSectionSlots[4] = {0, 4, 3, 2};
constexpr int kSectionStreamIds[4] = {0, 5, 4, 1};
constexpr uint32_t kSectionQuadBytes[4] = {kQuadPositionBytes, kQuadTexCoordBytes, kQuadColorBytes,
                                           kQuadNormalBytes};
// Buffer usage of the vertex data: static, else dynamic and streamed.
constexpr uint32_t kStaticUsage = 1;
constexpr uint32_t kStreamedUsage = 5;
// A frame grid larger than this is not laid out.
constexpr int64_t kMaxFrameRects = 65536;

int sectionOfSlot(int slot) {
    for (int s = 0; s < 4; ++s) {
        if (kSectionSlots[s] == slot) return s;
    }
    return -1;
}

int sectionOfStream(int id) {
    for (int s = 0; s < 4; ++s) {
        if (kSectionStreamIds[s] == id) return s;
    }
    return -1;
}

// The view transform of the system, with its frustum values.
struct CullValues {
    float mv[16];
    float a, far, near, hx, hr, vx, vr, qx, qy;
};

void cullValues(const ParticleSystem& system, const Camera& camera, float alphaFactor, CullValues& v) {
    multiplyMatrix4(v.mv, system.worldMatrix(), camera.viewMatrix());
    // A positive depth in front of the camera.
    for (int c = 0; c < 4; ++c) v.mv[c * 4 + 2] = -v.mv[c * 4 + 2];
    v.a = alphaFactor * 100.0f;
    v.far = system.farDistance;
    v.near = camera.nearDistance();
    v.hx = camera.tangentX();
    v.hr = camera.secantX();
    v.vx = camera.tangentY();
    v.vr = camera.secantY();
    v.qx = system.scaleX * 0.5f;
    v.qy = system.scaleY * 0.5f;
}

// The sphere test. A centre or radius that is not finite is outside: every
// comparison with NaN fails, which would otherwise keep the particle.
template <class P>
bool isInside(const CullValues& v, const P& p) {
    if (!(p.alpha * v.a > 1.0f)) return false;
    const float rx = p.width * p.scaleX * v.qx;
    const float ry = p.height * p.scaleY * v.qy;
    const float r = std::sqrt(rx * rx + ry * ry);
    const float cx = p.x - p.pivotX * p.scaleX;
    const float cy = p.y - p.pivotY * p.scaleY;
    const float cz = p.z - p.pivotZ * p.scaleZ;
    const float* m = v.mv;
    const float x = m[0] * cx + m[4] * cy + m[8] * cz + m[12];
    const float y = m[1] * cx + m[5] * cy + m[9] * cz + m[13];
    const float z = m[2] * cx + m[6] * cy + m[10] * cz + m[14];
    if (!std::isfinite(r) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
    if (z > v.far + r) return false;
    if (z < v.near - r) return false;
    if (std::fabs(y) > z * v.vx + r * v.vr) return false;
    if (std::fabs(x) > z * v.hx + r * v.hr) return false;
    return true;
}

// --- Quads -------------------------------------------------------------------------

using Matrix3 = float[9];  // row-major

void rotationX(const SinCos& t, Matrix3 out) {
    const float m[9] = {1, 0, 0, 0, t.cos, -t.sin, 0, t.sin, t.cos};
    std::memcpy(out, m, sizeof m);
}

void rotationY(const SinCos& t, Matrix3 out) {
    const float m[9] = {t.cos, 0, t.sin, 0, 1, 0, -t.sin, 0, t.cos};
    std::memcpy(out, m, sizeof m);
}

void rotationZ(const SinCos& t, Matrix3 out) {
    const float m[9] = {t.cos, -t.sin, 0, t.sin, t.cos, 0, 0, 0, 1};
    std::memcpy(out, m, sizeof m);
}

// The product m x R of a rotation about one axis, in place. Each entry is the
// full product's sum without its terms that multiply by 0 (the same value,
// at most a zero's sign apart), so a quad turns by 12 products, not 27.
void turnByX(Matrix3 m, const SinCos& t) {
    for (int i = 0; i < 9; i += 3) {
        const float a = m[i + 1], b = m[i + 2];
        m[i + 1] = a * t.cos + b * t.sin;
        m[i + 2] = a * -t.sin + b * t.cos;
    }
}

void turnByY(Matrix3 m, const SinCos& t) {
    for (int i = 0; i < 9; i += 3) {
        const float a = m[i], b = m[i + 2];
        m[i] = a * t.cos + b * -t.sin;
        m[i + 2] = a * t.sin + b * t.cos;
    }
}

void turnByZ(Matrix3 m, const SinCos& t) {
    for (int i = 0; i < 9; i += 3) {
        const float a = m[i], b = m[i + 1];
        m[i] = a * t.cos + b * t.sin;
        m[i + 1] = a * -t.sin + b * t.cos;
    }
}

// The rotation of a world-oriented particle by its rotation order; `table`
// is sinCosTable(), looked up once per fill.
void particleRotation(const SinCos* table, int order, float rx, float ry, float rz, Matrix3 out) {
    const auto turn = [table](float degrees) { return table[sinCosIndex(degrees)]; };
    if (order == 1) {
        rotationX(turn(rx), out);
        turnByZ(out, turn(rz));
        turnByY(out, turn(ry));
    } else if (order == 2) {
        rotationZ(turn(-rz), out);
        turnByY(out, turn(-ry));
        turnByX(out, turn(-rx));
    } else {
        rotationY(turn(ry), out);
        turnByX(out, turn(rx));
        turnByZ(out, turn(rz));
    }
}

// A float channel truncated to an integer; NaN is 0 and the range is held
// where the product with a tint byte cannot overflow.
int32_t channelOf(float value) {
    if (!(value == value)) return 0;
    return int32_t(std::clamp(value, -8388608.0f, 8388608.0f));
}
int32_t channelOf(uint8_t value) { return value; }

// A channel that is never negative (a byte's) divides by a shift.
uint8_t tinted(int32_t channel, uint8_t tint) {
    if (channel >= 0) return uint8_t((uint32_t(channel) * tint) >> 8);
    return uint8_t((channel * int32_t(tint) / 256) & 0xFF);
}

// What one fill reads of the system.
struct FillValues {
    float mv[16];
    float alphaScale;  // cumulative alpha x 255
    uint8_t tint[3];   // red, green, blue
    float facingScale[3];
    float worldScale[2];
    uint32_t facingNormal;  // packed (0, 0, 1)
    const SinCos* sinCos;   // sinCosTable()
};

struct ParticleView {
    int billboard;
    int order;
    int32_t red, green, blue;
    float frame;
};

ParticleView viewOf(const Particle& p) {
    return {p.billboardMode, p.rotationOrder, channelOf(p.red), channelOf(p.green), channelOf(p.blue),
            float(p.frame)};
}

ParticleView viewOf(const AdvancedParticle& p) {
    return {(p.flags & kParticleBillboardMask) >> kParticleBillboardShift, p.flags & kParticleRotationOrderMask,
            channelOf(p.red), channelOf(p.green), channelOf(p.blue), p.frame};
}

void putNormal(uint8_t*& out, uint32_t packed) {
    for (int v = 0; v < 4; ++v) std::memcpy(out + 4 * v, &packed, 4);
    out += kQuadNormalBytes;
}

// MV x P for the rows the quad reads (0 to 2 of each column), P the rotation
// r (row-major) placed at the particle's position: multiplyMatrix4's sums in
// the same order, less the rotation columns' products with their 0 in row 3.
inline void placeRotation(float out[16], const Matrix3 r, float x, float y, float z, const float m[16]) {
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            out[column * 4 + row] = m[row] * r[column] + m[4 + row] * r[3 + column] + m[8 + row] * r[6 + column];
        }
    }
    for (int row = 0; row < 3; ++row) out[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row] * 1.0f;
}

template <class P>
void writeQuad(const FillValues& f, const P& p, const ParticleView& view, const std::array<float, 4>* rect,
               ParticleQuadStreams& s) {
    const int mode = view.billboard;
    const bool world = mode == 0;
    const float fx = world ? f.worldScale[0] : f.facingScale[0];
    const float fy = world ? f.worldScale[1] : f.facingScale[1];
    const float sx = p.scaleX * fx;
    const float sy = p.scaleY * fy;
    const float left = (p.width * 0.5f + p.pivotX) * sx;
    const float right = (p.width * 0.5f - p.pivotX) * sx;
    const float bottom = (p.height * 0.5f + p.pivotY) * sy;
    const float top = (p.height * 0.5f - p.pivotY) * sy;
    const float depth = world ? -p.pivotZ : -p.pivotZ * p.scaleZ * f.facingScale[2];
    const float corners[4][2] = {{-left, top}, {-left, -bottom}, {right, -bottom}, {right, top}};
    const float* m = f.mv;
    float* out = s.positions;
    // Quads facing the camera flat share the one normal packed per fill.
    uint32_t normal = f.facingNormal;
    if (world) {
        Matrix3 r;
        particleRotation(f.sinCos, view.order, p.rotationX, p.rotationY, p.rotationZ, r);
        float mp[16];
        placeRotation(mp, r, p.x, p.y, p.z, m);
        for (int v = 0; v < 4; ++v) {
            const float cx = corners[v][0], cy = corners[v][1];
            for (int k = 0; k < 3; ++k) out[v * 3 + k] = mp[k] * cx + mp[4 + k] * cy + mp[8 + k] * depth + mp[12 + k];
        }
        if (s.normals) normal = packNormal(mp[8], mp[9], mp[10]);
    } else {
        const float centre[3] = {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                                 m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                                 m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
        if (mode == 2) {
            const SinCos t = f.sinCos[sinCosIndex(p.rotationZ)];
            for (int v = 0; v < 4; ++v) {
                const float cx = corners[v][0], cy = corners[v][1];
                out[v * 3] = cx * t.cos - cy * t.sin + centre[0];
                out[v * 3 + 1] = cx * t.sin + cy * t.cos + centre[1];
                out[v * 3 + 2] = depth + centre[2];
            }
        } else {
            Matrix3 r;
            rotationX(f.sinCos[sinCosIndex(p.rotationX)], r);
            turnByZ(r, f.sinCos[sinCosIndex(p.rotationZ)]);
            for (int v = 0; v < 4; ++v) {
                const float cx = corners[v][0], cy = corners[v][1];
                for (int k = 0; k < 3; ++k)
                    out[v * 3 + k] = r[k * 3] * cx + r[k * 3 + 1] * cy + r[k * 3 + 2] * depth + centre[k];
            }
            if (s.normals) normal = packNormal(r[2], r[5], r[8]);
        }
    }
    s.positions += kQuadPositionBytes / sizeof(float);

    if (s.texCoords) {
        const std::array<float, 4>& q = *rect;
        const float uv[8] = {q[0], q[3], q[0], q[1], q[2], q[1], q[2], q[3]};
        std::memcpy(s.texCoords, uv, sizeof uv);
        s.texCoords += kQuadTexCoordBytes / sizeof(float);
    }
    if (s.colors) {
        const float a = p.alpha * f.alphaScale;
        const uint8_t alpha = a > 0.0f ? uint8_t(std::min(a, 255.0f)) : 0;
        const uint8_t rgba[4] = {tinted(view.red, f.tint[0]), tinted(view.green, f.tint[1]),
                                 tinted(view.blue, f.tint[2]), alpha};
        for (int v = 0; v < 4; ++v) std::memcpy(s.colors + 4 * v, rgba, 4);
        s.colors += kQuadColorBytes;
    }
    if (s.normals) putNormal(s.normals, normal);
}

}  // namespace

// --- Frames and textures -----------------------------------------------------------

void ParticleSystem::setFrameLayout(int32_t frameCount, int32_t rows, int32_t columns) {
    DisplayObject::setFrameLayout(frameCount, rows, columns);
    frameRectsDirty = 1;
}

void ParticleSystem::updateTextureDimensions() {
    DisplayObject::updateTextureDimensions();
    // The insets divide by the size, known from now on.
    frameRectsDirty = 1;
    if (!primaryRecord || !texture || !textureAlive.get()) return;
    KdTexture* gpu = texture->texture();
    if ((gpu && gpu->isReady()) || texture->isReady()) {
        primaryRecord->material.setTexture(0, gpu);
        primaryRecord->material.setTextureEnabled(true);
    }
}

void ParticleSystem::onTextureReleased() {
    frameRectsDirty = 1;
    if (!primaryRecord) return;
    primaryRecord->material.setTexture(0, nullptr);
    primaryRecord->material.setTextureEnabled(false);
}

void ParticleSystem::buildFrameRects() {
    frameRectsDirty = 0;
    const TextureData* t = texture && textureAlive.get() ? texture : nullptr;
    // Until the texture has a size there is no texel to inset by.
    const float hu = t && t->uvWidth > 0 ? 0.5f / float(t->uvWidth) : 0.0f;
    const float hv = t && t->uvHeight > 0 ? 0.5f / float(t->uvHeight) : 0.0f;
    const float ou = uvOffset.u, ov = uvOffset.v;
    const float fw = uvScale.u, fh = uvScale.v;
    const int32_t rows = frameRows, columns = frameColumns;
    const int64_t n = rows >= 1 && columns >= 1 ? std::min(int64_t(rows) * columns, kMaxFrameRects) : 0;
    frameRects.resize(size_t(n));
    for (int32_t i = 0; i < int32_t(n); ++i) {
        const int32_t row = i / columns;
        const int32_t column = i - row * columns;
        const float u = ou + float(column) * fw;
        const float v = ov - float(row) * fh;
        frameRects[size_t(i)] = {u + hu, v + hv, u + fw - hu, v + fh - hv};
    }
    regionRect_ = {ou + hu, ov + hv, ou + fw - hu, ov + fh - hv};
}

const std::array<float, 4>& ParticleSystem::frameRect(float frame) {
    const size_t n = frameRects.size();
    if (n == 0) return regionRect_;
    // One frame: every index wraps to it.
    if (n == 1) return frameRects[0];
    if (!std::isfinite(frame)) return frameRects[0];
    // Emitters' wraps may leave a frame negative or past the grid: wrapped,
    // so -1 is the last rectangle. Within int32 the integer remainder is the
    // exact one fmod gives, without its cost.
    if (frame > -2147483648.0f && frame < 2147483648.0f) {
        int64_t index = int64_t(int32_t(frame)) % int64_t(n);
        if (index < 0) index += int64_t(n);
        return frameRects[size_t(index)];
    }
    double index = std::fmod(std::trunc(double(frame)), double(n));
    if (index < 0.0) index += double(n);
    return frameRects[std::min(size_t(index), n - 1)];
}

Camera* ParticleSystem::layerCamera() const { return layer ? layer->camera : nullptr; }

// --- Culling -------------------------------------------------------------------------

bool ParticleSystem::isCulled() {
    if (staticGeometry && !uploadPending) return visibleCount == 0;
    quadCount = visibleCount = 0;
    const Camera* camera = layerCamera();
    if (!camera) return true;
    CullValues v;
    cullValues(*this, *camera, cumulativeAlpha, v);
    const int32_t cap = std::max(int32_t(0), maxParticles);
    const size_t wanted = size_t(std::min(particleCount, cap)) + 1;
    if (visibleParticles.size() < wanted) growVisibleList(visibleParticles, wanted);
    int32_t count = 0;
    for (ParticleLink* l = firstParticle; l && count < cap; l = l->next) {
        const bool inside = advanced ? isInside(v, *static_cast<AdvancedParticle*>(l))
                                     : isInside(v, *static_cast<Particle*>(l));
        if (inside) visibleParticles[size_t(count++)] = l;
    }
    quadCount = visibleCount = count;
    return count == 0;
}

namespace {

constexpr size_t kSpareVisibleLists = 32;

// Kept for the process's life (systems may end during static destruction).
std::vector<std::vector<ParticleLink*>>& spareVisibleLists() {
    static auto* spares = [] {
        auto* lists = new std::vector<std::vector<ParticleLink*>>();
        lists->reserve(kSpareVisibleLists);
        return lists;
    }();
    return *spares;
}

}  // namespace

void ParticleSystem::spareVisibleList(std::vector<ParticleLink*>& list) {
    if (list.capacity() == 0) return;
    std::vector<std::vector<ParticleLink*>>& spares = spareVisibleLists();
    if (spares.size() < kSpareVisibleLists) {
        spares.push_back(std::move(list));
        return;
    }
    // Full: the larger lists stay.
    auto smallest = std::min_element(spares.begin(), spares.end(), [](const auto& a, const auto& b) {
        return a.capacity() < b.capacity();
    });
    if (smallest->capacity() < list.capacity()) smallest->swap(list);
}

void ParticleSystem::growVisibleList(std::vector<ParticleLink*>& list, size_t wanted) {
    if (list.capacity() < wanted) {
        std::vector<std::vector<ParticleLink*>>& spares = spareVisibleLists();
        // The largest spare that fits: the room it leaves keeps a system whose
        // count still creeps up from growing again in a later frame.
        auto best = spares.end();
        for (auto it = spares.begin(); it != spares.end(); ++it) {
            if (it->capacity() >= wanted && (best == spares.end() || it->capacity() > best->capacity())) best = it;
        }
        if (best != spares.end()) {
            // The outgrown list becomes the spare.
            best->swap(list);
            if (best->capacity() == 0) spares.erase(best);
        }
    }
    list.resize(wanted);
}

int32_t ParticleSystem::countVisibleAdvanced() const {
    const Camera* camera = layerCamera();
    if (!camera) return 0;
    CullValues v;
    cullValues(*this, *camera, alpha, v);
    int32_t count = 0;
    for (ParticleLink* l = firstParticle; l; l = l->next) {
        if (isInside(v, *static_cast<AdvancedParticle*>(l))) ++count;
    }
    return std::min(count, std::max(int32_t(0), maxParticles));
}

// --- Queueing --------------------------------------------------------------------------

void ParticleSystem::render() {
    if (!(flags & kFlagIn3DLayer) && notifiesLayerQueue && layer) layer->markOrderedQueueChanged();
    lastRenderFrame = renderFrameNumber();
    updateLights(primaryRecord);
    prepareRenderRecord(primaryRecord);
    submitRenderRecord(primaryRecord);
}

bool ParticleSystem::updateLights(RenderRecord* record) {
    if (!record || !layer || !record->material.has(kMatLighting)) return true;
    const float* m = worldMatrix();
    const float point[3] = {m[12], m[13], m[14]};
    selectLights(layer->selectableLights(), point, false, true, record, 0.0f);
    return true;
}

bool ParticleSystem::prepareRenderRecord(RenderRecord* record) {
    if (!record) return false;
    if (cullMode == 1) quadCount = visibleCount = std::max(int32_t(0), std::min(particleCount, maxParticles));
    if (texture && textureAlive.get()) texture->setClampToEdge();
    DrawRange& range = record->ownDrawRange();
    range.initTriangles(range.indexBuffer, 0, uint32_t(quadCount) * 2);
    record->vertexCount = quadCount * 4;
    if (record->material.queueWord & kQueueBlended) {
        setDepthSortPoint(0.0f, 0.0f, 0.0f, 1.0f);
        record->sortDepth = sortDepth;
    }
    return true;
}

void ParticleSystem::submitRenderRecord(RenderRecord* record) {
    if (record) record->submit(drawOrder, layer);
}

void ParticleSystem::reattachIndexBuffer() {
    if (!primaryRecord) return;
    DrawRange& range = primaryRecord->ownDrawRange();
    KdIndexBuffer* shared = sharedQuadIndexBuffer();
    // The buffer is made at the final render, after this frame's records were
    // prepared: they keep their triangles, or the batch would hold fewer than
    // their quads. Without a buffer nothing draws.
    range.initTriangles(shared, 0, shared ? range.elementCount : 0);
}

// --- Filling -----------------------------------------------------------------------------

int32_t ParticleSystem::fillParticleQuads(ParticleQuadStreams& streams) { return fillQuadsOf<Particle>(streams); }

int32_t ParticleSystem::fillAdvancedParticleQuads(ParticleQuadStreams& streams) {
    return fillQuadsOf<AdvancedParticle>(streams);
}

template <class P>
int32_t ParticleSystem::fillQuadsOf(ParticleQuadStreams& streams) {
    if (streams.texCoords && frameRectsDirty) buildFrameRects();
    const Camera* camera = layerCamera();
    if (!camera || !streams.positions) {
        if (!camera && !cameraMissingLogged_) {
            cameraMissingLogged_ = 1;
            logMessage("ParticleSystem '%s': no layer camera; its quads are not drawn", getName().c_str());
        }
        if (cullMode == 1) visibleCount = 0;
        return 0;
    }
    FillValues f;
    multiplyMatrix4(f.mv, worldMatrix(), camera->viewMatrix());
    f.alphaScale = cumulativeAlpha * 255.0f;
    f.tint[0] = color[2];
    f.tint[1] = color[1];
    f.tint[2] = color[0];
    const float own[3] = {scaleX, scaleY, scaleZ};
    for (int k = 0; k < 3; ++k) f.facingScale[k] = advanced ? cumulativeScale : own[k];
    f.worldScale[0] = scaleX;
    f.worldScale[1] = scaleY;
    f.facingNormal = packNormal(0.0f, 0.0f, 1.0f);
    f.sinCos = sinCosTable();

    const int32_t limit = std::min(quadCount, streams.quadLimit);
    int32_t written = 0;
    auto write = [&](const P& p) {
        const ParticleView view = viewOf(p);
        const std::array<float, 4>* rect = streams.texCoords ? &frameRect(view.frame) : nullptr;
        writeQuad(f, p, view, rect, streams);
        ++written;
    };
    if (cullMode == 1) {
        for (ParticleLink* l = firstParticle; l && written < limit; l = l->next) {
            const P& p = *static_cast<P*>(l);
            if (p.alpha * cumulativeAlpha < 0.01f) continue;
            write(p);
        }
        visibleCount = written;
        if (primaryRecord) {
            DrawRange& range = primaryRecord->ownDrawRange();
            range.initTriangles(range.indexBuffer, 0, uint32_t(visibleCount) * 2);
        }
        return written;
    }
    const int32_t count = std::min({visibleCount, limit, int32_t(visibleParticles.size())});
    for (int32_t i = 0; i < count; ++i) write(*static_cast<P*>(visibleParticles[size_t(i)]));
    return written;
}

// --- The lone draw -----------------------------------------------------------------------

bool ParticleSystem::isDirectDrawReady() { return staticGeometry ? uploadPending != 0 : true; }

bool ParticleSystem::loneGeometryReady(RenderRecord&, KdShader* program) {
    loneProgram_ = program;
    return isDirectDrawReady();
}

void ParticleSystem::fillLoneGeometry(RenderRecord&) { prepareDirectDraw(); }

uint32_t ParticleSystem::layoutSections(KdShader* program, int32_t quads) {
    uint32_t offset = 0;
    for (int s = 0; s < 4; ++s) {
        const bool present = s == kSectionPosition || (program && program->attributeForSlot(kSectionSlots[s]));
        sectionPresent_[s] = uint8_t(present);
        sectionOffsets_[s] = present ? offset : 0;
        if (present) offset += uint32_t(quads) * kSectionQuadBytes[s];
    }
    return offset;
}

bool ParticleSystem::prepareDirectDraw() {
    RenderRecord* record = primaryRecord;
    GeometryBufferRing* ring = record ? record->drawState.get() : nullptr;
    if (!ring) return false;
    GeometryBufferSlot* slot = ring->currentSlot();
    const int32_t quads = std::max(int32_t(0), quadCount);
    const uint32_t bytes = layoutSections(loneProgram_, quads);
    bool filled = false;
    if (slot && quads > 0) {
        slot->ensureVertexBuffer();
        if (KdBuffer* buffer = slot->vertexBuffer) {
            auto* base = static_cast<uint8_t*>(buffer->mapWithUsage(staticGeometry ? kStaticUsage : kStreamedUsage, bytes));
            if (base) {
                ParticleQuadStreams streams;
                streams.positions = reinterpret_cast<float*>(base);
                if (sectionPresent_[kSectionTexCoord])
                    streams.texCoords = reinterpret_cast<float*>(base + sectionOffsets_[kSectionTexCoord]);
                if (sectionPresent_[kSectionColor]) streams.colors = base + sectionOffsets_[kSectionColor];
                if (sectionPresent_[kSectionNormal]) streams.normals = base + sectionOffsets_[kSectionNormal];
                streams.quadLimit = quads;
                fillQuads(streams);
                buffer->unmap();
                filled = true;
            }
        }
    }
    if (!filled && cullMode == 1) visibleCount = 0;
    if (visibleCount >= 1 && record->drawRange) {
        DrawRange& range = record->ownDrawRange();
        range.initTriangles(range.indexBuffer, 0, uint32_t(visibleCount) * 2);
    }
    uploadPending = 0;
    return visibleCount > 0;
}

bool ParticleSystem::bindLoneGeometry(RenderRecord& record, KdRenderableObject& renderable,
                                      KdShaderPipeline* pipeline) {
    GeometryBufferRing* ring = record.drawState.get();
    DrawRange* range = record.drawRange.get();
    // Without the shared indices the range would draw as a plain array.
    if (visibleCount <= 0 || !ring || !range || !range->indexBuffer || !pipeline || !pipeline->shader) return false;
    GeometryBufferSlot* slot = ring->currentSlot();
    KdBuffer* buffer = slot ? slot->vertexBuffer : nullptr;
    if (!buffer) return false;
    // Never more quads than the shared indices hold.
    const int32_t quads = std::min(visibleCount, sharedQuadIndexCount());
    range->initTriangles(range->indexBuffer, 0, uint32_t(quads) * 2);
    const KdShader* program = pipeline->shader;
    const int attributes = std::min<int>(pipeline->attributeCount, program->attributeCount);
    for (int i = 0; i < attributes; ++i) {
        const int s = sectionOfSlot(program->activeAttributes[size_t(i)].slot);
        if (s < 0 || !sectionPresent_[s]) continue;
        renderable.bindVertexBuffer(i, pipeline->attributes[size_t(i)], buffer, sectionOffsets_[s]);
    }
    return quads > 0;
}

// --- Batches -------------------------------------------------------------------------------

BatchWriteResult ParticleSystem::appendToBatch(KdShader*, RenderQueue& queue, RenderRecord& record) {
    BatchContext* context = queue.batchContext();
    if (!context) return {};
    const int32_t quads = std::max(int32_t(0), quadCount);
    ParticleQuadStreams streams;
    VertexStream* sections[4] = {};
    for (int i = 0; i < context->streamCount; ++i) {
        const int s = sectionOfStream(context->streams[i].id);
        if (s >= 0 && context->streams[i].bytesPerVertex * 4u == kSectionQuadBytes[s]) sections[s] = &context->streams[i];
    }
    uint32_t vertices = 0;
    if (sections[kSectionPosition]) {
        streams.positions = reinterpret_cast<float*>(sections[kSectionPosition]->cursor);
        if (sections[kSectionTexCoord]) streams.texCoords = reinterpret_cast<float*>(sections[kSectionTexCoord]->cursor);
        if (sections[kSectionColor]) streams.colors = sections[kSectionColor]->cursor;
        if (sections[kSectionNormal]) streams.normals = sections[kSectionNormal]->cursor;
        streams.quadLimit = quads;
        fillQuads(streams);
        vertices = uint32_t(quads) * 4;
    } else if (cullMode == 1) {
        visibleCount = 0;
    }
    // Every stream moves on by the record's vertices; those particles do not
    // feed are zeroed.
    for (int i = 0; i < context->streamCount; ++i) {
        VertexStream& stream = context->streams[i];
        const size_t bytes = size_t(stream.bytesPerVertex) * vertices;
        const int s = sectionOfStream(stream.id);
        if (s < 0 || sections[s] != &stream) std::memset(stream.cursor, 0, bytes);
        stream.cursor += bytes;
    }
    const int32_t drawn = vertices ? std::min(visibleCount, quads) : 0;
    if (cullMode == 1) {
        DrawRange& range = record.ownDrawRange();
        range.initTriangles(range.indexBuffer, 0, uint32_t(drawn) * 2);
        record.vertexCount = quads * 4;
    }
    const uint32_t base = context->batch.vertexBase;
    for (int32_t q = 0; q < drawn; ++q) {
        const auto v = uint16_t(base + uint32_t(q) * 4);
        const uint16_t six[6] = {v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 3), v, uint16_t(v + 2)};
        std::memcpy(context->batch.indexCursor, six, sizeof six);
        context->batch.indexCursor += sizeof six;
    }
    return {uint32_t(drawn) * 2, vertices};
}

}  // namespace keld
