// Sprite construction, the shared GPU side, textures and frames, colours,
// normals, lighting and attributes. The grid and tiling are in
// SpriteNineSlice.cpp, the render hooks and hit tests in SpriteRender.cpp,
// dragging in SpriteDrag.cpp.

#include "engine/display/sprite/Sprite.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/data/Data.h"
#include "engine/display/DisplayKinds.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/providers/VertexSource.h"
#include "engine/graphics/queues/VertexAppend.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/texture/AtlasFrames.h"
#include "engine/resources/texture/TextureData.h"

namespace keld {

namespace {

constexpr uint8_t kTypeByte = 0;   // GL_BYTE - 0x1400
constexpr uint8_t kTypeUByte = 1;  // GL_UNSIGNED_BYTE - 0x1400
constexpr uint8_t kTypeFloat = 6;  // GL_FLOAT - 0x1400

// The buffer and its registry id: the pointer is trusted only while the
// registry still holds it under that id. Graphics stopping releases it.
KdIndexBuffer* sharedBuffer = nullptr;
uint16_t sharedBufferId = 0;

// From a release of the GPU resources until their restore.
bool gpuResourcesReleased = false;

void makeSharedBuffer() {
    GraphicsFactory* factory = graphicsFactory();
    if (!factory) return;
    KdIndexBuffer* buffer = factory->createIndexBuffer(0);
    if (!buffer) return;
    const uint32_t bytes = Sprite::kSharedIndexCount * sizeof(uint16_t);
    void* block = std::malloc(bytes);
    if (!block) return;
    std::memcpy(block, Sprite::sharedIndices(), bytes);
    buffer->adoptData(block, bytes, false);
    sharedBuffer = buffer;
    sharedBufferId = buffer->registryId;
}

// Grid cell with lower-left vertex a: (a, a + 1, a + 4), (a + 1, a + 5, a + 4).
int writeCell(uint16_t* out, int at, int a) {
    const uint16_t b = uint16_t(a + 1), c = uint16_t(a + 4), d = uint16_t(a + 5);
    out[at++] = uint16_t(a);
    out[at++] = b;
    out[at++] = c;
    out[at++] = b;
    out[at++] = d;
    out[at++] = c;
    return at;
}

struct SharedIndices {
    uint16_t entries[Sprite::kSharedIndexCount] = {};
    SharedIndices() {
        int at = 0;
        for (uint16_t q : kSpriteQuadIndices) entries[at++] = q;
        at += 2;  // 0, 0: no range reads them
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                if (row != 1 || column != 1) at = writeCell(entries, at, row * 4 + column);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) at = writeCell(entries, at, row * 4 + column);
        // The last two stay 0.
    }
};

// The six constant arrays: [kind][set], kind 0 normal, 1 tangent, 2
// binormal; set 0 four vertices, set 1 sixteen. Made once, never freed.
VertexAttributeArray* sharedArray(int kind, int set) {
    static VertexAttributeArray* arrays[3][2] = {};
    if (!arrays[0][0]) {
        const uint8_t semantics[3] = {uint8_t(kStreamNormal), uint8_t(kStreamTangent), uint8_t(kStreamBinormal)};
        const int8_t values[3][3] = {{0, 0, 127}, {127, 0, 0}, {0, 127, 0}};
        for (int k = 0; k < 3; ++k) {
            for (int s = 0; s < 2; ++s) {
                auto* array = new VertexAttributeArray();
                const int32_t count = s == 0 ? 4 : 16;
                array->init(semantics[k], kTypeByte, 3, count, true);
                array->allocate();
                for (int32_t v = 0; v < count; ++v)
                    for (int c = 0; c < 3; ++c)
                        reinterpret_cast<int8_t*>(array->data)[v * array->elementSize + c] = values[k][c];
                array->shared = 1;
                arrays[k][s] = array;
            }
        }
    }
    return arrays[kind][set];
}

void onReleaseGpuResources() {
    Sprite::releaseSharedIndexBuffer();
    gpuResourcesReleased = true;
}

void onSpriteGraphicsShutdown(Event*) { Sprite::releaseSharedIndexBuffer(); }

void addSpriteListeners() {
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_SHUTDOWN,
                                          FunctionFunctor<Event*>(&onSpriteGraphicsShutdown));
    GlobalEvents::addEventListener(GlobalEventIds::RESTORE_GPU_RESOURCES,
                                   FunctionFunctor<>(&Sprite::createSharedIndexBuffer));
    GlobalEvents::addEventListener(GlobalEventIds::RELEASE_GPU_RESOURCES, FunctionFunctor<>(&onReleaseGpuResources));
    GlobalEvents::addEventListener(GlobalEventIds::RELEASE_RESOURCES,
                                   FunctionFunctor<>(&Sprite::releaseSharedIndexBuffer));
}

