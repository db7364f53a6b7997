#include "engine/display/Layer2D.h"

#include <cstring>

#include "engine/app/Device.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/graphics/queues/RenderQueueOrderedBatch.h"
#include "engine/graphics/queues/RenderQueueRegistry.h"
#include "engine/graphics/queues/RenderQueueSortedBatch.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/RenderPass.h"
#include "engine/scene/Camera.h"

namespace keld {

namespace {

constexpr uint64_t kNoDepth = kRenderStateDefault & ~(kStateDepthWrite | kStateDepthTest | kStateDepthFunction);

// Drawn bottom first.
constexpr Layer2D::Queue kDrawingOrder[] = {Layer2D::kBottom, Layer2D::kMain, Layer2D::kTop};
// A word with nothing but the layer picks the first entry, the last takes
// what no other entry took.
constexpr Layer2D::Queue kSelectionOrder[] = {Layer2D::kMain, Layer2D::kBottom, Layer2D::kTop, Layer2D::kTempAlpha,
                                              Layer2D::kMain};

}  // namespace

Layer2D::Layer2D() {
    className_ = "Layer2D";
    if (IUIBounds* bounds = uiBounds()) {
        setPosition(bounds->getX() * bounds->scale(), bounds->getY() * bounds->scale(), 0.0f);
        width = bounds->width();
        dimensionsInvalidatedList.append(this);
        height = bounds->height();
        const float scale = bounds->scale();
        setScale(scale, scale, scale);
    }
    flags |= kFlagLocalTransform;
    setCullMode(1, true);
    inputEnabled = 1;

    camera = new Camera(this);
    aimCamera();

    struct Made {
        Queue which;
        const char* name;
        uint32_t requiredMask;
    };
    static constexpr Made kOrdered[] = {{kMain, "l2d", 0}, {kTop, "l2dTop", 0x40}, {kBottom, "l2dBottom", 0x1}};
    std::unique_ptr<RenderQueue> made[kQueueCount];
    for (const Made& m : kOrdered) {
        made[m.which] = std::make_unique<RenderQueueOrderedBatch>(m.name, m.requiredMask);
        made[m.which]->renderStateTemplate = kNoDepth;
        made[m.which]->clearDepthFirst = 1;
    }
    made[kTempAlpha] = std::make_unique<RenderQueueSortedBatch>("l2dTempAlpha", 0x120);
    made[kTempAlpha]->renderStateTemplate =
        kNoDepth | kStateDepthTest | (uint64_t(kCompareLess) << kStateDepthFunctionShift);
    for (int i = 0; i < kQueueCount; ++i) {
        queues_[i] = made[i].get();
        queues_[i]->camera = camera;
        queues_[i]->setShader(0, 0);
    }
    for (Queue which : kDrawingOrder) ownRenderQueue(std::move(made[which]));
    tempAlpha_ = std::move(made[kTempAlpha]);
    if (layerIndex() != 0) {
        for (Queue which : kSelectionOrder) registerRenderQueue(layerIndex(), queues_[which]);
    }
}

void Layer2D::onScreenResized(Event* event) {
    if (IUIBounds* bounds = uiBounds()) {
        const float scale = bounds->scale();
        setPosition(bounds->getX() * scale, bounds->getY() * scale, 0.0f);
        setScale(scale, scale, scale);
    }
    Layer::onScreenResized(event);
    // The base aims at the drawable's pixels; this layer shows the stage.
    aimCamera();
}

void Layer2D::aimCamera() {
    if (!camera) return;
    // The volume is the stage in stage units, whatever the drawable's size:
    // one unit covers stagePixelScaleX/Y pixels. The camera rebuilds its
    // projection only when the size changed.
    if (followsScreenSize()) {
        camera->setViewSize(stageWidth(), stageHeight(), x, y);
    } else {
        camera->setViewSize(width, height, x, y);
    }
}

Layer2D::~Layer2D() {
    // The queues point at the camera: they forget it first.
    for (RenderQueue* q : queues_) q->camera = nullptr;
    delete camera;
    camera = nullptr;
    detachQueuesFromPasses();
    if (IGraphics* graphics = graphicsInstance()) {
        for (RenderPass* pass = graphics->passChain().first(); pass; pass = pass->nextPass()) {
            pass->removeQueue(tempAlpha_.get());
        }
    }
    forgetRenderQueue(tempAlpha_.get());
}

void Layer2D::attachQueuesToPass(RenderPass* pass) {
    if (!pass) return;
    // Attached again, the queues move to the end instead of being drawn twice.
    for (Queue which : kDrawingOrder) pass->removeQueue(queues_[which]);
    for (Queue which : kDrawingOrder) pass->addQueue(kPassPhase, queues_[which]);
}

void Layer2D::render() {
    if (alpha <= 0.0f || visibilityCounter < 1 || !hasChildren()) return;
    lastRenderFrame = renderFrameNumber();
    IGraphics* graphics = graphicsInstance();
    if (camera) {
        if (graphics) graphics->setCurrentCamera(camera);
        aimCamera();
    }
    if (graphics) graphics->setFillingLayer(this);
    rebuildActiveLights();

    // The position reaches the screen through the camera: the world matrix
    // only scales.
    // The children are made again only when it changed.
    const uint32_t flagsBefore = flags;
    flags |= kFlagLocalTransform | kFlagWorldNotIdentity;
    float* m = worldMatrix();
    float made[28] = {};
    made[0] = made[16] = scaleX;
    made[5] = made[21] = scaleY;
    made[10] = made[26] = scaleZ;
    made[15] = 1.0f;
    // The matrix itself decides; the normal rows are written each time.
    if (flags != flagsBefore || std::memcmp(m, made, 16 * sizeof(float)) != 0) markWorldMatrixChanged();
    std::memcpy(m, made, sizeof made);

    renderVisibleThread();
}

void Layer2D::clearRenderQueues() {
    // A model empties it as it draws; whatever else was selected into it
    // goes here instead of piling up.
    tempAlpha_->clear();
    Layer::clearRenderQueues();
}

void Layer2D::markOrderedQueueChanged() {
    for (Queue which : kDrawingOrder) static_cast<RenderQueueOrderedBatch*>(queues_[which])->markChanged();
}

}  // namespace keld
