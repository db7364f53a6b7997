#include "engine/scene/sky/SkyBox.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/material/DrawRange.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/RenderSettings.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/scene/Camera.h"

namespace keld {

namespace {

constexpr uint8_t kSkyBoxTypeFloat = 6;  // GL_FLOAT - 0x1400
constexpr float kQuadDepth = 0.99999f;

// The buffer and its registry id: the pointer is trusted only while the
// registry still holds it under that id. Graphics stopping releases it.
KdIndexBuffer* quadBuffer = nullptr;
uint16_t quadBufferId = 0;
// From a release of the GPU resources until their restore.
bool gpuResourcesReleased = false;

KdIndexBuffer* liveQuadBuffer() {
    if (quadBuffer && KdIndexBuffer::find(quadBufferId) == quadBuffer) return quadBuffer;
    quadBuffer = nullptr;
    quadBufferId = 0;
    return nullptr;
}

void fillQuadPositions(VertexAttributeArray& array) {
    if (array.data && array.count == 4) return;
    array.init(VertexAttributeArray::kPositions, kSkyBoxTypeFloat, 3, 4, false);
    array.allocate();
    if (!array.data) return;
    const float corners[12] = {-1, -1, kQuadDepth, -1, 1, kQuadDepth, 1, 1, kQuadDepth, 1, -1, kQuadDepth};
    std::memcpy(array.data, corners, sizeof corners);
    array.shared = 1;
}

void makeQuadBuffer() {
    GraphicsFactory* factory = graphicsFactory();
    if (!factory) return;
    KdIndexBuffer* buffer = factory->createIndexBuffer(0);
    if (!buffer) return;
    const uint16_t strip[4] = {0, 3, 1, 2};
    void* block = std::malloc(sizeof strip);
    if (!block) return;
    std::memcpy(block, strip, sizeof strip);
    buffer->adoptData(block, sizeof strip, false);
    quadBuffer = buffer;
    quadBufferId = buffer->registryId;
    SkyBox::sharedQuadDrawRange().initTriangleStrip(buffer, 0, 4, 2);
}

// The index buffer is made on the first request (a renderer without skies
// holds none); the start only makes sure the positions are there.
void onSkyBoxGraphicsReady(Event*) { SkyBox::sharedQuadPositions(); }

void onSkyBoxGraphicsShutdown(Event*) { SkyBox::releaseSharedQuad(); }

void onSkyBoxRestoreGpuResources() {
    gpuResourcesReleased = false;
    SkyBox::releaseSharedQuad();
}

void onSkyBoxReleaseGpuResources() {
    SkyBox::releaseSharedQuad();
    gpuResourcesReleased = true;
}

void addSkyBoxListeners() {
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_READY, FunctionFunctor<Event*>(&onSkyBoxGraphicsReady));
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_SHUTDOWN,
                                          FunctionFunctor<Event*>(&onSkyBoxGraphicsShutdown));
    GlobalEvents::addEventListener(GlobalEventIds::RESTORE_GPU_RESOURCES, FunctionFunctor<>(&onSkyBoxRestoreGpuResources));
    GlobalEvents::addEventListener(GlobalEventIds::RELEASE_GPU_RESOURCES, FunctionFunctor<>(&onSkyBoxReleaseGpuResources));
    GlobalEvents::addEventListener(GlobalEventIds::RELEASE_RESOURCES, FunctionFunctor<>(&SkyBox::releaseSharedQuad));
}

void removeSkyBoxListeners() {
    graphicsBootEvents().removeEventListener(GraphicsBootEvents::GRAPHICS_SHUTDOWN,
                                             FunctionFunctor<Event*>(&onSkyBoxGraphicsShutdown));
    graphicsBootEvents().removeEventListener(GraphicsBootEvents::GRAPHICS_READY,
                                             FunctionFunctor<Event*>(&onSkyBoxGraphicsReady));
    GlobalEvents::removeEventListener(GlobalEventIds::RESTORE_GPU_RESOURCES, FunctionFunctor<>(&onSkyBoxRestoreGpuResources));
    GlobalEvents::removeEventListener(GlobalEventIds::RELEASE_GPU_RESOURCES, FunctionFunctor<>(&onSkyBoxReleaseGpuResources));
    GlobalEvents::removeEventListener(GlobalEventIds::RELEASE_RESOURCES, FunctionFunctor<>(&SkyBox::releaseSharedQuad));
}

INITIALIZER(addSkyBoxListeners, removeSkyBoxListeners);