void removeSpriteListeners() {
    graphicsBootEvents().removeEventListener(GraphicsBootEvents::GRAPHICS_SHUTDOWN,
                                             FunctionFunctor<Event*>(&onSpriteGraphicsShutdown));
    GlobalEvents::removeEventListener(GlobalEventIds::RESTORE_GPU_RESOURCES,
                                      FunctionFunctor<>(&Sprite::createSharedIndexBuffer));
    GlobalEvents::removeEventListener(GlobalEventIds::RELEASE_GPU_RESOURCES, FunctionFunctor<>(&onReleaseGpuResources));
    GlobalEvents::removeEventListener(GlobalEventIds::RELEASE_RESOURCES,
                                      FunctionFunctor<>(&Sprite::releaseSharedIndexBuffer));
}

INITIALIZER(addSpriteListeners, removeSpriteListeners);

// A numeric key counts only when present with text.
const Data* numeric(const Data& node, const char* key) {
    const Data* child = node.find(key);
    return child && !child->text().empty() ? child : nullptr;
}

}  // namespace

// --- Shared GPU side --------------------------------------------------------------------------

const uint16_t* Sprite::sharedIndices() {
    static const SharedIndices indices;
    return indices.entries;
}

KdIndexBuffer* Sprite::sharedIndexBuffer() {
    if (sharedBuffer && KdIndexBuffer::find(sharedBufferId) == sharedBuffer) return sharedBuffer;
    sharedBuffer = nullptr;
    sharedBufferId = 0;
    // Made on the first request while a renderer exists, so a renderer
    // without sprites holds no buffer for them; none while the GPU
    // resources are released.
    if (!gpuResourcesReleased) makeSharedBuffer();
    return sharedBuffer;
}

void Sprite::createSharedIndexBuffer() {
    // A restore drops a buffer still held (the next request makes one).
    releaseSharedIndexBuffer();
    gpuResourcesReleased = false;
}

void Sprite::releaseSharedIndexBuffer() {
    KdIndexBuffer* buffer = sharedBuffer && KdIndexBuffer::find(sharedBufferId) == sharedBuffer ? sharedBuffer : nullptr;
    sharedBuffer = nullptr;
    sharedBufferId = 0;
    if (!buffer) return;
    if (IGraphics* graphics = graphicsInstance()) graphics->releaseIndexBuffer(buffer);
}

VertexAttributeArray* Sprite::sharedNormals(int set) { return sharedArray(0, set); }
VertexAttributeArray* Sprite::sharedTangents(int set) { return sharedArray(1, set); }
VertexAttributeArray* Sprite::sharedBinormals(int set) { return sharedArray(2, set); }

// --- Construction -----------------------------------------------------------------------------

Sprite::Sprite() { commonSetUp(); }

Sprite::Sprite(const std::string& name, float requestedW, float requestedH) {
    commonSetUp();
    setTexture(name, requestedW, requestedH);
}

void Sprite::commonSetUp() {
    className_ = "Sprite";
    kindCode = DisplayKind::kSprite;
    depth = 0;
    setDimensions(0.0f, 0.0f);
    frameRows = 1;
    frameColumns = 1;
    animationFrameCount = 1;
    followFrameLimit = 0;
    inputEnabled = 1;

    RenderRecord* record = addRenderRecord();
    record->setGeometry(1, nullptr, nullptr, nullptr, false, 0);
    record->owner = this;
    record->material.setTextureEnabled(true);
    record->vertexCount = 4;

    positions = new VertexAttributeArray();
    positions->init(uint8_t(kStreamPosition), kTypeFloat, 3, 4, false);
    positions->allocate();
    std::memset(positions->data, 0, positions->blockBytes());
    texCoords = new VertexAttributeArray();
    texCoords->init(uint8_t(kStreamDiffuseUv), kTypeFloat, 2, 4, false);
    texCoords->allocate();
    const float uvs[8] = {0, 1, 0, 0, 1, 1, 1, 0};
    std::memcpy(texCoords->data, uvs, sizeof(uvs));
    Geometry* geometry = record->geometry.get();
    geometry->addAttributeArray(positions);
    geometry->addAttributeArray(texCoords);
    geometry->addAttributeArray(sharedNormals(0));
    geometry->addAttributeArray(sharedTangents(0));
    geometry->addAttributeArray(sharedBinormals(0));
    applyDrawRange();

    setAlphaBlending(true);
    if (IGraphics* graphics = graphicsInstance()) {
        applySpecular(graphics->globalSpecularIntensity);
        applyGloss(graphics->globalGlossMultiplier, graphics->globalGlossAdd);
    } else {
        applySpecular(1.0f);
        applyGloss(1.0f, 0.0f);
    }
    applyLightingRule();
}

