#include "engine/display/Layer.h"

#include <algorithm>

#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/scene/Camera.h"

namespace keld {

namespace {

// Depth test and writes, function less-or-equal.
constexpr uint64_t kNestedDepthBits = 0x7;
constexpr uint64_t kDepthBits = 0x1F;

}  // namespace

Layer::Layer() {
    className_ = "Layer";
    layer = this;
}

Layer::~Layer() {
    if (camera) camera->clearLayer();
    camera = nullptr;
}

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

RenderQueue* Layer::getNestedQueue(int32_t key, bool& created) {
    auto it = std::lower_bound(nestedQueues_.begin(), nestedQueues_.end(), key,
                               [](const auto& entry, int32_t k) { return entry.first < k; });
    if (it != nestedQueues_.end() && it->first == key) {
        created = false;
        return it->second.get();
    }
    auto queue = std::make_unique<RenderQueueUnorderedBatch>("nested", 0);
    if (flags & kFlagIn3DLayer) queue->renderStateTemplate = (kRenderStateDefault & ~kDepthBits) | kNestedDepthBits;
    queue->camera = renderCamera();
    RenderQueue* made = queue.get();
    nestedQueues_.insert(it, {key, std::move(queue)});
    created = true;
    return made;
}

void Layer::deleteNestedQueues() { nestedQueues_.clear(); }

}  // namespace keld
