#include "engine/graphics/objects/KdFramebuffer.h"

#include <atomic>

#include "engine/core/os/WorkQueues.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/frame/FrameState.h"
#include "engine/graphics/objects/ShaderLibrary.h"

namespace keld {

namespace {

std::atomic<KdFramebuffer*> currentFramebuffer{nullptr};
KdFramebuffer* listHead = nullptr;  // under the graphics lock
int listCount = 0;

int formatOf(const KdTexture* texture) { return texture ? texture->format : -1; }

// Waits for the platform's frame signal with the graphics lock given back,
// so that the main thread can present meanwhile. A time-out counts as if the
// signal came: the frame goes on rather than hang.
void waitForDisplay() {
    Mutex& lock = graphicsLock();
    int holds = 0;
    while (lock.isHeldByCurrentThread()) {
        lock.unlock();
        ++holds;
    }
    displayFrameSignal().waitFor(displayWaitBoundSeconds());
    for (int i = 0; i < holds; ++i) lock.lock();
}

}  // namespace

ObjectRegistry<KdFramebuffer>& KdFramebuffer::registry() {
    static auto* r = new ObjectRegistry<KdFramebuffer>("KdFramebuffer");
    return *r;
}

KdFramebuffer::KdFramebuffer(int32_t kind) : kind(kind), registryId(registry().add(this)) {
    GraphicsLockGuard hold;
    next_ = listHead;
    if (listHead) listHead->previous_ = this;
    listHead = this;
    ++listCount;
}

KdFramebuffer::~KdFramebuffer() {
    for (KdTexture*& texture : colors_) {
        if (texture) texture->removeFramebufferUser(this);
        texture = nullptr;
    }
    if (depth_) depth_->removeFramebufferUser(this);
    depth_ = nullptr;
    KdFramebuffer* self = this;
    currentFramebuffer.compare_exchange_strong(self, nullptr);
    GraphicsLockGuard hold;
    if (previous_) previous_->next_ = next_;
    else if (listHead == this) listHead = next_;
    if (next_) next_->previous_ = previous_;
    --listCount;
    registry().remove(registryId, this);
}

KdFramebuffer* KdFramebuffer::current() { return currentFramebuffer.load(std::memory_order_relaxed); }
void KdFramebuffer::setCurrent(KdFramebuffer* framebuffer) {
    currentFramebuffer.store(framebuffer, std::memory_order_relaxed);
}

int KdFramebuffer::liveCount() {
    GraphicsLockGuard hold;
    return listCount;
}

void KdFramebuffer::setActiveLayer(int index) {
    if (index >= 0 && index < colorAttachmentCount) activeLayer = index;
}

void KdFramebuffer::bind(bool keepDepth) {
    if (isScreen && displayWaitRequested() && isGameThread()) waitForDisplay();
    resetMasks();
    beginPass(keepDepth);
    setCurrent(this);
    depthClearPending = 0;
    if (FrameState* graphics = frameState()) {
        int32_t w = 0;
        int32_t h = 0;
        if (viewportOverride.width > 0 && viewportOverride.height > 0) {
            w = viewportOverride.width;
            h = viewportOverride.height;
        } else {
            const uint32_t packed = size();
            w = int32_t(packed & 0xFFFF);
            h = int32_t(packed >> 16);
        }
        // Without attachments there is no texel: publish 0, never 1/0.
        graphics->texelSize[0] = w > 0 ? 1.0f / float(w) : 0.0f;
        graphics->texelSize[1] = h > 0 ? 1.0f / float(h) : 0.0f;
        graphics->texelSize[2] = w > 0 ? 0.5f / float(w) : 0.0f;
        graphics->texelSize[3] = h > 0 ? 0.5f / float(h) : 0.0f;
    }
}

void KdFramebuffer::onGraphicsReset() {
    detachTextures();
    needsCreate = platformDrawable ? 0 : 1;
}

void KdFramebuffer::setColorAttachment(int index, KdTexture* texture, uint8_t loadAction, uint8_t storeAction) {
    if (index < 0 || index >= kColorAttachments) return;
    Attachment& a = attachments[index];
    if (colors_[index] == texture && a.loadAction == loadAction && a.storeAction == storeAction) return;
    if (colors_[index] && colors_[index] != texture) colors_[index]->removeFramebufferUser(this);
    colors_[index] = texture;
    if (texture) texture->addFramebufferUser(this);
    a.loadAction = loadAction;
    a.storeAction = storeAction;
    a.value = 0;
    recountColorAttachments();
    needsCreate = platformDrawable ? 0 : 1;
}

void KdFramebuffer::setDepthAttachment(KdTexture* texture, uint8_t loadAction, uint8_t storeAction) {
    Attachment& a = attachments[kDepthAttachment];
    if (depth_ == texture && a.loadAction == loadAction && a.storeAction == storeAction) return;
    if (depth_ && depth_ != texture) depth_->removeFramebufferUser(this);
    depth_ = texture;
    if (texture) texture->addFramebufferUser(this);
    a.loadAction = loadAction;
    a.storeAction = storeAction;
    a.value = 0;
    needsCreate = platformDrawable ? 0 : 1;
}

KdTexture* KdFramebuffer::colorAttachment(int index) const {
    return index >= 0 && index < kColorAttachments ? colors_[index] : nullptr;
}

void KdFramebuffer::forgetTexture(KdTexture* texture) {
    for (int i = 0; i < kColorAttachments; ++i) {
        if (colors_[i] == texture) {
            colors_[i] = nullptr;
            attachments[i].value = 0;
        }
    }
    if (depth_ == texture) {
        depth_ = nullptr;
        attachments[kDepthAttachment].value = 0;
    }
    texture->removeFramebufferUser(this);
    recountColorAttachments();
    needsCreate = platformDrawable ? 0 : 1;
}

void KdFramebuffer::setResolveFramebuffer(int attachment, KdFramebuffer* target) {
    if (attachment < 0 || attachment > kDepthAttachment) return;
    attachments[attachment].value = target ? uint64_t(target->registryId) + 1 : 0;
}

KdFramebuffer* KdFramebuffer::resolveFramebuffer(int attachment) const {
    if (attachment < 0 || attachment > kDepthAttachment) return nullptr;
    const uint64_t value = attachments[attachment].value;
    if (value == 0 || value > 0x10000) return nullptr;
    return find(uint32_t(value - 1));
}

void KdFramebuffer::recountColorAttachments() {
    colorAttachmentCount = 0;
    for (int i = kColorAttachments - 1; i >= 0; --i) {
        if (colors_[i]) {
            colorAttachmentCount = uint8_t(i + 1);
            break;
        }
    }
}

void KdFramebuffer::setClearColor(float r, float g, float b, float a) {
    clearColor[0] = r;
    clearColor[1] = g;
    clearColor[2] = b;
    clearColor[3] = a;
}

void KdFramebuffer::setViewportOverride(int32_t x, int32_t y, int32_t width, int32_t height) {
    viewportOverride = {x, y, width, height};
}

PixelRect KdFramebuffer::fullRect() const {
    if (viewportOverride.width > 0 && viewportOverride.height > 0) return viewportOverride;
    const uint32_t packed = size();
    return {0, 0, int32_t(packed & 0xFFFF), int32_t(packed >> 16)};
}

uint32_t KdFramebuffer::size() const {
    const KdTexture* t = colors_[0] ? colors_[0] : depth_;
    return t ? uint32_t(t->width) | uint32_t(t->height) << 16 : 0;
}

int KdFramebuffer::formatClass() const {
    const int c0 = formatOf(colors_[0]);
    const int c1 = formatOf(colors_[1]);
    const int c2 = formatOf(colors_[2]);
    const int c3 = formatOf(colors_[3]);
    const int d = formatOf(depth_);
    const bool screen = colors_[0] && colors_[0]->screenStorage;
    if (c0 < 0 && d == 62) return 0;
    if (c0 == 1 && !screen && d == 61) return 1;
    if (c0 == 9 && c1 < 0 && d < 0) return 2;
    if (c0 >= 0 && c1 < 0) {
        if (c0 == 9 && !screen && d == 61) return 4;
        if (screen && d == 61) return 5;
        if (c0 == 8 && !screen && d < 0) return 12;
        if (c0 == 1 && !screen && d < 0) return 13;
        return 3;
    }
    if (c0 < 0 || c1 < 0 || c2 < 0 || d != 61) return 3;
    if (c3 >= 0) {
        if (c1 != 9 || c3 != 9) return 3;
        if (c0 == 9 && c2 == 9) return 6;
        if (c0 == 10 && c2 == 9) return 7;
        if (c0 == 9 && c2 == 12) return 8;
        if (c0 == 10 && c2 == 12) return 9;
        return 3;
    }
    if (c0 == 9 && c1 == 9 && c2 == 9) return 10;
    if (c0 == 9 && c1 == 9 && c2 == 12) return 11;
    return 3;
}

int KdFramebuffer::findMaskBit(const ReferenceObject* mask) const {
    if (!mask) return -1;
    for (int bit = 0; bit < kMaskBits; ++bit) {
        if (maskObjects[bit].get() == mask) return bit;
    }
    return -1;
}

void KdFramebuffer::beginMask(ReferenceObject* mask, bool flag) {
    ++openMasks;
    if (flag) maskFlag = 1;
    if (nextMaskBit + openMasks < kMaskBits) {
        maskObjects[nextMaskBit] = mask;
        return;
    }
    clearStencilMasks();
    maskObjects[0] = mask;
}

int KdFramebuffer::endMask() {
    if (openMasks > 0) --openMasks;
    if (openMasks == 0) maskFlag = 0;
    const int bit = nextMaskBit;
    if (nextMaskBit < kMaskBits - 1) ++nextMaskBit;
    return bit;
}

void KdFramebuffer::resetMasks() {
    nextMaskBit = 0;
    for (Reference& mask : maskObjects) mask.reset();
}

void KdFramebuffer::drawClear(uint64_t renderState, bool farQuad) {
    FrameState* graphics = frameState();
    if (!graphics) return;
    ShaderStateKey key;
    key.setFamily(0);
    key.word0 |= kKeySkipTransform;
    const uint32_t variant = kVariantFloatPositions | kVariantColorWritesOff |
                             uint32_t(formatClass()) << kVariantFormatClassShift;
    KdShaderPipeline* pipeline = getBuiltinShaderPipeline(0, key, variant);
    if (farQuad) graphics->drawFarQuad(pipeline, RenderStateRecord(renderState));
    else graphics->drawQuad(pipeline, RenderStateRecord(renderState));
}

void KdFramebuffer::clearStencilMasks() {
    drawClear(kRenderStateClearStencil, false);
    resetMasks();
}

void KdFramebuffer::clearDepth() {
    drawClear(kRenderStateClearDepth, true);
    depthClearPending = 0;
}

void KdFramebuffer::clearDepthAndStencil() {
    drawClear(kRenderStateClearDepthAndStencil, true);
    depthClearPending = 0;
    resetMasks();
}

}  // namespace keld