Sprite::~Sprite() {
    if (draggable) {
        GlobalEvents::removeEventListener(GlobalEventIds::UPDATE_SCENE, SpecificFunctor(this, &Sprite::updateDragGlide));
    }
    // The record's geometry only lists the arrays; it goes with the record
    // in the base destructor, after them.
    if (primaryRecord && primaryRecord->geometry) {
        Geometry* geometry = primaryRecord->geometry.get();
        for (VertexAttributeArray* array : {positions, texCoords, vertexColors, ownNormals})
            if (array) geometry->removeAttributeArray(array);
    }
    delete positions;
    delete texCoords;
    delete vertexColors;
    delete ownNormals;
    positions = texCoords = vertexColors = ownNormals = nullptr;
}

void Sprite::setDimensions(float newWidth, float newHeight) {
    width = newWidth;
    height = newHeight;
    if (dimensionsTarget) dimensionsInvalidatedList.append(dimensionsTarget);
}

void Sprite::refreshDrawFlag() {
    const bool ready = texture && textureAlive.get() && texture->isReady();
    if (width > 0.0f && height > 0.0f && (ready || untextured)) flags |= kFlagDrawable;
    else flags &= ~uint32_t(kFlagDrawable);
}

std::string Sprite::toString() const { return DisplayObject::toString() + ":" + getTextureName(); }

// --- Texture, region and frames ----------------------------------------------------------------

namespace {

bool textureLoaded(const DisplayObject& o) { return o.texture && o.textureAlive.get() && o.texture->isReady(); }

}  // namespace

void Sprite::writeQuadUVs(float u, float v, float extentU, float extentV) {
    const float uvs[8] = {u, v + extentV, u, v, u + extentU, v + extentV, u + extentU, v};
    if (texCoords->count != 4 || texCoords->capacity < 4) texCoords->allocate(4);
    float* data = reinterpret_cast<float*>(texCoords->data);
    if (std::memcmp(data, uvs, sizeof(uvs)) == 0) return;
    std::memcpy(data, uvs, sizeof(uvs));
    ++texCoords->changeCount;
}

void Sprite::setTexture(const std::string& name, float requestedW, float requestedH) {
    DisplayObject::setTexture(name, requestedW, requestedH);
    setDimensions(textureWidth, textureHeight);
    refreshDrawFlag();
    const AtlasFrame* frame = atlasFrame;
    if (!frame) {
        if (!nineSlice) writeQuadUVs(0.0f, 1.0f - uvScale.v, uvScale.u, uvScale.v);
        shownFrame = 0;
        if (!name.empty()) setFrameLayout(1, 1, 1);
        return;
    }
    if (frame->frameCount >= 2) setFrameLayout(frame->frameCount, frame->rows, frame->columns);
    else if (!textureName.empty()) setFrameLayout(1, 1, 1);
    if (frame->hasNineSlice) setNineSlice(frame->insetTop, frame->insetRight, frame->insetBottom, frame->insetLeft);
}

void Sprite::setTextureRegion(float x, float y, float regionWidth, float regionHeight) {
    DisplayObject::setTextureRegion(x, y, regionWidth, regionHeight);
    shownFrame = hasSkeletalAnimation() ? -1 : int32_t(frameTime);
    const TextureUV corner = getFrameUV(shownFrame);
    if (!nineSlice) writeQuadUVs(corner.u, corner.v, uvScale.u, uvScale.v);
    uvsDirty = true;
}

