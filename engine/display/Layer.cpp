#include "engine/display/Layer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/app/Device.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/graphics/queues/RenderQueueRegistry.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/RenderPass.h"
#include "engine/scene/Camera.h"

namespace keld {

namespace {

// Depth test and writes, function less-or-equal.
constexpr uint64_t kNestedDepthBits = 0x7;
constexpr uint64_t kDepthBits = 0x1F;

std::array<Layer*, Layer::kTableSize>& layerTable() {
    static std::array<Layer*, Layer::kTableSize> table{};
    return table;
}

}  // namespace

Layer::Layer() {
    className_ = "Layer";
    // Follows resizes from the start, but starts at the screen's size.
    followsScreenSize_ = true;
    GlobalEvents::addEventListener(GlobalEvents::SCREEN_RESIZED, SpecificFunctor(this, &Layer::onScreenResized));
    width = screenWidth();
    dimensionsInvalidatedList.append(this);
    height = screenHeight();
    layer = this;
    flags &= ~uint32_t(kFlagLocalTransform);

    auto& table = layerTable();
    for (int i = 1; i < kTableSize; ++i) {
        if (!table[i]) {
            layerIndex_ = i;
            break;
        }
    }
    if (layerIndex_ == 0) KELD_LOG_ERROR("layer table full: the layer's queues select nothing");
    table[layerIndex_] = this;
}

Layer::~Layer() {
    if (camera) camera->clearLayer();
    camera = nullptr;
    // Out of the passes before they go, so no pass keeps a dangling queue.
    detachQueuesFromPasses();
    for (auto& queue : renderQueues_) forgetRenderQueue(queue.get());
    renderQueues_.clear();
    deleteNestedQueues();
    nestedPool_.clear();
    stopFollowingScreenSize();
    skyBoxes_.clear();
    destroyAllLights();
    if (destroyChildrenOnDestruction) {
        destroyAllChildren();
    } else {
        removeAllChildren();
    }
    // Entry 0 is shared by every layer beyond a full table: only the layer
    // still holding an entry may empty it.
    auto& table = layerTable();
    if (table[layerIndex_] == this) {
        if (layerIndex_ != 0) clearRenderQueueSlot(layerIndex_);
        table[layerIndex_] = nullptr;
    }
    layerIndex_ = 0;
}

Layer* Layer::fromIndex(int index) { return index >= 0 && index < kTableSize ? layerTable()[index] : nullptr; }

bool Layer::cameraView(LayerCameraView& out) const {
    if (!camera) return false;
    out.rotationX = camera->rotationX();
    out.rotationY = camera->rotationY();
    const Vector3 p = camera->getPosition();
    out.position[0] = p.x, out.position[1] = p.y, out.position[2] = p.z;
    out.viewDistance = camera->farDistance();
    out.fogEnd = camera->effectiveViewDistance();
    return true;
}

RenderCamera* Layer::renderCamera() { return camera; }

// --- Size -------------------------------------------------------------------------

void Layer::setSize(float newWidth, float newHeight) {
    width = newWidth;
    dimensionsInvalidatedList.append(this);
    height = newHeight;
    if (!camera) return;
    if (ownViewport_) {
        camera->setViewSize(newWidth, newHeight, x, y);
    } else {
        camera->setViewSize(screenWidth(), screenHeight(), x, y);
    }
}

void Layer::setFixedSize(float newWidth, float newHeight) {
    stopFollowingScreenSize();
    setSize(newWidth, newHeight);
}

void Layer::followScreenSize() {
    if (!followsScreenSize_) {
        followsScreenSize_ = true;
        GlobalEvents::addEventListener(GlobalEvents::SCREEN_RESIZED, SpecificFunctor(this, &Layer::onScreenResized));
    }
    onScreenResized(nullptr);
}

void Layer::stopFollowingScreenSize() {
    if (!followsScreenSize_) return;
    followsScreenSize_ = false;
    GlobalEvents::removeEventListener(GlobalEvents::SCREEN_RESIZED, SpecificFunctor(this, &Layer::onScreenResized));
}

void Layer::onScreenResized(Event*) {
    if (IUIBounds* bounds = uiBounds()) {
        setSize(bounds->width(), bounds->height());
    } else {
        setSize(screenWidth(), screenHeight());
    }
}

void Layer::useOwnViewport() {
    ownViewport_ = true;
    x = 0.0f;
    y = 0.0f;
    flags |= kFlagLocalTransform;
    markWorldMoved();
}

// --- Conversions ---------------------------------------------------------------------

Vector3 Layer::layerToScreen3D(float px, float py, float pz) const {
    return {px * scaleX + x, py * scaleY + y, pz * scaleZ + z};
}

Vector2 Layer::layerToScreen(float px, float py) const {
    const Vector3 p = layerToScreen3D(px, py, 0.0f);
    return {p.x, p.y};
}

Vector3 Layer::screenToLayer3D(float px, float py, float pz) const {
    return {(px - x) / scaleX, (py - y) / scaleY, (pz - z) / scaleZ};
}

Vector2 Layer::screenToLayer(float px, float py) const {
    const Vector3 p = screenToLayer3D(px, py, 0.0f);
    return {p.x, p.y};
}

// --- Queues ----------------------------------------------------------------------------

RenderQueue* Layer::ownRenderQueue(std::unique_ptr<RenderQueue> queue) {
    renderQueues_.push_back(std::move(queue));
    return renderQueues_.back().get();
}

RenderQueue* Layer::addRenderQueue(std::unique_ptr<RenderQueue> queue) {
    RenderQueue* added = ownRenderQueue(std::move(queue));
    if (layerIndex_ != 0) registerRenderQueue(layerIndex_, added);
    return added;
}

void Layer::detachQueuesFromPasses() {
    IGraphics* graphics = graphicsInstance();
    if (!graphics || renderQueues_.empty()) return;
    for (RenderPass* pass = graphics->passChain().first(); pass; pass = pass->nextPass()) {
        for (auto& queue : renderQueues_) pass->removeQueue(queue.get());
    }
}

void Layer::clearRenderQueues() {
    for (auto& queue : renderQueues_) queue->clear();
    deleteNestedQueues();
}

RenderQueue* Layer::getNestedQueue(int32_t key, bool& created) {
    auto it = std::lower_bound(nestedQueues_.begin(), nestedQueues_.end(), key,
                               [](const auto& entry, int32_t k) { return entry.first < k; });
    if (it != nestedQueues_.end() && it->first == key) {
        created = false;
        return it->second.get();
    }
    // Queues of earlier frames come back from the pool, emptied.
    std::unique_ptr<RenderQueue> queue;
    if (!nestedPool_.empty()) {
        queue = std::move(nestedPool_.back());
        nestedPool_.pop_back();
    } else {
        queue = std::make_unique<RenderQueueUnorderedBatch>("nested", 0);
    }
    queue->renderStateTemplate = kRenderStateDefault;
    if (flags & kFlagIn3DLayer) queue->renderStateTemplate = (kRenderStateDefault & ~kDepthBits) | kNestedDepthBits;
    queue->camera = renderCamera();
    RenderQueue* made = queue.get();
    nestedQueues_.insert(it, {key, std::move(queue)});
    created = true;
    return made;
}

void Layer::deleteNestedQueues() {
    for (auto& entry : nestedQueues_) {
        entry.second->clear();
        nestedPool_.push_back(std::move(entry.second));
    }
    nestedQueues_.clear();
}

// --- Sky boxes ---------------------------------------------------------------------------

void Layer::addSkyBox(DisplayObject* skyBox) {
    skyBoxes_.push_back(skyBox);
    refreshSkyBoxFlag();
}

void Layer::removeSkyBox(DisplayObject* skyBox) {
    skyBoxes_.erase(std::remove(skyBoxes_.begin(), skyBoxes_.end(), skyBox), skyBoxes_.end());
    refreshSkyBoxFlag();
}

void Layer::refreshSkyBoxFlag() {
    const bool ignores =
        std::any_of(skyBoxes_.begin(), skyBoxes_.end(), [](DisplayObject* box) { return box && box->ignoresFog; });
    if (ignores == skyBoxIgnoresFog_) return;
    skyBoxIgnoresFog_ = ignores;
    if (camera) camera->setFarDistance(camera->farDistance());
}

// --- Frame hooks ------------------------------------------------------------------------------

void Layer::dispatchComplete() { dispatchEvent(0); }

void Layer::dispatchCompleteAfter(float seconds) {
    delayCall(SpecificFunctor(this, &Layer::dispatchComplete), nullptr, seconds);
}

void Layer::updateCumulativeRoot() {
    const float smallest = std::min({std::fabs(scaleX), std::fabs(scaleY), std::fabs(scaleZ)});
    cumulativeScale = cumulativeScaleCopy = smallest < 0.0001f ? 0.0f : smallest;
    cumulativeAlpha = alpha;
    const float scaled = alpha * 255.0f;
    const int n = scaled > 0.0f ? int(std::min(scaled, 256.0f)) : 0;
    alphaByte = uint8_t(n < 4 ? 0 : n > 251 ? 255 : n);
    effectiveClipRect = clipRect;
    refreshVisibility();
}

void Layer::renderVisibleThread() { renderVisibleRange(); }

}  // namespace keld
