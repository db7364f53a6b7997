#include "engine/graphics/renderer/RenderPass.h"

#include <algorithm>
#include <cmath>

#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {

namespace {

constexpr float kMinDownscale = 0.1f;
constexpr float kDownscaleStep = 0.01f;
constexpr int kMaxBlurPasses = 16;

// Held to 0.1-1; a change of 0.01 or more is stored and rebuilds the kernel
// for radius x downscale.
void changeDownscale(float value, float& stored, GaussianKernel& kernel, float radius) {
    const float held = std::clamp(value, kMinDownscale, 1.0f);
    if (!(std::fabs(held - stored) >= kDownscaleStep)) return;
    stored = held;
    kernel.setRadius(radius * held);
}

}  // namespace

RenderPass::RenderPass(const char* passName) : name(passName) {
    bloomKernel.setRadius(bloomBlurRadius * bloomDownscale);
    ambientOcclusionKernel.setRadius(ambientOcclusionBlurRadius * ambientOcclusionDownscale);
}

RenderPass::~RenderPass() {
    if (chain_) chain_->remove(this);
}

ViewportRect RenderPass::renderViewport() const { return screenViewport(); }

// --- Hooks ---------------------------------------------------------------------

void RenderPass::setAmbientOcclusionDownscale(float downscale) {
    changeDownscale(downscale, ambientOcclusionDownscale, ambientOcclusionKernel, ambientOcclusionBlurRadius);
}

void RenderPass::setAmbientOcclusionBlurPasses(int passes) {
    ambientOcclusionBlurPasses = std::clamp(passes, 0, kMaxBlurPasses);
}

void RenderPass::setBloomBlurRadius(float radius) {
    bloomBlurRadius = radius;
    bloomKernel.setRadius(radius * bloomDownscale);
}

void RenderPass::setBloomDownscale(float downscale) {
    changeDownscale(downscale, bloomDownscale, bloomKernel, bloomBlurRadius);
}

void RenderPass::setRenderScale(float scale) {
    if (std::fabs(scale - renderScale) < 0.01f) return;
    renderScale = scale;
    rebuild = 1;
}

void RenderPass::setAmbientOcclusionBlurRadius(float radius) {
    ambientOcclusionBlurRadius = radius;
    ambientOcclusionKernel.setRadius(radius * ambientOcclusionDownscale);
}

void RenderPass::setAmbientOcclusionRadius(float radius) {
    ambientOcclusionParameters[0] = std::max(radius, 1.0f);
}

// --- Frame ---------------------------------------------------------------------------

void RenderPass::prepare() {
    contentLists0to2 = contentList3 = 0;
    bool any = false;
    for (int list = 0; list < kQueueLists; ++list) {
        listContent[list] = 0;
        for (const RenderQueue* queue : lists_[list]) {
            if (!queue->isEmpty()) {
                listContent[list] = 1;
                break;
            }
        }
        if (!listContent[list]) continue;
        any = true;
        if (list < 3) contentLists0to2 = 1;
        else contentList3 = 1;
    }
    if (!any || lists_[0].empty()) return;
    const RenderCamera* camera = lists_[0].front()->camera;
    IGraphics* g = graphicsInstance();
    if (camera && g) camera->forwardVector(g->cameraDirection);
}

void RenderPass::countGeometry(GeometryCount& count) {
    if (!isActive()) return;
    for (const std::vector<RenderQueue*>& list : lists_) {
        for (RenderQueue* queue : list) {
            queue->prepare();
            if (queue->isEmpty()) continue;
            count.indexBytes += queue->indexBytes();
            count.vertexBytes += queue->vertexBytes();
        }
    }
}

void RenderPass::fillGeometry(GeometryFill& fill) {
    if (!isActive()) return;
    for (const std::vector<RenderQueue*>& list : lists_) {
        for (RenderQueue* queue : list) queue->fillBatchBuffers(fill);
    }
}

void RenderPass::finishFill() {
    if (!isActive()) return;
    for (const std::vector<RenderQueue*>& list : lists_) {
        for (RenderQueue* queue : list) queue->prepareSingles();
    }
}

void RenderPass::renderQueueLists(int first, int count) {
    first = std::max(first, 0);
    if (first >= kQueueLists) return;
    if (count < 0 || first + count > kQueueLists) count = kQueueLists - first;
    for (int list = first; list < first + count; ++list) {
        bool carry = false;
        for (RenderQueue* queue : lists_[list]) {
            carry = carry || queue->clearDepthFirst;
            if (queue->isEmpty()) continue;
            queue->render(releaseBatches_, carry);
            carry = false;
        }
    }
}

// --- Queue lists -----------------------------------------------------------------------

namespace {

// A list outside 0-3 is a caller's slip: logged, and the queue not added.
bool isQueueList(const char* pass, int list) {
    if (list >= 0 && list < RenderPass::kQueueLists) return true;
    logMessage("RenderPass %s: queue list %d does not exist (0-3); the queue is not added", pass, list);
    return false;
}

}  // namespace

void RenderPass::addQueue(int list, RenderQueue* queue) {
    if (isQueueList(name, list) && queue) lists_[list].push_back(queue);
}

void RenderPass::insertQueue(int list, RenderQueue* queue, int position) {
    if (!isQueueList(name, list) || !queue) return;
    std::vector<RenderQueue*>& queues = lists_[list];
    if (position > 0) queues.insert(queues.begin(), queue);
    else queues.push_back(queue);
}

void RenderPass::removeQueue(RenderQueue* queue) {
    for (std::vector<RenderQueue*>& list : lists_) list.erase(std::remove(list.begin(), list.end(), queue), list.end());
}

RenderPassChain::~RenderPassChain() {
    while (head_) remove(head_);
}

void RenderPassChain::append(RenderPass* pass) {
    if (!pass || pass->chain_) return;
    pass->chain_ = this;
    pass->previous_ = tail_;
    pass->next_ = nullptr;
    if (tail_) tail_->next_ = pass;
    else head_ = pass;
    tail_ = pass;
    ++count_;
}

void RenderPassChain::replace(RenderPass* old, RenderPass* pass) {
    if (!pass || pass == old) return;
    if (pass->chain_) pass->chain_->remove(pass);
    if (!old || old->chain_ != this) {
        append(pass);
        return;
    }
    pass->chain_ = this;
    pass->previous_ = old->previous_;
    pass->next_ = old->next_;
    if (pass->previous_) pass->previous_->next_ = pass;
    else head_ = pass;
    if (pass->next_) pass->next_->previous_ = pass;
    else tail_ = pass;
    old->chain_ = nullptr;
    old->previous_ = old->next_ = nullptr;
}

void RenderPassChain::remove(RenderPass* pass) {
    if (!pass || pass->chain_ != this) return;
    if (pass->previous_) pass->previous_->next_ = pass->next_;
    else head_ = pass->next_;
    if (pass->next_) pass->next_->previous_ = pass->previous_;
    else tail_ = pass->previous_;
    pass->chain_ = nullptr;
    pass->previous_ = pass->next_ = nullptr;
    --count_;
}

}  // namespace keld