void Sprite::setFrameLayout(int32_t frameCount, int32_t rows, int32_t columns) {
    uvsDirty = true;
    DisplayObject::setFrameLayout(frameCount, rows, columns);
    if (!textureLoaded(*this)) return;
    animationFrameCount = frameCount;
    followFrameLimit = frameCount - 1;
    frameTime = 0.0f;
    DisplayObject::setFrame(0.0f);
    shownFrame = 0;
    const TextureUV corner = getFrameUV(0);
    if (!nineSlice) writeQuadUVs(corner.u, corner.v, uvScale.u, uvScale.v);
}

void Sprite::setFrameLayoutAndSize(int32_t frameCount, int32_t rows, int32_t columns, float newWidth,
                                   float newHeight) {
    uvsDirty = true;
    setDimensions(newWidth, newHeight);
    DisplayObject::setFrameLayout(frameCount, rows, columns);
}

void Sprite::nextFrame() {
    frameTime += 1.0f;
    if (frameTime > float(followFrameLimit)) frameTime = stopAtEnd ? float(followFrameLimit) : 0.0f;
    onFrameChanged();
}

void Sprite::prevFrame() {
    frameTime -= 1.0f;
    if (frameTime < 0.0f) frameTime = stopAtEnd ? 0.0f : float(followFrameLimit);
    onFrameChanged();
}

void Sprite::replaceTexture(const std::string& name) {
    const float oldWidth = width, oldHeight = height;
    const float oldPivotX = pivotX, oldPivotY = pivotY;
    setTexture(name, 0.0f, 0.0f);
    resizeToFit(true, oldWidth, oldHeight);
    // A zero old size leaves the pivot where it was rather than dividing by it.
    if (oldWidth != 0.0f) pivotX = oldPivotX / oldWidth * width;
    if (oldHeight != 0.0f) pivotY = oldPivotY / oldHeight * height;
    if (std::fabs(pivotX) >= 0.001f || std::fabs(pivotY) >= 0.001f || std::fabs(pivotZ) >= 0.001f)
        flags |= kFlagPivot;
    else
        flags &= ~uint32_t(kFlagPivot);
    flags |= kFlagLocalTransform;
    markWorldMoved();
}

void Sprite::updateTextureDimensions() {
    DisplayObject::updateTextureDimensions();
    refreshDrawFlag();
    if (!textureLoaded(*this)) return;
    if (primaryRecord) primaryRecord->material.setTexture(MaterialState::kSlotDiffuse, texture->texture());
    positionsDirty = true;
    uvsDirty = true;
    shownFrame = -1;
}

void Sprite::onTextureReleased() {
    if (primaryRecord) primaryRecord->material.setTexture(MaterialState::kSlotDiffuse, nullptr);
    refreshDrawFlag();
}

// --- Colours, normals, blending and lighting -------------------------------------------------------

void Sprite::setUntextured(bool on) {
    if (untextured == on) return;
    untextured = on;
    if (primaryRecord) primaryRecord->material.setTextureEnabled(!on);
    refreshDrawFlag();
}

void Sprite::enableVertexColors() {
    if (vertexColors) return;
    vertexColors = new VertexAttributeArray();
    vertexColors->init(uint8_t(kStreamColor), kTypeUByte, 4, 4, false);
    vertexColors->allocate();
    std::memset(vertexColors->data, 255, vertexColors->blockBytes());
    // Four colours cannot serve the sixteen grid vertices: the array joins
    // the geometry when the grid is cleared.
    if (!nineSlice && primaryRecord) primaryRecord->geometry->addAttributeArray(vertexColors);
    if (primaryRecord) primaryRecord->material.setVertexColorsEnabled(!nineSlice);
}

void Sprite::disableVertexColors() {
    if (!vertexColors) return;
    if (primaryRecord) {
        primaryRecord->geometry->removeAttributeArray(vertexColors);
        primaryRecord->material.setVertexColorsEnabled(false);
    }
    delete vertexColors;
    vertexColors = nullptr;
}

void Sprite::setVertexColor(int32_t index, int32_t rgb, float vertexAlpha) {
    if (index < 0 || index > 3) return;
    enableVertexColors();
    uint8_t* at = vertexColors->data + size_t(index) * vertexColors->elementSize;
    at[0] = uint8_t((rgb >> 16) & 0xFF);
    at[1] = uint8_t((rgb >> 8) & 0xFF);
    at[2] = uint8_t(rgb & 0xFF);
    const float a = vertexAlpha * 255.0f;
    at[3] = a >= 255.0f ? 255 : a > 0.0f ? uint8_t(a) : 0;
    ++vertexColors->changeCount;
}