bool textureUsable(const DisplayObject& o) {
    return o.texture && o.texture != TextureData::emptyTexture() && o.textureAlive.get() &&
           (o.texture->loaded || o.texture->isReady());
}

}  // namespace

// --- Shared quad ----------------------------------------------------------------------------

VertexAttributeArray* SkyBox::sharedQuadPositions() {
    // Never freed: live sky boxes list it in their geometry.
    static VertexAttributeArray* positions = new VertexAttributeArray();
    fillQuadPositions(*positions);
    return positions;
}

DrawRange& SkyBox::sharedQuadDrawRange() {
    static DrawRange* range = [] {
        auto* r = new DrawRange();
        r->initTriangleStrip(nullptr, 0, 4, 2);
        return r;
    }();
    return *range;
}

KdIndexBuffer* SkyBox::sharedQuadIndexBuffer() {
    if (KdIndexBuffer* buffer = liveQuadBuffer()) return buffer;
    if (!gpuResourcesReleased) makeQuadBuffer();
    return liveQuadBuffer();
}

void SkyBox::createSharedQuad() {
    sharedQuadPositions();
    if (!liveQuadBuffer()) makeQuadBuffer();
}

void SkyBox::releaseSharedQuad() {
    KdIndexBuffer* buffer = liveQuadBuffer();
    quadBuffer = nullptr;
    quadBufferId = 0;
    sharedQuadDrawRange().initTriangleStrip(nullptr, 0, 4, 2);
    // Only the GPU side goes: the array stays for the sky boxes that hold it.
    sharedQuadPositions()->bindBuffer(nullptr, 0);
    if (!buffer) return;
    if (IGraphics* graphics = graphicsInstance()) graphics->releaseIndexBuffer(buffer);
}

// --- Life -------------------------------------------------------------------------------------

SkyBox::SkyBox(const std::string& textureName) {
    className_ = "SkyBox";
    RenderRecord* record = addRenderRecord();
    record->setGeometry(1, nullptr, &sharedQuadDrawRange(), nullptr, false, 0);
    record->owner = this;
    record->vertexCount = 4;
    MaterialState& m = record->material;
    m.setTextureEnabled(true);
    // The quad's positions are in clip space already.
    m.setSkipTransform(true);
    m.drawableFlags |= 1;
    m.addQueueFlags(kQueueSkyBox);
    viewRays.init(kViewRaySemantic, kSkyBoxTypeFloat, 3, 4, false);
    viewRays.allocate();
    if (viewRays.data) std::memset(viewRays.data, 0, viewRays.blockBytes());
    record->geometry->addAttributeArray(sharedQuadPositions());
    record->geometry->addAttributeArray(&viewRays);
    sharedQuadIndexBuffer();
    setTexture(textureName);
}

SkyBox::~SkyBox() {
    if (registeredLayer) registeredLayer->removeSkyBox(this);
    registeredLayer = nullptr;
    releaseTexture();
    if (primaryRecord && primaryRecord->geometry) {
        primaryRecord->geometry->removeAttributeArray(&viewRays);
        primaryRecord->geometry->removeAttributeArray(sharedQuadPositions());
    }
}

// --- Sun ------------------------------------------------------------------------------------------

void SkyBox::setSunPosition(int32_t face, float u, float v) {
    const float c = 2.0f * u - 1.0f, d = 2.0f * v - 1.0f;
    Vector3 direction;
    switch (face) {
        case 0: direction = {c, 1.0f, -d}; break;
        case 1: direction = {c, -1.0f, d}; break;
        case 2: direction = {1.0f, d, c}; break;
        case 3: direction = {-1.0f, d, c}; break;
        case 4: direction = {c, d, 1.0f}; break;
        case 5: direction = {-c, d, -1.0f}; break;
        default: direction = sunDirection; break;
    }
    float length = direction.length();
    if (length == 0.0f) length = 1.0f;
    sunDirection = direction * (1.0f / length);
}

Vector3 SkyBox::getSunDirection() {
    updateRotationMatrix();
    const float* r = rotationMatrix;
    const Vector3 s = sunDirection;
    // The cube's axes are the rows (right, up, back) in the parent's space.
    Vector3 out{s.x * r[0] + s.y * r[3] + s.z * r[6], s.x * r[1] + s.y * r[4] + s.z * r[7],
                s.x * r[2] + s.y * r[5] + s.z * r[8]};
    out.y += y;
    return out;
}

// --- Fog and textures ------------------------------------------------------------------------------