void Sprite::createOwnNormals() {
    if (ownNormals) return;
    const int set = nineSlice ? 1 : 0;
    ownNormals = new VertexAttributeArray();
    ownNormals->init(uint8_t(kStreamNormal), kTypeByte, 3, set ? 16 : 4, true);
    ownNormals->allocate();
    for (int32_t v = 0; v < ownNormals->count; ++v) {
        int8_t* n = reinterpret_cast<int8_t*>(ownNormals->data + size_t(v) * ownNormals->elementSize);
        n[0] = 0;
        n[1] = 0;
        n[2] = 127;
    }
    if (primaryRecord) {
        primaryRecord->geometry->removeAttributeArray(sharedNormals(set));
        primaryRecord->geometry->addAttributeArray(ownNormals);
    }
}

void Sprite::flipNormals() {
    createOwnNormals();
    const int8_t z = reinterpret_cast<int8_t*>(ownNormals->data)[2] == 127 ? int8_t(-128) : int8_t(127);
    for (int32_t v = 0; v < ownNormals->count; ++v)
        reinterpret_cast<int8_t*>(ownNormals->data + size_t(v) * ownNormals->elementSize)[2] = z;
    ++ownNormals->changeCount;
}

void Sprite::setBlendMode(int32_t mode) {
    if (primaryRecord) primaryRecord->material.setBlendMode(mode == 1 || mode == 2 ? mode : 0);
}

void Sprite::applyLightingRule() {
    if (!primaryRecord) return;
    const bool on = !ignoreLighting && ((flags & kFlagIn3DLayer) != 0 || lit);
    primaryRecord->material.setLightingEnabled(on);
}

void Sprite::setLit(bool on) {
    if (lit == on) return;
    lit = on;
    applyLightingRule();
}

void Sprite::setIgnoreLighting(bool on) {
    if (ignoreLighting == uint8_t(on)) return;
    DisplayObject::setIgnoreLighting(on);
    applyLightingRule();
}

void Sprite::updateLighting() {
    DisplayObject::updateLighting();
    applyLightingRule();
}

// --- Attributes, cumulative values, dimensions ----------------------------------------------------------

void Sprite::applyAttributes(const Data& node) {
    Object3D::applyAttributes(node);
    const Data* sprite = node.find("sprite");
    if (sprite && !sprite->text().empty()) {
        setTexture(sprite->text(), 0.0f, 0.0f);
        setUntextured(getTextureName().empty());
    } else {
        setUntextured(true);
    }
    if (const Data* a = numeric(node, "alpha")) {
        alpha = a->floatValue();
        queueCumulative();
    }
    const char* colourKeys[3] = {"colorR", "colorG", "colorB"};
    for (int i = 0; i < 3; ++i)
        if (const Data* c = numeric(node, colourKeys[i])) color[2 - i] = uint8_t(c->intValue());
    const Data* w = numeric(node, "width");
    const Data* h = numeric(node, "height");
    if (w || h) setDimensions(w ? w->floatValue() : width, h ? h->floatValue() : height);
    if (const Data* ignore = numeric(node, "ignoreLighting")) setIgnoreLighting(ignore->intValue() != 0);
}

namespace {

// Strictly between 0.99 and 1.01; a zero divisor is not near.
bool nearUnit(float a, float b) {
    if (b == 0.0f) return false;
    const float ratio = std::fabs(a / b);
    return ratio > 0.99f && ratio < 1.01f;
}

}  // namespace

void Sprite::refreshScaleShape() {
    const bool uniform = nearUnit(scaleX, scaleY) && nearUnit(scaleX, scaleZ) && nearUnit(scaleY, scaleZ);
    nonUniformScale = uniform ? 0 : 1;
}

void Sprite::updateCumulative() {
    DisplayObject::updateCumulative();
    refreshScaleShape();
}

void Sprite::updateCumulativeRoot() {
    DisplayObject::updateCumulativeRoot();
    refreshScaleShape();
}

void Sprite::onDimensionsChanged() {
    DisplayObject::onDimensionsChanged();
    refreshDrawFlag();
}

}  // namespace keld