void SkyBox::applyDrawableRule() {
    bool drawn = textureUsable(*this);
    if (drawn && (flags & kFlagIn3DLayer) && !ignoresFog) {
        IGraphics* graphics = graphicsInstance();
        if (graphics && graphics->renderSettings()->fogEnabled) drawn = false;
    }
    if (drawn) {
        flags |= kFlagDrawable;
    } else {
        flags &= ~uint32_t(kFlagDrawable);
    }
}

void SkyBox::setIgnoreFogRecursive(bool on, bool recursive) {
    DisplayObject::setIgnoreFogRecursive(on, recursive);
    applyDrawableRule();
    if (registeredLayer) registeredLayer->refreshSkyBoxFlag();
}

void SkyBox::setTexture(const std::string& name, float, float) {
    releaseTexture();
    if (name.empty()) return;
    textureName = name;
    // A cube map by its own name: no atlas frames, no sizing.
    TextureData* acquired = TextureData::acquire(name);
    if (!acquired) {
        textureName.clear();
        texture = TextureData::emptyTexture();
        applyDrawableRule();
        return;
    }
    texture = acquired;
    textureAlive.reset(acquired);
    acquired->addUser(this);
    updateTextureDimensions();
}

void SkyBox::updateTextureDimensions() {
    if (!textureUsable(*this)) return;
    if (primaryRecord) primaryRecord->material.setTexture(MaterialState::kSlotDiffuse, texture->texture());
    applyDrawableRule();
}

void SkyBox::onTextureReleased() {
    if (primaryRecord) primaryRecord->material.setTexture(MaterialState::kSlotDiffuse, nullptr);
    // The texture is on its way out: nothing to draw.
    flags &= ~uint32_t(kFlagDrawable);
}

void SkyBox::onLayerChanged() {
    DisplayObject::onLayerChanged();
    if (registeredLayer) registeredLayer->removeSkyBox(this);
    registeredLayer = layer;
    if (registeredLayer) registeredLayer->addSkyBox(this);
}

void SkyBox::updateLighting() {
    DisplayObject::updateLighting();
    applyDrawableRule();
}

bool SkyBox::renderVisit() {
    // Fog can be switched without telling the sky: the rule is checked each frame.
    applyDrawableRule();
    return DisplayObject::renderVisit();
}

// --- Drawing ------------------------------------------------------------------------------------------

bool SkyBox::prepareRenderRecord(RenderRecord* record) {
    if (!record) return false;
    MaterialState& m = record->material;
    m.setColor(uint32_t(color[2]) << 24 | uint32_t(color[1]) << 16 | uint32_t(color[0]) << 8 | alphaByte);
    const float height = std::fabs(y);
    if (height >= kHeightOffsetMinimum) {
        cubeMapOffset[0] = height;
        cubeMapOffset[1] = kHeightOffsetMinimum;
        m.setCubeMapOffsetY(true);
        if (IGraphics* graphics = graphicsInstance()) {
            float* values = graphics->uniformValues.textureCubeMapOffsetY;
            values[0] = cubeMapOffset[0];
            values[1] = cubeMapOffset[1];
        }
    } else {
        cubeMapOffset[0] = cubeMapOffset[1] = 0.0f;
        m.setCubeMapOffsetY(false);
    }
    return true;
}

void SkyBox::submitRenderRecord(RenderRecord* record) {
    if (!record) return;
    if (const Camera* camera = layer ? layer->camera : nullptr) {
        updateRotationMatrix();
        const float* r = rotationMatrix;
        const Vector3 eye = camera->getPosition();
        const Vector3* corners = camera->worldSpaceVolume().box.corners;
        // Quad order (-1, -1), (-1, 1), (1, 1), (1, -1): corners 0, 1, 3, 2.
        const int order[4] = {0, 1, 3, 2};
        auto* out = reinterpret_cast<float*>(viewRays.data);
        for (int i = 0; out && i < 4; ++i) {
            const Vector3 ray = corners[order[i]] - eye;
            // Into the cube's space: the rows are its axes.
            out[i * 3] = ray.x * r[0] + ray.y * r[1] + ray.z * r[2];
            out[i * 3 + 1] = -(ray.x * r[3] + ray.y * r[4] + ray.z * r[5]);
            out[i * 3 + 2] = ray.x * r[6] + ray.y * r[7] + ray.z * r[8];
        }
        ++viewRays.changeCount;
    }
    // Nothing to draw with while the renderer's resources are away.
    if (!sharedQuadIndexBuffer()) return;
    record->submit(drawOrder, layer);
}

}  // namespace keld
